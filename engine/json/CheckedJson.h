// Checked reads of a JSON document that comes from outside (content, settings): every member is
// tested for presence, type and range before it is used, nothing throws, and each fault is one
// error line
//   PREFIX FILE: WHERE[PATH.]KEY: what was expected, got what
// logged at once and kept in a list, so a loader can answer with its fallback and a test can see
// what was said. A JsonEntry stands for one entry of a document (a level, a building, a clip):
// its first fault is reported and the entry is marked failed; later faults add no line, so a bad
// entry costs one line however many of its fields are wrong.
#pragma once

#include "engine/core/Math.h"

#include <cstddef>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Collects the error lines of one load: each is logged at once and kept in `lines`.
class JsonReport {
public:
    // Lines read `prefix` + file + ": " + text (a prefix like "Content ").
    JsonReport(std::vector<std::string>& lines, std::string prefix);
    // Logs and keeps one line about `file`.
    void Line(std::string_view file, std::string_view text);

private:
    std::vector<std::string>& lines_;
    std::string prefix_;
};

// A short printable form of a value for an error line: its JSON, cut to 40 characters.
std::string DescribeJson(const nlohmann::json& value);
// "path.key", or "key" when the path is empty.
std::string JoinJsonPath(std::string_view path, std::string_view key);
// A number as an error line shows it: up to ten significant digits, no trailing zeros.
std::string FormatJsonNumber(double value);

// One entry of a document. Each read takes the object, the path of that object inside the entry
// (for the error line) and the key; it returns false after reporting the entry's fault. An
// optional member that is absent leaves `out` as it was and returns true.
class JsonEntry {
public:
    // `where` opens each line of this entry, e.g. "level 3: " or "buildings[2]: " (or "").
    JsonEntry(JsonReport& report, std::string file, std::string where);

    bool failed() const { return failed_; }
    // Reports `field: what` (or just `what` for an empty field) unless the entry already failed.
    void Fail(std::string_view field, std::string_view what);

    // The member `key` of `obj`, or nullptr (a "missing" fault when required; `missingNote` is
    // added after "missing", with no space when it starts with ';').
    const nlohmann::json* Member(const nlohmann::json& obj, std::string_view path, std::string_view key,
                                 bool required = true, std::string_view missingNote = {});
    const nlohmann::json* Object(const nlohmann::json& obj, std::string_view path, std::string_view key,
                                 bool required = true, std::string_view missingNote = {});
    const nlohmann::json* Array(const nlohmann::json& obj, std::string_view path, std::string_view key,
                                bool required = true);
    // A finite number within lo..hi.
    bool Number(const nlohmann::json& obj, std::string_view path, std::string_view key, float& out, double lo,
                double hi, bool required = true);
    // A whole number within lo..hi.
    bool Int(const nlohmann::json& obj, std::string_view path, std::string_view key, int& out, int lo, int hi,
             bool required = true);
    bool String(const nlohmann::json& obj, std::string_view path, std::string_view key, std::string& out,
                bool required = true, bool allowEmpty = false);
    // A text that must be one of `choices`.
    bool Choice(const nlohmann::json& obj, std::string_view path, std::string_view key, std::string& out,
                std::initializer_list<std::string_view> choices);
    // A list of exactly `count` numbers, each within lo..hi; `shape` names them for the error
    // line ("[x, y, z]").
    bool Numbers(const nlohmann::json& obj, std::string_view path, std::string_view key, float* out,
                 std::size_t count, std::string_view shape, float lo, float hi, bool required = true);
    // [x, y, z] within lo..hi.
    bool Vector3(const nlohmann::json& obj, std::string_view path, std::string_view key, Vec3& out, bool required,
                 float lo, float hi);
    // [x, z] within lo..hi.
    bool Vector2(const nlohmann::json& obj, std::string_view path, std::string_view key, Vec2& out, float lo,
                 float hi);

private:
    JsonReport& report_;
    std::string file_;
    std::string where_;
    bool failed_ = false;
};

}  // namespace engine
