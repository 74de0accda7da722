// A shared library whose plugMain is a data symbol of the right name, not a
// function. Calling it would jump into these bytes; hosts must refuse it.
extern "C" {
__attribute__((visibility("default"))) unsigned char plugMain[64] = {0xff, 0xff, 0xff, 0xff};
}
