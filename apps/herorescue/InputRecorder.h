// Writes the input a player gives as a scenario script that --script replays: what the
// controls wrote to the virtual input between frames (sticks, keys, pads, on-screen buttons,
// a script's holds) and the buttons clicked, each before the frame it came before, with the
// frames between them. Writes made inside a frame are the game's own (an autopilot, a control
// switched off) and are not recorded; nor are the writes a click's listeners make (its tap
// is). Frames are counted in the frame length the recording is made for: a run on the real
// clock maps the time since the launch to those frames.
//
// The script: a header of comment lines, then `frames N`, `tap NAME`, `hold axis NAME VALUE
// SECONDS` / `hold button NAME SECONDS` (a change undone before anything else changed),
// `set axis NAME VALUE`, `press button NAME` and `release button NAME` (overlapping inputs),
// and `quit` when the game quit. It is written as it goes; a file that cannot be opened or
// written is one error line in the log, and the game goes on without the recording.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "platform/virtual_input/VirtualInput.h"

namespace engine {
class Button;
}

namespace app {

class InputRecorder {
public:
    // Starts observing the world's virtual input and UI (both must be there) and writes the
    // header, each of its lines after "# ".
    InputRecorder(engine::World& world, std::string path, double frameSeconds, const std::string& header);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Around each of the world's frames (the launch included): what is written inside is not
    // recorded. `realSeconds` is the frame's length.
    void FrameBegins();
    void FrameEnds(double realSeconds);
    // Writes the frames run so far and, when the game quit, "quit"; records nothing after.
    void Finish(bool quit);

    // The script's words for a value and for a time of `frames` frames (decimal notation).
    static std::string ValueWord(double value);
    // Nothing when the time the runner reads back would not be `frames` frames.
    static std::optional<std::string> SecondsWord(long long frames, double frameSeconds);

private:
    struct Pending {
        platform::virtual_input::InputChange change;
        long long frame = 0;
    };
    void OnChange(const platform::virtual_input::InputChange& change);
    void OnClick(engine::Button& button);
    long long FrameNow() const;
    void Flush();             // writes the pending change as it was made
    void Gap(long long frame);  // `frames` lines up to `frame`
    void Line(const std::string& line);
    std::string TapName(engine::Button& button) const;

    engine::World& world_;
    std::string path_;
    double frameSeconds_;
    std::FILE* file_ = nullptr;
    bool inFrame_ = false;
    int clickDepth_ = 0;
    bool finished_ = false;
    double elapsed_ = 0;      // seconds of frames run since the launch
    long long written_ = 0;   // frames the script runs up to its last line
    std::optional<Pending> pending_;
};

}  // namespace app
