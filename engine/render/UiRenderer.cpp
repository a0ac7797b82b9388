/*
 * Draws the game's canvas and immediate-mode labels through ImGui's background draw list, in an
 * SDL window with OpenGL. After Initialise(), a frame runs BeginFrame(), DrawCanvas(), EndFrame();
 * the draw calls only record shapes, and EndFrame() sends them to GL. DrawCanvas() stores the
 * screen height, which the drawing helpers use to turn the canvas's y-up rectangles into ImGui's
 * y-down coordinates. Textures are uploaded when first drawn, cached by address, and deleted at
 * the end of a frame once their owners have let them go.
 */
#include "engine/render/UiRenderer.h"

#include <epoxy/gl.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine::render {
namespace {

// Sizes the font is baked at; text between them is scaled down from the next size up.
constexpr float kBakedSizes[] = {18, 36, 72};
constexpr float kDefaultLabelPixels = 16;
// The line advance, as a multiple of the font size.
constexpr float kLineSpacing = 1.15f;

// Sizes the icon font is baked at.
constexpr float kIconBakedSizes[] = {48, 128};

// Channels outside 0 to 1 are clamped, so a shade above 1 cannot spill into a neighbouring byte.
// 0.5 becomes 127.5 and rounds to 128.
ImU32 ToImColor(Color c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// A plain shape in the window rectangle [min, max] (y down), turned by `degrees`
// counter-clockwise on the screen about its centre.
void DrawShape(ImDrawList& list, ImageShape shape, ImVec2 min, ImVec2 max, float degrees, ImU32 colour) {
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const float hx = (max.x - min.x) * 0.5f, hy = (max.y - min.y) * 0.5f;
    // Window y points down, so a counter-clockwise turn on the screen is negative here.
    const float a = -degrees * 3.14159265f / 180.0f, ca = std::cos(a), sa = std::sin(a);
    // Turns an offset from the centre into a window point. At 90 degrees ca is 0 and sa is -1, so
    // the middle of the right edge, (hx, 0), lands at (c.x, c.y - hx), straight above the centre.
    const auto at = [&](float x, float y) { return ImVec2(c.x + x * ca - y * sa, c.y + x * sa + y * ca); };
    // Corners are listed clockwise as seen on the screen; ImGui's anti-aliased fills count on that
    // order to put their soft edge outside the shape.
    switch (shape) {
        case ImageShape::Rectangle:
            if (degrees == 0) list.AddRectFilled(min, max, colour);
            else list.AddQuadFilled(at(-hx, -hy), at(hx, -hy), at(hx, hy), at(-hx, hy), colour);
            break;
        case ImageShape::Triangle: list.AddTriangleFilled(at(0, -hy), at(hx, hy), at(-hx, hy), colour); break;
        // An ellipse when the box is not square. The first point is not repeated, as the fill
        // closes the path itself.
        case ImageShape::Disc: {
            constexpr int kSegments = 32;
            list.PathClear();
            for (int i = 0; i < kSegments; ++i) {
                const float t = 2 * 3.14159265f * static_cast<float>(i) / kSegments;
                list.PathLineTo(at(hx * std::cos(t), hy * std::sin(t)));
            }
            list.PathFillConvex(colour);
            break;
        }
    }
}

// Alpha is left alone, so shading darkens a colour without making it more transparent.
Color Shaded(Color c, float shade) { return {c.r * shade, c.g * shade, c.b * shade, c.a}; }

// Fork Awesome's code points for the icon set (the coin is drawn, with its dollar sign).
constexpr unsigned int kGlyphCircle = 0xf111, kGlyphDollar = 0xf155;
unsigned int CodepointOf(IconGlyph glyph) {
    switch (glyph) {
        case IconGlyph::Star: return 0xf005;
        case IconGlyph::StarOutline: return 0xf006;
        case IconGlyph::Lock: return 0xf023;
        case IconGlyph::Coin: return kGlyphDollar;
        case IconGlyph::Cog: return 0xf013;
        case IconGlyph::Volume: return 0xf028;
        case IconGlyph::VolumeOff: return 0xf026;
        case IconGlyph::Music: return 0xf001;
        case IconGlyph::Pause: return 0xf04c;
        case IconGlyph::Play: return 0xf04b;
        case IconGlyph::Home: return 0xf015;
        case IconGlyph::Retry: return 0xf01e;
        case IconGlyph::Arrow: return 0xf061;
        case IconGlyph::Check: return 0xf00c;
        case IconGlyph::Gift: return 0xf06b;
        case IconGlyph::None: break;
    }
    // Zero also ends the list IconRanges() builds, so AllIconGlyphs() must not include a glyph
    // that reaches this line.
    return 0;
}

// The icon font's glyph ranges (pairs, zero-terminated); ImGui keeps the pointer until the
// atlas is built.
const ImWchar* IconRanges() {
    // Static, so the array outlives the atlas build and is filled only once.
    static const std::vector<ImWchar> ranges = [] {
        std::vector<ImWchar> r;
        // Each glyph is a range of its own, with the same first and last code, so the atlas bakes
        // just the icons in use.
        auto add = [&r](unsigned int c) { r.push_back(static_cast<ImWchar>(c)), r.push_back(static_cast<ImWchar>(c)); };
        for (IconGlyph g : AllIconGlyphs()) add(CodepointOf(g));
        add(kGlyphCircle);
        r.push_back(0);
        return r;
    }();
    return ranges.data();
}

}  // namespace

// Does nothing unless Initialise() succeeded, since its failure paths clean up after themselves.
// The GL context must still be current here, and both back ends must shut down before the ImGui
// context they belong to is destroyed.
UiRenderer::~UiRenderer() {
    if (!initialised_) return;
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Only a back end that fails to start makes this return false; missing fonts are logged and
// replaced by simpler drawing.
bool UiRenderer::Initialise(SDL_Window* window, SDL_GLContext context, const std::string& fontPath, std::string& error,
                            const std::string& iconFontPath) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini beside the game
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, context)) {
        error = "ImGui's SDL back end did not start";
        ImGui::DestroyContext();
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init(epoxy_is_desktop_gl() ? "#version 330 core" : "#version 300 es")) {
        error = "ImGui's OpenGL back end did not start";
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    initialised_ = true;
    std::error_code ec;
    // With the error code passed in, a path that cannot be examined counts as no file instead of
    // throwing.
    if (std::filesystem::is_regular_file(fontPath, ec)) {
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        for (float size : kBakedSizes) {
            ImFont* font = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), size, &config, io.Fonts->GetGlyphRangesDefault());
            if (!font) break;
            fonts_.push_back(font);
        }
        // All the sizes or none: a partial set is thrown away below.
        fontLoaded_ = fonts_.size() == std::size(kBakedSizes);
    }
    if (!fontLoaded_) {
        Log::Error("UI: cannot load the font " + fontPath + "; labels use ImGui's built-in font");
        fonts_.clear();
        // Frees the fonts loaded so far, so the pointers to them are dropped first. The default
        // font then keeps fonts_ from being empty, which FontFor() depends on. The icon fonts must
        // be added after this point, or they would be freed too.
        io.Fonts->Clear();
        fonts_.push_back(io.Fonts->AddFontDefault());
    }
    if (std::filesystem::is_regular_file(iconFontPath, ec)) {
        ImFontConfig config;
        config.OversampleH = 1;
        config.OversampleV = 1;
        for (float size : kIconBakedSizes)
            if (ImFont* font = io.Fonts->AddFontFromFileTTF(iconFontPath.c_str(), size, &config, IconRanges()))
                iconFonts_.push_back(font);
    }
    // An empty list is what tells DrawIcon() to draw dots, and it keeps DrawGlyph() from being
    // called without a font.
    if (iconFonts_.size() != std::size(kIconBakedSizes)) {
        Log::Error("UI: cannot load the icon font " + iconFontPath + " (Debian's fonts-fork-awesome); icons are drawn as dots");
        iconFonts_.clear();
    }
    return true;
}

