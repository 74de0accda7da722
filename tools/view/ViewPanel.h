// The viewer's control panel (Dear ImGui): the plug-in's identity, one control
// per widget from its parameter table with the plug-in's display text beside
// it, and the viewer's own settings. Owns no GL objects; call between
// ImGui::NewFrame and ImGui::Render.
#pragma once

#include "host/Description.h"
#include "tools/view/ViewCompositor.h"
#include "tools/view/ViewLayout.h"
#include "tools/view/ViewState.h"
#include "tools/view/Widgets.h"

#include <string>
#include <vector>

namespace tools::view {

class ViewPanel {
  public:
    ViewPanel(const host::PluginDescription& description, std::vector<Widget> widgets);

    // Reads current values and display texts from the instance and sends the
    // person's changes to it.
    void Draw(const host::Plugin& plugin, FFInstanceID instance, ViewState& state);

    const std::vector<Widget>& Widgets() const { return widgets; }
    // The panel's last drawn rectangle in window pixels, origin top-left as
    // ImGui has it; empty when hidden.
    common::Rect LastRect() const { return lastRect; }

  private:
    void DrawHeader() const;
    void DrawParameters(const host::Plugin& plugin, FFInstanceID instance, ViewState& state);
    void DrawWidget(size_t i, const host::Plugin& plugin, FFInstanceID instance);
    void DrawViewerControls(ViewState& state) const;

    const host::PluginDescription* description;
    std::vector<Widget> widgets;
    // Per widget: whether an event button is held or a text is being edited,
    // and the text as typed so far.
    std::vector<bool> held;
    std::vector<std::string> texts;
    common::Rect lastRect;
};

} // namespace tools::view
