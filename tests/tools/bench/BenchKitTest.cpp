// The bench's pure parts: quartiles, the least-squares line and the byte
// estimates, each against hand-worked cases.
#include "bench/kit/Report.h"
#include "bench/kit/Stats.h"

#include <gtest/gtest.h>

namespace {

TEST(BenchStats, QuartilesInterpolateBetweenSortedSamples) {
    const bench::kit::Spread s = bench::kit::Summarise({5, 1, 4, 2, 3});
    EXPECT_EQ(s.n, 5u);
    EXPECT_DOUBLE_EQ(s.min, 1);
    EXPECT_DOUBLE_EQ(s.q1, 2);
    EXPECT_DOUBLE_EQ(s.median, 3);
    EXPECT_DOUBLE_EQ(s.q3, 4);
    EXPECT_DOUBLE_EQ(s.max, 5);

    // An even count: the median is the mean of the middle two.
    const bench::kit::Spread even = bench::kit::Summarise({4, 1, 3, 2});
    EXPECT_DOUBLE_EQ(even.median, 2.5);
    EXPECT_DOUBLE_EQ(even.q1, 1.75);
    EXPECT_DOUBLE_EQ(even.q3, 3.25);
}

TEST(BenchStats, EmptyAndSingleSamples) {
    EXPECT_EQ(bench::kit::Summarise({}).n, 0u);
    const bench::kit::Spread one = bench::kit::Summarise({7});
    EXPECT_DOUBLE_EQ(one.median, 7);
    EXPECT_DOUBLE_EQ(one.q1, 7);
    EXPECT_DOUBLE_EQ(one.q3, 7);
}

TEST(BenchStats, LineThroughExactPoints) {
    const bench::kit::Line line = bench::kit::FitLine({0, 1, 2, 3}, {1, 3, 5, 7});
    ASSERT_TRUE(line.valid);
    EXPECT_DOUBLE_EQ(line.slope, 2);
    EXPECT_DOUBLE_EQ(line.intercept, 1);
    EXPECT_DOUBLE_EQ(line.r2, 1);
}

TEST(BenchStats, LineThroughScatterIsTheLeastSquaresOne) {
    // Worked by hand: mean x 1, mean y 2; sxy = 2, sxx = 2, syy = 8/3.
    const bench::kit::Line line = bench::kit::FitLine({0, 1, 2}, {1, 3, 2});
    ASSERT_TRUE(line.valid);
    EXPECT_DOUBLE_EQ(line.slope, 0.5);
    EXPECT_DOUBLE_EQ(line.intercept, 1.5);
    EXPECT_NEAR(line.r2, 0.25, 1e-12);
}

TEST(BenchStats, NoLineWithoutTwoDistinctX) {
    EXPECT_FALSE(bench::kit::FitLine({1}, {2}).valid);
    EXPECT_FALSE(bench::kit::FitLine({3, 3, 3}, {1, 2, 3}).valid);
    EXPECT_FALSE(bench::kit::FitLine({}, {}).valid);
}

double Read(const std::vector<bench::kit::PassBytes>& bytes, const std::string& pass, bool written) {
    for (const bench::kit::PassBytes& b : bytes)
        if (b.pass == pass)
            return written ? b.written : b.read;
    return -1;
}

TEST(BenchBytes, SimulationMovesWholeRowsOfTwoFloatTexels) {
    struct Case {
        std::uint64_t flakes;
        double texels;
    };
    // 1 and 512 flakes take one row, 513 two, 262,144 all 512.
    for (const Case c : {Case{1, 512}, Case{512, 512}, Case{513, 1024}, Case{262144, 262144}}) {
        const auto bytes = bench::kit::EstimateBytes(4, 2, c.flakes, std::nullopt, 4);
        EXPECT_DOUBLE_EQ(Read(bytes, "simulation", false), c.texels * 32) << c.flakes;
        EXPECT_DOUBLE_EQ(Read(bytes, "simulation", true), c.texels * 32) << c.flakes;
    }
}

TEST(BenchBytes, NoFlakesNoSimulationOrSprites) {
    const auto bytes = bench::kit::EstimateBytes(4, 2, 0, std::nullopt, 4);
    EXPECT_LT(Read(bytes, "simulation", false), 0);
    EXPECT_LT(Read(bytes, "sprites", false), 0);
    // The step still clears and rebuilds the mips.
    EXPECT_DOUBLE_EQ(Read(bytes, "clear", true), 4 * 2 * 8);
}

TEST(BenchBytes, SpritesMipsAndComposite) {
    // 4 x 2: mips 2 x 1 and 1 x 1, read from 4 x 2 and 2 x 1.
    const auto bytes = bench::kit::EstimateBytes(4, 2, 10, 100, 4);
    EXPECT_DOUBLE_EQ(Read(bytes, "sprites", false), 10 * 32 + 100 * 8);
    EXPECT_DOUBLE_EQ(Read(bytes, "sprites", true), 100 * 8);
    EXPECT_DOUBLE_EQ(Read(bytes, "mips", false), (8 + 2) * 8);
    EXPECT_DOUBLE_EQ(Read(bytes, "mips", true), (2 + 1) * 8);
    EXPECT_DOUBLE_EQ(Read(bytes, "composite", false), 8 * 13 * 8);
    EXPECT_DOUBLE_EQ(Read(bytes, "composite", true), 8 * 4);
}

TEST(BenchReport, JsonCarriesRatiosToTheConfigurationsOwnReference) {
    bench::kit::BenchResult r;
    bench::kit::ConfigResult c;
    c.width = 64;
    c.height = 32;
    c.reference.copy.frame = bench::kit::Summarise({2});
    c.reference.thirteen.frame = bench::kit::Summarise({4});
    c.composite.cost.frame = bench::kit::Summarise({6});
    r.configs.push_back(c);
    const nlohmann::json j = bench::kit::ToJson(r);
    const nlohmann::json& ratios = j["configs"][0]["composite_only"]["ratio_to_reference"];
    EXPECT_DOUBLE_EQ(ratios["copy"].get<double>(), 3);
    EXPECT_DOUBLE_EQ(ratios["thirteen_reads"].get<double>(), 1.5);
    EXPECT_FALSE(ratios.contains("empty"));
}

TEST(BenchReport, ReferencesPoolBySizeInOrderOfFirstUse) {
    bench::kit::ReferenceSamples a, b;
    bench::kit::FrameCost cost;
    cost.frameMs = 1;
    a.copy.push_back(cost);
    cost.frameMs = 3;
    b.copy.push_back(cost);
    a.Add(b);
    bench::kit::BenchResult r;
    bench::kit::PoolReferences(r, {{{8, 4}, a}, {{2, 2}, b}});
    ASSERT_EQ(r.references.size(), 2u);
    EXPECT_EQ(r.references[0].width, 8);
    EXPECT_EQ(r.references[0].copy.frame.n, 2u);
    EXPECT_DOUBLE_EQ(r.references[0].copy.frame.median, 2);
    EXPECT_EQ(bench::kit::FindReference(r, 2, 2), &r.references[1]);
    EXPECT_EQ(bench::kit::FindReference(r, 3, 3), nullptr);
}

} // namespace
