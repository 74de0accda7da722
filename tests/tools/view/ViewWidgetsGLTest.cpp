// The viewer's parameter-table-to-widget mapping, driven by hand-made tables
// (and by our plug-in's own table when the module is built). No window, no GL.
#include "host/Module.h"
#include "tools/view/Widgets.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using host::ParameterDescription;
using tools::view::MapWidgets;
using tools::view::Widget;
using tools::view::WidgetKind;

ParameterDescription Param(FFUInt32 index, const std::string& name, FFUInt32 type, float lo = 0,
                           float hi = 1) {
    ParameterDescription p;
    p.index = index;
    p.name = name;
    p.type = type;
    p.range = RangeStruct{lo, hi};
    return p;
}

ParameterDescription Option(FFUInt32 index, const std::string& name, std::vector<std::string> names) {
    ParameterDescription p = Param(index, name, FF_TYPE_OPTION);
    for (size_t k = 0; k < names.size(); ++k)
        p.elements.push_back({names[k], static_cast<float>(k)});
    return p;
}

// The table our plug-in reports, as the host library reads it.
std::vector<ParameterDescription> SnowTable() {
    return {
        Option(0, "Look", {"Gentle Dora", "Heavy Dora", "Blizzard", "Bokeh Flakes", "Sparkle Dora"}),
        Param(1, "Amount", FF_TYPE_STANDARD),
        Param(2, "Speed", FF_TYPE_STANDARD),
        Param(3, "Size", FF_TYPE_STANDARD),
        Param(4, "Wind", FF_TYPE_STANDARD, -1, 1),
        Param(5, "Depth Blur", FF_TYPE_STANDARD),
        Param(6, "Brightness", FF_TYPE_STANDARD),
        Param(7, "Colour", FF_TYPE_RED),
        Param(8, "Colour G", FF_TYPE_GREEN),
        Param(9, "Colour B", FF_TYPE_BLUE),
        Option(10, "Background", {"Transparent", "Black"}),
        Param(11, "Credit", FF_TYPE_BOOLEAN),
    };
}

// "kind:label" per widget, so a whole mapping compares in one line.
std::vector<std::string> Summary(const std::vector<Widget>& widgets) {
    std::vector<std::string> out;
    for (const Widget& w : widgets)
        out.push_back(std::string(tools::view::WidgetKindName(w.kind)) + ":" + w.label);
    return out;
}

TEST(ViewWidgets, SnowTableGivesTenControls) {
    const auto widgets = MapWidgets(SnowTable());
    const std::vector<std::string> expected = {
        "options:Look",      "slider:Amount",     "slider:Speed",  "slider:Size",        "slider:Wind",
        "slider:Depth Blur", "slider:Brightness", "colour:Colour", "options:Background", "check:Credit",
    };
    EXPECT_EQ(Summary(widgets), expected);
    ASSERT_EQ(widgets.size(), 10u);
    EXPECT_EQ(widgets[7].parameters, (std::vector<FFUInt32>{7, 8, 9}));
    EXPECT_EQ(widgets[4].minimum, -1.0f);
    EXPECT_EQ(widgets[4].maximum, 1.0f);
    ASSERT_EQ(widgets[0].elements.size(), 5u);
    EXPECT_EQ(widgets[0].elements[3].name, "Bokeh Flakes");
    EXPECT_EQ(widgets[0].elements[3].value, 3.0f);
    ASSERT_EQ(widgets[8].elements.size(), 2u);
    EXPECT_EQ(widgets[8].elements[1].name, "Black");
}

// The same ten controls from the table the built module reports.
TEST(ViewWidgets, OurModuleGivesTheSameControls) {
    std::string error;
    auto module = host::Module::Load(ZEL_PLUGIN, &error);
    ASSERT_TRUE(module) << error;
    host::Plugin plugin(*module);
    auto description = host::Describe(plugin, &error);
    ASSERT_TRUE(description) << error;
    EXPECT_EQ(Summary(MapWidgets(description->parameters)), Summary(MapWidgets(SnowTable())));
    plugin.Deinitialise();
}

struct ColourCase {
    const char* what;
    std::vector<ParameterDescription> table;
    std::vector<std::string> expected;
};
// A case is shown by its name, not by its bytes.
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.what;
}

class ViewWidgetsColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ViewWidgetsColour, OnlyACompleteRunIsOneColour) {
    EXPECT_EQ(Summary(MapWidgets(GetParam().table)), GetParam().expected) << GetParam().what;
}

