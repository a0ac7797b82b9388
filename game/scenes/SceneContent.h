// What the scene builders share of the game content: the content documents and sound recipes,
// read once per process and folder, and the render descriptions turned into mesh renderers.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ModelRenderer.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/SoundClips.h"

namespace game {

// The content of assets/gameplay (`gameplayDir`), loaded at the first call for that folder.
const GameContent& CachedGameContent(const std::filesystem::path& gameplayDir);
// The sound recipes of `file`, loaded at the first call for that file.
const SoundClips& CachedSoundClips(const std::filesystem::path& file);

// One material per colour of `render`, named `name` + "[i]".
std::vector<std::shared_ptr<engine::Material>> MaterialsOf(const RenderDesc& render, const std::string& name);
// Gives `mesh` the shape and size of `part` and the material of its colour (none when the
// part's index is outside `materials`).
void ShapeRenderer(engine::MeshRenderer& mesh, const RenderPart& part,
                   const std::vector<std::shared_ptr<engine::Material>>& materials);
// One MeshRenderer per part of `render`: on `object` itself for a lone part at its origin,
// else on a child named after the part ("part[i]" when it has no name). Each renderer shares
// the material of its part's colour, named after the object and the colour's index.
// With a model in `render`, `object` also shows the model (AddModel) and every part but the
// jetpack stands in for it.
// What moves a model: a hero's clips (HeroClips), a car's wheels and lights (VehicleLook, its
// wheels' radius that of the render's first part named "wheel…"), or one clip held (`clip`: a
// person's pose).
enum class ModelMotion { Hero, Vehicle, Pose };
void AddRenderers(engine::World& world, engine::GameObject& object, const RenderDesc& render,
                  ModelMotion motion = ModelMotion::Hero, std::string_view clip = {});
// Shows `model` on `object` (a ModelRenderer, no stand-ins yet) with what moves it.
engine::ModelRenderer* AddModel(engine::GameObject& object, const std::string& model, ModelMotion motion = ModelMotion::Hero,
                                std::string_view clip = {});
// The name of the hero part that is the folding jetpack, not a part of the body.
inline constexpr const char* kJetPackPartName = "jetpack";

}  // namespace game
