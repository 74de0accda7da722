// GPU rig: raw GL around a throw-away program per run. Objects are made at the
// start of a run and freed at its end, in one place each; bindings go back to
// the default state so GlTest's next case starts clean.
#include "support/GpuRig.h"

#include "host/GlProgram.h"
#include "shaders/Prelude.h"

#include <gtest/gtest.h>

#include <cstring>

namespace testsupport {

namespace {

GLenum InternalFormat(GpuFormat f) {
    return f == GpuFormat::Uint ? GL_RGBA32UI : GL_RGBA32F;
}

// Input textures on units 0.., made and freed as one set.
struct InputTextures {
    // The texture at index i is bound to unit i, and BindSamplers relies on that.
    std::vector<GLuint> names;

    // Leaves the textures bound and the last input's unit active, so code that follows must select
    // its own unit. With no inputs it makes no GL call.
    explicit InputTextures(const std::vector<GpuInput>& inputs) {
        names.assign(inputs.size(), 0);
        if (names.empty())
            return;
        glGenTextures(static_cast<GLsizei>(names.size()), names.data());
        for (size_t i = 0; i < inputs.size(); ++i) {
            const GpuInput& in = inputs[i];
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, names[i]);
            const bool isUint = in.format == GpuFormat::Uint;
            // GL reads width * height * 4 words from the pointer and can't see the vector's size,
            // so words must hold at least that many. The integer transfer format is required for
            // RGBA32UI and keeps the words unconverted.
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(InternalFormat(in.format)), in.width, in.height,
                         0, isUint ? GL_RGBA_INTEGER : GL_RGBA, isUint ? GL_UNSIGNED_INT : GL_FLOAT,
                         in.words.data());
            // Integer textures are incomplete with linear filtering.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }

    // No destructor does this, so each run must call it while the context is current. Counting
    // down with i-- > 0 visits 2, 1, 0 for three names and stops without wrapping the unsigned
    // index.
    void Release() {
        for (size_t i = names.size(); i-- > 0;) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        if (!names.empty())
            glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
        names.clear();
    }
};

// The program must be in use, as glUniform1i acts on the current one. An input without a sampler
// name still occupies its unit. A name the linker dropped gives location -1, which GL ignores.
void BindSamplers(GLuint program, const std::vector<GpuInput>& inputs) {
    for (size_t i = 0; i < inputs.size(); ++i)
        if (!inputs[i].sampler.empty())
            glUniform1i(glGetUniformLocation(program, inputs[i].sampler.c_str()), static_cast<GLint>(i));
}

// Copies bit patterns rather than converting values: the word 0x3F800000 becomes 1.0f, not
// 1065353216.0f.
std::vector<float> AsFloats(const std::vector<std::uint32_t>& words) {
    std::vector<float> out(words.size());
    if (!words.empty())
        std::memcpy(out.data(), words.data(), words.size() * sizeof(float));
    return out;
}

// Shared body of RunVertexFloat and RunVertexUint. It draws count points with no vertex
// attributes, captures result into a buffer and returns the raw words, so the caller decides how
// to read them.
std::vector<std::uint32_t> RunVertex(const std::string& vertex, int count,
                                     const std::vector<GpuInput>& inputs, const GpuUniforms& uniforms) {
    std::string log;
    // With no fragment stage, result must be named as a varying before linking or there would be
    // nothing to capture.
    const GLuint program = LinkProgram(vertex, std::string(), {"result"}, &log);
    if (!program) {
        ADD_FAILURE() << log;
        return {};
    }
    // Each vertex writes one four-component value: count 3 gives 12 words, a 48-byte buffer.
    std::vector<std::uint32_t> words(static_cast<size_t>(count) * 4);
    // A core profile refuses to draw without a bound vertex array, even one that enables no
    // attributes.
    GLuint vao = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    InputTextures textures(inputs);
    // Draws need a complete framebuffer even with the rasteriser off, and a
    // headless context has none of its own.
    GLuint colour = 0;
    GLuint fbo = 0;
    glGenTextures(1, &colour);
    // The first unit past the inputs, so that binding the colour texture doesn't displace one of
    // them. With two inputs on units 0 and 1 this is unit 2.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(inputs.size()));
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);

    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffer);
    glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLsizeiptr>(words.size() * 4), nullptr,
                 GL_STATIC_READ);
    // Transform feedback writes to the indexed binding point, not to the generic one used for
    // glBufferData, so the buffer is bound to index 0 as well.
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer);
    glUseProgram(program);
    BindSamplers(program, inputs);
    SetUniforms(program, uniforms);
    glBindVertexArray(vao);
    glEnable(GL_RASTERIZER_DISCARD);
    // Points make one captured record per vertex, in draw order, so record i belongs to
    // gl_VertexID i. The mode must agree with the one given to glDrawArrays.
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, count);
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);
    glBindVertexArray(0);
    glUseProgram(0);
    // Waits for the captured data to be written, so no explicit sync is needed. It must come
    // before the buffer is unbound.
    glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, static_cast<GLsizeiptr>(words.size() * 4),
                       words.data());
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &colour);
    textures.Release();
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    return words;
}

} // namespace

