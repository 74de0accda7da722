// EGL surfaceless context creation. Mesa's llvmpipe serves it on machines
// without a GPU; MESA_GL_VERSION_OVERRIDE=4.1 keeps it reporting 4.1.
#include "host/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

namespace host {

namespace {

EGLDisplay OpenDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY)
            return d;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string* error, ContextProfile profile) {
    auto fail = [&](const char* why) -> std::unique_ptr<HeadlessContext> {
        if (error)
            *error = std::string("cannot create a headless OpenGL 4.1 ") + ProfileName(profile) +
                     " context: " + why + " (is Mesa's EGL installed? Debian: libegl1 libgl1-mesa-dri)";
        return nullptr;
    };
    EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY)
        return fail("no EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return fail("eglInitialize failed");
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return fail("EGL has no desktop OpenGL API");
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttribs, &config, 1, &count);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     4,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     1,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     profile == ContextProfile::Core
                                         ? EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT
                                         : EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_CONTEXT_OPENGL_DEBUG,
                                     EGL_TRUE,
                                     EGL_NONE};
    EGLContext context =
        eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        return fail("eglCreateContext refused it");
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        eglTerminate(display);
        return fail("eglMakeCurrent without a surface failed");
    }
    std::unique_ptr<HeadlessContext> result(new HeadlessContext);
    result->display = display;
    result->context = context;
    std::string glewError;
    if (!LoadGLEntryPoints(&glewError))
        return fail(glewError.c_str());
    return result;
}

HeadlessContext::~HeadlessContext() {
    if (!display)
        return;
    if (eglGetCurrentContext() == context)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    // The display is shared process-wide by EGL; terminating it would pull it
    // from under other contexts made on the same display, so it stays open.
}

bool HeadlessContext::MakeCurrent() {
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

void HeadlessContext::ReleaseCurrent() {
    EGLDisplay d = eglGetCurrentDisplay();
    if (d != EGL_NO_DISPLAY)
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

} // namespace host
