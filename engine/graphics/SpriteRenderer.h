// A flat picture in the 3-D scene: a sprite (a rectangle of a texture) tinted by a colour and
// drawn with the renderer's materials, facing the object's +Z, one sprite pixel per
// `pixelsPerUnit`th of a local unit.
#pragma once

#include <memory>

#include "engine/graphics/Renderer.h"
#include "engine/media/Texture.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    // Null: nothing is drawn.
    std::shared_ptr<const Sprite> sprite;
    Color color;
    float pixelsPerUnit = 100;
};

}  // namespace engine
