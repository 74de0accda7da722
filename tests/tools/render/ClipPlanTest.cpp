// Which plug-in frames a render draws and keeps, and the loop's crossfade.
#include "tools/render/ClipPlan.h"

#include <gtest/gtest.h>

namespace {

using tools::common::FrameRate;
using tools::render::ClipPlan;

TEST(ClipPlan, SubstepsReachTwentyFramesASecond) {
    struct Row {
        FrameRate rate;
        int substeps;
    };
    const Row rows[] = {{{60, 1}, 1}, {{20, 1}, 1},       {{19, 1}, 2},       {{10, 1}, 2}, {{7, 1}, 3},
                        {{1, 1}, 20}, {{24000, 1001}, 1}, {{10000, 1001}, 3}, {{1, 2}, 40}};
    for (const Row& r : rows) {
        const int k = tools::render::AutoSubsteps(r.rate);
        EXPECT_EQ(k, r.substeps) << r.rate.num << "/" << r.rate.den;
        EXPECT_GE(r.rate.Value() * k, 20 - 1e-9);
        EXPECT_LT(r.rate.Value() * (k - 1), 20);
    }
}

TEST(ClipPlan, KeptFramesSitOnTheOutputGrid) {
    ClipPlan plan;
    plan.rate = {10, 1};
    plan.substeps = 2;
    plan.preroll = 3;
    plan.frames = 4;
    // Pre-roll frames -3..-1 and frames 0..3, two calls each, the last one alone.
    EXPECT_EQ(plan.Calls(), 13);
    for (std::int64_t call = 0; call < plan.Calls(); ++call) {
        const auto frame = plan.FrameOfCall(call);
        EXPECT_EQ(frame.has_value(), call % 2 == 0) << call;
        if (frame) {
            EXPECT_EQ(*frame, call / 2 - 3);
            // The call's time is the kept frame's time at the output rate.
            EXPECT_EQ(plan.CallTimeNs(call), tools::common::FrameTimeNs(*frame + 3, plan.rate));
        }
    }
    // Past the last call, on the grid of kept frames and off it.
    EXPECT_EQ(*plan.FrameOfCall(12), 3);
    EXPECT_FALSE(plan.FrameOfCall(13));
    EXPECT_FALSE(plan.FrameOfCall(14));
    EXPECT_FALSE(plan.FrameOfCall(-2));
    // Each call steps 0.05 s: what a capped plug-in takes in full.
    EXPECT_EQ(plan.CallTimeNs(1), 50000000);
}

TEST(ClipPlan, APreRollIsDrawnInStepsOfAtMostTheCapThenAtTheOutputRate) {
    ClipPlan plan;
    plan.rate = {60, 1};
    plan.preroll = 100; // 1.667 s
    plan.frames = 3;
    plan.crossfade = 4;
    plan.coarse = tools::render::CoarsePreroll(plan.preroll, plan.crossfade);
    EXPECT_EQ(plan.coarse, 96);
    // 1.6 s in 32 steps of 0.05 s, then 4 pre-roll frames and 3 frames at 60 fps.
    EXPECT_EQ(plan.CoarseCalls(), 32);
    EXPECT_EQ(plan.Calls(), 32 + 4 + 3);
    std::int64_t previous = -1;
    for (std::int64_t call = 0; call < plan.Calls(); ++call) {
        const std::int64_t t = plan.CallTimeNs(call);
        if (call > 0) {
            EXPECT_GT(t, previous) << call;
            EXPECT_LE(t - previous, 50000000) << call;
        }
        previous = t;
        const auto frame = plan.FrameOfCall(call);
        EXPECT_EQ(frame.has_value(), call >= 32) << call;
        if (frame) {
            EXPECT_EQ(*frame, call - 32 - 4);
            EXPECT_EQ(t, tools::common::FrameTimeNs(*frame + 100, plan.rate)) << call;
        }
    }
    EXPECT_EQ(plan.CallTimeNs(0), 0);
    EXPECT_EQ(plan.CallTimeNs(32), 1600000000);
    // Every frame a loop blends with is drawn at the output rate.
    for (std::int64_t f = -4; f < 0; ++f)
        EXPECT_TRUE(plan.Keeps(f));
    // A span of whole steps.
    plan.preroll = 10; // 10 / 60 s
    plan.coarse = tools::render::CoarsePreroll(plan.preroll, 0);
    EXPECT_EQ(plan.coarse, 9);
    EXPECT_EQ(plan.CoarseCalls(), 3);
    EXPECT_EQ(plan.CallTimeNs(1), 50000000);
    EXPECT_EQ(plan.CallTimeNs(2), 100000000);
    EXPECT_EQ(plan.CallTimeNs(3), 150000000);
    EXPECT_EQ(*plan.FrameOfCall(3), -1);
    EXPECT_EQ(plan.CallTimeNs(4), tools::common::FrameTimeNs(10, plan.rate));
    // A span that is no whole number of steps takes one call more, spread evenly.
    plan.preroll = 11;
    plan.coarse = tools::render::CoarsePreroll(plan.preroll, 0);
    EXPECT_EQ(plan.coarse, 10); // 166.7 ms
    EXPECT_EQ(plan.CoarseCalls(), 4);
    EXPECT_EQ(plan.CallTimeNs(1), 41666667);
    EXPECT_EQ(plan.CallTimeNs(4), tools::common::FrameTimeNs(10, plan.rate));
}

// Whatever the rate and the length, no step of a pre-roll is longer than a
// capped plug-in takes in full, and no call more is drawn than that needs.
TEST(ClipPlan, EveryPreRollStepIsWithinTheCapAndTheCallsAreFewest) {
    for (const FrameRate rate :
         {FrameRate{60, 1}, FrameRate{30000, 1001}, FrameRate{24, 1}, FrameRate{7, 1}}) {
        for (std::int64_t preroll = 1; preroll <= 90; ++preroll) {
            ClipPlan plan;
            plan.rate = rate;
            plan.substeps = tools::render::AutoSubsteps(rate);
            plan.preroll = preroll;
            plan.frames = 2;
            plan.coarse = tools::render::CoarsePreroll(preroll, 0);
            SCOPED_TRACE(std::to_string(rate.num) + "/" + std::to_string(rate.den) + " fps, pre-roll " +
                         std::to_string(preroll));
            const std::int64_t calls = plan.CoarseCalls();
            for (std::int64_t call = 1; call <= calls + 1 && call < plan.Calls(); ++call)
                ASSERT_LE(plan.CallTimeNs(call) - plan.CallTimeNs(call - 1), 50000000) << "call " << call;
            if (calls > 1) {
                // One call fewer would need a step over the cap.
                EXPECT_GT(tools::common::FrameTimeNs(plan.coarse, rate), (calls - 1) * 50000000);
            }
        }
    }
}

TEST(ClipPlan, ALoopBlendsItsLastFramesWithThePreRollsLast) {
    ClipPlan plan;
    plan.rate = {30, 1};
    plan.preroll = 5;
    plan.frames = 10;
    plan.crossfade = 3;
    for (std::int64_t f = -5; f < 10; ++f) {
        EXPECT_EQ(plan.Keeps(f), f >= -3 && f < 0) << f;
        const auto partner = plan.PartnerOf(f);
        EXPECT_EQ(partner.has_value(), f >= 7) << f;
        if (partner) {
            EXPECT_EQ(*partner, f - 10);
            EXPECT_EQ(plan.PartnerWeight(f), f - 6);
        }
    }
    ClipPlan plain = plan;
    plain.crossfade = 0;
    EXPECT_FALSE(plain.PartnerOf(9));
    EXPECT_FALSE(plain.Keeps(-1));
}

// A 96x54 dissolve between a flat clip and a flat partner: which pixels show
// the partner at each weight.
TEST(Crossfade, DissolvesWholePixelsInGrowingPatches) {
    constexpr int w = 96, h = 54, fade = 30;
    const std::vector<std::uint8_t> clip(w * h * 4, 10), partner(w * h * 4, 200);
    std::vector<bool> before(w * h, false);
    for (std::int64_t weight = 0; weight <= fade; ++weight) {
        std::vector<std::uint8_t> out;
        tools::render::Crossfade(clip, partner, w, h, weight, fade, &out);
        ASSERT_EQ(out.size(), clip.size());
        std::vector<bool> taken(w * h);
        size_t count = 0, edges = 0;
        for (int i = 0; i < w * h; ++i) {
            const std::uint8_t* p = &out[i * 4];
            ASSERT_TRUE((p[0] == 10 || p[0] == 200) && p[1] == p[0] && p[2] == p[0] && p[3] == p[0])
                << "pixel " << i << " is a mixture at weight " << weight;
            taken[i] = p[0] == 200;
            count += taken[i];
            EXPECT_TRUE(taken[i] || !before[i]) << "pixel " << i << " went back at weight " << weight;
            if (i % w > 0 && taken[i] != taken[i - 1])
                ++edges;
        }
        EXPECT_EQ(count, static_cast<size_t>(w * h * weight / fade)) << weight;
        // Patches, not grains: a white-noise dissolve would put an edge beside
        // half the pixels at weight 15.
        EXPECT_LT(edges, static_cast<size_t>(w * h / 20)) << weight;
        before = taken;
    }
}

TEST(Crossfade, EndsOnThePartnerAndRepeatsItsBytes) {
    constexpr int w = 32, h = 18;
    std::vector<std::uint8_t> clip(w * h * 4), partner(w * h * 4);
    for (size_t i = 0; i < clip.size(); ++i) {
        clip[i] = static_cast<std::uint8_t>(i * 7);
        partner[i] = static_cast<std::uint8_t>(i * 13 + 5);
    }
    std::vector<std::uint8_t> out, again;
    tools::render::Crossfade(clip, partner, w, h, 4, 4, &out);
    EXPECT_EQ(out, partner);
    tools::render::Crossfade(clip, partner, w, h, 0, 4, &out);
    EXPECT_EQ(out, clip);
    // In place, as render does it, and the same bytes every time.
    tools::render::Crossfade(clip, partner, w, h, 2, 4, &out);
    std::vector<std::uint8_t> same = clip;
    tools::render::Crossfade(same, partner, w, h, 2, 4, &same);
    EXPECT_EQ(same, out);
    // A size that does not match the pixels leaves the clip's frame as it is.
    tools::render::Crossfade(clip, partner, w + 1, h, 2, 4, &again);
    EXPECT_EQ(again, clip);
}

} // namespace
