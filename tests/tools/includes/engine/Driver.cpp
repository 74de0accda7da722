#include "engine/Driver.h"
#include "ffgl/FFGLFBO.h"
#include "plugin/Module.h"
#include "shaders/Text.h"
