#include "bench/kit/Timer.h"
#include "engine/Driver.h"
