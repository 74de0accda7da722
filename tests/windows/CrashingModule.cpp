// DLLs that pass the pre-check (a PE with a plugMain) and then end the process
// that loads them: the probe's child dies, the tool reports it and lives.
// CRASH_IN_LOADER fails fast in DllMain (an access violation there the system
// loader would catch and turn into a failed load); EXIT_IN_LOADER ends the
// process from DllMain with status 1, a failed load's status from a load that
// never failed (Wine, too, ends a process with a plain status when a damaged
// DLL's exception handler overflows the stack); otherwise plugMain's first
// call writes through a null pointer.
#include <windows.h>

extern "C" __declspec(dllexport) unsigned plugMain(unsigned, void*, unsigned) {
#if !defined(CRASH_IN_LOADER) && !defined(EXIT_IN_LOADER)
    *static_cast<volatile int*>(nullptr) = 1;
#endif
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
#ifdef CRASH_IN_LOADER
    if (reason == DLL_PROCESS_ATTACH)
        RaiseFailFastException(nullptr, nullptr, 0);
#elif defined(EXIT_IN_LOADER)
    if (reason == DLL_PROCESS_ATTACH)
        ExitProcess(1);
#else
    (void)reason;
#endif
    return TRUE;
}
