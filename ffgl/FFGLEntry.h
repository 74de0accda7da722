// The module's two exports, declared for the code that links the entry
// points in-process (tests) rather than loading the module.
#pragma once

#include "ffgl/FFGL.h"

FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 functionCode, FFMixed input, FFInstanceID instance);
FFGL_EXPORT void FFGL_CALL SetLogCallback(LogCallbackFn callback);
