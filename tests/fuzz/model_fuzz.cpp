// libFuzzer target for the model reader: every input goes through ReadGlb as a model file
// does, and again with its glb header's lengths mended to fit the input, so that mutations of
// the JSON and the buffers get past the container check to the glTF parser and our checks.
// tinygltf is compiled into the target (tests/fuzz/tinygltf_impl.cpp) so the sanitizers and the
// coverage see inside it too.
//
// Built and run by scripts/fuzz-models (clang++ -fsanitize=fuzzer,address,undefined).
#include "engine/model/GltfModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Check(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto model = engine::model::ReadGlb(data, size, error);
    // Either a model whose every index and bone reference is in range, or one line of why not.
    if (model.has_value() == !error.empty()) __builtin_trap();
    if (!model) {
        if (error.find('\n') != std::string::npos) __builtin_trap();
        return;
    }
    for (std::uint32_t i : model->indices)
        if (i >= model->vertices.size()) __builtin_trap();
    for (const auto& v : model->vertices)
        for (std::uint8_t j : v.joints)
            if (j >= model->bones.size()) __builtin_trap();
    for (const auto& b : model->bones)
        if (b.node < 0 || static_cast<std::size_t>(b.node) >= model->nodes.size()) __builtin_trap();
    for (std::size_t n = 0; n < model->nodes.size(); ++n)
        if (model->nodes[n].parent >= static_cast<int>(n)) __builtin_trap();
    for (const auto& p : model->primitives)
        if (std::size_t(p.firstIndex) + p.indexCount > model->indices.size()) __builtin_trap();
    std::vector<engine::model::NodePose> pose;
    const engine::model::ClipSample clip{0, 0.5f, 1};
    engine::model::SamplePose(*model, {&clip, 1}, pose);
    std::vector<glm::mat4> bones;
    engine::model::BoneMatrices(*model, pose, bones);
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(data, size);
    if (size >= 28) {
        std::vector<std::uint8_t> mended(data, data + size);
        Put32(mended, 8, static_cast<std::uint32_t>(size));
        std::uint32_t json = 0;
        for (int i = 3; i >= 0; --i) json = json << 8 | mended[12 + static_cast<std::size_t>(i)];
        if (json > size - 20) json = static_cast<std::uint32_t>(size - 20) & ~3u;
        Put32(mended, 12, json);
        const std::size_t bin = 20 + json;
        if (bin + 8 <= size) Put32(mended, bin, static_cast<std::uint32_t>(size - bin - 8));
        Check(mended.data(), mended.size());
    }
    return 0;
}