// Relies on fonts_ being in ascending size. With the baked sizes, 20 pixels picks 36 and is scaled
// down, while 100 exceeds them all and scales 72 up.
ImFont* UiRenderer::FontFor(float pixels) const {
    for (ImFont* f : fonts_)
        if (f->FontSize >= pixels) return f;
    return fonts_.back();
}

// The result concerns the mouse only, whatever the event was, and is the state ImGui last worked
// out at the start of a frame.
bool UiRenderer::ProcessEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    return ImGui::GetIO().WantCaptureMouse;
}

// The back ends go first because ImGui::NewFrame() reads the window size, time and input they
// supply. It also empties the background draw list, so anything drawn before this call is lost.
void UiRenderer::BeginFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void UiRenderer::EndFrame() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Must follow the rendering: the draw data holds bare GL texture names, and a texture whose
    // owner let go after DrawCanvas() is still used there.
    ForgetExpiredTextures();
}

// The cache holds only a weak reference, so it does not keep a texture alive. A changed picture is
// recognised by the address of its pixel buffer, not by its contents.
unsigned int UiRenderer::TextureOf(const std::shared_ptr<const Texture>& texture) {
    UploadedTexture& slot = textures_[texture.get()];
    // A new texture at a reused address, or a picture decoded into it since: upload again.
    const bool stale = slot.source.lock() != texture || slot.pixels != texture->pixels().data();
    if (slot.id == 0 || stale) {
        // A stale slot keeps its GL name; glTexImage2D below replaces the storage, so the new
        // picture may have another size.
        if (slot.id == 0) glGenTextures(1, &slot.id);
        glBindTexture(GL_TEXTURE_2D, slot.id);
        // No mipmaps are uploaded, and GL's default minifying filter needs them: without this line
        // the texture would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->pixels().data());
        glBindTexture(GL_TEXTURE_2D, 0);
        slot.source = texture;
        slot.pixels = texture->pixels().data();
    }
    return slot.id;
}

