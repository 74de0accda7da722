// The viewer's control panel (Dear ImGui): the plug-in's identity, one control
// per widget from its parameter table with the plug-in's display text beside
// it, and the viewer's own settings. Owns no GL objects; call between
// ImGui::NewFrame and ImGui::Render.
#pragma once

#include "host/Description.h"
#include "tools/ViewCompositor.h"
#include "tools/ViewLayout.h"
#include "tools/Widgets.h"

#include <string>
#include <vector>

namespace tools {

// What the panel shows of the viewer and what the person asked of it; the
// panel sets the request flags, the viewer clears them once handled.
struct ViewState {
    Background background = Background::Checkerboard;
    bool havePicture = false;
    bool paused = false;
    bool twin = false;
    // Which instance the controls edit: 0 left, 1 right.
    int editing = 0;
    bool showPanel = true;

    bool stepRequested = false;
    bool reinstantiateRequested = false;
    bool screenshotRequested = false;

    double framesPerSecond = 0;
    double frameMilliseconds = 0;
    double pluginMilliseconds = 0;
    Size instanceSize;
    unsigned long frame = 0;
    std::string status;
};

class ViewPanel {
public:
    ViewPanel(const host::PluginDescription& description, std::vector<Widget> widgets);

    // Reads current values and display texts from the instance and sends the
    // person's changes to it.
    void Draw(const host::Plugin& plugin, FFInstanceID instance, ViewState& state);

    const std::vector<Widget>& Widgets() const { return widgets; }
    // The panel's last drawn rectangle in window pixels, origin top-left as
    // ImGui has it; empty when hidden.
    Rect LastRect() const { return lastRect; }

private:
    void DrawWidget(size_t i, const host::Plugin& plugin, FFInstanceID instance);

    const host::PluginDescription* description;
    std::vector<Widget> widgets;
    // Per widget: whether an event button is held or a text is being edited,
    // and the text as typed so far.
    std::vector<bool> held;
    std::vector<std::string> texts;
    Rect lastRect;
};

} // namespace tools
