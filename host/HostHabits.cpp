// One run: a fresh instance of the plug-in driven for a few frames the way a
// conforming host does, with the one habit added. The GL name ledger records
// from the first InstantiateGL to the last DeinstantiateGL, after the host's
// own objects (target, test card, leftovers) are made, so what it finds is the
// plug-in's. Frames are read back from the viewport only; the rest of the
// target must stay as the host cleared it.
#include "host/HostHabits.h"

#include "host/CheckedInstance.h"
#include "host/Framebuffer.h"
#include "host/GlDebug.h"
#include "host/GlNameLedger.h"
#include "host/HabitThreads.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace host {

namespace {

const std::vector<HabitInfo> HabitTable = {
    {Habit::Plain, "plain", "a conforming host: default state, one thread, a core context", FrameRule::Same,
     Leftover::Nothing},
    {Habit::CompatibilityProfile, "compatibility-profile", "a 4.1 compatibility-profile context",
     FrameRule::Same, Leftover::Nothing},
    {Habit::ViewportOffset, "viewport-offset", "the viewport at 37,23 inside a larger target",
     FrameRule::Same, Leftover::Nothing},
    {Habit::ScissorBox, "scissor-box", "scissor test on, the box = the viewport at 37,23", FrameRule::Same,
     Leftover::ScissorBox},
    {Habit::Blending, "blending", "blending on (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)", FrameRule::SameAlpha,
     Leftover::Blending},
    {Habit::ColourMaskAlphaOff, "colour-mask", "colour mask with alpha off", FrameRule::SameColour,
     Leftover::ColourMaskAlphaOff},
    {Habit::CullingClockwise, "culling", "face culling on, clockwise front faces", FrameRule::Same,
     Leftover::CullingClockwise},
    {Habit::FramebufferSrgb, "framebuffer-srgb", "GL_FRAMEBUFFER_SRGB on", FrameRule::Same,
     Leftover::FramebufferSrgb},
    {Habit::PixelUnpackBuffer, "pixel-unpack-buffer", "a pixel-unpack buffer bound", FrameRule::Same,
     Leftover::PixelUnpackBuffer},
    {Habit::Samplers, "samplers", "sampler objects (NEAREST, REPEAT) on units 0-7", FrameRule::Same,
     Leftover::Samplers},
    {Habit::ActiveTextureUnit, "texture-unit", "texture unit 5 active", FrameRule::Same,
     Leftover::ActiveTextureUnit},
    {Habit::ProgramAndVao, "program-and-vao", "a host program and vertex array bound", FrameRule::Same,
     Leftover::ProgramAndVao},
    {Habit::PointSpriteOrigin, "point-sprite-origin", "point sprite coordinates from the lower left",
     FrameRule::Same, Leftover::PointSpriteOrigin},
    {Habit::TimeGarbage, "time-garbage", "SET_TIME with NaN, huge and backward values", FrameRule::Any,
     Leftover::Nothing},
    {Habit::BeatInfo, "beat-info", "SET_BEATINFO before every frame", FrameRule::Any, Leftover::Nothing},
    {Habit::ParametersEveryFrame, "parameters-every-frame", "every parameter sent again before every frame",
     FrameRule::Same, Leftover::Nothing},
    {Habit::Thumbnails, "thumbnails", "a 64x36 thumbnail instance drawn between frames", FrameRule::Same,
     Leftover::Nothing},
    {Habit::SizeAlternation, "size-alternation", "RESIZE to half size and back every frame", FrameRule::Any,
     Leftover::Nothing},
    {Habit::Triggers, "triggers", "instances made, drawn once and freed, again and again", FrameRule::Same,
     Leftover::Nothing},
    {Habit::TwoThreads, "two-threads", "two threads, each with its own context and instance", FrameRule::Any,
     Leftover::Nothing},
};

constexpr std::int64_t FrameNs = 16'666'667;
constexpr int OffsetX = 37;
constexpr int OffsetY = 23;
constexpr FFUInt32 ThumbWidth = 64;
constexpr FFUInt32 ThumbHeight = 36;

bool Offset(Habit habit) {
    return habit == Habit::ViewportOffset || habit == Habit::ScissorBox;
}

void AddProblem(std::vector<std::string>& problems, const std::string& line) {
    if (std::find(problems.begin(), problems.end(), line) == problems.end())
        problems.push_back(line);
}

// Everything one run holds, made before the ledger starts.
struct Rig {
    Rig(const Plugin& p, const HabitInfo& i, const RunOptions& o, HabitRun& r)
        : plugin(p), info(i), options(o), out(r) {}
    const Plugin& plugin;
    const HabitInfo& info;
    const RunOptions& options;
    HabitRun& out;
    Framebuffer target;
    Framebuffer thumb;
    HostLeftovers leftovers;
    FFGLViewportStruct viewport{};
    GLuint card = 0;
    std::vector<FFGLTextureStruct> inputs;
    bool sendsTime = false;
};

template <class Call> bool Around(const Rig& rig, Call call) {
    rig.leftovers.Apply();
    const bool ok = call();
    rig.leftovers.Undo();
    return ok;
}

} // namespace

