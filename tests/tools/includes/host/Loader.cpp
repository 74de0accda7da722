#include "host/Loader.h"
#include "ffgl/FFGL.h"
#include "ffgl/FFGLPluginSDK.h"
