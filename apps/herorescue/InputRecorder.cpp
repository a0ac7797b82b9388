/*
 * Writes the player's input as script commands, with "frames N" lines for the time between them.
 * Input arrives through two observers, one for virtual axes and buttons and one for clicks;
 * whatever happens inside a frame or a click's listeners is left out, because a replay makes the
 * game do it again. One change is held back in pending_ so that a start and its end can become a
 * single "hold" line. written_ counts the frames the file already covers, and every command is
 * preceded by the gap up to its own frame.
 */
#include "apps/herorescue/InputRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "apps/herorescue/RunnerInput.h"
#include "apps/herorescue/RunnerValues.h"
#include "apps/herorescue/ScriptCommand.h"
#include "apps/herorescue/ScriptSession.h"
#include "apps/herorescue/UiProbe.h"
#include "engine/core/Log.h"
#include "engine/ui/UI.h"

namespace app {
namespace {

using platform::virtual_input::InputChange;
using platform::virtual_input::VirtualInput;

// "%.12f" without its trailing zeros (and point).
std::string Fixed(double v) {
    // 0.5 prints as "0.500000000000" and becomes "0.5"; 2 is cut to "2." and then "2". A tiny
    // negative value would leave "-0", which is turned into "0".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12f", v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

// True for a non-empty name without spaces or control bytes. The cast keeps UTF-8 bytes from 0x80
// up positive; as signed chars they would count as below 0x20.
bool IsWord(const std::string& s) {
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char ch) {
        auto b = static_cast<unsigned char>(ch);
        return b <= 0x20 || b == 0x7F;
    });
}

}  // namespace

// If the file cannot be opened no observer is set, and the recorder stays idle.
InputRecorder::InputRecorder(engine::World& world, std::string path, double frameSeconds, const std::string& header)
    : world_(world), path_(std::move(path)), frameSeconds_(frameSeconds) {
    file_ = std::fopen(path_.c_str(), "w");
    if (!file_) {
        engine::Log::Error("Recording: cannot write " + path_ + ": " + std::strerror(errno) +
                           "; the game goes on without the recording");
        return;
    }
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) Line("# " + line);
    world_.GetSystem<VirtualInput>()->SetChangeObserver([this](const InputChange& c) { OnChange(c); });
    // The second callback runs when a click is over and undoes the increment made in OnClick.
    engine::UISystem::Of(world_).SetClickObserver({[this](engine::Button& b) { OnClick(b); }, [this] { --clickDepth_; }});
}

InputRecorder::~InputRecorder() {
    // Writes no "quit" line if the host never quit; after an earlier Finish(true) this does
    // nothing.
    Finish(false);
    if (file_) std::fclose(file_);
}

void InputRecorder::FrameBegins() { inFrame_ = true; }

void InputRecorder::FrameEnds(double realSeconds) {
    inFrame_ = false;
    elapsed_ += realSeconds;
}

// Rounds the total time, not each frame, so uneven real frames do not add up errors. Ten frames of
// 0.02 s at 1/60 s are 0.2 s, or 12 script frames; rounded one by one they would give 10. The
// launch frame lasts 0 and adds none.
long long InputRecorder::FrameNow() const { return std::llround(elapsed_ / frameSeconds_); }

void InputRecorder::Finish(bool quit) {
    if (finished_) return;
    finished_ = true;
    if (!file_) return;
    if (auto* in = world_.GetSystem<VirtualInput>()) in->SetChangeObserver({});
    if (auto* ui = world_.GetSystem<engine::UISystem>()) ui->SetClickObserver({});
    // The pending change goes out before the closing gap, which would otherwise move written_ past
    // its frame and place it too late.
    Flush();
    Gap(FrameNow());
    if (quit) Line("quit");
}

