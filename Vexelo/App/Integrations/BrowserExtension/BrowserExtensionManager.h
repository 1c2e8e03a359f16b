#pragma once

// Finds the browsers whose telemetry extension Vexelo can work with, tells how each one's
// extension is installed (the Chrome Web Store page, or in a development build the unpacked
// extension folder of the source tree), names the install button and carries out what it does.
// Installs nothing itself. Chrome (or Chromium) only: Safari has no Linux build, so it is never
// found and its extension is never offered.

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

class IntegrationWorkQueue;

enum class BrowserTelemetryBrowser { safari, chrome };
std::string displayName(BrowserTelemetryBrowser browser);
// The name of the browser `program` is: Chromium for Chromium's program, else displayName.
std::string browserProgramName(BrowserTelemetryBrowser browser, const std::string& program);

struct BrowserInstallAvailability {
    enum class Kind { webStore, localDevelopment, safariSettings, unavailable };
    Kind kind = Kind::unavailable;
    // The store listing or the unpacked extension folder.
    std::string url;
    bool operator==(const BrowserInstallAvailability&) const = default;
};

struct BrowserExtensionEnvironment {
    // The browsers installed and the program of each; runs on the worker.
    std::function<std::map<BrowserTelemetryBrowser, std::string>()> findBrowsers;
    // A value the build was given ("VexelChromeExtensionWebStoreURL").
    std::function<std::optional<std::string>(const std::string& key)> bundleValue;
    // A variable of the process's environment.
    std::function<std::optional<std::string>(const std::string& name)> environmentValue;
    // The unpacked extension folder of a development build; runs on the worker.
    std::function<std::optional<std::string>()> developmentFolder;
    // Hand an address to the desktop, or show a folder in the file manager; the reply, on the
    // main thread, says why it did not open.
    using OpenReply = std::function<void(std::optional<std::string> failure)>;
    using Opener = std::function<void(const std::string& target, OpenReply reply)>;
    Opener openURL;
    std::function<void(const std::string&)> copyText;
    Opener revealFolder;

    // Chrome or Chromium as a program on PATH, the process's environment, the source tree's
    // extension in debug builds; nothing opened, copied or shown.
    static BrowserExtensionEnvironment system();
};

class BrowserExtensionManager : public QObject {
    Q_OBJECT
public:
    explicit BrowserExtensionManager(BrowserExtensionEnvironment environment,
                                     QObject* parent = nullptr);
    // Without browsers to look for, and without a first look: finds nothing.
    explicit BrowserExtensionManager(QObject* parent = nullptr);
    ~BrowserExtensionManager() override;

    // Found browsers' programs.
    std::map<BrowserTelemetryBrowser, std::string> appURLs;
    std::optional<std::string> lastErrorMessage;
    std::optional<std::string> lastStatusMessage;

    // Safari before Chrome, only those found.
    std::vector<BrowserTelemetryBrowser> installedBrowsers() const;
    virtual BrowserInstallAvailability installAvailability(BrowserTelemetryBrowser browser) const;
    std::string installActionTitle(BrowserTelemetryBrowser browser) const;
    // Whether some browser's extension can be had here: its listing or the unpacked folder.
    bool offersExtension() const;
    // The found browser's own name ("Chromium" when that is the program found).
    std::string browserName(BrowserTelemetryBrowser browser) const;
    // The configured listing: the environment's VEXEL_CHROME_EXTENSION_WEBSTORE_URL, else the
    // build's value; only an http or https address counts.
    std::optional<std::string> chromeWebStoreURL() const;

    // Looks for the browsers again and writes the status line (the first look, made when the
    // manager starts, writes none).
    virtual void refresh();
    // Looks for the browsers again without a status line: a look no one asked for, as when the
    // onboarding is shown, reports no refresh.
    virtual void lookAgain();
    // Refreshes, then does what the browser's install button offers.
    virtual void performInstallAction(BrowserTelemetryBrowser browser);

    bool isBusy() const;

Q_SIGNALS:
    void changed();
    // A refresh or an install action has handed its outcome back.
    void finished();

private:
    struct Found;
    std::function<Found()> lookAround() const;
    void apply(Found found, bool announce);
    void act(BrowserTelemetryBrowser browser);
    void setLines(std::optional<std::string> error, std::optional<std::string> status);

    BrowserExtensionEnvironment m_environment;
    std::optional<std::string> m_developmentFolder;
    std::unique_ptr<IntegrationWorkQueue> m_work;
};

// The nearest "browser-extension/chrome" holding a "manifest.json", from `start` up to (not
// including) the root.
std::optional<std::string> chromeExtensionFolderAbove(const std::string& start);

}  // namespace vexelo
