// Values are polled from the plug-in every frame, as hosts poll for display
// texts, so a value the plug-in changes itself shows up too.
#include "tools/view/ViewPanel.h"

#include "tools/common/Printable.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>

namespace tools::view {

namespace {

constexpr float PanelWidth = 380;

using common::Printable;

std::string Display(const host::Plugin& plugin, FFInstanceID instance, FFUInt32 index) {
    return Printable(plugin.GetParameterDisplay(instance, index).value_or("-"));
}

void Label(const std::string& text) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.c_str());
}

// The window ImGui is drawing, in its pixels.
common::Rect WindowRect() {
    return common::Rect{static_cast<int>(ImGui::GetWindowPos().x), static_cast<int>(ImGui::GetWindowPos().y),
                        static_cast<int>(ImGui::GetWindowSize().x),
                        static_cast<int>(ImGui::GetWindowSize().y)};
}

// One control per widget kind: each draws itself, sends a change to the
// instance and answers the display text to show beside it.

std::string DrawSlider(const Widget& w, const host::Plugin& plugin, FFInstanceID instance) {
    const FFUInt32 index = w.parameters.front();
    float v = plugin.GetParameter(instance, index);
    bool changed = false;
    if (w.integer) {
        int n = std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0;
        changed = ImGui::SliderInt("##v", &n, static_cast<int>(std::ceil(w.minimum)),
                                   static_cast<int>(std::floor(w.maximum)));
        v = static_cast<float>(n);
    } else {
        changed = ImGui::SliderFloat("##v", &v, w.minimum, w.maximum, "%.3f");
    }
    if (changed)
        plugin.SetParameter(instance, index, v);
    return Display(plugin, instance, index);
}

