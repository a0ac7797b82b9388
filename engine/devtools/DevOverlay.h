// The developer overlay: a Dear ImGui window over the game with the frame time and rate, the
// time scale, the loaded scene, the object tree with each object's active flag, the preference
// store's keys and values (editable), and lines the host supplies (the game's plugin requests,
// kept out of the engine: the host formats them). Further sections come from the host as data
// (AddSection: a table of named values and a list of lines, e.g. the ad SDK's state and the ad
// requests as they happen): the engine draws them without knowing what they describe. Drawn by
// the windowed front end inside its ImGui frame; toggled by F3 or shown from the start with
// --dev-overlay.
//
// Draw is called once a frame between ImGui::NewFrame and ImGui::Render, visible or not: the
// frame times are kept while it is hidden, so it opens on a full history.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"

namespace engine {

// A switch a host section offers: drawn as a check box showing `on`; a click calls `set` with
// the other value.
struct DevToggle {
    std::string label;
    bool on = false;
    std::function<void(bool)> set;
};

// What one host section shows this frame: its switches, named values as a two-column table,
// then lines in a scrolled list that follows the newest (oldest first). Either may be empty; `empty` is shown
// in place of the list when there are no lines (nothing when `empty` is empty too).
struct DevSection {
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<std::string> lines;
    std::string empty;
    std::vector<DevToggle> toggles;  // drawn first
};

class DevOverlay {
public:
    static constexpr const char* kWindowName = "Developer overlay";
    // Frames kept for the frame-time graph and the averages.
    static constexpr int kFrameHistory = 120;

    // Shows `world`; edits go to `store` (PlayerPrefs::Current() when null, read each frame).
    explicit DevOverlay(World& world, PreferenceStore* store = nullptr) : world_(&world), store_(store) {}

    bool visible = false;
    void Toggle() { visible = !visible; }

    // Lines of the plugin-requests section, asked for each frame the overlay is drawn, oldest
    // first.
    void SetRequestSource(std::function<std::vector<std::string>()> source) { requests_ = std::move(source); }

    // Adds a collapsible section under `title`, drawn after the timing lines and before the
    // object tree, in the order added
    // (open at first unless `startOpen` is false); its content is asked for each frame the
    // overlay is drawn with the section open. A title added again replaces that section's source.
    void AddSection(std::string title, std::function<DevSection()> source, bool startOpen = true);
    int sectionCount() const { return static_cast<int>(sections_.size()); }

    // Keeps the real frame time; draws the window when visible.
    void Draw(double realDeltaSeconds);

    // Seconds a frame, averaged over the history (0 before the first frame).
    double averageFrameTime() const;
    // Frames a second from that average (0 before the first frame).
    double framesPerSecond() const;

    // Where each editing control was drawn in the last drawn frame (ImGui screen coordinates:
    // min x, min y, max x, max y), by name: "value KEY" (a preference's number field and its
    // step buttons), "delete KEY", "new key", "add key", "active PATH" (an object's active
    // box), "toggle LABEL" (a section's switch). What scripted clicks aim at.
    struct Box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    const std::map<std::string, Box>& controls() const { return controls_; }

private:
    void DrawTiming();
    void DrawObjects();
    void DrawObject(GameObject& object);
    void DrawPreferences();
    void DrawRequests();
    void DrawSection(const std::string& title, const DevSection& section);
    PreferenceStore& Store() const;

    World* world_;
    PreferenceStore* store_;
    std::function<std::vector<std::string>()> requests_;
    struct HostSection {
        std::string title;
        std::function<DevSection()> source;
        bool startOpen = true;
    };
    std::vector<HostSection> sections_;
    std::vector<float> frameTimes_;  // seconds, a ring of kFrameHistory
    int nextFrame_ = 0;
    void Keep(const std::string& name);  // the last item's box under `name`

    std::map<std::string, Box> controls_;
    std::string newKey_;
};

}  // namespace engine
