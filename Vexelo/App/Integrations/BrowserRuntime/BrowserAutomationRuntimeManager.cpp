#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeManager.h"

#include <QCoreApplication>

#include "Vexelo/App/Integrations/BrowserRuntime/InstallingBrowserAutomationRuntimeManager.h"

namespace vexelo {

std::shared_ptr<BrowserAutomationRuntimeManager> sharedBrowserAutomationRuntimeManager() {
    // Owned by the application object, so it ends before the event loop's machinery does.
    static InstallingBrowserAutomationRuntimeManager* const manager = [] {
        auto* made = new InstallingBrowserAutomationRuntimeManager(
            BrowserAutomationRuntimeEnvironment::application(), QCoreApplication::instance());
        made->load();
        return made;
    }();
    return std::shared_ptr<BrowserAutomationRuntimeManager>(
        manager, [](BrowserAutomationRuntimeManager*) {});
}

}  // namespace vexelo
