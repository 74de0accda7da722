// A DLL whose plugMain is a variable, not a function: a host that called it
// would jump into its bytes. The loader must refuse it.
extern "C" {
__declspec(dllexport) int plugMain[4] = {0, 0, 0, 0};
}
