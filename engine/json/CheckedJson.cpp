/*
 * Reads members of a JSON object with checks, writing an output only after the value has passed
 * its tests. The typed reads all reach Member, which looks up the key and reports its absence:
 * Choice goes through String, and the vector reads through Numbers. They share failed_: once Fail
 * has set it, Member answers null and further reads return false, so a caller can make a run of
 * reads and test the entry once at the end.
 */
#include "engine/json/CheckedJson.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

using nlohmann::json;

// The list is held by reference and must outlive the report; lines are appended to what it already
// contains.
JsonReport::JsonReport(std::vector<std::string>& lines, std::string prefix) : lines_(lines), prefix_(std::move(prefix)) {}

void JsonReport::Line(std::string_view file, std::string_view text) {
    std::string line = prefix_ + std::string(file) + ": " + std::string(text);
    Log::Error(line);
    lines_.push_back(std::move(line));
}

std::string DescribeJson(const json& v) {
    // The replace handler swaps invalid UTF-8 for a substitute character, where the default
    // handler would throw while a fault is being described.
    std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
    // Lengths are in bytes: 40 stay whole, while 41 become 37 plus the three dots.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

std::string JoinJsonPath(std::string_view path, std::string_view key) {
    if (path.empty()) return std::string(key);
    return std::string(path) + "." + std::string(key);
}

std::string FormatJsonNumber(double v) {
    std::ostringstream out;
    // The default float format drops trailing zeros and turns to an exponent for large values: 0.5
    // gives 0.5, and 12345678901 gives 1.23456789e+10.
    out << std::setprecision(10) << v;
    return out.str();
}

JsonEntry::JsonEntry(JsonReport& report, std::string file, std::string where)
    : report_(report), file_(std::move(file)), where_(std::move(where)) {}

void JsonEntry::Fail(std::string_view field, std::string_view what) {
    if (failed_) return;
    failed_ = true;
    // With where_ "level 3: ", field "size.x" and what "missing", the text is "level 3: size.x:
    // missing".
    std::string text = where_;
    if (!field.empty()) text += std::string(field) + ": ";
    text += what;
    report_.Line(file_, text);
}

const json* JsonEntry::Member(const json& obj, std::string_view path, std::string_view key, bool required,
                              std::string_view missingNote) {
    if (failed_) return nullptr;
    // On a value that is not an object, find returns end(), so the key counts as missing. A member
    // holding null is found, and is left to the caller's type test.
    auto it = obj.find(std::string(key));
    if (it == obj.end()) {
        if (required)
            Fail(JoinJsonPath(path, key), "missing" +
                                              std::string(missingNote.empty() || missingNote[0] == ';' ? "" : " ") +
                                              std::string(missingNote));
        return nullptr;
    }
    // Points into obj, so it is good only while that document lives unchanged.
    return &*it;
}

const json* JsonEntry::Object(const json& obj, std::string_view path, std::string_view key, bool required,
                              std::string_view missingNote) {
    const json* v = Member(obj, path, key, required, missingNote);
    // Being optional excuses absence only: a present member of the wrong type, null included,
    // still fails the entry.
    if (v && !v->is_object()) {
        Fail(JoinJsonPath(path, key), "expected an object, got " + DescribeJson(*v));
        return nullptr;
    }
    return v;
}

const json* JsonEntry::Array(const json& obj, std::string_view path, std::string_view key, bool required) {
    const json* v = Member(obj, path, key, required);
    if (v && !v->is_array()) {
        Fail(JoinJsonPath(path, key), "expected a list, got " + DescribeJson(*v));
        return nullptr;
    }
    return v;
}

bool JsonEntry::Number(const json& obj, std::string_view path, std::string_view key, float& out, double lo, double hi,
                       bool required) {
    const json* v = Member(obj, path, key, required);
    // Null has two meanings here: an absent optional member leaves failed_ unset and gives true,
    // while a missing required one, or an entry that failed earlier, gives false.
    if (!v) return !failed_;
    if (!v->is_number()) {
        Fail(JoinJsonPath(path, key), "expected a number, got " + DescribeJson(*v));
        return false;
    }
    double d = v->get<double>();
    // NaN compares false with both bounds, so it needs the isfinite test.
    if (!std::isfinite(d) || d < lo || d > hi) {
        Fail(JoinJsonPath(path, key), FormatJsonNumber(d) + " outside " + FormatJsonNumber(lo) + ".." + FormatJsonNumber(hi));
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool JsonEntry::Int(const json& obj, std::string_view path, std::string_view key, int& out, int lo, int hi,
                    bool required) {
    const json* v = Member(obj, path, key, required);
    if (!v) return !failed_;
    // Goes by how the number was written: 3 is accepted, 3.0 is stored as a float and refused.
    if (!v->is_number_integer()) {
        Fail(JoinJsonPath(path, key), "expected a whole number, got " + DescribeJson(*v));
        return false;
    }
    // Unsigned values too big for long long are capped at its maximum. A plain cast would turn
    // 18446744073709551615 into -1, which could pass the range test; capped, it is above any int
    // limit.
    long long n = v->is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(
                                                v->get<std::uint64_t>(), std::numeric_limits<long long>::max()))
                                          : v->get<long long>();
    if (n < lo || n > hi) {
        Fail(JoinJsonPath(path, key), std::to_string(n) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

bool JsonEntry::String(const json& obj, std::string_view path, std::string_view key, std::string& out, bool required,
                       bool allowEmpty) {
    const json* v = Member(obj, path, key, required);
    if (!v) return !failed_;
    if (!v->is_string()) {
        Fail(JoinJsonPath(path, key), "expected a text, got " + DescribeJson(*v));
        return false;
    }
    if (!allowEmpty && v->get_ref<const std::string&>().empty()) {
        Fail(JoinJsonPath(path, key), "must not be empty");
        return false;
    }
    out = v->get<std::string>();
    return true;
}

bool JsonEntry::Choice(const json& obj, std::string_view path, std::string_view key, std::string& out,
                       std::initializer_list<std::string_view> choices) {
    // Read into a local, so out changes only when the text is one of the choices. The member is
    // required, as String's default applies.
    std::string s;
    if (!String(obj, path, key, s)) return false;
    if (std::find(choices.begin(), choices.end(), s) == choices.end()) {
        std::string list;
        for (auto c : choices) list += (list.empty() ? "\"" : ", \"") + std::string(c) + "\"";
        Fail(JoinJsonPath(path, key), "expected one of " + list + ", got " + DescribeJson(json(s)));
        return false;
    }
    out = s;
    return true;
}

bool JsonEntry::Numbers(const json& obj, std::string_view path, std::string_view key, float* out, std::size_t count,
                        std::string_view shape, float lo, float hi, bool required) {
    const json* v = Member(obj, path, key, required);
    if (!v) return !failed_;
    // The size is settled before any entry is indexed, and the loop stops at the first entry that
    // is not a number.
    bool ok = v->is_array() && v->size() == count;
    for (std::size_t i = 0; ok && i < count; ++i) ok = (*v)[i].is_number();
    if (!ok) {
        Fail(JoinJsonPath(path, key), "expected " + std::string(shape) + " numbers, got " + DescribeJson(*v));
        return false;
    }
    // Types are checked for the whole list beforehand, but ranges one by one: with limits 0..1,
    // [0.5, 2, 0] writes out[0] and then fails at entry 1. The vector reads pass a local array, so
    // their callers never see a partial result.
    for (std::size_t i = 0; i < count; ++i) {
        double d = (*v)[i].get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) {
            Fail(JoinJsonPath(path, key), "entry " + std::to_string(i) + " is " + FormatJsonNumber(d) + ", outside " +
                                              FormatJsonNumber(lo) + ".." + FormatJsonNumber(hi));
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool JsonEntry::Vector3(const json& obj, std::string_view path, std::string_view key, Vec3& out, bool required,
                        float lo, float hi) {
    // Starts from the current values, because Numbers returns true without writing when an
    // optional member is absent.
    float v[3] = {out.x, out.y, out.z};
    if (!Numbers(obj, path, key, v, 3, "[x, y, z]", lo, hi, required)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool JsonEntry::Vector2(const json& obj, std::string_view path, std::string_view key, Vec2& out, float lo, float hi) {
    // Needs no starting values: the member is required here, so success means both entries were
    // written.
    float v[2];
    if (!Numbers(obj, path, key, v, 2, "[x, z]", lo, hi)) return false;
    out = {v[0], v[1]};
    return true;
}

}  // namespace engine
