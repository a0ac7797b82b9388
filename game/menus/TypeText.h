// Typing a text into a label as the game's typewriters do, in real time: the label is cleared,
// the first character appears at once, each next one `secondsPerUnit` after the one before, and
// the routine ends `secondsPerUnit` after the last (at once for an empty text).
//
// Characters are counted in 16-bit text units (UTF-16): a character beyond the 16-bit range
// takes two steps, yet the label never shows half of one. The steps are timed from the start
// of the typing, not as a chain of waits each rounded up to a frame, so a 40-character line at
// 0.025 s a character takes 1 s at any frame rate (a slow frame shows several characters).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Text;
class World;
}  // namespace engine

namespace game {

// Types `text` into `label` as above. Ends early, quietly, when the label is freed.
engine::Routine TypeText(engine::World& world, engine::Handle<engine::Text> label, std::string text,
                         double secondsPerUnit);

// The number of 16-bit units of UTF-8 `text`; a byte that begins no valid sequence counts as one.
int CountTextUnits(std::string_view text);

}  // namespace game
