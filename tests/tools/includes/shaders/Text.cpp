#include "shaders/Text.h"
#include "ffgl/FFGL.h"
