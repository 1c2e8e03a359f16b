/*
 * Holds the two process-wide instances, each a function-local static built on the first call and
 * destroyed at exit.
 */
#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"

namespace vexelo {

RecordingWindowLaunchCoordinator& RecordingWindowLaunchCoordinator::shared() {
    static RecordingWindowLaunchCoordinator coordinator;
    return coordinator;
}

RecordingWindowRegistry& RecordingWindowRegistry::shared() {
    static RecordingWindowRegistry registry;
    return registry;
}

}  // namespace vexelo
