// DLLs that pass the pre-check (a PE with a plugMain) and then never return
// to the process loading them: HANG_IN_LOADER in DllMain, holding the
// system's loader lock; otherwise in plugMain's first call.
#include <windows.h>

extern "C" __declspec(dllexport) unsigned plugMain(unsigned, void*, unsigned) {
#ifndef HANG_IN_LOADER
    Sleep(INFINITE);
#endif
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
#ifdef HANG_IN_LOADER
    if (reason == DLL_PROCESS_ATTACH)
        Sleep(INFINITE);
#else
    (void)reason;
#endif
    return TRUE;
}
