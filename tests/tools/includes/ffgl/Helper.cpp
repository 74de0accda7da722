#include "engine/Driver.h"
#include "ffgl/FFGL.h"
