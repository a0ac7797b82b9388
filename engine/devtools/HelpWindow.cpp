/*
 * Draws the controls help as a centred window with one table row per HelpRow. The caller owns the
 * open flag, which ImGui's close button clears; the function reads no keys itself.
 */
#include "engine/devtools/HelpWindow.h"

#include <imgui.h>

namespace engine {

void DrawHelpWindow(const std::vector<HelpRow>& rows, bool& open) {
    if (!open) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot of 0.5 puts the window's middle, not its corner, at the display's centre: 640, 360
    // on a 1280 by 720 display. It applies on each appearance, so the window can be moved while
    // open.
    ImGui::SetNextWindowPos({display.x * 0.5f, display.y * 0.5f}, ImGuiCond_Appearing, {0.5f, 0.5f});
    ImGui::SetNextWindowBgAlpha(0.92f);
    if (ImGui::Begin(kHelpWindowName, &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        if (ImGui::BeginTable("##controls", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
            ImGui::TableSetupColumn("Action");
            ImGui::TableSetupColumn("Keyboard and mouse");
            ImGui::TableSetupColumn("Gamepad");
            ImGui::TableHeadersRow();
            for (const HelpRow& row : rows) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(row.action.c_str());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(row.keys.c_str());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(row.gamepad.c_str());
            }
            ImGui::EndTable();
        }
        ImGui::TextDisabled("F1 or Back closes this screen");
    }
    ImGui::End();
}

}  // namespace engine
