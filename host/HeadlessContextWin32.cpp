// The headless context on Windows: WGL needs a window's device context, so a
// hidden window of our own carries an OpenGL 4.1 debug context, made with
// wglCreateContextAttribsARB, which only a first, legacy context can fetch.
// display holds the window (its class owns one DC), context the HGLRC.
#include "host/HeadlessContext.h"

#include <GL/glew.h>
#include <windows.h>

namespace host {

namespace {

// The WGL_ARB_create_context and WGL_ARB_create_context_profile values.
constexpr int WglContextMajorVersion = 0x2091;
constexpr int WglContextMinorVersion = 0x2092;
constexpr int WglContextFlags = 0x2094;
constexpr int WglContextProfileMask = 0x9126;
constexpr int WglContextDebugBit = 0x0001;
constexpr int WglContextCoreProfileBit = 0x0001;
constexpr int WglContextCompatibilityProfileBit = 0x0002;
using CreateContextAttribsFn = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

const char* const WindowClass = "ZelSnowFreeHostContext";

bool RegisterWindowClass() {
    static const bool registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = WindowClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    return registered;
}

} // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string* error, ContextProfile profile) {
    HWND window = nullptr;
    HGLRC legacy = nullptr;
    auto fail = [&](const std::string& why) -> std::unique_ptr<HeadlessContext> {
        if (legacy) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(legacy);
        }
        if (window)
            DestroyWindow(window);
        if (error)
            *error = std::string("cannot create an OpenGL 4.1 ") + ProfileName(profile) +
                     " context through WGL: " + why + " (does the display driver offer OpenGL 4.1?)";
        return nullptr;
    };
    if (!RegisterWindowClass())
        return fail("cannot register a window class");
    window = CreateWindowExA(0, WindowClass, "ZelSnow FREE host", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return fail("cannot create the hidden window");
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    format.cStencilBits = 8;
    const int chosen = ChoosePixelFormat(dc, &format);
    if (chosen == 0 || !SetPixelFormat(dc, chosen, &format))
        return fail("no OpenGL pixel format");
    legacy = wglCreateContext(dc);
    if (!legacy || !wglMakeCurrent(dc, legacy))
        return fail("wglCreateContext failed");
    auto createContextAttribs = reinterpret_cast<CreateContextAttribsFn>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    if (!createContextAttribs)
        return fail("no wglCreateContextAttribsARB (WGL_ARB_create_context)");
    const int attributes[] = {WglContextMajorVersion,
                              4,
                              WglContextMinorVersion,
                              1,
                              WglContextProfileMask,
                              profile == ContextProfile::Core ? WglContextCoreProfileBit
                                                              : WglContextCompatibilityProfileBit,
                              WglContextFlags,
                              WglContextDebugBit,
                              0};
    HGLRC context = createContextAttribs(dc, nullptr, attributes);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    legacy = nullptr;
    if (!context)
        return fail("wglCreateContextAttribsARB refused it");
    if (!wglMakeCurrent(dc, context)) {
        wglDeleteContext(context);
        return fail("wglMakeCurrent failed");
    }
    std::unique_ptr<HeadlessContext> result(new HeadlessContext);
    result->display = window;
    result->context = context;
    std::string glewError;
    if (!LoadGLEntryPoints(&glewError)) {
        result.reset();
        window = nullptr;
        return fail(glewError);
    }
    return result;
}

HeadlessContext::~HeadlessContext() {
    if (!display)
        return;
    auto context = static_cast<HGLRC>(this->context);
    if (wglGetCurrentContext() == context)
        wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    DestroyWindow(static_cast<HWND>(display));
}

bool HeadlessContext::MakeCurrent() {
    return wglMakeCurrent(GetDC(static_cast<HWND>(display)), static_cast<HGLRC>(context)) == TRUE;
}

void HeadlessContext::ReleaseCurrent() {
    wglMakeCurrent(nullptr, nullptr);
}

} // namespace host