unsigned int MakeTestCard(int width, int height) {
    const std::vector<std::uint8_t> pixels = TestCard(width, height);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

namespace {

bool Prepare(Rig& rig, std::string* error) {
    const RunOptions& o = rig.options;
    const bool offset = Offset(rig.info.habit);
    rig.viewport = {offset ? FFUInt32{OffsetX} : 0, offset ? FFUInt32{OffsetY} : 0,
                    static_cast<FFUInt32>(o.width), static_cast<FFUInt32>(o.height)};
    const int targetWidth = o.width + (offset ? 2 * OffsetX : 0);
    const int targetHeight = o.height + (offset ? 2 * OffsetY : 0);
    if (!rig.target.Create(targetWidth, targetHeight, PixelFormat::RGBA8, error))
        return false;
    if (rig.info.habit == Habit::Thumbnails &&
        !rig.thumb.Create(ThumbWidth, ThumbHeight, PixelFormat::RGBA8, error))
        return false;
    if (!rig.leftovers.Create(rig.info.leftover, rig.viewport, error))
        return false;
    const std::optional<PluginInfo> info = rig.plugin.GetInfo();
    if (info && info->type == FF_EFFECT) {
        rig.card = MakeTestCard(o.width, o.height);
        const FFUInt32 w = static_cast<FFUInt32>(o.width), h = static_cast<FFUInt32>(o.height);
        rig.inputs = {{w, h, w, h, rig.card}};
    }
    rig.sendsTime = rig.plugin.GetCaps(ffcap::SetTime) == FF_SUPPORTED;
    return true;
}

void Unprepare(Rig& rig) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    rig.target.Release();
    rig.thumb.Release();
    rig.leftovers.Release();
    if (rig.card)
        glDeleteTextures(1, &rig.card);
    rig.card = 0;
}

void Collect(Rig& rig, CheckedInstance& instance, const std::string& who) {
    for (const std::string& p : instance.TakeProblems())
        AddProblem(rig.out.problems, who + p);
}

// An instance made, drawn once and freed, as a host does on a clip trigger.
void Trigger(Rig& rig) {
    CheckedInstance instance(rig.plugin);
    if (!Around(rig, [&] { return instance.InstantiateGL(rig.viewport); })) {
        AddProblem(rig.out.problems, "a triggered InstantiateGL was refused");
        Collect(rig, instance, "trigger: ");
        return;
    }
    rig.target.Clear(0, 0, 0, 0);
    if (!Around(rig, [&] { return instance.ProcessOpenGL(rig.target, rig.inputs); }))
        AddProblem(rig.out.problems, "a triggered instance's frame was refused");
    if (!Around(rig, [&] { return instance.DeinstantiateGL(); }))
        AddProblem(rig.out.problems, "a triggered DeinstantiateGL was refused");
    Collect(rig, instance, "trigger: ");
}

double GarbageTime(int frame) {
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), -1e300, 1e300,
                             std::numeric_limits<double>::infinity(), -5.0};
    constexpr int count = sizeof values / sizeof values[0];
    return frame < count ? values[frame] : 1000.0 - frame;
}

