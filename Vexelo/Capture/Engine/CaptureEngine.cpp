#include "Vexelo/Capture/Engine/CaptureEngine.h"
