#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeManager.h"

#include <QCoreApplication>

#include "Vexelo/App/Integrations/BrowserRuntime/InstallingBrowserAutomationRuntimeManager.h"

namespace vexelo {

std::shared_ptr<BrowserAutomationRuntimeManager> sharedBrowserAutomationRuntimeManager() {
    // Owned by the application object, so it ends before the event loop's machinery does. It
    // reads the descriptor when its row first asks (load()), not when it is made: a window that
    // never shows the row reads nothing of the account.
    static InstallingBrowserAutomationRuntimeManager* const manager =
        new InstallingBrowserAutomationRuntimeManager(
            BrowserAutomationRuntimeEnvironment::application(), QCoreApplication::instance());
    return std::shared_ptr<BrowserAutomationRuntimeManager>(
        manager, [](BrowserAutomationRuntimeManager*) {});
}

}  // namespace vexelo
