// The developer overlay: a Dear ImGui window over the game with the frame time and rate, the
// time scale, the loaded scene, the object tree with each object's active flag, the preference
// store's keys and values (editable), and lines the host supplies (the game's plugin requests,
// kept out of the engine: the host formats them). Drawn by the windowed front end inside its
// ImGui frame; toggled by F3 or shown from the start with --dev-overlay.
//
// Draw is called once a frame between ImGui::NewFrame and ImGui::Render, visible or not: the
// frame times are kept while it is hidden, so it opens on a full history.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"

namespace engine {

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

    // Keeps the real frame time; draws the window when visible.
    void Draw(double realDeltaSeconds);

    // Seconds a frame, averaged over the history (0 before the first frame).
    double averageFrameTime() const;
    // Frames a second from that average (0 before the first frame).
    double framesPerSecond() const;

    // Where each editing control was drawn in the last drawn frame (ImGui screen coordinates:
    // min x, min y, max x, max y), by name: "value KEY" (a preference's number field and its
    // step buttons), "delete KEY", "new key", "add key", "active PATH" (an object's active
    // box). What scripted clicks aim at.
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
    PreferenceStore& Store() const;

    World* world_;
    PreferenceStore* store_;
    std::function<std::vector<std::string>()> requests_;
    std::vector<float> frameTimes_;  // seconds, a ring of kFrameHistory
    int nextFrame_ = 0;
    void Keep(const std::string& name);  // the last item's box under `name`

    std::map<std::string, Box> controls_;
    std::string newKey_;
};

}  // namespace engine
