#include <cstdlib>

// A module of an older interface: the same entry names, another key.
extern "C" {
const char* vexeloVisionModuleKey() {
    return "vision-0000";
}
void* vexeloVisionModule() {
    std::abort();
}
}
