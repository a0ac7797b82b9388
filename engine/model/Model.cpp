/*
 * Turns keyframed clips into the matrices that move a model's vertices. SamplePose starts from the
 * rest pose, samples the clips' channels and blends the results into one local transform per node.
 * NodeMatrices chains those transforms down the hierarchy, and BoneMatrices combines the result
 * with the inverse binds for SkinnedPosition. TurnNode edits a pose in place, so it belongs after
 * SamplePose, which overwrites the pose, and before the matrices are built. Nothing is kept
 * between calls.
 */
#include "engine/model/Model.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::model {
namespace {

// The key pair around `time` and how far between them it lies.
struct KeySpan {
    std::size_t a = 0, b = 0;
    float t = 0;
};

// Outside the keys both indices name the same end key, so the pose holds there. With times {0, 1,
// 3} and time 2, the result is keys 1 and 2 with t = 0.5.
KeySpan Find(const std::vector<float>& times, float time) {
    if (times.size() < 2 || time <= times.front()) return {};
    if (time >= times.back()) return {times.size() - 1, times.size() - 1, 0};
    const auto next = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const std::size_t prev = next - 1;
    const float span = times[next] - times[prev];
    return {prev, next, span > 0 ? (time - times[prev]) / span : 0};
}

// Keys store x, y, z, w, while glm's constructor takes w first.
glm::quat AsQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }

// b's rotation on the same hemisphere as a, so the blend takes the short way.
glm::quat Near(const glm::quat& a, glm::quat b) { return glm::dot(a, b) < 0 ? -b : b; }

void Apply(const Channel& channel, float time, NodePose& pose) {
    // Values are looked up by indices found in `times`, so a shorter value array would be read
    // past its end; such a channel leaves the pose as it was.
    if (channel.times.empty() || channel.values.size() < channel.times.size()) return;
    const KeySpan k = Find(channel.times, time);
    const float t = channel.step ? 0.0f : k.t;
    const glm::vec4& va = channel.values[k.a];
    const glm::vec4& vb = channel.values[k.b];
    switch (channel.path) {
        case ChannelPath::Translation: pose.translation = glm::mix(glm::vec3(va), glm::vec3(vb), t); break;
        case ChannelPath::Scale: pose.scale = glm::mix(glm::vec3(va), glm::vec3(vb), t); break;
        case ChannelPath::Rotation: {
            const glm::quat qa = AsQuat(va);
            pose.rotation = glm::normalize(glm::slerp(qa, Near(qa, AsQuat(vb)), t));
            break;
        }
    }
}

}  // namespace

// With duplicate names the first clip wins.
int Model::FindClip(std::string_view name) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

int Model::FindNode(std::string_view name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

std::vector<NodePose> RestPose(const Model& model) {
    std::vector<NodePose> pose(model.nodes.size());
    for (std::size_t i = 0; i < pose.size(); ++i)
        pose[i] = {model.nodes[i].translation, model.nodes[i].rotation, model.nodes[i].scale};
    return pose;
}

void SamplePose(const Model& model, std::span<const ClipSample> clips, std::vector<NodePose>& pose) {
    pose = RestPose(model);
    float total = 0;
    std::vector<NodePose> sampled;
    for (const ClipSample& sample : clips) {
        // A skipped sample adds nothing to `total`, so it doesn't pull the blend towards rest.
        // Written as !(weight > 0), the test also drops NaN and keeps the division by `total`
        // below away from zero.
        if (sample.clip < 0 || sample.clip >= static_cast<int>(model.clips.size()) || !(sample.weight > 0)) continue;
        const Clip& clip = model.clips[static_cast<std::size_t>(sample.clip)];
        // Reset for each clip, so nodes this clip has no channel for count as rest in the blend
        // instead of keeping the previous clip's values.
        sampled = RestPose(model);
        const float time = std::clamp(sample.time, 0.0f, clip.duration);
        for (const Channel& channel : clip.channels)
            if (channel.node >= 0 && channel.node < static_cast<int>(sampled.size()))
                Apply(channel, time, sampled[static_cast<std::size_t>(channel.node)]);
        // Weights 1, 1, 2 give shares 1, 1/2, 1/2, which leave the clips at 1/4, 1/4, 1/2. The
        // first share is always 1 and replaces the rest pose entirely.
        total += sample.weight;
        // Running blend: this clip's share of everything blended so far.
        const float share = sample.weight / total;
        for (std::size_t n = 0; n < pose.size(); ++n) {
            NodePose& p = pose[n];
            const NodePose& s = sampled[n];
            p.translation = glm::mix(p.translation, s.translation, share);
            p.scale = glm::mix(p.scale, s.scale, share);
            p.rotation = glm::normalize(glm::slerp(p.rotation, Near(p.rotation, s.rotation), share));
        }
    }
}

glm::mat4 ComposeMatrix(const NodePose& p) {
    // Applied to a point, scale acts first, then rotation, then translation.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p.translation);
    m *= glm::mat4_cast(p.rotation);
    return glm::scale(m, p.scale);
}

void NodeMatrices(const Model& model, const std::vector<NodePose>& pose, std::vector<glm::mat4>& out) {
    // Nodes beyond the end of a shorter `pose` keep the identity.
    out.assign(model.nodes.size(), glm::mat4(1.0f));
    for (std::size_t n = 0; n < model.nodes.size() && n < pose.size(); ++n) {
        const int parent = model.nodes[n].parent;
        const glm::mat4 local = ComposeMatrix(pose[n]);
        // Parents come first (Model::nodes), so the parent's matrix is final here.
        out[n] = parent >= 0 && static_cast<std::size_t>(parent) < n ? out[static_cast<std::size_t>(parent)] * local : local;
    }
}

void BoneMatrices(const Model& model, const std::vector<NodePose>& pose, std::vector<glm::mat4>& out) {
    std::vector<glm::mat4> world;
    NodeMatrices(model, pose, world);
    out.resize(model.bones.size());
    for (std::size_t b = 0; b < model.bones.size(); ++b) {
        const int node = model.bones[b].node;
        const glm::mat4 at = node >= 0 && static_cast<std::size_t>(node) < world.size() ? world[static_cast<std::size_t>(node)] : glm::mat4(1.0f);
        out[b] = at * model.bones[b].inverseBind;
    }
}

glm::vec3 SkinnedPosition(const Vertex& vertex, const std::vector<glm::mat4>& bones) {
    glm::vec4 p(0.0f);
    for (int i = 0; i < 4; ++i) {
        const float w = vertex.weights[i];
        // Skipped weights are not shared out among the others: losing a bone of weight 0.25 leaves
        // the sum at 0.75 and draws the point towards the origin.
        if (w == 0 || vertex.joints[static_cast<std::size_t>(i)] >= bones.size()) continue;
        p += w * (bones[vertex.joints[static_cast<std::size_t>(i)]] * glm::vec4(vertex.position, 1));
    }
    return glm::vec3(p);
}

void TurnNode(const Model& model, std::string_view name, const glm::quat& turn, std::vector<NodePose>& pose) {
    const int node = model.FindNode(name);
    // Multiplying on the right applies `turn` before the node's existing rotation, hence about its
    // own axes.
    if (node >= 0 && static_cast<std::size_t>(node) < pose.size()) pose[static_cast<std::size_t>(node)].rotation *= turn;
}

}  // namespace engine::model
