/*
 * Draws a Dear ImGui debug window over a running world and lets its user change that world's
 * state. Draw is the entry point: it records the frame time on each call and, when visible, builds
 * the window from the timing, the host's sections, the object tree, the preferences and the plugin
 * requests. Nothing shown is cached between frames except the frame-time ring; edits go straight
 * to the world, the store or a toggle's callback. While drawing, the screen rectangles of many
 * controls are collected by name in controls_.
 */
#include "engine/devtools/DevOverlay.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <numeric>

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"

namespace engine {

PreferenceStore& DevOverlay::Store() const { return store_ ? *store_ : PlayerPrefs::Current(); }

double DevOverlay::averageFrameTime() const {
    if (frameTimes_.empty()) return 0;
    return std::accumulate(frameTimes_.begin(), frameTimes_.end(), 0.0) / static_cast<double>(frameTimes_.size());
}

// The reciprocal of the mean frame time, not the mean of each frame's rate: frames of 10 ms and 30
// ms average 20 ms, which gives 50. An empty history gives 0 rather than a division by zero.
double DevOverlay::framesPerSecond() const {
    const double t = averageFrameTime();
    return t > 0 ? 1.0 / t : 0.0;
}

void DevOverlay::Draw(double dt) {
    // A ring that grows until it holds kFrameHistory entries, then overwrites the oldest.
    // nextFrame_ wraps to 0 just as the ring fills, so from then on it points at the oldest entry.
    if (static_cast<int>(frameTimes_.size()) < kFrameHistory) frameTimes_.push_back(static_cast<float>(dt));
    else frameTimes_[static_cast<std::size_t>(nextFrame_)] = static_cast<float>(dt);
    nextFrame_ = (nextFrame_ + 1) % kFrameHistory;
    // The time is recorded before this test, so the graph already has its history when the window
    // is opened.
    if (!visible) return;
    controls_.clear();

    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({560, 640}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin(kWindowName, &visible)) {
        DrawTiming();
        // The host's sections are short status tables: above the long object and preference lists.
        for (const HostSection& section : sections_) {
            ImGui::PushID(section.title.c_str());
            // The source is called only while its header is open, so a closed section costs no
            // gathering of content.
            if (ImGui::CollapsingHeader(section.title.c_str(), section.startOpen ? ImGuiTreeNodeFlags_DefaultOpen : 0))
                DrawSection(section.title, section.source());
            ImGui::PopID();
        }
        if (ImGui::CollapsingHeader("Objects", ImGuiTreeNodeFlags_DefaultOpen)) DrawObjects();
        if (ImGui::CollapsingHeader("Preferences", ImGuiTreeNodeFlags_DefaultOpen)) DrawPreferences();
        if (ImGui::CollapsingHeader("Plugin requests", ImGuiTreeNodeFlags_DefaultOpen)) DrawRequests();
    }
    // ImGui wants End after every Begin, even one that returned false for a collapsed window, so
    // it stays outside the if.
    ImGui::End();
}

void DevOverlay::AddSection(std::string title, std::function<DevSection()> source, bool startOpen) {
    assert(source && "DevOverlay::AddSection needs a source that returns the section's content");
    // The title is the key: adding one again replaces the source in place and keeps the section's
    // position.
    for (HostSection& section : sections_)
        if (section.title == title) {
            section.source = std::move(source);
            section.startOpen = startOpen;
            return;
        }
    sections_.push_back({std::move(title), std::move(source), startOpen});
}

void DevOverlay::DrawTiming() {
    const std::size_t n = frameTimes_.size();
    // The newest entry is the one before nextFrame_. Adding n before subtracting 1 keeps the
    // unsigned index from wrapping: with 4 entries and nextFrame_ 0, (0 + 4 - 1) % 4 is 3.
    const double last = n == 0 ? 0.0 : frameTimes_[(static_cast<std::size_t>(nextFrame_) + n - 1) % n];
    ImGui::Text("Frame %.2f ms (average %.2f ms), %.1f fps", last * 1000.0, averageFrameTime() * 1000.0, framesPerSecond());
    // The ring in time order, oldest first.
    std::vector<float> ms(frameTimes_.size());
    const std::size_t start = frameTimes_.size() < static_cast<std::size_t>(kFrameHistory) ? 0 : static_cast<std::size_t>(nextFrame_);
    for (std::size_t i = 0; i < frameTimes_.size(); ++i) ms[i] = frameTimes_[(start + i) % frameTimes_.size()] * 1000.0f;
    ImGui::PlotLines("##frame times", ms.data(), static_cast<int>(ms.size()), 0, "frame ms", 0.0f, 50.0f, {-1, 40});
    Time& time = world_->time();
    ImGui::Text("Time scale %.3f", time.timeScale);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120);
    // Writes the world's time scale directly. At 0, Tick adds no game time while unscaledTime runs
    // on.
    ImGui::SliderFloat("##time scale", &time.timeScale, 0.0f, 4.0f, "%.2f");
    ImGui::Text("Game time %.2f s, real time %.2f s, frame %lld", time.time, time.unscaledTime, time.frameCount);
    ImGui::Text("Scene %d \"%s\" (loads: %d)", world_->activeSceneIndex(), world_->activeSceneName().c_str(), world_->sceneLoadCount());
}

