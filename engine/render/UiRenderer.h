// Draws a world's UI canvas over the scene with Dear ImGui's draw lists as the 2-D back end:
// every item of UISystem::CollectDrawList() in order (images as tinted rectangles or sprite
// pictures, filled from the left by fillAmount; labels in DejaVu Sans Bold at their size in
// pixels, wrapped to their rectangle's width and placed by their alignment), then the frame's
// immediate-mode labels. The canvas is laid out by the UI model against the screen the host
// sets to the window's size, so a canvas's reference resolution scales to the window.
//
// A frame: BeginFrame(), DrawCanvas(), anything else drawn with ImGui (the developer overlay),
// EndFrame(). The GL context must be current from Initialise() on.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/Texture.h"
#include "engine/ui/UI.h"

namespace engine::render {

// Where the game's font is looked for first.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Makes the ImGui context and its SDL and OpenGL back ends for `window`, and loads the font
    // from `fontPath`. A font that cannot be read is one log line and ImGui's own font instead.
    bool Initialise(SDL_Window* window, SDL_GLContext context, const std::string& fontPath, std::string& error);

    // Hands an SDL event to ImGui; true when ImGui wants the pointer (over an overlay window).
    bool ProcessEvent(const SDL_Event& event);
    void BeginFrame();
    // Draws the canvas items and immediate-mode labels of `ui` behind every ImGui window.
    void DrawCanvas(const UISystem& ui);
    void EndFrame();

    // Whether the font file was loaded (otherwise ImGui's built-in font is used).
    bool fontLoaded() const { return fontLoaded_; }
    // The font baked nearest above `pixels` (the largest when none is).
    ImFont* FontFor(float pixels) const;

private:
    struct UploadedTexture {
        std::weak_ptr<const Texture> source;
        const std::uint8_t* pixels = nullptr;
        unsigned int id = 0;
    };

    unsigned int TextureOf(const std::shared_ptr<const Texture>& texture);
    void DrawText(ImDrawList& list, Rect box, const std::string& text, float pixels, TextAnchor alignment, Color color);
    void ForgetExpiredTextures();

    bool initialised_ = false;
    bool fontLoaded_ = false;
    std::vector<ImFont*> fonts_;  // ascending sizes
    std::map<const Texture*, UploadedTexture> textures_;
    float screenHeight_ = 0;
};

}  // namespace engine::render