GpuInput GpuInput::Floats(std::string sampler, int width, int height, const std::vector<float>& rgba) {
    GpuInput in;
    in.sampler = std::move(sampler);
    in.format = GpuFormat::Float;
    in.width = width;
    in.height = height;
    // Sized from the data, not from width * height, so the caller keeps the two in agreement.
    in.words.resize(rgba.size());
    if (!rgba.empty())
        std::memcpy(in.words.data(), rgba.data(), rgba.size() * sizeof(float));
    return in;
}

GpuInput GpuInput::Uints(std::string sampler, int width, int height, std::vector<std::uint32_t> rgba) {
    GpuInput in;
    in.sampler = std::move(sampler);
    in.format = GpuFormat::Uint;
    in.width = width;
    in.height = height;
    in.words = std::move(rgba);
    return in;
}

// An empty fragment source is passed on as empty. Injecting the prelude into it would make it
// non-empty, and a vertex-only link would gain a fragment stage without a main.
GLuint LinkProgram(const std::string& vertex, const std::string& fragment,
                   const std::vector<const char*>& varyings, std::string* log) {
    return host::LinkProgram(shaders::InjectPrelude(vertex),
                             fragment.empty() ? "" : shaders::InjectPrelude(fragment), log, varyings);
}

void GpuQuad::Make() {
    // (u, v, x, y, z) per vertex, two counter-clockwise triangles.
    // clang-format off
    static const float vertices[] = {
        0.0f, 0.0f, -1.0f, -1.0f, 0.0f,
        1.0f, 0.0f,  1.0f, -1.0f, 0.0f,
        1.0f, 1.0f,  1.0f,  1.0f, 0.0f,
        0.0f, 0.0f, -1.0f, -1.0f, 0.0f,
        1.0f, 1.0f,  1.0f,  1.0f, 0.0f,
        0.0f, 1.0f, -1.0f,  1.0f, 0.0f,
    };
    // clang-format on
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    // One vertex is 20 bytes: u and v at offset 0, then x, y and z at offset 8. Attribute 0
    // therefore starts two floats in, while attribute 1 starts at the beginning.
    const GLsizei stride = 5 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Uses whichever program, framebuffer and viewport the caller has set; only the vertex array is
// bound here.
void GpuQuad::Draw() const {
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

// Skips names that are 0 and zeroes the rest, so it may be called before Make or twice.
void GpuQuad::Release() {
    if (buffer)
        glDeleteBuffers(1, &buffer);
    buffer = 0;
    if (vao)
        glDeleteVertexArrays(1, &vao);
    vao = 0;
}

// The program must already be in use, since glUniform calls act on the current program. The extra
// callback runs last, so it can overwrite a value set from the lists.
void SetUniforms(GLuint program, const GpuUniforms& u) {
    for (const auto& [name, value] : u.floats)
        glUniform1f(glGetUniformLocation(program, name.c_str()), value);
    for (const auto& [name, value] : u.ints)
        glUniform1i(glGetUniformLocation(program, name.c_str()), value);
    for (const auto& [name, value] : u.uints)
        glUniform1ui(glGetUniformLocation(program, name.c_str()), value);
    if (u.extra)
        u.extra(program);
}

// Builds the program, draws one quad into run.targets textures and reads each back as raw words.
// Both fragment wrappers go through here. A failed link returns before any other object is made,
// so there is nothing to free on that path.
std::vector<std::vector<std::uint32_t>> RunFragmentTargets(const GpuRun& run) {
    std::string log;
    const std::string vertex = run.vertex.empty() ? std::string(shaders::QuadVertexSource) : run.vertex;
    const GLuint program = LinkProgram(vertex, run.fragment, {}, &log);
    if (!program) {
        ADD_FAILURE() << log;
        return {};
    }
    const bool isUint = run.format == GpuFormat::Uint;
    // Widened to size_t before multiplying, so the product isn't computed in int.
    const auto texels = static_cast<size_t>(run.width) * static_cast<size_t>(run.height);

    GpuQuad quad;
    quad.Make();
    InputTextures inputs(run.inputs);
    std::vector<GLuint> targets(static_cast<size_t>(run.targets), 0);
    glGenTextures(run.targets, targets.data());
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    std::vector<GLenum> buffers;
    // Units 0.. hold the inputs; make the targets through the last free one.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(run.inputs.size()));
    for (int i = 0; i < run.targets; ++i) {
        glBindTexture(GL_TEXTURE_2D, targets[static_cast<size_t>(i)]);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(InternalFormat(run.format)), run.width, run.height,
                     0, isUint ? GL_RGBA_INTEGER : GL_RGBA, isUint ? GL_UNSIGNED_INT : GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), GL_TEXTURE_2D,
                               targets[static_cast<size_t>(i)], 0);
        // The position in this list is the fragment output location: output i goes to attachment
        // i.
        buffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    // A new framebuffer draws to attachment 0 alone, so without this call outputs 1 and up would
    // be lost.
    glDrawBuffers(run.targets, buffers.data());

    std::vector<std::vector<std::uint32_t>> out;
    // Records a failure but doesn't return, so the cleanup below still runs. The result is then
    // empty, as after a failed link.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ADD_FAILURE() << "rig framebuffer incomplete";
    } else {
        GLint viewport[4] = {0, 0, 0, 0};
        // The viewport belongs to the context, not the framebuffer, so the previous one is saved
        // here and put back after the draw.
        glGetIntegerv(GL_VIEWPORT, viewport);
        glViewport(0, 0, run.width, run.height);
        glUseProgram(program);
        BindSamplers(program, run.inputs);
        SetUniforms(program, run.uniforms);
        quad.Draw();
        glUseProgram(0);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        for (int i = 0; i < run.targets; ++i) {
            std::vector<std::uint32_t> words(texels * 4);
            // glReadPixels reads one attachment at a time, so each target is selected in turn. A
            // texel is 16 bytes, so rows meet the default pack alignment without padding, and a 2
            // x 2 target fills exactly 16 words.
            glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
            glReadPixels(0, 0, run.width, run.height, isUint ? GL_RGBA_INTEGER : GL_RGBA,
                         isUint ? GL_UNSIGNED_INT : GL_FLOAT, words.data());
            out.push_back(std::move(words));
        }
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    // Unbound before deletion, and the inputs are released last among the textures, which also
    // makes unit 0 active again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(run.targets, targets.data());
    inputs.Release();
    quad.Release();
    glDeleteProgram(program);
    return out;
}

// Leaves vertex and targets at their GpuRun defaults, so it draws the standard quad into a single
// target.
std::vector<float> RunFragmentFloat(const std::string& fragment, int width, int height,
                                    const std::vector<GpuInput>& inputs, const GpuUniforms& uniforms) {
    GpuRun run;
    run.fragment = fragment;
    run.width = width;
    run.height = height;
    run.format = GpuFormat::Float;
    run.inputs = inputs;
    run.uniforms = uniforms;
    auto targets = RunFragmentTargets(run);
    // An empty outer vector means that the run failed, so targets[0] is read only when it exists.
    // Callers see the failure as an empty result.
    return targets.empty() ? std::vector<float>{} : AsFloats(targets[0]);
}

std::vector<std::uint32_t> RunFragmentUint(const std::string& fragment, int width, int height,
                                           const std::vector<GpuInput>& inputs, const GpuUniforms& uniforms) {
    GpuRun run;
    run.fragment = fragment;
    run.width = width;
    run.height = height;
    run.format = GpuFormat::Uint;
    run.inputs = inputs;
    run.uniforms = uniforms;
    auto targets = RunFragmentTargets(run);
    return targets.empty() ? std::vector<std::uint32_t>{} : std::move(targets[0]);
}

std::vector<float> RunVertexFloat(const std::string& vertex, int count, const std::vector<GpuInput>& inputs,
                                  const GpuUniforms& uniforms) {
    // A failed link yields no words, which AsFloats turns into an empty vector.
    return AsFloats(RunVertex(vertex, count, inputs, uniforms));
}

std::vector<std::uint32_t> RunVertexUint(const std::string& vertex, int count,
                                         const std::vector<GpuInput>& inputs, const GpuUniforms& uniforms) {
    return RunVertex(vertex, count, inputs, uniforms);
}

// memcpy reinterprets the bits without breaking aliasing rules, as a pointer cast would. The word
// 0x40000000 gives 2.0f.
float FromBits(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

// The inverse of FromBits. Comparing words tells apart floats that compare equal: 0.0f gives 0 and
// -0.0f gives 0x80000000.
std::uint32_t ToBits(float value) {
    std::uint32_t w;
    std::memcpy(&w, &value, sizeof w);
    return w;
}

} // namespace testsupport
