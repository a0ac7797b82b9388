/*
 * Turns the quality file's JSON into one block of settings per level, falling back to compiled-in
 * values where the input fails. Loading a path hands its text to the parser, which starts from a
 * complete table, so each early return still gives a full set of levels. A fault in the document
 * as a whole keeps the built-in table, while a fault inside one entry costs just that level.
 */
#include "engine/render/QualityTable.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/json/CheckedJson.h"
#include "engine/json/JsonParse.h"

namespace engine::render {

// The low and high rows are positional, in the order QualitySettings declares its fields, so a
// field inserted there shifts these numbers. The medium row stops after six values and takes the
// rest from the member defaults, such as two cascades and four taps.
std::array<QualitySettings, QualityTable::kLevels> QualityTable::Defaults() {
    return {QualitySettings{512, 0.0032f, 48, 0, 0.5f, 12, 0.5f, 2, 1, 0, 0.6f}, QualitySettings{1024, 0.0019f, 28, 0, 1.0f, 30},
            QualitySettings{2048, 0.0014f, 16, 4, 1.0f, 60, 1, 2, 4, 2, 1.6f}};
}

const QualitySettings& QualityTable::At(int level) const {
    // A level out of range lands on the nearest one: -1 reads level 0 and 7 reads level 2.
    return levels[static_cast<std::size_t>(std::clamp(level, 0, kLevels - 1))];
}

QualityTable ParseQualityTable(std::string_view text, const std::string& file, std::vector<std::string>& errors) {
    JsonReport report(errors, "Quality ");
    QualityTable table;
    const ParsedJson parsed = ParseJson(text);
    if (!parsed.ok()) {
        report.Line(file, parsed.error + "; the built-in quality levels are used");
        return table;
    }
    JsonEntry document(report, file, "");
    const nlohmann::json* levels = parsed.value.is_object() ? document.Array(parsed.value, "", "levels") : nullptr;
    if (!parsed.value.is_object()) document.Fail("", "not an object; the built-in quality levels are used");
    if (!levels) return table;
    if (levels->size() != QualityTable::kLevels) {
        document.Fail("levels", "expected " + std::to_string(QualityTable::kLevels) + " entries (low, medium, high), got " +
                                    std::to_string(levels->size()) + "; the built-in quality levels are used");
        return table;
    }
    const auto defaults = QualityTable::Defaults();
    for (int i = 0; i < QualityTable::kLevels; ++i) {
        const nlohmann::json& in = (*levels)[static_cast<std::size_t>(i)];
        JsonEntry entry(report, file, "levels[" + std::to_string(i) + "]: ");
        // Starting from this level's own defaults lets an absent optional field keep its value.
        QualitySettings s = defaults[static_cast<std::size_t>(i)];
        if (!in.is_object()) {
            entry.Fail("", "not an object; this level's built-in values are used");
            continue;
        }
        // The chain stops at the first field that fails, so later fields of that entry are not
        // checked. A closing false marks a field that may be absent.
        entry.Int(in, "", "shadowMapSize", s.shadowMapSize, 256, 4096) &&
            entry.Number(in, "", "fogDensity", s.fogDensity, 0.0001, 0.05) &&
            entry.Number(in, "", "coarseBelowPixels", s.coarseBelowPixels, 0, 1000) &&
            entry.Int(in, "", "msaaSamples", s.msaaSamples, 0, 16) &&
            entry.Number(in, "", "renderScale", s.renderScale, 0.25, 1) &&
            entry.Number(in, "", "lowDetailBeyond", s.lowDetailBeyond, 0, 10000, false) &&
            entry.Number(in, "", "particleShare", s.particleShare, 0.05, 1, false) &&
            entry.Int(in, "", "shadowCascades", s.shadowCascades, 1, 2, false) && entry.Int(in, "", "shadowTaps", s.shadowTaps, 1, 4, false) &&
            entry.Int(in, "", "decorDetail", s.decorDetail, 0, 2, false) && entry.Number(in, "", "decorReach", s.decorReach, 0.25, 4, false);
        // The range check above lets 2 and 3 through, so they are refused here.
        if (!entry.failed() && s.shadowTaps != 1 && s.shadowTaps != 4) entry.Fail("shadowTaps", "expected 1 or 4, got " + std::to_string(s.shadowTaps));
        // All or nothing per level: a bad fogDensity also discards a good shadowMapSize.
        table.levels[static_cast<std::size_t>(i)] = entry.failed() ? defaults[static_cast<std::size_t>(i)] : s;
    }
    return table;
}

QualityTable LoadQualityTable(const std::filesystem::path& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        JsonReport(errors, "Quality ").Line(path.string(), "cannot be read; the built-in quality levels are used");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseQualityTable(text.str(), path.string(), errors);
}

}  // namespace engine::render
