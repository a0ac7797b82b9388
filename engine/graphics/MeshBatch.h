// Many primitive shapes drawn for one object: static decoration (window panes, kerbs, lamp
// posts, roof clutter) that would otherwise cost an object and a renderer apiece. Each piece has
// its own shape, place, turn, size and colour in the object's local space; the windowed renderer
// draws every piece as one instance of its primitive mesh (SceneCollector.h). No GPU here.
//
// The pieces may be made on demand: a filler given to SetFiller() runs at the first call of
// pieces(), so a game that never draws (headless) never builds them.
#pragma once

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
    };
    using Filler = std::function<std::vector<Piece>()>;

    // The pieces become `fill`'s answer at the next call of pieces() (the current ones are dropped).
    void SetFiller(Filler fill);
    void SetPieces(std::vector<Piece> pieces);
    // The pieces, made by the filler first if one waits.
    const std::vector<Piece>& pieces() const;
    // Whether the pieces are made (no filler waits).
    bool filled() const { return !fill_; }

private:
    mutable Filler fill_;
    mutable std::vector<Piece> pieces_;
};

}  // namespace engine
