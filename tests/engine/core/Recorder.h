// Test fixtures for the engine core: a component and a world system that write every step the
// world calls on them to a shared log as "name:Step", so a test compares a whole sequence at
// once. A test can hook any step to act from inside the frame. And a routine that counts frames.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"

namespace hrtest {

inline constexpr double kFrame = 1.0 / 60.0;

// Names of the steps a recorder writes down.
using Steps = std::set<std::string>;

struct EventLog {
    std::vector<std::string> lines;

    void Add(std::string line) { lines.push_back(std::move(line)); }
    // The lines written since the last call; they are forgotten.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// Adds one to `count` in every frame's routine step, until stopped.
inline engine::Routine CountFrames(int& count) {
    for (;;) {
        co_await engine::NextFrame();
        ++count;
    }
}

// Runs `frames` frames of `seconds` each.
inline void TickFrames(engine::World& world, int frames, double seconds = kFrame) {
    for (int i = 0; i < frames; ++i) world.Tick(seconds);
}

class Recorder : public engine::Component {
public:
    // Records every step, or only the steps named in `steps`.
    Recorder(EventLog& log, std::string name, std::set<std::string> steps = {})
        : log_(&log), name_(std::move(name)), steps_(std::move(steps)) {}

    // Called right after the named step is recorded (even when the step is not recorded).
    std::map<std::string, std::function<void()>> on;

    const std::string& label() const { return name_; }

    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnGUI() override { Record("OnGUI"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    void Record(const std::string& step) {
        if (steps_.empty() || steps_.contains(step)) log_->Add(name_ + ":" + step);
        if (auto it = on.find(step); it != on.end() && it->second) {
            auto hook = it->second;  // the hook may replace itself
            hook();
        }
    }

    EventLog* log_;
    std::string name_;
    std::set<std::string> steps_;
};

class SystemRecorder : public engine::WorldSystem {
public:
    explicit SystemRecorder(EventLog& log, std::set<std::string> steps = {}) : log_(&log), steps_(std::move(steps)) {}

    int fixedSteps = 0;

    void OnFrameBegin(engine::World&) override { Record("OnFrameBegin"); }
    void OnFixedStep(engine::World&, double) override {
        ++fixedSteps;
        Record("OnFixedStep");
    }
    void OnDraw(engine::World&) override { Record("OnDraw"); }
    void OnObjectDestroyed(engine::World&, engine::GameObject& object) override {
        Record("OnObjectDestroyed", " " + object.name());
    }

private:
    void Record(const std::string& step, const std::string& detail = "") {
        if (steps_.empty() || steps_.contains(step)) log_->Add("sys:" + step + detail);
    }

    EventLog* log_;
    std::set<std::string> steps_;
};

}  // namespace hrtest
