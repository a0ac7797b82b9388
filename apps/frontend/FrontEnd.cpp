/*
 * Connects SDL input, Dear ImGui, the sound output and the developer tools to one game world. An
 * event passes HandleEvent's ImGui filter, may set spaceWentDown_, and goes on to controls_, which
 * BeginFrame updates ahead of the world's tick. During the tick the game reads the space flag
 * through a static hook, and scene loads set sceneLoaded_. EndFrame acts on what the tick did and
 * clears both flags, so running it before the tick would lose a key press.
 */
#include "apps/frontend/FrontEnd.h"

#include <imgui.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UI.h"
#include "game/boot/FrameRateLabel.h"
#include "game/gameplay/PluginCalls.h"
#include "game/gameplay/laserMove.h"

namespace app {

FrontEnd::FrontEnd(engine::World& world, bool devOverlay, bool withSound)
    : world_(&world), controls_(world), ads_(world), overlay_(world) {
    overlay_.visible = devOverlay;
    overlay_.SetRequestSource(&PluginRequestLines);
    ads_.AddTo(overlay_);
    // The frame-rate line (FPS_Test_) on the screen, on request.
    overlay_.AddSection(kFrameRateTitle, [this] {
        engine::DevSection section;
        // The state is read from the world each time the section is built, so the switch follows
        // changes made elsewhere.
        section.toggles.push_back({kFrameRateToggle, game::FrameRateLabelShown(*world_),
                                   [this](bool on) { game::ShowFrameRateLabel(*world_, on); }});
        return section;
    });
    // The rows are copied once from the bindings as they are now.
    for (const auto& line : platform::desktop_controls::HelpLines(controls_.bindings()))
        helpRows_.push_back({line.action, line.keys, line.gamepad});
    controls_.SetCommandHandler([this](const std::string& command) {
        if (command == "help") ToggleHelp();
        else if (command == "overlay") overlay_.Toggle();
    });
    // The listener just raises a flag; the panel search waits for EndFrame, so several loads in
    // one frame cost one search.
    sceneListener_ = world.AddSceneLoadedListener([this](const std::string&) { sceneLoaded_ = true; });
    if (withSound) audio_.Open();
    // The homing laser fires on the frame the space key goes down.
    game::laserMove::spaceKeyPressed = [this] { return spaceWentDown_; };
}

// The hook is a single static slot holding this object's address, so one front end at a time can
// own it, and it must be emptied before the object goes. The world has to outlive this object,
// since the listener is removed from it here.
FrontEnd::~FrontEnd() {
    game::laserMove::spaceKeyPressed = nullptr;
    world_->RemoveSceneLoadedListener(sceneListener_);
}

// A failure is logged and play goes on without pads; up remembers the result for the destructor.
FrontEnd::PadSubsystem::PadSubsystem() : up(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    if (!up) engine::Log::Error(std::string("Input: no gamepad support (") + SDL_GetError() + "); keyboard and mouse only");
}

// SDL counts subsystem starts, so a quit without a matching successful start could shut it down
// for another user.
FrontEnd::PadSubsystem::~PadSubsystem() {
    if (up) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

namespace {

// Finger events are not listed, so touches reach the game even while ImGui wants the mouse.
bool IsMouseEvent(const SDL_Event& e) {
    return e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL;
}

bool IsKeyEvent(const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT; }

}  // namespace

void FrontEnd::HandleEvent(const SDL_Event& event) {
    // ImGui::GetIO needs a current context; without one every event goes to the game.
    if (ImGui::GetCurrentContext()) {
        const ImGuiIO& io = ImGui::GetIO();
        // A press goes to ImGui's window under the pointer; a release still reaches the game,
        // so a control held from before lets go.
        if (io.WantCaptureMouse && IsMouseEvent(event) && event.type != SDL_MOUSEBUTTONUP) return;
        if (io.WantCaptureKeyboard && IsKeyEvent(event) && event.type != SDL_KEYUP) return;
    }
    // Key repeat is ignored, so holding space fires once. The test comes after the ImGui filter,
    // so a space typed into an overlay field does not fire; the event still goes on to the
    // controls.
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_SPACE && !event.key.repeat)
        spaceWentDown_ = true;
    controls_.HandleEvent(event);
}

void FrontEnd::BeginFrame(double dt) { controls_.Update(dt); }

void FrontEnd::EndFrame() {
    audio_.Update(*world_);
    ads_.Observe();
    // The flag starts out true, which covers a scene loaded before this object existed.
    if (sceneLoaded_) AddControlsButtonToPausePanel();
    sceneLoaded_ = false;
    spaceWentDown_ = false;
}

void FrontEnd::DrawImGui(double dt) {
    overlay_.Draw(dt);
    engine::DrawHelpWindow(helpRows_, helpOpen_);
}

void FrontEnd::AddControlsButtonToPausePanel() {
    for (engine::GameObject* panel : world_->FindAllByName("pausePanel", true)) {
        engine::Transform& t = panel->transform();
        bool has = false;
        // The button is recognised by name among the panel's direct children, so repeated calls
        // never add a second one.
        for (int i = 0; i < t.childCount() && !has; ++i) has = t.GetChild(i)->gameObject().name() == kControlsButtonName;
        if (has) continue;
        // Below the panel's Resume, Retry and Home buttons, in their style.
        engine::GameObject& button = world_->CreateObject(kControlsButtonName, &t);
        auto* rect = button.AddComponent<engine::RectTransform>();
        rect->anchoredPosition = {0, -250};
        rect->sizeDelta = {260, 80};
        button.AddComponent<engine::Image>()->color = {0.95f, 0.6f, 0.1f, 1};
        // Sets the flag instead of toggling it, so a click while help is open leaves it open.
        button.AddComponent<engine::Button>()->onClick.AddListener([this] { helpOpen_ = true; });
        engine::GameObject& label = world_->CreateObject(std::string(kControlsButtonName) + "Label", &button.transform());
        auto* labelRect = label.AddComponent<engine::RectTransform>();
        // Anchors at opposite corners with no extra size stretch the label over the whole button.
        labelRect->anchorMin = {0, 0};
        labelRect->anchorMax = {1, 1};
        labelRect->sizeDelta = {0, 0};
        auto* text = label.AddComponent<engine::Text>();
        text->text = "Controls (F1)";
        text->fontSize = 32;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->color = {1, 1, 1, 1};
        // Otherwise the label, lying on top, could take the click meant for the button.
        text->raycastTarget = false;
    }
}

// Rebuilds the list on each call and, unlike the ad section's log, includes analytics events. A
// request without a name gets no quotes.
std::vector<std::string> PluginRequestLines() {
    std::vector<std::string> lines;
    for (const game::PluginRequest& r : game::PluginRequests()) {
        std::string kind;
        switch (r.kind) {
        case game::PluginRequest::Kind::Interstitial: kind = "Interstitial"; break;
        case game::PluginRequest::Kind::ShowBanner: kind = "Show banner"; break;
        case game::PluginRequest::Kind::HideBanner: kind = "Hide banner"; break;
        case game::PluginRequest::Kind::Event: kind = "Event"; break;
        case game::PluginRequest::Kind::FrameRateEvent: kind = "Frame-rate event"; break;
        case game::PluginRequest::Kind::RewardedVideo: kind = "Rewarded video"; break;
        }
        lines.push_back(kind + (r.name.empty() ? "" : " \"" + r.name + "\"") + (r.delivered ? " (delivered)" : " (skipped)"));
    }
    return lines;
}

}  // namespace app
