/*
 * Builds the browser extension manager with its desktop actions wired in: opening addresses,
 * copying text and revealing folders. The manager works through these callbacks, so it needs no Qt
 * calls of its own for them. A function-local weak reference lets later callers join the manager
 * that earlier ones still hold.
 */
#include "Vexelo/App/Integrations/BrowserExtension/Views/BrowserExtensionForApplication.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include "Vexelo/Platform/Desktop/DesktopOpen.h"

namespace vexelo {

std::shared_ptr<BrowserExtensionManager> applicationBrowserExtensionManager(
    std::function<std::optional<std::string>(const std::string& key)> bundleValue) {
    // Weak, so this function never keeps the manager alive. While one lives, a later caller's
    // `bundleValue` is ignored; after the last owner lets go, the next call builds a new manager
    // with its own.
    static std::weak_ptr<BrowserExtensionManager> held;
    if (auto alive = held.lock()) return alive;
    auto environment = BrowserExtensionEnvironment::system();
    environment.bundleValue = std::move(bundleValue);
    environment.openURL = [](const std::string& url, BrowserExtensionEnvironment::OpenReply reply) {
        openWithDesktop(QString::fromStdString(url), QCoreApplication::instance(),
                        std::move(reply));
    };
    environment.copyText = [](const std::string& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(QString::fromStdString(text));
        }
    };
    environment.revealFolder = [](const std::string& folder,
                                  BrowserExtensionEnvironment::OpenReply reply) {
        openFolderInFileManager(QString::fromStdString(folder), QCoreApplication::instance(),
                                std::move(reply));
    };
    auto made = std::make_shared<BrowserExtensionManager>(std::move(environment));
    held = made;
    return made;
}

}  // namespace vexelo
