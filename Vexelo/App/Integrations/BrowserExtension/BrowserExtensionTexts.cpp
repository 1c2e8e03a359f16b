#include "Vexelo/App/Integrations/BrowserExtension/BrowserExtensionTexts.h"

namespace vexelo {

std::string browserInstallActionTitle(BrowserTelemetryBrowser browser,
                                      const BrowserInstallAvailability& availability) {
    using Kind = BrowserInstallAvailability::Kind;
    switch (availability.kind) {
        case Kind::webStore:
            return "Open Chrome Web Store";
        case Kind::localDevelopment:
            return "Reveal Extension Folder";
        case Kind::safariSettings:
            return "Open Safari Extensions";
        case Kind::unavailable:
            return browser == BrowserTelemetryBrowser::chrome ? "Extension Coming Soon"
                                                              : "Unavailable";
    }
    return {};
}

std::string browserUnavailableNote(BrowserTelemetryBrowser browser) {
    return browser == BrowserTelemetryBrowser::chrome
               ? "The Chrome extension isn't published yet. It'll be installable right here as "
                 "soon as it's live."
               : "Safari was not found on this computer. Install or enable Safari to use "
                 "Vexelo browser telemetry there.";
}

std::string browserInstallHelpText(BrowserTelemetryBrowser browser,
                                   const BrowserInstallAvailability& availability) {
    using Kind = BrowserInstallAvailability::Kind;
    switch (availability.kind) {
        case Kind::webStore:
            return "Open the Vexelo Chrome extension listing";
        case Kind::localDevelopment:
            return "Reveal the unpacked extension folder and copy its path for Chrome Developer "
                   "Mode";
        case Kind::safariSettings:
            return "Open Safari Extensions settings to enable Vexelo Browser Telemetry";
        case Kind::unavailable:
            return browserUnavailableNote(browser);
    }
    return {};
}

}  // namespace vexelo
