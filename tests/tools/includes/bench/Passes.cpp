#include "bench/kit/Timer.h"
#include "engine/Driver.h"
#include "tools/common/Size.h"
