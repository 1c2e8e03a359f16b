/*
 * Exports two C-linkage functions that give the module's key and lend out its one static instance.
 */
#include "Vexelo/Platform/Modules/Vision/VisionModuleCode.h"

extern "C" {

__attribute__((visibility("default"))) const char* vexeloVisionModuleKey() {
    return VEXELO_VISION_MODULE_KEY;
}

__attribute__((visibility("default"))) const vexelo::VisionModule* vexeloVisionModule() {
    static const vexelo::vision::ImageKernels module;
    return &module;
}
}
