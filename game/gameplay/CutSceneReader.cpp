/*
 * Reads one cut scene from a level's JSON: tracks of timed keys, then optional activations and
 * messages. The length argument is the upper bound for every time in all three lists. Data gathers
 * in a local copy that replaces the caller's only after everything has passed, so a false result
 * leaves the old cut scene whole.
 */
#include "game/gameplay/detail/ContentDocuments.h"

#include <nlohmann/json.hpp>
#include <string>

namespace game::detail {

using nlohmann::json;

// The key also serves as the root of the reported paths: the third key of the second track of
// "intro" is named "intro.tracks[1].keys[2]". An empty track list is accepted, though each track
// present must hold a key.
bool ReadCutScene(ContentEntry& e, const json& level, const char* key, float length, CutSceneData& out) {
    const json* cs = e.Object(level, "", key);
    if (!cs) return false;
    CutSceneData data;
    const json* tracks = e.Array(*cs, key, "tracks");
    if (!tracks) return false;
    for (size_t t = 0; t < tracks->size(); ++t) {
        std::string at = std::string(key) + ".tracks[" + std::to_string(t) + "]";
        const json& tr = (*tracks)[t];
        if (!tr.is_object()) {
            e.Fail(at, "expected an object, got " + engine::DescribeJson(tr));
            return false;
        }
        CutSceneTrack track;
        if (!e.Choice(tr, at, "target", track.target, {"camera", "actor"})) return false;
        const json* keys = e.Array(tr, at, "keys");
        if (!keys) return false;
        if (keys->empty()) {
            e.Fail(engine::JoinJsonPath(at, "keys"), "must hold at least one key");
            return false;
        }
        for (size_t k = 0; k < keys->size(); ++k) {
            std::string kat = at + ".keys[" + std::to_string(k) + "]";
            const json& kj = (*keys)[k];
            if (!kj.is_object()) {
                e.Fail(kat, "expected an object, got " + engine::DescribeJson(kj));
                return false;
            }
            CutSceneKey key;
            if (!e.Number(kj, kat, "time", key.time, 0, length) || !e.Vector3(kj, kat, "position", key.position) ||
                !e.Vector3(kj, kat, "rotation", key.rotation, false, -360, 360))
                return false;
            // Equal times are allowed: 0, 1.5, 1.5, 3 passes, while 0, 2, 1.5 is refused at the
            // third key. The emptiness test must come first, as back() needs an element.
            if (!track.keys.empty() && key.time < track.keys.back().time) {
                e.Fail(engine::JoinJsonPath(kat, "time"), "keys must be in time order");
                return false;
            }
            track.keys.push_back(key);
        }
        data.tracks.push_back(std::move(track));
    }
    // A null list skips this block without returning, so a fault noted while fetching it is left
    // for the failed() test at the end.
    if (const json* acts = e.Array(*cs, key, "activations", false)) {
        for (size_t i = 0; i < acts->size(); ++i) {
            std::string at = std::string(key) + ".activations[" + std::to_string(i) + "]";
            const json& aj = (*acts)[i];
            if (!aj.is_object()) {
                e.Fail(at, "expected an object, got " + engine::DescribeJson(aj));
                return false;
            }
            CutSceneActivation a;
            if (!e.String(aj, at, "object", a.object) || !e.Number(aj, at, "start", a.start, 0, length) ||
                !e.Number(aj, at, "end", a.end, 0, length))
                return false;
            // An activation may start and end at the same time; only an end before the start is
            // refused. Unlike track keys, activations need not be listed in time order.
            if (a.end < a.start) {
                e.Fail(engine::JoinJsonPath(at, "end"), "ends before it starts");
                return false;
            }
            data.activations.push_back(a);
        }
    }
    if (const json* msgs = e.Array(*cs, key, "messages", false)) {
        for (size_t i = 0; i < msgs->size(); ++i) {
            std::string at = std::string(key) + ".messages[" + std::to_string(i) + "]";
            const json& mj = (*msgs)[i];
            if (!mj.is_object()) {
                e.Fail(at, "expected an object, got " + engine::DescribeJson(mj));
                return false;
            }
            CutSceneMessage m;
            // "EnableEnemies" is the one call accepted, so a new message must be added to this
            // list before content can use it. Messages may come in any time order.
            if (!e.Number(mj, at, "time", m.time, 0, length) || !e.Choice(mj, at, "call", m.call, {"EnableEnemies"}))
                return false;
            data.messages.push_back(m);
        }
    }
    // Catches faults reported without an early return, such as those from the two optional lists,
    // before out is touched.
    if (e.failed()) return false;
    out = std::move(data);
    return true;
}

}  // namespace game::detail
