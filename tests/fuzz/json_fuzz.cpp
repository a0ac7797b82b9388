// libFuzzer target for the JSON that reaches the game from outside: every input goes through
// engine::ParseJson (which every such document passes), then through each content reader that
// takes a text as it is: the four gameplay documents (with the completability check), the town's
// ambient life, the daily prizes, the per-app settings and the particle effects. The downloaded configuration and cross-promotion documents
// are parsed by ParseJson too; their walks over the parsed value are covered by their tests.
//
// Built and run by scripts/fuzz-json (clang++ -fsanitize=fuzzer,address,undefined).
#include "engine/json/JsonParse.h"
#include "engine/particles/ParticleLibrary.h"
#include "game/boot/AppSettings.h"
#include "game/gameplay/AmbientContent.h"
#include "game/gameplay/LevelContent.h"
#include "platform/daily_rewards/DailyPrizes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void CheckParse(std::string_view text) {
    const engine::ParsedJson parsed = engine::ParseJson(text);
    // A parse either gives a value within the depth limit and no error, or an error and no value.
    if (parsed.ok() != parsed.error.empty()) __builtin_trap();
    if (parsed.ok() == parsed.value.is_discarded()) __builtin_trap();
    if (parsed.fault == engine::JsonFault::TooDeep) {
        if (engine::JsonNestingDepth(text, engine::kMaxJsonDepth) <= engine::kMaxJsonDepth) __builtin_trap();
        return;
    }
    if (!parsed.ok()) return;
    if (engine::JsonNestingDepth(text, engine::kMaxJsonDepth) > engine::kMaxJsonDepth) __builtin_trap();
    // What was parsed writes back out as JSON that parses to the same value.
    const std::string again = parsed.value.dump();
    const engine::ParsedJson reparsed = engine::ParseJson(again);
    if (!reparsed.ok() || reparsed.value != parsed.value) __builtin_trap();
}

void CheckContent(const std::string& text) {
    for (int slot = 0; slot < 4; ++slot) {
        game::ContentTexts texts;
        std::optional<std::string>* docs[] = {&texts.town, &texts.heroes, &texts.vehicles, &texts.levels};
        *docs[slot] = text;
        const game::GameContent content = game::ParseGameContent(texts);
        if (content.UsableLevelCount() < 0 || content.UsableLevelCount() > content.LevelCount()) __builtin_trap();
        // Three documents are missing, so there are lines, and every one names the content.
        if (content.errors.empty()) __builtin_trap();
        for (const std::string& line : content.errors)
            if (line.rfind("Content ", 0) != 0) __builtin_trap();
    }
}

// The particle effects stay within their bounds whatever the text.
void CheckParticles(const std::string& text) {
    std::vector<std::string> errors;
    const engine::particles::ParticleLibrary lib = engine::particles::ParseParticleLibrary(text, "fuzz.json", errors);
    int total = 0;
    for (const auto& d : lib.emitters) {
        using L = engine::particles::Limits;
        if (d.maxCount < 0 || d.maxCount > L::kMaxCount || d.rate < 0 || d.rate > L::kRate) __builtin_trap();
        if (d.lifetime.min < L::kLifetimeMin || d.lifetime.max > L::kLifetimeMax || d.lifetime.min > d.lifetime.max) __builtin_trap();
        if (d.colors.empty() || d.colors.size() > L::kKeys || d.sizes.empty() || d.sizes.size() > L::kKeys) __builtin_trap();
        total += d.maxCount;
    }
    if (total > engine::particles::kMaxParticles) __builtin_trap();
    for (const auto& a : lib.attachments)
        if (a.emitter < 0 || a.emitter >= static_cast<int>(lib.emitters.size())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckParse(text);
    CheckContent(text);
    CheckParticles(text);
    // The ambient life's document: every line names it, and what is read stays in its ranges.
    const game::AmbientData ambient = game::ParseAmbientData(text);
    for (const std::string& line : ambient.errors)
        if (line.rfind("Content ambient.json: ", 0) != 0) __builtin_trap();
    for (const game::AmbientDensity& d : ambient.levels)
        if (d.cars < 0 || d.people < 0 || d.drawnCars < 0 || d.drawnPeople < 0 || !(d.drawRadius >= 0)) __builtin_trap();
    if (ambient.cars.models.empty() || ambient.people.models.empty() || ambient.people.minSpeed > ambient.people.maxSpeed)
        __builtin_trap();
    const auto prizes = platform::daily_rewards::ParseDailyPrizes(text, "fuzz.json");
    if (prizes.size() > static_cast<std::size_t>(platform::daily_rewards::kMaxPrizeDays)) __builtin_trap();
    std::string error;
    const auto settings = game::AppSettings::Parse(text, error);
    if (settings.has_value() == !error.empty()) __builtin_trap();
    return 0;
}
