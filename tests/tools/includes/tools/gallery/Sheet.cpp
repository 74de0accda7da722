#include "tools/gallery/Sheet.h"
#include "tools/common/Size.h"
#include "tools/render/Frames.h"
