#include "engine/json/JsonParse.h"

namespace engine {
namespace {

struct Nesting {
    int deepest = 0;
    std::size_t passedAt = 0;  // 1-based offset of the bracket that went past the limit, or 0
};

// One pass over the text, brackets and braces outside strings only, stopping past `limit`.
Nesting ScanNesting(std::string_view text, int limit) {
    Nesting out;
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character (or the 'u' of \uXXXX) cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > out.deepest) out.deepest = depth;
            if (depth > limit) {
                out.passedAt = i + 1;
                return out;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return out;
}

}  // namespace

int JsonNestingDepth(std::string_view text, int limit) { return ScanNesting(text, limit).deepest; }

ParsedJson ParseJson(std::string_view text, int maxDepth) {
    ParsedJson out;
    if (const Nesting nesting = ScanNesting(text, maxDepth); nesting.passedAt > 0) {
        out.fault = JsonFault::TooDeep;
        out.byte = nesting.passedAt;
        out.error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return out;
    }
    try {
        out.value = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        out.value = nlohmann::json::value_t::discarded;
        out.fault = JsonFault::Syntax;
        out.byte = e.byte;
        out.error = "bad JSON at byte " + std::to_string(e.byte);
    } catch (const std::exception&) {
        out.value = nlohmann::json::value_t::discarded;
        out.fault = JsonFault::Syntax;
        out.error = "bad JSON";
    }
    return out;
}

}  // namespace engine
