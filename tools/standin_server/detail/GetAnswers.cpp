/*
 * Maps a GET or HEAD path to an answer. Fixed paths are matched first, then the server's own files
 * are refused, and whatever remains is looked up in the content folder. A controller query that
 * carries an identifier reads the mapping file afresh, so an edit to it shows at the next query.
 */
#include "tools/standin_server/detail/GetAnswers.h"

#include "tools/standin_server/ControllerAnswers.h"

namespace herorescue::server::detail {
namespace {

constexpr std::string_view kGroupsController = "/CrossPromotion/GroupsController.php";
constexpr std::string_view kEnableController = "/CrossPromotion/EnableController.php";
constexpr std::string_view kMappingFile = "/CrossPromotion/groups.json";

Answer NotFound() { return TextAnswer(404, "404 Not Found\n"); }

Answer AnswerController(const ContentFolder& folder, const Request& req, bool enableSwitch) {
    const auto identifier = RawQueryParam(req.target, "unique_identifier");
    if (!identifier) return TextAnswer(400, "400 Bad Request: unique_identifier is missing\n");
    Fd file = folder.OpenInside(kMappingFile);
    if (!file) return TextAnswer(500, "500 Internal Server Error: no mapping file\n");
    // A failed read and text that does not parse both end in an empty mapping and the same 500.
    auto text = ReadWholeFile(file.get());
    std::string error;
    auto mapping = text ? ReadGroupsMapping(*text, error) : std::nullopt;
    if (!mapping) return TextAnswer(500, "500 Internal Server Error: mapping file is not a JSON object\n");
    // Judged only after the mapping was loaded, so a broken mapping gives 500 even for an
    // identifier that could never be listed. Otherwise malformed, empty and unlisted identifiers
    // all get an empty 200.
    if (!IsPlainPackageName(*identifier)) return TextAnswer(200, "");
    auto entry = mapping->find(std::string(*identifier));
    if (entry == mapping->end()) return TextAnswer(200, "");
    return TextAnswer(200, enableSwitch ? entry->second.enabled : entry->second.group);
}

}  // namespace

bool IsServersOwnFile(std::string_view path) {
    if (path == kMappingFile || path == "/README.md") return true;
    return path.find("/.") != std::string_view::npos;
}

// A dot or hyphen may not come first: com.a-b passes, .com and an empty string do not.
bool IsPlainPackageName(std::string_view identifier) {
    auto plain = [](char c, bool first) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               (!first && (c == '.' || c == '-'));
    };
    if (identifier.empty()) return false;
    for (std::size_t i = 0; i < identifier.size(); ++i)
        if (!plain(identifier[i], i == 0)) return false;
    return true;
}

Answer AnswerGet(const ContentFolder& folder, const Request& req) {
    if (req.path == kCollectPath) return TextAnswer(405, "405 Method Not Allowed: the collector takes POST\n");
    if (req.path == kGroupsController) return AnswerController(folder, req, false);
    if (req.path == kEnableController) return AnswerController(folder, req, true);
    // OpenInside would open these files like any other, so the refusal has to come before it.
    if (IsServersOwnFile(req.path)) return NotFound();
    Answer answer;
    bool unreadable = false;
    answer.file = folder.OpenInside(req.path, &unreadable, &answer.length);
    // Tested before the empty file, because an unreadable one leaves answer.file empty too and
    // would pass for a 404.
    if (unreadable) return TextAnswer(500, "500 Internal Server Error: file unreadable\n");
    if (!answer.file) return NotFound();
    answer.contentType = ContentTypeFor(req.path);
    return answer;
}

}  // namespace herorescue::server::detail