std::string DrawOptions(const Widget& w, const host::Plugin& plugin, FFInstanceID instance) {
    const FFUInt32 index = w.parameters.front();
    const float v = plugin.GetParameter(instance, index);
    const int current = NearestElement(w.elements, v);
    const std::string preview = current >= 0 ? Printable(w.elements[static_cast<size_t>(current)].name) : "";
    if (ImGui::BeginCombo("##v", preview.c_str())) {
        for (size_t k = 0; k < w.elements.size(); ++k) {
            const bool selected = static_cast<int>(k) == current;
            ImGui::PushID(static_cast<int>(k));
            if (ImGui::Selectable(Printable(w.elements[k].name).c_str(), selected))
                plugin.SetParameter(instance, index, w.elements[k].value);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return Printable(HostDisplay(w, plugin.GetParameter(instance, index)));
}

std::string DrawCheck(const Widget& w, const host::Plugin& plugin, FFInstanceID instance) {
    const FFUInt32 index = w.parameters.front();
    bool on = plugin.GetParameter(instance, index) >= 0.5f;
    if (ImGui::Checkbox("##v", &on))
        plugin.SetParameter(instance, index, on ? 1.0f : 0.0f);
    return HostDisplay(w, plugin.GetParameter(instance, index));
}

std::string DrawButton(const Widget& w, const host::Plugin& plugin, FFInstanceID instance, bool& held) {
    const FFUInt32 index = w.parameters.front();
    ImGui::Button("Trigger", ImVec2(-1, 0));
    // Hosts send 1 for as long as the button is held, then 0.
    const bool down = ImGui::IsItemActive();
    if (down || held)
        plugin.SetParameter(instance, index, down ? 1.0f : 0.0f);
    held = down;
    return Display(plugin, instance, index);
}

std::string DrawColour(const Widget& w, const host::Plugin& plugin, FFInstanceID instance) {
    float rgb[3];
    for (int c = 0; c < 3; ++c)
        rgb[c] = plugin.GetParameter(instance, w.parameters[static_cast<size_t>(c)]);
    const float before[3] = {rgb[0], rgb[1], rgb[2]};
    if (ImGui::ColorEdit3("##v", rgb, ImGuiColorEditFlags_Float)) {
        for (int c = 0; c < 3; ++c)
            if (rgb[c] != before[c])
                plugin.SetParameter(instance, w.parameters[static_cast<size_t>(c)], rgb[c]);
    }
    // One line per component: three texts side by side do not fit.
    std::string display;
    for (int c = 0; c < 3; ++c)
        display += (c ? "\n" : "") + Display(plugin, instance, w.parameters[static_cast<size_t>(c)]);
    return display;
}

std::string DrawText(const Widget& w, const host::Plugin& plugin, FFInstanceID instance, bool& editing,
                     std::string& text) {
    const FFUInt32 index = w.parameters.front();
    // Keep the person's edit while they type; otherwise show the stored text.
    if (!editing)
        text = plugin.GetParameterText(instance, index).value_or("");
    if (ImGui::InputText("##v", &text, ImGuiInputTextFlags_EnterReturnsTrue))
        plugin.SetParameterText(instance, index, text.c_str());
    editing = ImGui::IsItemActive();
    return Display(plugin, instance, index);
}

} // namespace

ViewPanel::ViewPanel(const host::PluginDescription& d, std::vector<Widget> w)
    : description(&d), widgets(std::move(w)), held(widgets.size(), false), texts(widgets.size()) {}

void ViewPanel::DrawWidget(size_t i, const host::Plugin& plugin, FFInstanceID instance) {
    const Widget& w = widgets[i];
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    Label(Printable(w.label));
    ImGui::TableSetColumnIndex(1);
    ImGui::SetNextItemWidth(-1);
    ImGui::PushID(static_cast<int>(i));
    // std::vector<bool> hands out proxies; the controls take a plain bool.
    bool flag = held[i];
    std::string display;
    switch (w.kind) {
    case WidgetKind::Slider:
        display = DrawSlider(w, plugin, instance);
        break;
    case WidgetKind::Options:
        display = DrawOptions(w, plugin, instance);
        break;
    case WidgetKind::Check:
        display = DrawCheck(w, plugin, instance);
        break;
    case WidgetKind::Button:
        display = DrawButton(w, plugin, instance, flag);
        break;
    case WidgetKind::Colour:
        display = DrawColour(w, plugin, instance);
        break;
    case WidgetKind::Text:
        display = DrawText(w, plugin, instance, flag, texts[i]);
        break;
    }
    held[i] = flag;
    ImGui::PopID();
    ImGui::TableSetColumnIndex(2);
    Label(display);
}

void ViewPanel::DrawHeader() const {
    const host::PluginDescription& d = *description;
    ImGui::Text("%s [%s]", Printable(d.info.name).c_str(), Printable(d.info.id).c_str());
    if (d.extended) {
        ImGui::SameLine();
        ImGui::TextDisabled("v%u.%u  FFGL %u.%u", d.extended->versionMajor, d.extended->versionMinor,
                            d.info.apiMajor, d.info.apiMinor);
        ImGui::PushTextWrapPos(PanelWidth - 16);
        if (!d.extended->description.empty())
            ImGui::TextUnformatted(Printable(d.extended->description).c_str());
        if (!d.extended->about.empty())
            ImGui::TextDisabled("%s", Printable(d.extended->about).c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::Separator();
}

void ViewPanel::DrawParameters(const host::Plugin& plugin, FFInstanceID instance, ViewState& state) {
    if (state.twin) {
        ImGui::TextUnformatted("Controls for");
        ImGui::SameLine();
        ImGui::RadioButton("left", &state.editing, 0);
        ImGui::SameLine();
        ImGui::RadioButton("right", &state.editing, 1);
    }
    if (instance && ImGui::BeginTable("parameters", 3, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("control", ImGuiTableColumnFlags_WidthFixed, 170);
        ImGui::TableSetupColumn("display", ImGuiTableColumnFlags_WidthFixed, 96);
        for (size_t i = 0; i < widgets.size(); ++i)
            DrawWidget(i, plugin, instance);
        ImGui::EndTable();
    } else if (!instance) {
        ImGui::TextUnformatted("no instance");
    }
    ImGui::Separator();
}

// The viewer's own controls: background, pause and step, twin, re-instantiate,
// screenshot, and the frame figures.
void ViewPanel::DrawViewerControls(ViewState& state) const {
    int background = static_cast<int>(state.background);
    ImGui::TextUnformatted("Show over");
    ImGui::SameLine();
    ImGui::RadioButton("checkerboard", &background, static_cast<int>(common::Background::Checkerboard));
    ImGui::SameLine();
    ImGui::RadioButton("black", &background, static_cast<int>(common::Background::Black));
    if (state.havePicture) {
        ImGui::SameLine();
        ImGui::RadioButton("picture", &background, static_cast<int>(common::Background::Picture));
    }
    state.background = static_cast<common::Background>(background);

    ImGui::Checkbox("Pause (P)", &state.paused);
    ImGui::SameLine();
    if (ImGui::Button("Step (N)"))
        state.stepRequested = true;
    ImGui::SameLine();
    ImGui::Checkbox("Twin (T)", &state.twin);
    if (ImGui::Button("Re-instantiate (R)"))
        state.reinstantiateRequested = true;
    ImGui::SameLine();
    if (ImGui::Button("Screenshot (S)"))
        state.screenshotRequested = true;
    ImGui::SameLine();
    if (ImGui::Button("Quit (Q)"))
        state.quitRequested = true;

    if (state.offline)
        ImGui::Text("offline clock %.3g fps  plug-in time %.3f s", state.offlineRate, state.clockSeconds);
    else
        ImGui::Text("%.1f fps  frame %.1f ms  plug-in %.1f ms", state.framesPerSecond,
                    state.frameMilliseconds, state.pluginMilliseconds);
    ImGui::Text("instance %d x %d  frame %lu%s", state.instanceSize.width, state.instanceSize.height,
                state.drawn, state.paused ? "  paused" : "");
    if (!state.status.empty())
        ImGui::TextWrapped("%s", state.status.c_str());
    ImGui::TextDisabled("H hides this panel, Q or Esc quits");
}

void ViewPanel::Draw(const host::Plugin& plugin, FFInstanceID instance, ViewState& state) {
    lastRect = common::Rect{};
    if (!state.showPanel)
        return;
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.88f);
    if (ImGui::Begin("ffgl-host view", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        DrawHeader();
        DrawParameters(plugin, instance, state);
        DrawViewerControls(state);
    }
    lastRect = WindowRect();
    ImGui::End();
}

} // namespace tools::view
