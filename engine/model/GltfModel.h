// Reading and writing models as glTF 2.0 binaries (.glb) through tinygltf. Model files are
// data a later artist may replace, so the reader trusts nothing in them: it bounds the file,
// its JSON (size and nesting depth, checked before the JSON parser sees it) and its buffers,
// checks every accessor against its buffer view and buffer, every index against the vertex
// count, every node, skin, joint and animation target reference, and refuses node cycles. It
// reads no other file (external buffers and images are refused) and decodes no pictures.
//
// What is read: triangle meshes (positions, normals, COLOR_0, JOINTS_0 / WEIGHTS_0, indices),
// materials' base colour, emissive, metallic and roughness factors (textures are ignored), the
// node hierarchy, skins and animation clips (translation, rotation, scale; linear or step).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/Model.h"

namespace engine::model {

// Limits on what a model file may hold.
inline constexpr std::size_t kMaxModelFileBytes = 16u << 20;
inline constexpr std::size_t kMaxModelJsonBytes = 2u << 20;
inline constexpr int kMaxModelJsonDepth = 32;
inline constexpr std::size_t kMaxModelVertices = 200000;
inline constexpr std::size_t kMaxModelIndices = 600000;
inline constexpr std::size_t kMaxModelNodes = 1024;
inline constexpr std::size_t kMaxModelKeys = 200000;  // animation keys, all channels together

// The model in the .glb bytes, or nullopt with one line in `error` saying what is wrong.
std::optional<Model> ReadGlb(const std::uint8_t* bytes, std::size_t size, std::string& error);
// The model in the .glb file at `path` (read only up to the size limit).
std::optional<Model> ReadGlbFile(const std::string& path, std::string& error);

// The model as a .glb: one buffer, one skinned mesh on a node of its own, the nodes, the skin
// and the clips. The same model gives the same bytes.
std::vector<std::uint8_t> WriteGlb(const Model& model);

}  // namespace engine::model
