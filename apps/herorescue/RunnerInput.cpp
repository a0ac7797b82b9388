/*
 * Script commands that drive the virtual axes and buttons: each turns the script's word into an
 * input name, checks that the name is registered, then writes to the world's virtual input. The
 * hold commands also run frames and then put the input back to rest, so they finish what they
 * start. The set, press and release commands run no frames, so what they write is first seen by
 * the game in the frames of a later command.
 */
#include "apps/herorescue/RunnerInput.h"

#include <algorithm>

#include "platform/locomotion/InputNames.h"
#include "platform/vehicle/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"

namespace app {
namespace {

using platform::virtual_input::VirtualInput;

// The world's virtual input when `name` is registered there (its control is on screen);
// otherwise the failure line and null.
VirtualInput* InputWith(ScriptSession& s, const ScriptCommand& c, bool axis, const std::string& name) {
    auto* in = s.world().GetSystem<VirtualInput>();
    // A world without a virtual input system ends in the same failure line as an unregistered
    // name. The check is made when the command runs, not when the script is read, because a
    // control may come and go with its screen.
    const bool there = in && (axis ? in->AxisExists(name) : in->ButtonExists(name));
    if (there) return in;
    s.Fail(c, std::string(axis ? "axis " : "button ") + name + " registered (its control on screen)", "not registered");
    return nullptr;
}

// Zero seconds gives no frames, and a quit during the run stops it early.
void RunFor(ScriptSession& s, double seconds) {
    const long long frames = s.FramesFor(seconds);
    for (long long i = 0; i < frames && !s.ended(); ++i) s.Advance();
}

}  // namespace

const std::vector<std::string>& ScriptAxisWords() {
    namespace loco = platform::locomotion;
    namespace car = platform::vehicle;
    // Built once, on the first call; the names pass through WordOfInputName because a script word
    // cannot hold a space.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w;
        for (const char* name : {loco::kHorizontalAxis, loco::kVerticalAxis, loco::kAnalogXAxis, loco::kAnalogYAxis,
                                 car::kThrottleAxis, car::kBrakeAxis, car::kSteerAxis})
            w.push_back(WordOfInputName(name));
        return w;
    }();
    return words;
}

const std::vector<std::string>& ScriptButtonWords() {
    namespace loco = platform::locomotion;
    // These names go in unconverted, which is right only as long as none of them contains a space.
    static const std::vector<std::string> words = {loco::kJumpButton, loco::kFlyButton, loco::kDescendButton,
                                                   loco::kPunchButton};
    return words;
}

std::string InputNameOfWord(const std::string& word) {
    std::string name = word;
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::string WordOfInputName(const std::string& name) {
    std::string word = name;
    std::replace(word.begin(), word.end(), ' ', '_');
    return word;
}

bool HoldAxis(ScriptSession& s, const ScriptCommand& c) {
    const std::string name = InputNameOfWord(c.args[2].word);
    VirtualInput* in = InputWith(s, c, true, name);
    if (!in) return false;
    in->SetAxis(name, static_cast<float>(c.args[3].number));
    // With 0.5 s at 60 frames a second the axis keeps its value for 30 frames and is then set back
    // to 0.
    RunFor(s, c.args[4].number);
    // The frames may have taken the control away (a scene change): the input then holds nothing.
    if (auto* now = s.world().GetSystem<VirtualInput>()) now->SetAxis(name, 0);
    return true;
}

bool HoldButton(ScriptSession& s, const ScriptCommand& c) {
    const std::string name = InputNameOfWord(c.args[2].word);
    VirtualInput* in = InputWith(s, c, false, name);
    if (!in) return false;
    in->PressButton(name);
    RunFor(s, c.args[3].number);
    // The system is looked up again instead of reusing the earlier pointer, which may not outlive
    // the frames just run. The release also happens when the game quit during the hold.
    if (auto* now = s.world().GetSystem<VirtualInput>()) now->ReleaseButton(name);
    return true;
}

bool SetAxis(ScriptSession& s, const ScriptCommand& c) {
    const std::string name = InputNameOfWord(c.args[2].word);
    VirtualInput* in = InputWith(s, c, true, name);
    if (!in) return false;
    in->SetAxis(name, static_cast<float>(c.args[3].number));
    return true;
}

bool PressButton(ScriptSession& s, const ScriptCommand& c) {
    const std::string name = InputNameOfWord(c.args[2].word);
    VirtualInput* in = InputWith(s, c, false, name);
    if (!in) return false;
    in->PressButton(name);
    return true;
}

bool ReleaseButton(ScriptSession& s, const ScriptCommand& c) {
    const std::string name = InputNameOfWord(c.args[2].word);
    VirtualInput* in = InputWith(s, c, false, name);
    if (!in) return false;
    in->ReleaseButton(name);
    return true;
}

}  // namespace app
