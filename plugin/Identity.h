// Who the plug-in is to a host: the texts and numbers of the registration
// record. Each name and the maker's address are written once, here; the
// macros exist only so the longer texts can be joined at compile time.
#pragma once

#include "ffgl/FFGL.h"

#define ZEL_PRODUCT "ZelSnow FREE"
#define ZEL_MAKER "KVQL Video"
#define ZEL_WEB_ADDRESS "kvqlvideo.test/effects"

namespace plugin {

constexpr char UniqueId[] = "KVQL";
constexpr char Name[] = ZEL_PRODUCT;
constexpr char Maker[] = ZEL_MAKER;
constexpr char WebAddress[] = ZEL_WEB_ADDRESS;
constexpr char Description[] =
    "Free snow for LED walls and IMAG: gentle, heavy, blizzard, bokeh flakes, sparkle. "
    "Transparent overlay. More effects: " ZEL_WEB_ADDRESS;
constexpr char About[] = ZEL_PRODUCT " 1.0 (c) 2026 " ZEL_MAKER " - free download - " ZEL_WEB_ADDRESS;

// 2.3 tells Resolume 7.4 and later that our output is premultiplied; below
// 2.3 it would premultiply it once more. Nothing else changes with 2.3: its
// one new code (51, display names) is answered, and no parameter event is
// ever raised.
constexpr unsigned int ApiMajorVersion = 2;
constexpr unsigned int ApiMinorVersion = 3;
constexpr unsigned int MajorVersion = 1;
constexpr unsigned int MinorVersion = 0;
constexpr unsigned int Type = FF_SOURCE;

} // namespace plugin