void DevOverlay::DrawObjects() {
    int roots = 0;
    for (const auto& object : world_->objects())
        if (!object->transform().parent()) ++roots;
    ImGui::Text("%d objects, %d at the root", static_cast<int>(world_->objects().size()), roots);
    for (const auto& object : world_->objects())
        if (!object->transform().parent()) DrawObject(*object);
}

void DevOverlay::DrawObject(GameObject& object) {
    // The address tells objects of the same name apart. With the fixed "##node" id below, a node
    // also stays open when its name or state text changes.
    ImGui::PushID(&object);
    bool active = object.activeSelf();
    if (ImGui::Checkbox("##active", &active)) object.SetActive(active);
    Keep("active " + object.Path());
    ImGui::SameLine();
    const int children = object.transform().childCount();
    const char* state = object.activeSelf() ? (object.activeInHierarchy() ? "" : " (hidden by a parent)") : " (inactive)";
    const ImGuiTreeNodeFlags flags = children == 0 ? ImGuiTreeNodeFlags_Leaf : ImGuiTreeNodeFlags_None;
    if (ImGui::TreeNodeEx("##node", flags, "%s%s", object.name().c_str(), state)) {
        for (int i = 0; i < children; ++i) DrawObject(object.transform().GetChild(i)->gameObject());
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void DevOverlay::DrawPreferences() {
    PreferenceStore& store = Store();
    for (const std::string& key : store.Keys()) {
        ImGui::PushID(key.c_str());
        int value = store.GetInt(key);
        ImGui::SetNextItemWidth(140);
        if (ImGui::InputInt("##value", &value, 1, 100)) store.SetInt(key, value);
        Keep("value " + key);
        ImGui::SameLine();
        ImGui::TextUnformatted(key.c_str());
        ImGui::SameLine();
        if (ImGui::SmallButton("delete")) store.DeleteKey(key);
        Keep("delete " + key);
        ImGui::PopID();
    }
    ImGui::SetNextItemWidth(140);
    ImGui::InputText("##new key", &newKey_);
    Keep("new key");
    ImGui::SameLine();
    const bool add = ImGui::Button("Add key");
    Keep("add key");
    // An existing key is refused, as adding it would reset its value to 0; the typed text then
    // stays in the field.
    if (add && !newKey_.empty() && !store.HasKey(newKey_)) {
        store.SetInt(newKey_, 0);
        newKey_.clear();
    }
}

// Reads the rectangle of the last item submitted, so it must directly follow its control, before
// any other widget. A repeated name overwrites the earlier entry.
void DevOverlay::Keep(const std::string& name) {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    controls_[name] = {min.x, min.y, max.x, max.y};
}

void DevOverlay::DrawRequests() {
    if (!requests_) {
        ImGui::TextDisabled("(no source)");
        return;
    }
    const std::vector<std::string> lines = requests_();
    ImGui::Text("%d requests", static_cast<int>(lines.size()));
    if (ImGui::BeginChild("##requests", {0, 140}, true)) {
        for (const std::string& line : lines) ImGui::TextUnformatted(line.c_str());
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);  // follows the newest
    }
    ImGui::EndChild();
}

void DevOverlay::DrawSection(const std::string& title, const DevSection& section) {
    for (const DevToggle& toggle : section.toggles) {
        bool on = toggle.on;
        const bool clicked = ImGui::Checkbox(toggle.label.c_str(), &on);
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        controls_["toggle " + toggle.label] = {min.x, min.y, max.x, max.y};
        // The checkbox changed only a local copy; without a setter, a click has no lasting effect.
        if (clicked && toggle.set) toggle.set(on);
    }
    if (!section.rows.empty() && ImGui::BeginTable("##rows", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
        ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
        for (const auto& [name, value] : section.rows) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(name.c_str());
            ImGui::TableNextColumn();
            // Passed through "%s" so that a percent sign in the value is printed, not read as a
            // format.
            ImGui::TextWrapped("%s", value.c_str());
        }
        ImGui::EndTable();
    }
    if (section.lines.empty()) {
        if (!section.empty.empty()) ImGui::TextDisabled("%s", section.empty.c_str());
        return;
    }
    // As tall as the lines up to a limit; scrolled to the newest unless the reader scrolled up.
    const float lineHeight = ImGui::GetTextLineHeightWithSpacing();
    // With a line height of 17 and padding of 8, 3 lines take 67 pixels, while 10 lines would take
    // 186 and are held to 140.
    const float height = std::min(140.0f, lineHeight * static_cast<float>(section.lines.size()) + 2 * ImGui::GetStyle().WindowPadding.y);
    if (ImGui::BeginChild(("##lines " + title).c_str(), {0, height}, true)) {
        for (const std::string& line : section.lines) ImGui::TextUnformatted(line.c_str());
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
}

}  // namespace engine
