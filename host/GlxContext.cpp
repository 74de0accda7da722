// GLX context creation on an unmapped window. Everything drawn goes into
// framebuffer objects, so the window only gives the context a drawable.
#include "host/GlxContext.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

namespace {

// Xlib reports a refused context through its error handler, not through the
// result, and the handler has no user pointer: the flag lives here, set only
// while Create holds the handler.
bool xErrorSeen = false;

int RecordXError(Display*, XErrorEvent*) {
    xErrorSeen = true;
    return 0;
}

bool HasExtension(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* p = list; p && (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[length] == ' ' || p[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

// The steps of Create. Each answers an empty string when it succeeded, else
// why it failed; what it made is handed back for the context to own.

using CreateContextFn = PFNGLXCREATECONTEXTATTRIBSARBPROC;

std::string FindCreateContext(Display* x, CreateContextFn* createContext) {
    int glxMajor = 0, glxMinor = 0;
    if (!glXQueryVersion(x, &glxMajor, &glxMinor) || glxMajor < 1 || (glxMajor == 1 && glxMinor < 3))
        return "the X server has no GLX 1.3";
    const char* extensions = glXQueryExtensionsString(x, DefaultScreen(x));
    if (!HasExtension(extensions, "GLX_ARB_create_context") ||
        !HasExtension(extensions, "GLX_ARB_create_context_profile"))
        return "GLX_ARB_create_context_profile is missing";
    *createContext = reinterpret_cast<CreateContextFn>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    return *createContext ? "" : "glXCreateContextAttribsARB not found";
}

std::string ChooseConfig(Display* x, GLXFBConfig* config) {
    const int configAttribs[] = {GLX_X_RENDERABLE,
                                 True,
                                 GLX_DRAWABLE_TYPE,
                                 GLX_WINDOW_BIT,
                                 GLX_RENDER_TYPE,
                                 GLX_RGBA_BIT,
                                 GLX_RED_SIZE,
                                 8,
                                 GLX_GREEN_SIZE,
                                 8,
                                 GLX_BLUE_SIZE,
                                 8,
                                 GLX_ALPHA_SIZE,
                                 8,
                                 GLX_DOUBLEBUFFER,
                                 True,
                                 None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(x, DefaultScreen(x), configAttribs, &count);
    if (!configs || count == 0) {
        if (configs)
            XFree(configs);
        return "no RGBA8 window FBConfig";
    }
    *config = configs[0];
    XFree(configs);
    return "";
}

std::string MakeWindow(Display* x, GLXFBConfig config, Colormap* colormap, Window* window) {
    XVisualInfo* visual = glXGetVisualFromFBConfig(x, config);
    if (!visual)
        return "the FBConfig has no X visual";
    const Window root = RootWindow(x, visual->screen);
    *colormap = XCreateColormap(x, root, visual->visual, AllocNone);
    XSetWindowAttributes windowAttribs{};
    windowAttribs.colormap = *colormap;
    windowAttribs.border_pixel = 0;
    // Never mapped: the host draws into its own framebuffer object.
    *window = XCreateWindow(x, root, 0, 0, 16, 16, 0, visual->depth, InputOutput, visual->visual,
                            CWColormap | CWBorderPixel, &windowAttribs);
    XFree(visual);
    return *window ? "" : "XCreateWindow failed";
}

std::string MakeContext(Display* x, GLXFBConfig config, CreateContextFn createContext, ContextProfile profile,
                        GLXContext* made) {
    const int contextAttribs[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                                  4,
                                  GLX_CONTEXT_MINOR_VERSION_ARB,
                                  1,
                                  GLX_CONTEXT_PROFILE_MASK_ARB,
                                  profile == ContextProfile::Core ? GLX_CONTEXT_CORE_PROFILE_BIT_ARB
                                                                  : GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB,
                                  GLX_CONTEXT_FLAGS_ARB,
                                  GLX_CONTEXT_DEBUG_BIT_ARB,
                                  None};
    XSync(x, False);
    xErrorSeen = false;
    auto previousHandler = XSetErrorHandler(RecordXError);
    GLXContext context = createContext(x, config, nullptr, True, contextAttribs);
    XSync(x, False);
    XSetErrorHandler(previousHandler);
    if (!context || xErrorSeen) {
        if (context)
            glXDestroyContext(x, context);
        return "glXCreateContextAttribsARB refused it";
    }
    *made = context;
    return "";
}

// With a GLX display GLEW has no excuse: anything but GLEW_OK is a failure.
std::string LoadGlew() {
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    if (result == GLEW_OK)
        return "";
    return std::string("glewInit failed: ") + reinterpret_cast<const char*>(glewGetErrorString(result));
}

} // namespace

std::unique_ptr<GlxContext> GlxContext::Create(std::string* error, ContextProfile profile) {
    // made's destructor frees whatever was built when a step fails.
    std::unique_ptr<GlxContext> made(new GlxContext);
    const char* name = std::getenv("DISPLAY");
    Display* x = XOpenDisplay(nullptr);
    std::string why;
    if (!x)
        why = std::string("cannot open X display '") + (name ? name : "") +
              "' (run under xvfb-run -a; Debian: xvfb xauth)";
    made->display = x;

    CreateContextFn createContext = nullptr;
    GLXFBConfig config = nullptr;
    GLXContext context = nullptr;
    if (why.empty())
        why = FindCreateContext(x, &createContext);
    if (why.empty())
        why = ChooseConfig(x, &config);
    if (why.empty())
        why = MakeWindow(x, config, &made->colormap, &made->window);
    if (why.empty())
        why = MakeContext(x, config, createContext, profile, &context);
    made->context = context;
    if (why.empty() && !made->MakeCurrent())
        why = "glXMakeCurrent failed";
    if (why.empty())
        why = LoadGlew();
    if (why.empty())
        return made;
    if (error)
        *error = std::string("cannot create a GLX OpenGL 4.1 ") + ProfileName(profile) + " context: " + why;
    return nullptr;
}

GlxContext::~GlxContext() {
    if (!display)
        return;
    Display* x = static_cast<Display*>(display);
    auto glx = static_cast<GLXContext>(context);
    if (glx) {
        if (glXGetCurrentContext() == glx)
            glXMakeCurrent(x, None, nullptr);
        glXDestroyContext(x, glx);
    }
    if (window)
        XDestroyWindow(x, window);
    if (colormap)
        XFreeColormap(x, colormap);
    XCloseDisplay(x);
}

bool GlxContext::MakeCurrent() {
    return glXMakeCurrent(static_cast<Display*>(display), window, static_cast<GLXContext>(context)) == True;
}

void GlxContext::ReleaseCurrent() {
    Display* x = glXGetCurrentDisplay();
    if (x)
        glXMakeCurrent(x, None, nullptr);
}

} // namespace host
