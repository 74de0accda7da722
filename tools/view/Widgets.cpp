// The colour grouping follows what hosts do with FF_TYPE_RED/GREEN/BLUE: only a
// complete run in that order at consecutive indices is one colour.
#include "tools/view/Widgets.h"

#include <cmath>
#include <utility>

namespace tools::view {

namespace {

bool Shown(const host::ParameterDescription& p) {
    return p.visible && p.type != FF_TYPE_BUFFER;
}

// Indices are checked too: a description may skip a parameter it could not read.
bool StartsColour(const std::vector<host::ParameterDescription>& ps, size_t i) {
    if (i + 2 >= ps.size())
        return false;
    const auto& r = ps[i];
    const auto& g = ps[i + 1];
    const auto& b = ps[i + 2];
    return r.type == FF_TYPE_RED && g.type == FF_TYPE_GREEN && b.type == FF_TYPE_BLUE && Shown(r) &&
           Shown(g) && Shown(b) && g.index == r.index + 1 && b.index == r.index + 2;
}

Widget Single(const host::ParameterDescription& p) {
    Widget w;
    w.label = p.name;
    w.parameters = {p.index};
    SafeRange(p, &w.minimum, &w.maximum);
    switch (p.type) {
    case FF_TYPE_BOOLEAN:
        w.kind = WidgetKind::Check;
        break;
    case FF_TYPE_EVENT:
        w.kind = WidgetKind::Button;
        break;
    case FF_TYPE_OPTION:
        // An option without elements has nothing to choose from; a slider
        // still lets the value be set.
        w.kind = p.elements.empty() ? WidgetKind::Slider : WidgetKind::Options;
        w.elements = p.elements;
        break;
    case FF_TYPE_TEXT:
    case FF_TYPE_FILE:
        w.kind = WidgetKind::Text;
        break;
    case FF_TYPE_INTEGER:
        w.kind = WidgetKind::Slider;
        w.integer = true;
        break;
    default:
        w.kind = WidgetKind::Slider;
        break;
    }
    return w;
}

} // namespace

void SafeRange(const host::ParameterDescription& parameter, float* minimum, float* maximum) {
    float lo = 0;
    float hi = 1;
    if (parameter.range && std::isfinite(parameter.range->min) && std::isfinite(parameter.range->max) &&
        parameter.range->min != parameter.range->max) {
        lo = parameter.range->min;
        hi = parameter.range->max;
        if (lo > hi)
            std::swap(lo, hi);
    }
    *minimum = lo;
    *maximum = hi;
}

int NearestElement(const std::vector<host::Element>& elements, float value) {
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const float d = std::fabs(elements[i].value - value);
        // A NaN value or element never wins over a real one.
        if (best < 0 || d < bestDistance || (std::isnan(bestDistance) && !std::isnan(d))) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

std::string HostDisplay(const Widget& widget, float value) {
    if (widget.kind == WidgetKind::Check)
        return value >= 0.5f ? "on" : "off";
    if (widget.kind != WidgetKind::Options)
        return "";
    const int element = NearestElement(widget.elements, value);
    return element >= 0 ? widget.elements[static_cast<size_t>(element)].name : "";
}

std::vector<Widget> MapWidgets(const std::vector<host::ParameterDescription>& parameters) {
    std::vector<Widget> widgets;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const auto& p = parameters[i];
        if (!Shown(p))
            continue;
        if (StartsColour(parameters, i)) {
            Widget w;
            w.kind = WidgetKind::Colour;
            w.label = p.name;
            w.parameters = {p.index, parameters[i + 1].index, parameters[i + 2].index};
            widgets.push_back(w);
            i += 2;
            continue;
        }
        widgets.push_back(Single(p));
    }
    return widgets;
}

const char* WidgetKindName(WidgetKind kind) {
    switch (kind) {
    case WidgetKind::Slider:
        return "slider";
    case WidgetKind::Options:
        return "options";
    case WidgetKind::Check:
        return "check";
    case WidgetKind::Button:
        return "button";
    case WidgetKind::Colour:
        return "colour";
    case WidgetKind::Text:
        return "text";
    }
    return "unknown";
}

} // namespace tools::view
