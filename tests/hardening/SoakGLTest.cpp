// Eight instances share one context for 2,000 frames each at random frame
// intervals, under parameter and resize storms, then go away; every call must
// answer as a host expects and every GL name made must be freed again.
// Resident memory is printed (and recorded as test properties), not asserted.
#include "DrivenModule.h"
#include "support/GlTest.h"

#include "host/CheckedInstance.h"
#include "host/Framebuffer.h"
#include "host/GlNameLedger.h"

#include <GL/glew.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>

namespace {

constexpr int Instances = 8;

// 2,000 frames an instance; ZEL_SOAK_FRAMES asks for a longer (or shorter) run.
int FramesEach() {
    const char* asked = std::getenv("ZEL_SOAK_FRAMES");
    const int frames = asked ? std::atoi(asked) : 0;
    return frames > 0 ? frames : 2000;
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What a storm may send: the edges a careless host produces, and plain values.
float StormValue(std::mt19937& rng) {
    static const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::lowest(),
                                std::numeric_limits<float>::denorm_min(),
                                -0.0f,
                                3.7f,
                                -5.0f,
                                2.6f,
                                1e9f};
    std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(odd)) - 1);
    const int i = pick(rng);
    if (i < static_cast<int>(std::size(odd)))
        return odd[i];
    return std::uniform_real_distribution<float>(-0.5f, 1.5f)(rng);
}

// Frame intervals of hosts from 240 Hz down to 10 Hz, most of them fast (so
// that most frames are composite-only, as on real hosts and kind to
// llvmpipe), now and then a repeated clock reading or a two-second stall.
std::int64_t Interval(std::mt19937& rng) {
    const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
    if (roll == 0)
        return 2'000'000'000;
    if (roll < 4)
        return 0;
    if (roll < 8)
        return std::uniform_int_distribution<std::int64_t>(33'333'333, 100'000'000)(rng);
    if (roll < 20)
        return std::uniform_int_distribution<std::int64_t>(8'333'333, 16'666'667)(rng);
    return std::uniform_int_distribution<std::int64_t>(4'166'667, 6'944'444)(rng);
}

bool AllFinite(const std::vector<float>& pixels) {
    for (float v : pixels) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

class Soak : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string error;
        driven = hardening::DrivenModule::Load(&error);
        ASSERT_TRUE(driven) << error;
        ASSERT_TRUE(driven->Plugin().Initialise());
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    }
    void TearDown() override {
        host::GlNameLedger::Remove();
        if (driven)
            driven->Plugin().Deinitialise();
        GlTest::TearDown();
    }

    std::unique_ptr<hardening::DrivenModule> driven;
    GLint maxTextureSize = 0;
};

struct Slot {
    std::unique_ptr<host::CheckedInstance> instance;
    host::Framebuffer target;
    FFGLViewportStruct viewport{};
    // The size is past the GL limits: frames fail until a good size arrives.
    bool oversized = false;
    // Frames until the host settles a parameter storm, or an odd size.
    int stormLeft = 0;
    int oddLeft = 0;
    long frames = 0, refused = 0;
};