void UiRenderer::ForgetExpiredTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Takes the box in y-up canvas space. Text is wrapped to the box's width but not clipped, so too
// many lines run past its edges.
void UiRenderer::DrawText(ImDrawList& list, Rect box, const std::string& text, float pixels, TextAnchor alignment,
                          Color color, bool outline) {
    if (text.empty() || pixels <= 0.5f) return;
    ImFont* font = FontFor(pixels);
    // Word wrapping is measured at this scale of the baked font: 24 pixel text uses the 36 font at
    // two thirds.
    const float scale = pixels / font->FontSize;
    // Lines: explicit breaks, then words wrapped to the box's width.
    struct Line {
        const char* begin;
        const char* end;
    };
    std::vector<Line> lines;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    // Includes the end itself, so a text ending in a line break gets a last empty line: "a\n"
    // gives "a" and "".
    while (at <= end) {
        const char* stop = std::find(at, end, '\n');
        const char* s = at;
        // The body runs at least once, so an empty line between two breaks still takes up its
        // height.
        do {
            const char* wrap = box.width > 0 ? font->CalcWordWrapPositionA(scale, s, stop, box.width) : stop;
            if (wrap == s && wrap < stop) ++wrap;  // a word wider than the box still advances
            // Spaces at a wrap are dropped on both sides of it, so centred and right-aligned lines
            // are measured by their visible text.
            const char* lineEnd = wrap;
            while (lineEnd > s && lineEnd[-1] == ' ') --lineEnd;
            lines.push_back({s, lineEnd});
            s = wrap;
            while (s < stop && *s == ' ') ++s;
        } while (s < stop);
        if (stop == end) break;
        at = stop + 1;
    }
    const float lineHeight = pixels * kLineSpacing;
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // The anchors are numbered row by row, three to a row: 5 gives column 2 and row 1, the right
    // edge at middle height.
    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    // Window coordinates (y down) of the box's top edge.
    const float top = screenHeight_ - (box.y + box.height);
    // Two lines of 20 pixels make a block 46 high; in a box 100 high the middle row starts 27
    // below the top.
    float y = row == 0 ? top : row == 1 ? top + (box.height - blockHeight) * 0.5f : top + box.height - blockHeight;
    const ImU32 col = ToImColor(color);
    // The outline: a dark copy at four diagonal offsets and a drop shadow below, then the text.
    const float o = std::max(1.0f, pixels / 24.0f);
    // Offsets grow with the text: 1 pixel up to size 24, 2 at size 48, with the drop shadow twice
    // as far down.
    const ImVec2 outlineOffsets[] = {{-o, -o}, {o, -o}, {-o, o}, {o, o}, {0, 2 * o}};
    // Its alpha follows the text's, so outline and text fade together.
    const ImU32 dark = ToImColor({0.05f, 0.07f, 0.12f, color.a * 0.7f});
    for (const Line& line : lines) {
        const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0, line.begin, line.end).x;
        const float x = column == 0 ? box.x : column == 1 ? box.x + (box.width - width) * 0.5f : box.x + box.width - width;
        // Whole pixels keep the glyphs from being blurred by the texture filter.
        const ImVec2 at(std::round(x), std::round(y + (lineHeight - pixels) * 0.5f));
        if (outline)
            for (ImVec2 d : outlineOffsets) list.AddText(font, pixels, ImVec2(at.x + d.x, at.y + d.y), dark, line.begin, line.end);
        list.AddText(font, pixels, at, col, line.begin, line.end);
        y += lineHeight;
    }
}

