// The base of every component that makes its object visible: the list of materials it is drawn
// with. No GPU here: the windowed renderer reads these components to draw, headless nothing
// is drawn and tests read them.
//
// Sharing follows the usual engine rule. sharedMaterials() are the materials as content gave
// them, possibly the same objects as other renderers'; changing one changes them all.
// materials() is this renderer's own list: its first call replaces each shared material by a
// copy, so later changes reach this renderer only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/graphics/Material.h"

namespace engine {

class Renderer : public Component {
public:
    using MaterialList = std::vector<std::shared_ptr<Material>>;

    // The materials as assigned, shared with whoever else holds them. Slots may be null
    // (drawn with the renderer's default look).
    const MaterialList& sharedMaterials() const { return materials_; }
    // Assigns shared materials (a skinned hero's pair of body materials, say); later calls to
    // materials() copy them again.
    void SetSharedMaterials(MaterialList materials);
    // This renderer's own materials, copied from the shared ones on the first call.
    const MaterialList& materials();
    // Makes `materials` this renderer's own list, as they are (no copy).
    void SetMaterials(MaterialList materials);
    // The first of materials(), or null when there is none.
    Material* material();
    // The first shared material, or null.
    Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }

    // Whether the object darkens what lies behind it from the sun (a glowing flame does not).
    bool castShadows = true;
    // How much of the object is drawn: 1 whole; below 1 only that share of its pixels, in a fine
    // even pattern (a camera fading what hides the hero). Its shadow stays whole.
    float fade = 1;

private:
    MaterialList materials_;
    bool ownCopies_ = false;  // materials_ holds this renderer's own copies
};

}  // namespace engine