void InputRecorder::OnChange(const InputChange& change) {
    if (inFrame_ || clickDepth_ > 0 || finished_) return;
    const long long frame = FrameNow();
    // A change undone before anything else changed is one hold.
    if (pending_ && pending_->change.name == change.name) {
        const InputChange& was = pending_->change;
        const bool undone = (was.kind == InputChange::Kind::Axis && change.kind == InputChange::Kind::Axis && change.value == 0) ||
                            (was.kind == InputChange::Kind::Press && change.kind == InputChange::Kind::Release);
        const auto seconds = undone ? SecondsWord(frame - pending_->frame, frameSeconds_) : std::nullopt;
        if (seconds) {
            Gap(pending_->frame);
            const std::string word = WordOfInputName(was.name);
            Line(was.kind == InputChange::Kind::Axis ? "hold axis " + word + " " + ValueWord(was.value) + " " + *seconds
                                                     : "hold button " + word + " " + *seconds);
            // The hold itself spans these frames on replay, so they count as written; a gap for
            // them would double the time.
            written_ = frame;
            pending_.reset();
            return;
        }
    }
    Flush();
    // A start waits for its possible end. A lone release or return to 0 has nothing to wait for
    // and is flushed at once.
    const bool starts = (change.kind == InputChange::Kind::Axis && change.value != 0) || change.kind == InputChange::Kind::Press;
    if (starts) {
        pending_ = Pending{change, frame};
        return;
    }
    pending_ = Pending{change, frame};
    Flush();
}

void InputRecorder::Flush() {
    if (!pending_) return;
    Gap(pending_->frame);
    const InputChange& c = pending_->change;
    const std::string word = WordOfInputName(c.name);
    switch (c.kind) {
        case InputChange::Kind::Axis: Line("set axis " + word + " " + ValueWord(c.value)); break;
        case InputChange::Kind::Press: Line("press button " + word); break;
        case InputChange::Kind::Release: Line("release button " + word); break;
    }
    pending_.reset();
}

void InputRecorder::OnClick(engine::Button& button) {
    const bool recorded = !inFrame_ && clickDepth_ == 0 && !finished_;
    // Counted even when the click is not recorded, since the end callback always decrements.
    ++clickDepth_;  // what its listeners do is the game's answer to the tap
    if (!recorded) return;
    Flush();
    Gap(FrameNow());
    const std::string name = TapName(button);
    if (IsWord(name))
        Line("tap " + name);
    else
        Line("# a tap on " + Quote(EscapeControlBytes(button.gameObject().Path())) + " (its name is not one word: not replayed)");
}

std::string InputRecorder::TapName(engine::Button& button) const {
    engine::GameObject& object = button.gameObject();
    // The object's name when it alone has it among the active objects, else its path.
    int active = 0;
    for (engine::GameObject* o : FindByPath(world_, object.name()))
        if (o->activeInHierarchy()) ++active;
    return active <= 1 ? object.name() : object.Path();
}

// Brings the file up to `frame`, in several commands when one would exceed the limit. From 40 to
// 100 the lines add up to 60 frames; a frame already covered writes nothing.
void InputRecorder::Gap(long long frame) {
    while (written_ < frame) {
        const long long n = std::min(frame - written_, kMaxFramesPerCommand);
        Line("frames " + std::to_string(n));
        written_ += n;
    }
}

void InputRecorder::Line(const std::string& line) {
    if (!file_) return;
    // Flushed line by line, so a crash loses none of the finished lines. After a failure file_ is
    // null and later calls return at once, which keeps the error to one report.
    if (std::fputs((line + "\n").c_str(), file_) < 0 || std::fflush(file_) != 0) {
        engine::Log::Error("Recording: cannot write " + path_ + ": " + std::strerror(errno) +
                           "; the game goes on without the recording");
        std::fclose(file_);
        file_ = nullptr;
    }
}

// 0.1f widened to double is 0.10000000149...; no decimals give 0, which differs, and one decimal
// gives "0.1", which reads back as the same float.
std::string InputRecorder::ValueWord(double value) {
    // The fewest decimals that read back as the same float (an axis holds floats).
    for (int decimals = 0; decimals < 12; ++decimals) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        if (static_cast<float>(std::strtod(buf, nullptr)) == static_cast<float>(value)) return Fixed(std::strtod(buf, nullptr));
    }
    return Fixed(value);
}

// Nothing when the hold is too long for one command or when its printed seconds would not cover
// exactly `frames` on replay; OnChange then writes the start and the end as separate commands.
std::optional<std::string> InputRecorder::SecondsWord(long long frames, double frameSeconds) {
    const double seconds = static_cast<double>(frames) * frameSeconds;
    if (frames < 0 || frames > kMaxFramesPerCommand || seconds > kMaxCommandSeconds) return std::nullopt;
    std::string word = Fixed(seconds);
    if (FramesCovering(std::strtod(word.c_str(), nullptr), frameSeconds) != frames) return std::nullopt;
    return word;
}

}  // namespace app
