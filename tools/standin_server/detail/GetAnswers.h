// What a GET or HEAD of a path answers: the two cross-promotion controller queries from the
// groups mapping, the server's own files refused, and every other path a file of the content
// folder or 404.
#pragma once

#include "tools/standin_server/detail/Answer.h"
#include "tools/standin_server/detail/ContentFolder.h"
#include "tools/standin_server/detail/HttpMessage.h"

#include <string_view>

namespace herorescue::server::detail {

inline constexpr std::string_view kCollectPath = "/OrinAnalytics/collect";

// The answer to a GET or HEAD request.
Answer AnswerGet(const ContentFolder& folder, const Request& req);

// Whether a decoded path names one of the server's own files rather than content: the groups
// mapping, the folder's README.md, and anything with a segment starting with '.'. They get 404,
// as deploy/nginx.conf answers them.
bool IsServersOwnFile(std::string_view path);

// Whether an identifier, as sent in the query, can name a package: [A-Za-z0-9_][A-Za-z0-9._-]*.
// Anything else (percent-escapes included) is answered as a package not listed, as nginx does.
bool IsPlainPackageName(std::string_view identifier);

}  // namespace herorescue::server::detail
