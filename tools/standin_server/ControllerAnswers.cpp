/*
 * Turns the text of the groups mapping into a map from package to its two answers, running
 * ControllerText twice on each entry.
 */
#include "tools/standin_server/ControllerAnswers.h"

#include <nlohmann/json.hpp>

namespace herorescue::server {
namespace {

// One of the mapping file's values as the plain text a controller answers.
std::string ControllerText(const nlohmann::json& entry, bool enableSwitch) {
    const char* key = enableSwitch ? "enabled" : "group";
    // An entry that is not an object, such as "com.a": 1, gives empty text for both queries.
    if (!entry.is_object()) return "";
    auto it = entry.find(key);
    if (it == entry.end()) return enableSwitch ? "0" : "";
    if (it->is_string()) return it->get<std::string>();
    if (enableSwitch && it->is_boolean()) return it->get<bool>() ? "1" : "0";
    // A switch of another type counts as off: the number 1 gives 0.
    return enableSwitch ? "0" : "";
}

}  // namespace

std::optional<std::map<std::string, ControllerAnswers>> ReadGroupsMapping(std::string_view text, std::string& error) {
    // With exceptions off, malformed text yields a discarded value, which fails is_object just as
    // [1, 2] does.
    const nlohmann::json mapping = nlohmann::json::parse(text, nullptr, false);
    if (!mapping.is_object()) {
        error = "mapping file is not a JSON object";
        return std::nullopt;
    }
    std::map<std::string, ControllerAnswers> answers;
    for (const auto& [package, entry] : mapping.items())
        answers[package] = {ControllerText(entry, false), ControllerText(entry, true)};
    return answers;
}

}  // namespace herorescue::server