void ResendParameters(const Rig& rig, FFInstanceID id) {
    const FFUInt32 count = rig.plugin.GetNumParameters().value_or(0);
    for (FFUInt32 i = 0; i < count; ++i) {
        const std::optional<FFUInt32> type = rig.plugin.GetParameterType(i);
        if (!type || *type == FF_TYPE_EVENT || *type == FF_TYPE_TEXT || *type == FF_TYPE_FILE ||
            *type == FF_TYPE_BUFFER)
            continue;
        rig.plugin.SetParameter(id, i, rig.plugin.GetParameter(id, i));
    }
}

// The host's calls before one frame, by habit.
void BeforeFrame(Rig& rig, CheckedInstance& instance, int frame) {
    const FFInstanceID id = instance.Id();
    const Habit habit = rig.info.habit;
    if (habit == Habit::TimeGarbage)
        rig.plugin.SetTime(id, GarbageTime(frame));
    else if (rig.sendsTime)
        rig.plugin.SetTime(id, frame / 60.0);
    if (habit == Habit::BeatInfo)
        rig.plugin.SetBeatInfo(id, 128.0f, static_cast<float>(frame % 8) / 8.0f);
    if (habit == Habit::ParametersEveryFrame)
        ResendParameters(rig, id);
    if (habit == Habit::SizeAlternation) {
        const bool half = frame % 2 == 0 && frame + 1 < rig.options.frames;
        FFGLViewportStruct size = rig.viewport;
        if (half) {
            size.width = std::max<FFUInt32>(1, size.width / 2);
            size.height = std::max<FFUInt32>(1, size.height / 2);
        }
        if (!Around(rig, [&] { return instance.Resize(size); }))
            AddProblem(rig.out.problems, "Resize was refused");
    }
    if (rig.options.advanceClock)
        rig.options.advanceClock(FrameNs);
}

std::vector<std::uint8_t> Crop(const std::vector<std::uint8_t>& all, int stride, const FFGLViewportStruct& v,
                               long* outside) {
    std::vector<std::uint8_t> inside;
    *outside = 0;
    const size_t pixels = all.size() / 4;
    for (size_t p = 0; p < pixels; ++p) {
        // 64-bit on every platform: long is 32-bit on Windows, where it would
        // compare as unsigned against the viewport's fields.
        const std::int64_t x = static_cast<std::int64_t>(p % static_cast<size_t>(stride));
        const std::int64_t y = static_cast<std::int64_t>(p / static_cast<size_t>(stride));
        const std::int64_t vx = v.x, vy = v.y, vw = v.width, vh = v.height;
        const bool in = x >= vx && x < vx + vw && y >= vy && y < vy + vh;
        if (in)
            inside.insert(inside.end(), all.begin() + 4 * p, all.begin() + 4 * p + 4);
        else if (all[4 * p] || all[4 * p + 1] || all[4 * p + 2] || all[4 * p + 3])
            ++*outside;
    }
    return inside;
}

void Thumbnail(Rig& rig, CheckedInstance& thumb) {
    if (!thumb.Id())
        return;
    rig.thumb.Clear(0, 0, 0, 0);
    if (!Around(rig, [&] { return thumb.ProcessOpenGL(rig.thumb, rig.inputs); }))
        AddProblem(rig.out.problems, "a thumbnail frame was refused");
}

void Frames(Rig& rig, CheckedInstance& instance, CheckedInstance& thumb) {
    for (int frame = 0; frame < rig.options.frames; ++frame) {
        BeforeFrame(rig, instance, frame);
        rig.target.Clear(0, 0, 0, 0);
        if (!Around(rig, [&] { return instance.ProcessOpenGL(rig.target, rig.inputs); }))
            AddProblem(rig.out.problems, "ProcessOpenGL was refused at frame " + std::to_string(frame));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        rig.out.frames.push_back(
            Crop(rig.target.ReadBytes(), rig.target.Width(), rig.viewport, &rig.out.outside));
        if (rig.info.habit == Habit::Thumbnails)
            Thumbnail(rig, thumb);
    }
    if (!rig.out.frames.empty())
        rig.out.frame = rig.out.frames.back();
}