// A partly filled image is cut off at the right, not squeezed: at 0.25 an image 200 wide draws its
// left 50 pixels, and the sprite's right texture edge moves in by the same share.
void UiRenderer::DrawImage(ImDrawList& list, const UIDrawItem& item) {
    const Rect r = item.rect;
    const float fill = std::clamp(item.fillAmount, 0.0f, 1.0f);
    if (fill <= 0 || r.width <= 0 || r.height <= 0) return;
    // The flip swaps top and bottom: y 10 with height 40 on a 720 high screen spans 670 to 710.
    const ImVec2 min(r.x, screenHeight_ - (r.y + r.height));
    const ImVec2 max(r.x + r.width * fill, screenHeight_ - r.y);
    // Limited by the filled part, so a nearly empty bar gets smaller corners instead of
    // overlapping ones.
    const float radius = std::min(item.cornerRadius, std::min(max.x - min.x, max.y - min.y) * 0.5f);
    const Color colour = Shaded(item.image->color, item.shade);
    if (item.shadow) {
        // A soft shadow: three widening, fainter rounded rectangles below the image.
        const float d = std::max(2.0f, screenHeight_ / 180.0f);
        // On a 720 high screen they grow by 2, 4 and 6 pixels, each 4 lower than the image. Where
        // all three overlap under an opaque image, the alpha builds up to about 0.36.
        for (int i = 1; i <= 3; ++i) {
            const float grow = d * 0.5f * static_cast<float>(i);
            list.AddRectFilled(ImVec2(min.x - grow, min.y - grow + d), ImVec2(max.x + grow, max.y + grow + d),
                               ToImColor({0, 0, 0, colour.a * 0.14f}), radius + grow);
        }
    }
    // The cast is unchecked, so whatever is stored as the source must be a Sprite. Without a valid
    // one the image falls back to its plain shape.
    const auto sprite = std::static_pointer_cast<const Sprite>(item.image->sprite.source);
    if (sprite && sprite->IsValid()) {
        const Texture& tex = *sprite->texture();
        const TextureRect tr = sprite->rect();
        const float w = static_cast<float>(tex.width()), h = static_cast<float>(tex.height());
        // The sprite's rectangle is in texture pixels; dividing by the texture's size gives the 0
        // to 1 coordinates ImGui expects.
        const ImVec2 uv0(tr.x / w, tr.y / h), uv1((tr.x + tr.width * fill) / w, (tr.y + tr.height) / h);
        const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(TextureOf(sprite->texture())));
        if (radius > 0.5f) list.AddImageRounded(id, min, max, uv0, uv1, ToImColor(colour), radius);
        else list.AddImage(id, min, max, uv0, uv1, ToImColor(colour));
    } else {
        // Only an unturned rectangle gets rounded corners; the other shapes ignore the radius.
        if (item.image->shape == ImageShape::Rectangle && item.image->rotationDegrees == 0)
            list.AddRectFilled(min, max, ToImColor(colour), radius);
        else
            DrawShape(list, item.image->shape, min, max, item.image->rotationDegrees, ToImColor(colour));
    }
}

