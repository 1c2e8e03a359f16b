#pragma once

// The browser extension rows' button titles, help texts and notes.

#include <string>
#include <string_view>

#include "Vexelo/App/Integrations/BrowserExtension/BrowserExtensionManager.h"

namespace vexelo {

std::string browserInstallActionTitle(BrowserTelemetryBrowser browser,
                                      const BrowserInstallAvailability& availability);
// `shownName` is the name of the browser that was found ("Chromium", "Google Chrome"), which
// the texts call it by.
std::string browserInstallHelpText(BrowserTelemetryBrowser browser,
                                   const BrowserInstallAvailability& availability,
                                   std::string_view shownName);
// The note under an unavailable browser's button.
std::string browserUnavailableNote(BrowserTelemetryBrowser browser, std::string_view shownName);

}  // namespace vexelo
