#include <cstdio>
#include <cstring>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/ProcessMemory.h"

int main(int argc, char** argv) {
    vexelo::keepLargeBuffersOutOfTheHeap();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Vexelo 0.1.0");
            return 0;
        }
    }
    vexelo::Logger log("App");
    log.notice("Vexelo started; the application windows are not available yet.");
    return 0;
}
