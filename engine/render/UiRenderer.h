// Draws a world's UI canvas over the scene with Dear ImGui's draw lists as the 2-D back end:
// every item of UISystem::CollectDrawList() in order (images as tinted rectangles or sprite
// pictures, filled from the left by fillAmount, with their resolved corner radius and soft drop
// shadow; labels in DejaVu Sans Bold at their size in pixels, wrapped to their rectangle's width
// and placed by their alignment, light ones outlined; icons as Fork Awesome glyphs fitted to
// their rectangle), then the frame's immediate-mode labels. Items under a held button come
// shrunk and shaded in the draw list and are drawn as they come. The canvas is laid out by the UI model against the screen the host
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
// The icon font (Debian's fonts-fork-awesome).
inline constexpr const char* kDefaultIconFontPath = "/usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf";

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Makes the ImGui context and its SDL and OpenGL back ends for `window`, and loads the font
    // from `fontPath` and the icons from `iconFontPath`. A font that cannot be read is one log
    // line and ImGui's own font instead; icons without their font are drawn as dots.
    bool Initialise(SDL_Window* window, SDL_GLContext context, const std::string& fontPath, std::string& error,
                    const std::string& iconFontPath = kDefaultIconFontPath);

    // Hands an SDL event to ImGui; true when ImGui wants the pointer (over an overlay window).
    bool ProcessEvent(const SDL_Event& event);
    void BeginFrame();
    // Draws the canvas items and immediate-mode labels of `ui` behind every ImGui window.
    void DrawCanvas(const UISystem& ui);
    void EndFrame();

    // Whether the font file was loaded (otherwise ImGui's built-in font is used).
    bool fontLoaded() const { return fontLoaded_; }
    bool iconFontLoaded() const { return !iconFonts_.empty(); }
    // The font baked nearest above `pixels` (the largest when none is).
    ImFont* FontFor(float pixels) const;

private:
    struct UploadedTexture {
        std::weak_ptr<const Texture> source;
        const std::uint8_t* pixels = nullptr;
        unsigned int id = 0;
    };

    unsigned int TextureOf(const std::shared_ptr<const Texture>& texture);
    void DrawText(ImDrawList& list, Rect box, const std::string& text, float pixels, TextAnchor alignment, Color color,
                  bool outline = false);
    void DrawImage(ImDrawList& list, const UIDrawItem& item);
    void DrawIcon(ImDrawList& list, const UIDrawItem& item);
    // One glyph of the icon font, its drawn box centred on `centre` (window coordinates) and
    // `pixels` high.
    void DrawGlyph(ImDrawList& list, unsigned int codepoint, ImVec2 centre, float pixels, ImU32 colour);
    void ForgetExpiredTextures();

    bool initialised_ = false;
    bool fontLoaded_ = false;
    std::vector<ImFont*> fonts_;  // ascending sizes
    std::vector<ImFont*> iconFonts_;  // ascending sizes; empty without the icon font
    std::map<const Texture*, UploadedTexture> textures_;
    float screenHeight_ = 0;
};

}  // namespace engine::render
