// --set Name=Value against a hand-made parameter table: every type, the
// matching rules and the messages a user sees when a name is wrong.
#include "tools/common/ParamArgs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

host::ParameterDescription Param(FFUInt32 index, const char* name, FFUInt32 type, float min = 0,
                                 float max = 1) {
    host::ParameterDescription p;
    p.index = index;
    p.name = name;
    p.type = type;
    p.range = RangeStruct{min, max};
    return p;
}

host::PluginDescription Table() {
    host::PluginDescription d;
    host::ParameterDescription look = Param(0, "Look", FF_TYPE_OPTION);
    look.elements = {{"Gentle Dora", 0}, {"Heavy Dora", 1}, {"Blizzard", 2}};
    d.parameters.push_back(look);
    d.parameters.push_back(Param(1, "Amount", FF_TYPE_STANDARD));
    d.parameters.push_back(Param(2, "Wind", FF_TYPE_STANDARD, -1, 1));
    d.parameters.push_back(Param(3, "Colour G", FF_TYPE_GREEN));
    d.parameters.push_back(Param(4, "Credit", FF_TYPE_BOOLEAN));
    d.parameters.push_back(Param(5, "Caption", FF_TYPE_TEXT));
    d.parameters.push_back(Param(6, "Spectrum", FF_TYPE_BUFFER));
    d.parameters.push_back(Param(7, "Mode", FF_TYPE_STANDARD));
    d.parameters.push_back(Param(8, "MODE", FF_TYPE_STANDARD));
    return d;
}

TEST(ResolveParam, Accepted) {
    struct Case {
        const char* assignment;
        FFUInt32 index;
        float value;
    };
    const Case cases[] = {
        {"Look=Blizzard", 0, 2},
        {"Look=Heavy Dora", 0, 1},
        {"look=gentle dora", 0, 0},
        {"Amount=0.8", 1, 0.8f},
        {"Amount=1e-1", 1, 0.1f},
        {"Wind=-0.25", 2, -0.25f},
        {"Colour G=0", 3, 0},
        {"Credit=on", 4, 1},
        {"Credit=OFF", 4, 0},
        {"Credit=1", 4, 1},
        {"Credit=0", 4, 0},
        {"Credit=yes", 4, 1},
        {"Mode=0.5", 7, 0.5f},
        {"MODE=0.25", 8, 0.25f},
        {"Amount=1e-50", 1, 0},
        {"Amount=1e-400", 1, 0},
        {"Amount=.5", 1, 0.5f},
        // An element by its value, as info lists it ("Blizzard = 2").
        {"Look=2", 0, 2},
        {"Look=1.0", 0, 1},
    };
    const host::PluginDescription d = Table();
    for (const Case& c : cases) {
        std::string error;
        const auto v = tools::common::ResolveParam(d, c.assignment, &error);
        ASSERT_TRUE(v) << c.assignment << ": " << error;
        EXPECT_EQ(v->index, c.index) << c.assignment;
        EXPECT_FALSE(v->isText) << c.assignment;
        EXPECT_FLOAT_EQ(v->value, c.value) << c.assignment;
    }
}

TEST(ResolveParam, TextKeepsEverythingAfterTheFirstEquals) {
    std::string error;
    const auto v = tools::common::ResolveParam(Table(), "Caption=a=b, c", &error);
    ASSERT_TRUE(v) << error;
    EXPECT_TRUE(v->isText);
    EXPECT_EQ(v->text, "a=b, c");
}

TEST(ResolveParam, RefusedWithAMessageThatHelps) {
    struct Case {
        const char* assignment;
        const char* says;
    };
    const Case cases[] = {
        {"Bogus=1", "unknown parameter 'Bogus'; the parameters are \"Look\", \"Amount\""},
        {"Look=Sleet", "unknown element 'Sleet' of Look; choose one of \"Gentle Dora\", \"Heavy Dora\", "
                       "\"Blizzard\""},
        {"Look=3", "unknown element '3' of Look"},
        {"Look=0.5", "unknown element '0.5' of Look"},
        {"Credit=maybe", "Credit is a switch: give on/off or 1/0, not 'maybe'"},
        {"Amount=lots", "Amount needs a number, not 'lots'"},
        {"Amount=", "Amount needs a number, not ''"},
        {"Amount=0.5x", "Amount needs a number"},
        {"Amount=nan", "Amount needs a number"},
        {"Amount=1e999", "Amount needs a number"},
        {"Amount=1e39", "Amount needs a number"},
        // The tools' numbers are decimal: no hex, no leading '+', no spaces.
        {"Amount=0x.8", "Amount needs a number, not '0x.8'"},
        {"Wind=+0.25", "Wind needs a number, not '+0.25'"},
        {"Amount= 0.5", "Amount needs a number"},
        {"Amount=inf", "Amount needs a number"},
        {"Spectrum=1", "Spectrum is a buffer parameter"},
        {"Amount", "--set expects Name=Value, got 'Amount'"},
        {"=1", "--set expects Name=Value"},
        // Two names differ only in case and neither is written exactly.
        {"mode=1", "unknown parameter 'mode'"},
    };
    const host::PluginDescription d = Table();
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(tools::common::ResolveParam(d, c.assignment, &error)) << c.assignment;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.assignment << " said: " << error;
    }
}

TEST(ResolveParam, OutOfRangeIsSentWithAWarning) {
    std::string error;
    std::string warning;
    const auto v = tools::common::ResolveParam(Table(), "Wind=-5", &error, &warning);
    ASSERT_TRUE(v) << error;
    EXPECT_FLOAT_EQ(v->value, -5);
    EXPECT_NE(warning.find("outside its range -1 .. 1"), std::string::npos) << warning;
    warning.clear();
    ASSERT_TRUE(tools::common::ResolveParam(Table(), "Wind=1", &error, &warning));
    EXPECT_TRUE(warning.empty()) << warning;
}

TEST(ResolveParams, StopsAtTheFirstBadOne) {
    std::string error;
    std::vector<std::string> warnings;
    const auto all = tools::common::ResolveParams(Table(), {"Look=Blizzard", "Amount=3"}, &error, &warnings);
    ASSERT_TRUE(all) << error;
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(tools::common::ResolveParams(Table(), {"Look=Blizzard", "Nope=1", "Amount=x"}, &error));
    EXPECT_NE(error.find("'Nope'"), std::string::npos) << error;
}

} // namespace
