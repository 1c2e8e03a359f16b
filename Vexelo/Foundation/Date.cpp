#include "Vexelo/Foundation/Date.h"

#include <chrono>

namespace vexelo {

Date Date::now() {
    using namespace std::chrono;
    auto since1970 = duration<double>(system_clock::now().time_since_epoch()).count();
    return fromUnixTime(since1970);
}

}  // namespace vexelo
