#pragma once

// The browser extension rows' button titles, help texts and notes.

#include <string>

#include "Vexelo/App/Integrations/BrowserExtension/BrowserExtensionManager.h"

namespace vexelo {

std::string browserInstallActionTitle(BrowserTelemetryBrowser browser,
                                      const BrowserInstallAvailability& availability);
std::string browserInstallHelpText(BrowserTelemetryBrowser browser,
                                   const BrowserInstallAvailability& availability);
// The note under an unavailable browser's button.
std::string browserUnavailableNote(BrowserTelemetryBrowser browser);

}  // namespace vexelo