TEST_F(Soak, EightInstancesTwoThousandFramesEachUnderStorms) {
    const host::Plugin& plugin = driven->Plugin();
    std::mt19937 rng(20261);

    // The module loads GLEW at its first instantiation, which would undo the
    // ledger's pointers: one instance first, then the ledger.
    {
        host::CheckedInstance warmUp(plugin);
        ASSERT_TRUE(warmUp.InstantiateGL({0, 0, 16, 16}));
        ASSERT_TRUE(warmUp.DeinstantiateGL());
        EXPECT_TRUE(warmUp.TakeProblems().empty());
    }
    const FFGLViewportStruct sizes[Instances] = {{0, 0, 64, 64},   {0, 0, 96, 54},   {0, 0, 128, 72},
                                                 {0, 0, 160, 90},  {0, 0, 200, 120}, {0, 0, 240, 135},
                                                 {0, 0, 320, 180}, {0, 0, 100, 100}};
    // Where a resize storm ends: sizes between 16:9 and 1:1.
    const FFGLViewportStruct goodSizes[] = {{0, 0, 64, 64}, {0, 0, 320, 180}, {0, 0, 160, 120},
                                            {0, 0, 96, 54}, {0, 0, 200, 150}, {0, 0, 144, 81}};
    std::vector<Slot> slots(Instances);
    for (int i = 0; i < Instances; ++i) {
        std::string error;
        ASSERT_TRUE(slots[i].target.Create(static_cast<int>(sizes[i].width),
                                           static_cast<int>(sizes[i].height), host::PixelFormat::RGBA16F,
                                           &error))
            << error;
    }
    const long residentStart = ResidentKiB();
    // From here on every name made is the plug-in's.
    host::GlNameLedger::Install();
    for (int i = 0; i < Instances; ++i) {
        Slot& s = slots[i];
        s.viewport = sizes[i];
        s.instance = std::make_unique<host::CheckedInstance>(plugin);
        ASSERT_TRUE(s.instance->InstantiateGL(s.viewport)) << "instance " << i;
    }

    long parameterSets = 0, resizes = 0;
    double frameSeconds = 0;
    const int framesEach = FramesEach();
    for (int frame = 0; frame < framesEach; ++frame) {
        for (int i = 0; i < Instances; ++i) {
            Slot& s = slots[i];
            const FFInstanceID id = s.instance->Id();
            driven->Advance(Interval(rng));

            // A parameter storm: several values, any index, some past the end,
            // for a frame or three; then the host settles on values in range.
            // Storms are short and settled amounts small because llvmpipe pays
            // for every flake: the clamped extremes reach 56k flakes a step.
            std::vector<std::pair<FFUInt32, float>> sets;
            if (s.stormLeft == 0 && std::uniform_int_distribution<int>(0, 59)(rng) == 0) {
                s.stormLeft = std::uniform_int_distribution<int>(1, 3)(rng);
                for (int n = 0; n < 6; ++n)
                    sets.emplace_back(std::uniform_int_distribution<FFUInt32>(0, 13)(rng), StormValue(rng));
            } else if (s.stormLeft > 0 && --s.stormLeft == 0) {
                for (FFUInt32 index = 0; index < 12; ++index)
                    sets.emplace_back(
                        index, std::uniform_real_distribution<float>(0.0f, index == 1 ? 0.25f : 1.0f)(rng));
            }
            for (const auto& [index, value] : sets) {
                const bool stored = plugin.SetParameter(id, index, value);
                ++parameterSets;
                ASSERT_EQ(stored, index <= 11) << "index " << index;
                if (stored) {
                    ASSERT_EQ(FloatToBits(plugin.GetParameter(id, index)), FloatToBits(value));
                } else {
                    ASSERT_EQ(plugin.GetParameter(id, index), 0.0f);
                }
            }

            // A resize storm: a frame or three at a zero side or past the GL
            // limits, then a good size again. A zero side reads as one pixel,
            // which makes the frame so narrow that the flake count hits its cap.
            std::optional<FFGLViewportStruct> resize;
            if (s.oddLeft == 0 && std::uniform_int_distribution<int>(0, 199)(rng) == 0) {
                s.oddLeft = std::uniform_int_distribution<int>(1, 3)(rng);
                FFGLViewportStruct v = sizes[i];
                switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
                case 0:
                    v.width = 0;
                    break;
                case 1:
                    v.height = 0;
                    break;
                case 2:
                    v.width = static_cast<FFUInt32>(maxTextureSize) + 1;
                    break;
                default:
                    v.height = static_cast<FFUInt32>(maxTextureSize) + 1;
                    break;
                }
                resize = v;
            } else if (s.oddLeft > 0 && --s.oddLeft == 0) {
                resize = goodSizes[std::uniform_int_distribution<size_t>(0, std::size(goodSizes) - 1)(rng)];
            }
            if (resize) {
                ASSERT_TRUE(s.instance->Resize(*resize));
                ++resizes;
                s.viewport = *resize;
                s.oversized = resize->width > static_cast<FFUInt32>(maxTextureSize) ||
                              resize->height > static_cast<FFUInt32>(maxTextureSize);
            }

            const auto t0 = std::chrono::steady_clock::now();
            const bool drawn = s.instance->ProcessOpenGL(s.target);
            frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++s.frames;
            if (s.oversized) {
                ASSERT_FALSE(drawn) << "a frame past the GL limits must fail (instance " << i << ")";
                ++s.refused;
            } else {
                ASSERT_TRUE(drawn) << "instance " << i << " frame " << frame << " at " << s.viewport.width
                                   << "x" << s.viewport.height;
            }
            const std::vector<std::string> problems = s.instance->TakeProblems();
            ASSERT_TRUE(problems.empty())
                << "instance " << i << " frame " << frame << ": " << problems.front();
        }
        // Every quarter: the pictures are still numbers, and how memory goes.
        if ((frame + 1) % std::max(1, framesEach / 4) == 0) {
            for (int i = 0; i < Instances; ++i)
                EXPECT_TRUE(AllFinite(slots[i].target.ReadFloat())) << "instance " << i << " frame " << frame;
            std::printf("soak: resident %ld KiB after %d frames each\n", ResidentKiB(), frame + 1);
        }
    }

    ASSERT_TRUE(host::GlNameLedger::StillInstalled());
    for (Slot& s : slots) {
        ASSERT_TRUE(s.instance->DeinstantiateGL());
        EXPECT_TRUE(s.instance->TakeProblems().empty());
    }
    const std::vector<std::string> outstanding = host::GlNameLedger::Outstanding();
    long created = 0;
    for (const host::NameTally& t : host::GlNameLedger::Tally()) {
        created += t.created;
        EXPECT_EQ(t.created, t.deleted) << host::NameKindText(t.kind);
        std::printf("soak: %-12s created %6ld deleted %6ld\n", host::NameKindText(t.kind), t.created,
                    t.deleted);
    }
    EXPECT_TRUE(outstanding.empty()) << outstanding.size()
                                     << " names outstanding, first: " << outstanding.front();
    // Instantiation makes programs, state textures and framebuffers: a ledger
    // that saw nothing would prove nothing.
    EXPECT_GT(created, 0);
    host::GlNameLedger::Remove();
    for (Slot& s : slots)
        s.target.Release();

    const long residentEnd = ResidentKiB();
    long frames = 0, refused = 0;
    for (const Slot& s : slots) {
        frames += s.frames;
        refused += s.refused;
    }
    std::printf("soak: %d instances, %ld frames (%ld refused past the GL limits), %ld parameter sets, "
                "%ld resizes, resident %ld KiB at start and %ld KiB at end\n",
                Instances, frames, refused, parameterSets, resizes, residentStart, residentEnd);
    std::printf("soak: frames took %.1f s in all\n", frameSeconds);
    RecordProperty("frames", static_cast<int>(frames));
    RecordProperty("resident_start_kib", static_cast<int>(residentStart));
    RecordProperty("resident_end_kib", static_cast<int>(residentEnd));
    EXPECT_EQ(frames, static_cast<long>(Instances) * framesEach);
}

} // namespace