ParameterDescription Hidden(ParameterDescription p) {
    p.visible = false;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ViewWidgetsColour,
    ::testing::Values(
        ColourCase{
            "red and green without blue",
            {Param(0, "R", FF_TYPE_RED), Param(1, "G", FF_TYPE_GREEN), Param(2, "X", FF_TYPE_STANDARD)},
            {"slider:R", "slider:G", "slider:X"}},
        ColourCase{"blue first",
                   {Param(0, "B", FF_TYPE_BLUE), Param(1, "G", FF_TYPE_GREEN), Param(2, "R", FF_TYPE_RED)},
                   {"slider:B", "slider:G", "slider:R"}},
        ColourCase{"a gap in the indices",
                   {Param(0, "R", FF_TYPE_RED), Param(1, "G", FF_TYPE_GREEN), Param(3, "B", FF_TYPE_BLUE)},
                   {"slider:R", "slider:G", "slider:B"}},
        ColourCase{"a parameter between green and blue",
                   {Param(0, "R", FF_TYPE_RED), Param(1, "G", FF_TYPE_GREEN), Param(2, "On", FF_TYPE_BOOLEAN),
                    Param(3, "B", FF_TYPE_BLUE)},
                   {"slider:R", "slider:G", "check:On", "slider:B"}},
        ColourCase{"two colours back to back",
                   {Param(0, "Fill", FF_TYPE_RED), Param(1, "G1", FF_TYPE_GREEN),
                    Param(2, "B1", FF_TYPE_BLUE), Param(3, "Edge", FF_TYPE_RED),
                    Param(4, "G2", FF_TYPE_GREEN), Param(5, "B2", FF_TYPE_BLUE)},
                   {"colour:Fill", "colour:Edge"}},
        ColourCase{"red at the end of the table",
                   {Param(0, "X", FF_TYPE_STANDARD), Param(1, "R", FF_TYPE_RED)},
                   {"slider:X", "slider:R"}},
        ColourCase{
            "a hidden green breaks the run",
            {Param(0, "R", FF_TYPE_RED), Hidden(Param(1, "G", FF_TYPE_GREEN)), Param(2, "B", FF_TYPE_BLUE)},
            {"slider:R", "slider:B"}}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ViewWidgets, EachTypeGetsItsControl) {
    ParameterDescription integer = Param(3, "Count", FF_TYPE_INTEGER, 0, 10);
    ParameterDescription noChoices = Param(4, "Mode", FF_TYPE_OPTION);
    const auto widgets = MapWidgets({
        Param(0, "Go", FF_TYPE_EVENT),
        Param(1, "Label", FF_TYPE_TEXT),
        Param(2, "Image", FF_TYPE_FILE),
        integer,
        noChoices,
        Param(5, "Spectrum", FF_TYPE_BUFFER),
        Param(6, "Hue", FF_TYPE_HUE),
        Hidden(Param(7, "Secret", FF_TYPE_STANDARD)),
    });
    const std::vector<std::string> expected = {"button:Go",    "text:Label",  "text:Image",
                                               "slider:Count", "slider:Mode", "slider:Hue"};
    EXPECT_EQ(Summary(widgets), expected);
    ASSERT_EQ(widgets.size(), expected.size());
    EXPECT_TRUE(widgets[3].integer);
    EXPECT_EQ(widgets[3].maximum, 10.0f);
    EXPECT_FALSE(widgets[5].integer);
}

TEST(ViewWidgets, UnusableRangesFallBackToUnit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::optional<RangeStruct> range;
        float lo, hi;
    };
    const Case cases[] = {
        {std::nullopt, 0, 1},        {RangeStruct{2, 2}, 0, 1},   {RangeStruct{nan, 1}, 0, 1},
        {RangeStruct{0, inf}, 0, 1}, {RangeStruct{5, -5}, -5, 5}, {RangeStruct{-3, 7}, -3, 7},
    };
    for (const Case& c : cases) {
        ParameterDescription p = Param(0, "P", FF_TYPE_STANDARD);
        p.range = c.range;
        float lo = 99, hi = 99;
        tools::view::SafeRange(p, &lo, &hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

TEST(ViewWidgets, NearestElementPicksAChoiceForAnyValue) {
    const std::vector<host::Element> looks = {{"A", 0}, {"B", 1}, {"C", 2}};
    EXPECT_EQ(tools::view::NearestElement(looks, 0.0f), 0);
    EXPECT_EQ(tools::view::NearestElement(looks, 2.6f), 2);
    EXPECT_EQ(tools::view::NearestElement(looks, 1.4f), 1);
    EXPECT_EQ(tools::view::NearestElement(looks, 0.5f), 0);
    EXPECT_EQ(tools::view::NearestElement(looks, -7.0f), 0);
    EXPECT_EQ(tools::view::NearestElement(looks, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(tools::view::NearestElement({}, 1.0f), -1);
    const std::vector<host::Element> odd = {{"Low", std::numeric_limits<float>::quiet_NaN()}, {"High", 10}};
    EXPECT_EQ(tools::view::NearestElement(odd, 9.0f), 1);
}

// The display column names choices itself; a plug-in's display text for an
// option or a switch is often only the number.
TEST(ViewWidgets, HostDisplayNamesOptionsAndSwitches) {
    const std::vector<Widget> widgets = MapWidgets(SnowTable());
    auto named = [&](const std::string& label) {
        for (const Widget& w : widgets)
            if (w.label == label)
                return w;
        ADD_FAILURE() << label;
        return Widget{};
    };
    struct Case {
        const char* label;
        float value;
        const char* shown;
    };
    const Case cases[] = {
        {"Look", 0, "Gentle Dora"}, {"Look", 2.4f, "Blizzard"}, {"Look", 99, "Sparkle Dora"},
        {"Background", 1, "Black"}, {"Credit", 0, "off"},       {"Credit", 1, "on"},
        {"Credit", 0.49f, "off"},   {"Amount", 0.5f, ""},       {"Colour", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tools::view::HostDisplay(named(c.label), c.value), c.shown) << c.label << " " << c.value;
    Widget empty;
    empty.kind = WidgetKind::Options;
    EXPECT_EQ(tools::view::HostDisplay(empty, 0), "");
}

} // namespace
