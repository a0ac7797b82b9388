#include "game/menus/TypeText.h"

#include <cstddef>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UI.h"

namespace game {
namespace {

// Slack for sums of frame times that land a hair before a step.
constexpr double kStepSlack = 1e-6;

// One character of the text: where it ends in the text and how many units come before it.
struct Step {
    std::size_t endByte;
    int unitsBefore;
};

// Length of the UTF-8 sequence at text[i], or 0 when none begins there.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

// The characters of `text`, and in `totalUnits` its length in 16-bit units.
std::vector<Step> Split(std::string_view text, int& totalUnits) {
    std::vector<Step> steps;
    totalUnits = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = SequenceLength(text, i);
        int units = length == 4 ? 2 : 1;
        if (length == 0) length = 1;
        i += length;
        steps.push_back({i, totalUnits});
        totalUnits += units;
    }
    return steps;
}

}  // namespace

int CountTextUnits(std::string_view text) {
    int total = 0;
    Split(text, total);
    return total;
}

engine::Routine TypeText(engine::World& world, engine::Handle<engine::Text> label, std::string text,
                         double secondsPerUnit) {
    if (!label) co_return;
    int totalUnits = 0;
    const std::vector<Step> steps = Split(text, totalUnits);
    const double start = world.time().unscaledTime;
    const double end = start + totalUnits * secondsPerUnit;
    std::size_t shown = 0;
    label->text.clear();
    for (;;) {
        const double now = world.time().unscaledTime + kStepSlack;
        const std::size_t before = shown;
        while (shown < steps.size() && start + steps[shown].unitsBefore * secondsPerUnit <= now) ++shown;
        if (shown != before) label->text.assign(text, 0, steps[shown - 1].endByte);
        const double next = shown < steps.size() ? start + steps[shown].unitsBefore * secondsPerUnit : end;
        if (next <= now) co_return;
        co_await engine::WaitForSecondsRealtime(next - world.time().unscaledTime);
        if (!label) co_return;
    }
}

}  // namespace game