// Centres the glyph by its visible outline, not its advance box. Needs at least one icon font,
// which DrawIcon() checks; sizes above the largest baked one scale that one up.
void UiRenderer::DrawGlyph(ImDrawList& list, unsigned int codepoint, ImVec2 centre, float pixels, ImU32 colour) {
    ImFont* font = iconFonts_.back();
    for (ImFont* f : iconFonts_)
        if (f->FontSize >= pixels) {
            font = f;
            break;
        }
    // A glyph the font lacks is skipped instead of being drawn as ImGui's substitute character.
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(codepoint));
    if (!glyph) return;
    const float w = glyph->X1 - glyph->X0, h = glyph->Y1 - glyph->Y0;
    if (w <= 0 || h <= 0) return;
    // The longer side becomes `pixels`: a 40 x 30 glyph asked for at 20 is scaled by 0.5 to 20 x
    // 15.
    const float scale = pixels / std::max(w, h);
    // RenderChar() places the glyph's origin, so the scaled distance from there to the outline's
    // middle is taken off.
    const ImVec2 pos(centre.x - (glyph->X0 + w * 0.5f) * scale, centre.y - (glyph->Y0 + h * 0.5f) * scale);
    font->RenderChar(&list, font->FontSize * scale, pos, colour, static_cast<ImWchar>(codepoint));
}

void UiRenderer::DrawIcon(ImDrawList& list, const UIDrawItem& item) {
    const Rect r = item.rect;
    if (r.width <= 0 || r.height <= 0) return;
    const Color colour = Shaded(item.icon->color, item.shade);
    const ImVec2 centre(r.x + r.width * 0.5f, screenHeight_ - (r.y + r.height * 0.5f));
    // The shorter side sets the size, so an icon keeps its proportions in an oblong box.
    const float side = std::min(r.width, r.height);
    const IconGlyph glyph = item.icon->glyph;
    const ImU32 shadow = ToImColor({0, 0, 0, colour.a * 0.35f});
    const float drop = std::max(1.0f, side * 0.04f);
    if (glyph == IconGlyph::None || iconFonts_.empty()) {
        list.AddCircleFilled(centre, side * 0.2f, ToImColor(colour));
        return;
    }
    if (glyph == IconGlyph::Coin) {
        // A gold disc with a darker rim and a dollar sign.
        const float radius = side * 0.46f;
        list.AddCircleFilled(ImVec2(centre.x, centre.y + drop), radius, shadow, 32);
        list.AddCircleFilled(centre, radius, ToImColor(Shaded(colour, 0.78f)), 32);
        list.AddCircleFilled(centre, radius * 0.82f, ToImColor(colour), 32);
        DrawGlyph(list, kGlyphDollar, centre, side * 0.5f, ToImColor(Shaded(colour, 0.62f)));
        return;
    }
    const float pixels = side * 0.9f;
    // The shadow is recorded first so that the glyph covers it.
    DrawGlyph(list, CodepointOf(glyph), ImVec2(centre.x, centre.y + drop), pixels, shadow);
    DrawGlyph(list, CodepointOf(glyph), centre, pixels, ToImColor(colour));
}

void UiRenderer::DrawCanvas(const UISystem& ui) {
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    // Set before anything is drawn, since every helper below flips y with it.
    screenHeight_ = static_cast<float>(ui.screen().height);
    // Later items cover earlier ones, and the labels after this loop cover them all. An item with
    // several parts draws only the first of image, icon and text.
    for (const UIDrawItem& item : ui.CollectDrawList()) {
        if (item.image) {
            DrawImage(list, item);
        } else if (item.icon) {
            DrawIcon(list, item);
        } else if (item.text) {
            DrawText(list, item.rect, item.text->text, static_cast<float>(item.text->fontSize) * item.scale.y,
                     item.text->alignment, Shaded(item.text->color, item.shade), item.outline);
        }
    }
    // Immediate-mode labels are in window coordinates already: draw them through the same
    // path with the box turned to the screen's y-up space.
    for (const GUILabel& label : ui.labels()) {
        // The flip here and the one in DrawText() cancel out: a label at y 10, 20 high, on a 720
        // high screen gets box y 690, and its top comes back as 10.
        const Rect box{label.rect.x, screenHeight_ - (label.rect.y + label.rect.height), label.rect.width, label.rect.height};
        const float pixels = label.style.fontSize > 0 ? static_cast<float>(label.style.fontSize) : kDefaultLabelPixels;
        DrawText(list, box, label.text, pixels, label.style.alignment, label.style.textColor);
    }
}

}  // namespace engine::render
