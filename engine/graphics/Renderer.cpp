/*
 * Keeps one material list for both views of it, and puts off copying until materials() or
 * material() is first called.
 */
#include "engine/graphics/Renderer.h"

namespace engine {

void Renderer::SetSharedMaterials(MaterialList materials) {
    materials_ = std::move(materials);
    ownCopies_ = false;
}

const Renderer::MaterialList& Renderer::materials() {
    if (!ownCopies_) {
        // Null slots stay null, so indices hold; a material listed twice becomes two separate
        // copies.
        for (auto& m : materials_)
            if (m) m = std::make_shared<Material>(*m);
        ownCopies_ = true;
    }
    return materials_;
}

void Renderer::SetMaterials(MaterialList materials) {
    materials_ = std::move(materials);
    ownCopies_ = true;
}

Material* Renderer::material() {
    const MaterialList& own = materials();
    return own.empty() ? nullptr : own.front().get();
}

}  // namespace engine
