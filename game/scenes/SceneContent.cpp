/*
 * Turns render descriptions from the content into engine renderers, and keeps loaded content and
 * sounds for the whole process. AddRenderers is the main path: MaterialsOf makes one material per
 * colour, ShapeRenderer fills a mesh for each part, and AddModel adds the model that those meshes
 * stand in for.
 */
#include "game/scenes/SceneContent.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ModelRenderer.h"
#include "game/gameplay/HeroClips.h"
#include "game/gameplay/VehicleLook.h"

namespace game {
namespace {

namespace fs = std::filesystem;

engine::PrimitiveShape ToPrimitive(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Box: return engine::PrimitiveShape::Box;
        case ShapeKind::Sphere: return engine::PrimitiveShape::Sphere;
        case ShapeKind::Cylinder: return engine::PrimitiveShape::Cylinder;
        case ShapeKind::Capsule: return engine::PrimitiveShape::Capsule;
        case ShapeKind::Plane: return engine::PrimitiveShape::Plane;
    }
    // Reached only by a value outside the enumerators; it becomes a box.
    return engine::PrimitiveShape::Box;
}

}  // namespace

// The reference stays valid while other folders are added, because a std::map does not move its
// nodes and nothing here erases one. A file changed on disk after the first call is not read
// again.
const GameContent& CachedGameContent(const fs::path& gameplayDir) {
    static std::map<fs::path, GameContent> cache;
    auto it = cache.find(gameplayDir);
    if (it == cache.end()) it = cache.emplace(gameplayDir, LoadGameContent(gameplayDir)).first;
    return it->second;
}

const SoundClips& CachedSoundClips(const fs::path& file) {
    static std::map<fs::path, SoundClips> cache;
    auto it = cache.find(file);
    if (it == cache.end()) it = cache.emplace(file, SoundClips::Load(file.string())).first;
    return it->second;
}

// The list keeps the order of the colours, so a part's material number indexes it directly.
std::vector<std::shared_ptr<engine::Material>> MaterialsOf(const RenderDesc& render, const std::string& name) {
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (std::size_t i = 0; i < render.colors.size(); ++i) {
        const Color& c = render.colors[i];
        materials.push_back(std::make_shared<engine::Material>(name + "[" + std::to_string(i) + "]",
                                                               engine::Color{c.r, c.g, c.b, c.a}));
    }
    return materials;
}

void ShapeRenderer(engine::MeshRenderer& mesh, const RenderPart& part,
                   const std::vector<std::shared_ptr<engine::Material>>& materials) {
    mesh.shape = ToPrimitive(part.shape);
    mesh.size = part.size;
    // An index of -1, or of 3 in a list of three, leaves the mesh without a material set here.
    if (part.material >= 0 && static_cast<std::size_t>(part.material) < materials.size())
        mesh.SetSharedMaterials(engine::Renderer::MaterialList{materials[static_cast<std::size_t>(part.material)]});
}

void AddRenderers(engine::World& world, engine::GameObject& object, const RenderDesc& render, ModelMotion motion,
                  std::string_view clip) {
    if (render.parts.empty()) return;
    const auto materials = MaterialsOf(render, object.name());
    auto fill = [&](engine::GameObject& target, const RenderPart& part) {
        ShapeRenderer(*target.AddComponent<engine::MeshRenderer>(), part, materials);
    };
    const RenderPart& first = render.parts.front();
    engine::ModelRenderer* look = nullptr;
    if (!render.model.empty()) {
        look = AddModel(object, render.model, motion, clip);
        // AddModel adds VehicleLook for vehicle motion only, so other models skip this search. A
        // wheel may lie along either axis, hence the larger extent: 0.3 by 0.7 gives a radius of
        // 0.35.
        if (auto* wheels = object.GetComponent<VehicleLook>())
            for (const RenderPart& part : render.parts)
                if (part.name.rfind("wheel", 0) == 0) {
                    wheels->wheelRadius = std::max(part.size.y, part.size.x) / 2;
                    break;
                }
        if (render.parts.size() == 1 && first.offset == engine::Vec3{} && first.rotation == engine::Vec3{})
            look->standIns.push_back(engine::HandleOf(&object));
    }
    if (render.parts.size() == 1 && first.offset == engine::Vec3{} && first.rotation == engine::Vec3{}) {
        fill(object, first);
        return;
    }
    for (std::size_t i = 0; i < render.parts.size(); ++i) {
        const RenderPart& part = render.parts[i];
        engine::GameObject& child =
            world.CreateObject(part.name.empty() ? "part[" + std::to_string(i) + "]" : part.name, &object.transform());
        child.transform().localPosition = part.offset;
        child.transform().localRotation = engine::Quat::Euler(part.rotation.x, part.rotation.y, part.rotation.z);
        fill(child, part);
        // The pack is no part of the body: it stays drawn beside the model.
        if (look && part.name != kJetPackPartName) look->standIns.push_back(engine::HandleOf(&child));
        if (look && part.name == kJetPackPartName) look->attachments.push_back({engine::HandleOf(&child), "chest"});
    }
}

// `clip` matters for a pose only; a hero or vehicle ignores it.
engine::ModelRenderer* AddModel(engine::GameObject& object, const std::string& model, ModelMotion motion, std::string_view clip) {
    auto* look = object.AddComponent<engine::ModelRenderer>();
    look->model = model;
    if (motion == ModelMotion::Vehicle) object.AddComponent<VehicleLook>();
    else if (motion == ModelMotion::Pose) look->Play(clip);
    else object.AddComponent<HeroClips>();
    return look;
}

}  // namespace game
