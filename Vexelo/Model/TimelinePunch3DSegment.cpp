#include "Vexelo/Model/TimelinePunch3DSegment.h"