void Drive(Rig& rig) {
    if (rig.info.habit == Habit::Triggers)
        for (int i = 0; i < rig.options.triggers; ++i)
            Trigger(rig);
    CheckedInstance thumb(rig.plugin);
    if (rig.info.habit == Habit::Thumbnails && !Around(rig, [&] {
            return thumb.InstantiateGL({0, 0, ThumbWidth, ThumbHeight});
        }))
        AddProblem(rig.out.problems, "the thumbnail's InstantiateGL was refused");
    CheckedInstance instance(rig.plugin);
    if (Around(rig, [&] { return instance.InstantiateGL(rig.viewport); })) {
        for (const auto& [index, value] : rig.options.parameters)
            rig.plugin.SetParameter(instance.Id(), index, value);
        Frames(rig, instance, thumb);
        if (!Around(rig, [&] { return instance.DeinstantiateGL(); }))
            AddProblem(rig.out.problems, "DeinstantiateGL was refused");
    } else {
        AddProblem(rig.out.problems, "InstantiateGL was refused");
    }
    if (thumb.Id() && !Around(rig, [&] { return thumb.DeinstantiateGL(); }))
        AddProblem(rig.out.problems, "the thumbnail's DeinstantiateGL was refused");
    Collect(rig, instance, "");
    Collect(rig, thumb, "thumbnail: ");
}

void RunHere(const Plugin& plugin, const HabitInfo& info, const RunOptions& options, HabitRun& out) {
    Rig rig(plugin, info, options, out);
    std::string error;
    if (!Prepare(rig, &error)) {
        out.notApplicable = "the host could not set it up: " + error;
        Unprepare(rig);
        return;
    }
    TakeGlErrors();
    GlNameLedger::Install();
    Drive(rig);
    out.leaks = GlNameLedger::Outstanding();
    GlNameLedger::Remove();
    Unprepare(rig);
}

} // namespace

const std::vector<HabitInfo>& Habits() {
    return HabitTable;
}

const HabitInfo& InfoOf(Habit habit) {
    for (const HabitInfo& h : HabitTable)
        if (h.habit == habit)
            return h;
    return HabitTable.front();
}

std::optional<Habit> HabitNamed(const std::string& name) {
    for (const HabitInfo& h : HabitTable)
        if (name == h.name)
            return h.habit;
    return std::nullopt;
}

HabitRun RunHabit(const Plugin& plugin, Habit habit, const RunOptions& options) {
    HabitRun out;
    out.habit = habit;
    if (habit == Habit::TwoThreads) {
        RunTwoThreads(plugin, options, out);
        return out;
    }
    if (habit != Habit::CompatibilityProfile) {
        RunHere(plugin, InfoOf(habit), options, out);
        return out;
    }
    std::string error;
    std::unique_ptr<GlContext> other =
        options.makeContext ? options.makeContext(ContextProfile::Compatibility, &error) : nullptr;
    if (!other) {
        out.notApplicable = options.makeContext ? error : "this host makes no second context";
    } else {
        EnableGlDebug();
        RunHere(plugin, InfoOf(habit), options, out);
        other.reset();
    }
    if (options.context)
        options.context->MakeCurrent();
    return out;
}

std::vector<std::uint8_t> TestCard(int width, int height) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            pixels.push_back(static_cast<std::uint8_t>(255 * x / std::max(1, width - 1)));
            pixels.push_back(static_cast<std::uint8_t>(255 * y / std::max(1, height - 1)));
            pixels.push_back(light ? 200 : 60);
            pixels.push_back(255);
        }
    return pixels;
}

} // namespace host
