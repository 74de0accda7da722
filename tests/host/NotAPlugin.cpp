// A shared library that is not an FFGL plug-in: it loads, but exports no
// plugMain. Hosts must reject it with a clear message.
extern "C" __attribute__((visibility("default"))) int NotAPlugin() {
    return 0;
}
