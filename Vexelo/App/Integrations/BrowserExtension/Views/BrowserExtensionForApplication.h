#pragma once

// The application's one browser extension manager, shared by every window that asks while one
// is alive.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/App/Integrations/BrowserExtension/BrowserExtensionManager.h"

namespace vexelo {

// `bundleValue` reads the values the build was given.
std::shared_ptr<BrowserExtensionManager> applicationBrowserExtensionManager(
    std::function<std::optional<std::string>(const std::string& key)> bundleValue);

}  // namespace vexelo
