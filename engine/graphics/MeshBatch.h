// Many primitive shapes drawn for one object: static decoration (window panes, kerbs, lamp
// posts, roof clutter) that would otherwise cost an object and a renderer apiece. Each piece has
// its own shape, place, turn, size and colour in the object's local space; the windowed renderer
// draws every piece as one instance of its primitive mesh (SceneCollector.h). No GPU here.
//
// The pieces may be made on demand: a filler given to SetFiller() runs at the first call of
// pieces(), so a game that never draws (headless) never builds them.
//
// Thin pieces (a tree's trunk and crown, a lamp post) may stand between a following camera and
// the hero: while a camera finds one in front of its target (MarkHiding, from the camera rig's
// MarkOccluders) it fades to `thinFadedAlpha` over `thinFadeSeconds` of real time, and comes back
// the same way once no camera has found it so for a frame. The batch stands still.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/UI.h"

namespace engine {

class MeshBatch : public Component {
public:
    struct Piece {
        PrimitiveShape shape = PrimitiveShape::Box;
        Vec3 position;      // the shape's centre, in the object's local space
        Quat rotation{};
        Vec3 size{1, 1, 1};  // as MeshRenderer::size
        Color color{};
        bool castShadows = true;
        // A detail's: a view farther away than this does not draw it (its shadow stays); 0 for any distance.
        float drawDistance = 0;
        // The least decoration detail of the quality level that draws it at all, shadow included
        // (QualityTable.h: 0 at every level, 1 from medium up, 2 only at high).
        int detail = 0;
        // Lies on another surface in front of it (a window on its wall): drawn before the upright
        // shapes, so the surface's pixels it covers fail the depth test instead of being shaded twice.
        bool overlay = false;
        // May hide the hero from a following camera: fades while it does (above).
        bool thin = false;
    };
    // A thin piece's world box.
    struct ThinBox {
        std::size_t piece;
        Vec3 min, max;
    };
    using Filler = std::function<std::vector<Piece>()>;

    // The pieces become `fill`'s answer at the next call of pieces() (the current ones are dropped).
    void SetFiller(Filler fill);
    void SetPieces(std::vector<Piece> pieces);
    // The pieces, made by the filler first if one waits.
    const std::vector<Piece>& pieces() const;
    // Whether the pieces are made (no filler waits).
    bool filled() const { return !fill_; }

    float thinFadedAlpha = 0.3f;
    float thinFadeSeconds = 0.2f;
    // How much of piece `i` is drawn now: 1 whole, down to thinFadedAlpha for a thin one.
    float fade(std::size_t i) const { return i < fades_.size() ? fades_[i] : 1.0f; }
    // The world boxes around the thin pieces; none until the pieces are made (see filled()).
    const std::vector<ThinBox>& thinBoxes();
    // A camera finds thin piece `i` in front of its target this frame (a piece not thin stays whole).
    void MarkHiding(std::size_t i);

    void Update() override;

private:
    void Changed() const;

    mutable Filler fill_;
    mutable std::vector<Piece> pieces_;
    mutable bool boxesMade_ = false;
    std::vector<ThinBox> thinBoxes_;
    // Per piece, once a thin one has been marked: its fade and the frame it was last marked.
    mutable std::vector<float> fades_;
    std::vector<long long> marked_;
    bool fading_ = false;
};

// Half the size of the axis-aligned box around a box of half size `half` turned by `q`.
Vec3 TurnedBoxHalfExtent(Quat q, Vec3 half);

}  // namespace engine
