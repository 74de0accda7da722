// Default-state table of FFGL hosts (the SDK asserts the same in debug builds).
// Texture bindings are per unit, so every unit is visited and the active unit
// put back afterwards.
#include "host/GlState.h"

#include <GL/glew.h>

#include <iterator>

namespace host {

namespace {

struct Named {
    GLenum value;
    const char* name;
};

constexpr Named EnumNames[] = {
    {GL_ZERO, "GL_ZERO"},
    {GL_ONE, "GL_ONE"},
    {GL_SRC_COLOR, "GL_SRC_COLOR"},
    {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"},
    {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
    {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
    {GL_DST_ALPHA, "GL_DST_ALPHA"},
    {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
    {GL_DST_COLOR, "GL_DST_COLOR"},
    {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
    {GL_CONSTANT_COLOR, "GL_CONSTANT_COLOR"},
    {GL_CONSTANT_ALPHA, "GL_CONSTANT_ALPHA"},
    {GL_FUNC_ADD, "GL_FUNC_ADD"},
    {GL_FUNC_SUBTRACT, "GL_FUNC_SUBTRACT"},
    {GL_FUNC_REVERSE_SUBTRACT, "GL_FUNC_REVERSE_SUBTRACT"},
    {GL_MIN, "GL_MIN"},
    {GL_MAX, "GL_MAX"},
    {GL_NEVER, "GL_NEVER"},
    {GL_LESS, "GL_LESS"},
    {GL_EQUAL, "GL_EQUAL"},
    {GL_LEQUAL, "GL_LEQUAL"},
    {GL_GREATER, "GL_GREATER"},
    {GL_NOTEQUAL, "GL_NOTEQUAL"},
    {GL_GEQUAL, "GL_GEQUAL"},
    {GL_ALWAYS, "GL_ALWAYS"},
    {GL_POINT, "GL_POINT"},
    {GL_LINE, "GL_LINE"},
    {GL_FILL, "GL_FILL"},
    {GL_CW, "GL_CW"},
    {GL_CCW, "GL_CCW"},
    {GL_LOWER_LEFT, "GL_LOWER_LEFT"},
    {GL_UPPER_LEFT, "GL_UPPER_LEFT"},
};

std::string EnumName(GLint value) {
    for (const Named& n : EnumNames)
        if (static_cast<GLint>(n.value) == value)
            return n.name;
    return std::to_string(value);
}

struct TextureTarget {
    GLenum binding;
    const char* target;
};

// The eleven targets of OpenGL 4.1 core.
constexpr TextureTarget TextureTargets[] = {
    {GL_TEXTURE_BINDING_1D, "GL_TEXTURE_1D"},
    {GL_TEXTURE_BINDING_2D, "GL_TEXTURE_2D"},
    {GL_TEXTURE_BINDING_3D, "GL_TEXTURE_3D"},
    {GL_TEXTURE_BINDING_1D_ARRAY, "GL_TEXTURE_1D_ARRAY"},
    {GL_TEXTURE_BINDING_2D_ARRAY, "GL_TEXTURE_2D_ARRAY"},
    {GL_TEXTURE_BINDING_RECTANGLE, "GL_TEXTURE_RECTANGLE"},
    {GL_TEXTURE_BINDING_CUBE_MAP, "GL_TEXTURE_CUBE_MAP"},
    {GL_TEXTURE_BINDING_CUBE_MAP_ARRAY, "GL_TEXTURE_CUBE_MAP_ARRAY"},
    {GL_TEXTURE_BINDING_BUFFER, "GL_TEXTURE_BUFFER"},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE, "GL_TEXTURE_2D_MULTISAMPLE"},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY, "GL_TEXTURE_2D_MULTISAMPLE_ARRAY"},
};

struct NameBinding {
    GLenum query;
    const char* what;
};

constexpr NameBinding ZeroBindings[] = {
    {GL_CURRENT_PROGRAM, "program"},
    {GL_PROGRAM_PIPELINE_BINDING, "program pipeline"},
    {GL_VERTEX_ARRAY_BINDING, "vertex array"},
    {GL_ARRAY_BUFFER_BINDING, "GL_ARRAY_BUFFER"},
    {GL_ELEMENT_ARRAY_BUFFER_BINDING, "GL_ELEMENT_ARRAY_BUFFER"},
    {GL_UNIFORM_BUFFER_BINDING, "GL_UNIFORM_BUFFER"},
    {GL_PIXEL_PACK_BUFFER_BINDING, "GL_PIXEL_PACK_BUFFER"},
    {GL_PIXEL_UNPACK_BUFFER_BINDING, "GL_PIXEL_UNPACK_BUFFER"},
    {GL_DRAW_INDIRECT_BUFFER_BINDING, "GL_DRAW_INDIRECT_BUFFER"},
    {GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, "GL_TRANSFORM_FEEDBACK_BUFFER"},
    {GL_TRANSFORM_FEEDBACK_BINDING, "transform feedback object"},
};

struct Capability {
    GLenum cap;
    const char* name;
    bool enabled;
    // Whether the contract names a value for it; else it is left as found.
    bool contracted = true;
};

constexpr Capability Capabilities[] = {
    {GL_CULL_FACE, "GL_CULL_FACE", false},
    {GL_DEPTH_TEST, "GL_DEPTH_TEST", false},
    {GL_STENCIL_TEST, "GL_STENCIL_TEST", false, false},
    {GL_SCISSOR_TEST, "GL_SCISSOR_TEST", false, false},
};

// Left open by the contract: a plug-in gives them back as found.
constexpr Capability OpenCapabilities[] = {
    {GL_FRAMEBUFFER_SRGB, "GL_FRAMEBUFFER_SRGB", false, false},
};

struct IntegerState {
    GLenum query;
    const char* name;
};

constexpr IntegerState PixelStore[] = {
    {GL_UNPACK_ALIGNMENT, "GL_UNPACK_ALIGNMENT"},
    {GL_UNPACK_ROW_LENGTH, "GL_UNPACK_ROW_LENGTH"},
    {GL_PACK_ALIGNMENT, "GL_PACK_ALIGNMENT"},
    {GL_PACK_ROW_LENGTH, "GL_PACK_ROW_LENGTH"},
};

struct EnumState {
    GLenum query;
    GLint expected;
    const char* name;
};

constexpr EnumState EnumStates[] = {
    {GL_FRONT_FACE, GL_CCW, "front face"},
    {GL_BLEND_EQUATION_RGB, GL_FUNC_ADD, "blend equation (rgb)"},
    {GL_BLEND_EQUATION_ALPHA, GL_FUNC_ADD, "blend equation (alpha)"},
    {GL_BLEND_SRC_RGB, GL_ONE, "blend source factor (rgb)"},
    {GL_BLEND_SRC_ALPHA, GL_ONE, "blend source factor (alpha)"},
    {GL_BLEND_DST_RGB, GL_ZERO, "blend destination factor (rgb)"},
    {GL_BLEND_DST_ALPHA, GL_ZERO, "blend destination factor (alpha)"},
    {GL_DEPTH_FUNC, GL_LESS, "depth function"},
};

void CheckTextures(std::vector<std::string>& out) {
    const GLint active = GlInteger(GL_ACTIVE_TEXTURE);
    if (active != GL_TEXTURE0)
        out.push_back("active texture unit is " + std::to_string(active - GL_TEXTURE0) + ", expected 0");
    const GLint units = GlInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    for (GLint unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (const TextureTarget& t : TextureTargets) {
            const GLint name = GlInteger(t.binding);
            if (name != 0)
                out.push_back("texture " + std::to_string(name) + " bound to " + t.target + " on unit " +
                              std::to_string(unit) + ", expected none");
        }
    }
    glActiveTexture(static_cast<GLenum>(active));
}

std::string MaskText(GLuint buffer) {
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleani_v(GL_COLOR_WRITEMASK, buffer, mask);
    std::string rgba;
    for (int c = 0; c < 4; ++c)
        rgba += mask[c] ? "RGBA"[c] : '-';
    return rgba;
}

// Blend enable and colour mask are per draw buffer. A plain glEnable or
// glColorMask sets them all, which is reported as one line.
void CheckDrawBuffers(std::vector<std::string>& out) {
    const GLuint count = static_cast<GLuint>(GlInteger(GL_MAX_DRAW_BUFFERS));
    std::string blended;
    GLuint numBlended = 0;
    for (GLuint i = 0; i < count; ++i) {
        if (glIsEnabledi(GL_BLEND, i)) {
            blended += (numBlended++ ? ", " : "") + std::to_string(i);
        }
    }
    if (numBlended == count)
        out.push_back("GL_BLEND is enabled, expected disabled");
    else if (numBlended > 0)
        out.push_back("GL_BLEND is enabled for draw buffer " + blended + ", expected disabled");

    std::vector<std::string> masks;
    bool allSame = true;
    for (GLuint i = 0; i < count; ++i) {
        masks.push_back(MaskText(i));
        allSame = allSame && masks[i] == masks[0];
    }
    if (allSame && count > 0 && masks[0] != "RGBA") {
        out.push_back("colour mask is " + masks[0] + ", expected RGBA");
        return;
    }
    for (GLuint i = 0; i < count && !allSame; ++i)
        if (masks[i] != "RGBA")
            out.push_back("colour mask of draw buffer " + std::to_string(i) + " is " + masks[i] +
                          ", expected RGBA");
}

std::string EnabledText(bool enabled) {
    return enabled ? "enabled" : "disabled";
}

std::string BoxText(GLenum query) {
    GLint box[4] = {};
    glGetIntegerv(query, box);
    return std::to_string(box[0]) + "," + std::to_string(box[1]) + " " + std::to_string(box[2]) + "x" +
           std::to_string(box[3]);
}

// Per draw buffer; one value when all agree, as a plain glEnable or
// glColorMask leaves them.
std::string PerBuffer(const std::vector<std::string>& values) {
    bool allSame = true;
    for (const std::string& v : values)
        allSame = allSame && v == values[0];
    if (allSame)
        return values.empty() ? "" : values[0];
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + std::to_string(i) + ": " + values[i];
    return out;
}

void SnapshotDrawBuffers(GlSnapshot& out) {
    const GLuint count = static_cast<GLuint>(GlInteger(GL_MAX_DRAW_BUFFERS));
    std::vector<std::string> blend, mask;
    for (GLuint i = 0; i < count; ++i) {
        blend.push_back(EnabledText(glIsEnabledi(GL_BLEND, i) == GL_TRUE));
        mask.push_back(MaskText(i));
    }
    out.push_back({"GL_BLEND", PerBuffer(blend), "disabled"});
    out.push_back({"colour mask", PerBuffer(mask), "RGBA"});
}

// Texture bindings have the contract's value (none); the sampler bound on a
// unit is the host's to keep.
void SnapshotUnits(GlSnapshot& out) {
    const GLint active = GlInteger(GL_ACTIVE_TEXTURE);
    out.push_back({"active texture unit", std::to_string(active - GL_TEXTURE0), "0"});
    const GLint units = GlInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    for (GLint unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        const std::string on = " on unit " + std::to_string(unit);
        for (const TextureTarget& t : TextureTargets) {
            const GLint name = GlInteger(t.binding);
            out.push_back(
                {std::string(t.target) + on, name ? "texture " + std::to_string(name) : "none", "none"});
        }
        out.push_back({"sampler" + on, std::to_string(GlInteger(GL_SAMPLER_BINDING)), std::nullopt});
    }
    glActiveTexture(static_cast<GLenum>(active));
}

} // namespace

GlSnapshot TakeGlSnapshot() {
    GlSnapshot out;
    for (const NameBinding& b : ZeroBindings)
        out.push_back({b.what, std::to_string(GlInteger(b.query)), "0"});
    SnapshotUnits(out);
    for (const Capability& c : Capabilities)
        out.push_back({c.name, EnabledText(glIsEnabled(c.cap) == GL_TRUE),
                       c.contracted ? std::optional<std::string>(EnabledText(c.enabled)) : std::nullopt});
    for (const Capability& c : OpenCapabilities)
        out.push_back({c.name, EnabledText(glIsEnabled(c.cap) == GL_TRUE), std::nullopt});
    for (const EnumState& e : EnumStates)
        out.push_back({e.name, EnumName(GlInteger(e.query)), EnumName(e.expected)});
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    out.push_back(
        {"polygon mode", EnumName(polygonMode[0] != GL_FILL ? polygonMode[0] : polygonMode[1]), "GL_FILL"});
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    out.push_back({"depth write mask", depthMask ? "on" : "off", "on"});
    SnapshotDrawBuffers(out);
    out.push_back({"scissor box", BoxText(GL_SCISSOR_BOX), std::nullopt});
    out.push_back({"point sprite origin", EnumName(GlInteger(GL_POINT_SPRITE_COORD_ORIGIN)), std::nullopt});
    for (const IntegerState& p : PixelStore)
        out.push_back({p.name, std::to_string(GlInteger(p.query)), std::nullopt});
    return out;
}

std::vector<std::string> CompareGlSnapshots(const GlSnapshot& entry, const GlSnapshot& now) {
    std::vector<std::string> out;
    for (size_t i = 0; i < now.size() && i < entry.size(); ++i) {
        const GlStateItem& was = entry[i];
        const GlStateItem& is = now[i];
        if (is.value == was.value || (was.reset && is.value == *was.reset))
            continue;
        std::string expected = was.value;
        if (was.reset && *was.reset != was.value)
            expected += " (as found) or " + *was.reset;
        out.push_back(is.what + " is " + is.value + ", expected " + expected);
    }
    if (entry.size() != now.size())
        out.push_back("the GL state was read from two different contexts");
    return out;
}

std::vector<std::string> CheckDefaultGlState(std::optional<unsigned int> expectedFramebuffer) {
    std::vector<std::string> out;
    for (const NameBinding& b : ZeroBindings) {
        const GLint name = GlInteger(b.query);
        if (name != 0)
            out.push_back(std::string(b.what) + " " + std::to_string(name) + " is bound, expected 0");
    }
    CheckTextures(out);
    for (const Capability& c : Capabilities) {
        const bool enabled = glIsEnabled(c.cap) == GL_TRUE;
        if (enabled != c.enabled)
            out.push_back(std::string(c.name) +
                          (enabled ? " is enabled, expected disabled" : " is disabled, expected enabled"));
    }
    for (const EnumState& e : EnumStates) {
        const GLint value = GlInteger(e.query);
        if (value != e.expected)
            out.push_back(std::string(e.name) + " is " + EnumName(value) + ", expected " +
                          EnumName(e.expected));
    }
    // Core contexts hold one mode for both faces; some drivers still answer two.
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    if (polygonMode[0] != GL_FILL || polygonMode[1] != GL_FILL)
        out.push_back("polygon mode is " +
                      EnumName(polygonMode[0] != GL_FILL ? polygonMode[0] : polygonMode[1]) +
                      ", expected GL_FILL");
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    if (!depthMask)
        out.push_back("depth write mask is off, expected on");
    CheckDrawBuffers(out);
    if (expectedFramebuffer) {
        const GLint expected = static_cast<GLint>(*expectedFramebuffer);
        const GLint draw = GlInteger(GL_DRAW_FRAMEBUFFER_BINDING);
        const GLint read = GlInteger(GL_READ_FRAMEBUFFER_BINDING);
        if (draw != expected)
            out.push_back("draw framebuffer " + std::to_string(draw) + " is bound, expected " +
                          std::to_string(expected));
        if (read != expected)
            out.push_back("read framebuffer " + std::to_string(read) + " is bound, expected " +
                          std::to_string(expected));
    }
    return out;
}

int GlInteger(unsigned int query) {
    GLint value = 0;
    glGetIntegerv(query, &value);
    return value;
}

unsigned int GlBinding(unsigned int query) {
    return static_cast<unsigned int>(GlInteger(query));
}

} // namespace host
