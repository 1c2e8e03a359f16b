#include "Vexelo/Model/TimelineGeometryPrimitives.h"
