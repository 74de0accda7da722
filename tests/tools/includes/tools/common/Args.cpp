#include "tools/common/Args.h"
#include "bench/kit/Timer.h"
