#include "Vexelo/Model/TimelineMediaItem.h"
