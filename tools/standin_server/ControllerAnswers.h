// The plain-text answers of the two cross-promotion controller queries,
// GroupsController.php and EnableController.php (?unique_identifier=PACKAGE), worked out from the
// groups mapping (CrossPromotion/groups.json, format in assets/server/README.md). The stand-in
// server answers from it on every request; tools/controller_answers writes the same answers out
// as static files for a web server (deploy/nginx.conf).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace herorescue::server {

struct ControllerAnswers {
    std::string group;    // GroupsController's answer
    std::string enabled;  // EnableController's answer
};

// Every package the mapping lists, with its two answers (a package not listed gets empty ones);
// nothing, with error set, when the text is not a JSON object.
std::optional<std::map<std::string, ControllerAnswers>> ReadGroupsMapping(std::string_view text, std::string& error);

}  // namespace herorescue::server
