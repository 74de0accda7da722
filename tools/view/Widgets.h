// Maps a plug-in's parameter table to the controls a host panel shows for it:
// which parameters share one control and with what range or choices. Pure: no
// window, no GL, no plug-in calls; the table comes from host::Describe.
#pragma once

#include "host/Description.h"

#include <string>
#include <vector>

namespace tools::view {

enum class WidgetKind {
    Slider,  // a float between minimum and maximum
    Options, // a drop-down over named elements; sends the element's value
    Check,   // a boolean: 0 or 1
    Button,  // an event: 1 while pressed, then 0
    Colour,  // consecutive red, green and blue parameters in one picker
    Text,    // a text or file parameter
};

struct Widget {
    WidgetKind kind = WidgetKind::Slider;
    std::string label;
    // One parameter index; three (red, green, blue) for a colour.
    std::vector<FFUInt32> parameters;
    float minimum = 0;
    float maximum = 1;
    // Integer parameters move in whole steps.
    bool integer = false;
    std::vector<host::Element> elements;
};

// One widget per control, in parameter order. Invisible parameters and buffer
// parameters (filled by the host, not the user) get none. A red, green and
// blue run of consecutive indices becomes one colour; any part of a broken run
// falls back to a slider of its own.
std::vector<Widget> MapWidgets(const std::vector<host::ParameterDescription>& parameters);

// The slider range a parameter reports, made safe to draw: a missing, empty,
// reversed or non-finite range becomes 0 to 1 (reversed ones are swapped).
void SafeRange(const host::ParameterDescription& parameter, float* minimum, float* maximum);

// The element whose value is nearest to value (first on a tie), or -1 when
// there are none; a value between two choices still selects one of them.
int NearestElement(const std::vector<host::Element>& elements, float value);

// What the display column shows for a choice our host names itself: the
// element's name for an option, on or off for a switch, whatever display
// text the plug-in gives for them. Empty for the other kinds, which show the
// plug-in's own text.
std::string HostDisplay(const Widget& widget, float value);

const char* WidgetKindName(WidgetKind kind);

} // namespace tools::view
