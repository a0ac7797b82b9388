// Draws the stand-in server's sample pictures: for each app an icon (PNG, 128 x 128, rounded
// transparent corners), an interstitial (JPEG, 360 x 640) and a banner (JPEG, 640 x 100), each a
// two-colour gradient with the app's own shape, so every picture is small and easy to tell apart.
//
// Build and run from the repository root:
//   g++ -std=c++20 -O2 tools/make_server_pictures.cpp $(pkg-config --cflags --libs stb) -o /tmp/make_server_pictures
//   /tmp/make_server_pictures assets/server
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgb {
    float r, g, b;
};

enum class Shape { Circle, Square, Triangle, Diamond };

struct App {
    const char* package;
    Rgb top;
    Rgb bottom;
    Shape shape;
};

const App kApps[] = {
    {"com.orin.herorescue", {0.95f, 0.35f, 0.20f}, {0.55f, 0.05f, 0.10f}, Shape::Circle},
    {"com.orin.citytaxi", {1.00f, 0.85f, 0.15f}, {0.80f, 0.45f, 0.05f}, Shape::Square},
    {"com.orin.farmfrenzy", {0.45f, 0.85f, 0.30f}, {0.10f, 0.40f, 0.15f}, Shape::Triangle},
    {"com.orin.skyracer", {0.35f, 0.70f, 1.00f}, {0.10f, 0.15f, 0.55f}, Shape::Diamond},
};

// True when (u, v), both in [-1, 1], lies inside the shape.
bool Inside(Shape shape, float u, float v) {
    switch (shape) {
        case Shape::Circle: return u * u + v * v <= 1.0f;
        case Shape::Square: return std::fabs(u) <= 0.8f && std::fabs(v) <= 0.8f;
        case Shape::Triangle: return v <= 0.8f && v >= -1.0f && std::fabs(u) <= (v + 1.0f) / 1.8f * 0.9f;
        case Shape::Diamond: return std::fabs(u) + std::fabs(v) <= 1.0f;
    }
    return false;
}

std::vector<unsigned char> Draw(const App& app, int w, int h, int channels, float cx, float cy,
                                float radius, bool roundCorners) {
    std::vector<unsigned char> px(std::size_t(w) * h * channels);
    const float corner = 0.2f * float(std::min(w, h));
    for (int y = 0; y < h; ++y) {
        const float t = h > 1 ? float(y) / float(h - 1) : 0.0f;
        for (int x = 0; x < w; ++x) {
            Rgb c{app.top.r + (app.bottom.r - app.top.r) * t, app.top.g + (app.bottom.g - app.top.g) * t,
                  app.top.b + (app.bottom.b - app.top.b) * t};
            // Diagonal stripes make the pictures less flat without growing them much.
            if (((x + y) / 16) % 2 == 0) c = {c.r * 0.92f, c.g * 0.92f, c.b * 0.92f};
            const float u = (float(x) - cx) / radius;
            const float v = (float(y) - cy) / radius;
            if (Inside(app.shape, u, v)) c = {0.97f, 0.97f, 0.95f};
            float alpha = 1.0f;
            if (roundCorners) {
                const float dx = std::max({corner - float(x), float(x) - float(w - 1) + corner, 0.0f});
                const float dy = std::max({corner - float(y), float(y) - float(h - 1) + corner, 0.0f});
                if (dx * dx + dy * dy > corner * corner) alpha = 0.0f;
            }
            unsigned char* p = &px[(std::size_t(y) * w + x) * channels];
            p[0] = static_cast<unsigned char>(std::lround(c.r * 255.0f));
            p[1] = static_cast<unsigned char>(std::lround(c.g * 255.0f));
            p[2] = static_cast<unsigned char>(std::lround(c.b * 255.0f));
            if (channels == 4) p[3] = static_cast<unsigned char>(alpha * 255.0f);
        }
    }
    return px;
}

bool Write(const std::filesystem::path& file, bool png, int w, int h, int channels,
           const std::vector<unsigned char>& px) {
    std::filesystem::create_directories(file.parent_path());
    const std::string name = file.string();
    const int ok = png ? stbi_write_png(name.c_str(), w, h, channels, px.data(), w * channels)
                       : stbi_write_jpg(name.c_str(), w, h, channels, px.data(), 80);
    if (!ok) std::fprintf(stderr, "could not write %s\n", name.c_str());
    return ok != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CONTENT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = std::filesystem::path(argv[1]) / "CrossPromotion";
    bool ok = true;
    for (const App& app : kApps) {
        const std::string name = app.package;
        ok &= Write(root / "Icons" / (name + ".png"), true, 128, 128, 4,
                    Draw(app, 128, 128, 4, 63.5f, 63.5f, 36.0f, true));
        ok &= Write(root / "Interstitials" / (name + ".jpg"), false, 360, 640, 3,
                    Draw(app, 360, 640, 3, 179.5f, 280.0f, 110.0f, false));
        ok &= Write(root / "Banner" / (name + ".jpg"), false, 640, 100, 3,
                    Draw(app, 640, 100, 3, 60.0f, 49.5f, 34.0f, false));
    }
    return ok ? 0 : 1;
}
