/*
 * One function-local static gives every caller the same count of editors.
 */
#include "Vexelo/UI/TimeReadout/InlineKeyEditingRegistry.h"

namespace vexelo {

InlineKeyEditingRegistry& InlineKeyEditingRegistry::shared() {
    static InlineKeyEditingRegistry registry;
    return registry;
}

}  // namespace vexelo
