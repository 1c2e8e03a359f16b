#include "Vexelo/App/Integrations/BrowserExtension/Views/BrowserExtensionForApplication.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace vexelo {

std::shared_ptr<BrowserExtensionManager> applicationBrowserExtensionManager(
    std::function<std::optional<std::string>(const std::string& key)> bundleValue) {
    static std::weak_ptr<BrowserExtensionManager> held;
    if (auto alive = held.lock()) return alive;
    auto environment = BrowserExtensionEnvironment::system();
    environment.bundleValue = std::move(bundleValue);
    environment.openURL = [](const std::string& url) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    environment.copyText = [](const std::string& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(QString::fromStdString(text));
        }
    };
    environment.revealFolder = [](const std::string& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
    };
    auto made = std::make_shared<BrowserExtensionManager>(std::move(environment));
    held = made;
    return made;
}

}  // namespace vexelo
