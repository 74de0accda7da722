// A library that the fake plug-in built with FAKE_NAME_FROM_BESIDE needs and
// finds beside itself (through $ORIGIN on Linux): it gives the plug-in its
// name.
#ifdef _WIN32
#define FAKE_BESIDE_EXPORT __declspec(dllexport)
#else
#define FAKE_BESIDE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" FAKE_BESIDE_EXPORT const char* FakeBesideName() {
    return "Fake From Beside";
}
