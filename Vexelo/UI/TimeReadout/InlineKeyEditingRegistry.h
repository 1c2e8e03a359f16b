#pragma once

// How many inline editors take typed keys now. While any does, the editor window's shortcuts let
// every key pass, so arrows, Delete, Escape and letters reach the open editor. Main thread only.

#include <cstdint>

namespace vexelo {

class InlineKeyEditingRegistry {
public:
    // The process's one registry, there from launch.
    static InlineKeyEditingRegistry& shared();

    std::int64_t activeCount = 0;
};

}  // namespace vexelo
