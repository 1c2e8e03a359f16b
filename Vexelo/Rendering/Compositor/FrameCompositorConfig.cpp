/*
 * Defaults the config's copy, move, destruction and comparison in one place instead of in every
 * including file; a field added to the struct is copied and compared with no change here.
 */
#include "Vexelo/Rendering/Compositor/FrameCompositorConfig.h"

namespace vexelo {

FrameCompositorConfig::FrameCompositorConfig() = default;
FrameCompositorConfig::FrameCompositorConfig(const FrameCompositorConfig&) = default;
FrameCompositorConfig::FrameCompositorConfig(FrameCompositorConfig&&) noexcept = default;
FrameCompositorConfig& FrameCompositorConfig::operator=(const FrameCompositorConfig&) = default;
FrameCompositorConfig& FrameCompositorConfig::operator=(FrameCompositorConfig&&) noexcept = default;
FrameCompositorConfig::~FrameCompositorConfig() = default;
bool FrameCompositorConfig::operator==(const FrameCompositorConfig&) const = default;

}  // namespace vexelo
