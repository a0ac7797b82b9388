// Parses JSON text that comes from outside the program (a download, a content or settings file,
// a script's input) into an nlohmann::json tree, with the nesting depth bounded before any tree
// is built. Every such text goes through ParseJson: a deeply nested document (`[[[[…]]]]` a
// hundred thousand levels down fits in a few hundred kilobytes) would otherwise build a tree whose
// recursive copy, dump or comparison runs the stack out. ParseJson never throws.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// The deepest nesting of objects and lists a document may have (`{}` and `[]` are depth 1).
// The deepest of the game's own documents is 14.
inline constexpr int kMaxJsonDepth = 64;

enum class JsonFault { None, Syntax, TooDeep };

struct ParsedJson {
    nlohmann::json value = nlohmann::json::value_t::discarded;  // discarded unless fault is None
    JsonFault fault = JsonFault::None;
    std::size_t byte = 0;  // where the fault was found (1-based, as nlohmann counts), else 0
    // What went wrong, as one phrase for a log line: "bad JSON at byte N" or
    // "nested deeper than 64 levels"; empty when the text parsed.
    std::string error;

    bool ok() const { return fault == JsonFault::None; }
};

// Parses `text` as one JSON value. Text nested deeper than `maxDepth` is refused before it is
// parsed (fault TooDeep); text that is not JSON gives fault Syntax.
ParsedJson ParseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

// The depth of the deepest nesting in `text`, counting only brackets and braces outside strings,
// stopping as soon as it passes `limit` (so the answer is at most limit + 1). For text that is
// not JSON it is the depth of the prefix a parser would read before its error, or more.
int JsonNestingDepth(std::string_view text, int limit);

}  // namespace engine
