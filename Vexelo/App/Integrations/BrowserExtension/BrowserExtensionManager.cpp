/*
 * Runs each look for browsers and for an unpacked extension folder through one work queue, which
 * hands the outcome back as a Found value. Here apply alone stores that value, and the
 * availability, name and status methods then read the stored state, so it has to run before them
 * to get fresh answers. An install action is a look, then apply, then act, which opens, copies or
 * reveals through the environment's functions. Each of those functions may be empty and is tested
 * before it is called.
 */
#include "Vexelo/App/Integrations/BrowserExtension/BrowserExtensionManager.h"

#include <QPointer>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <cstdlib>
#include <filesystem>

#include "Vexelo/App/Integrations/BrowserExtension/BrowserExtensionTexts.h"
#include "Vexelo/App/Integrations/MCP/IntegrationWorkQueue.h"

namespace vexelo {

namespace fs = std::filesystem;

// Carries the result of one look from the work to its callback, so the work itself writes nothing
// in the manager.
struct BrowserExtensionManager::Found {
    std::map<BrowserTelemetryBrowser, std::string> browsers;
    std::optional<std::string> developmentFolder;
};

namespace {

// The order of the names is the preference: the first one on PATH wins and ends the search, so
// with both google-chrome and chromium installed only Chrome is recorded. Both families share the
// chrome key, and the stored program path is what later tells them apart.
std::map<BrowserTelemetryBrowser, std::string> browsersOnPath() {
    std::map<BrowserTelemetryBrowser, std::string> found;
    for (const char* name :
         {"google-chrome-stable", "google-chrome", "chromium", "chromium-browser"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromUtf8(name));
        if (!program.isEmpty()) {
            found[BrowserTelemetryBrowser::chrome] = program.toStdString();
            break;
        }
    }
    return found;
}

std::optional<std::string> processEnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

// With NDEBUG defined there is no folder at all, so an install offer then depends on a configured
// store address.
std::optional<std::string> sourceTreeExtensionFolder() {
#ifdef NDEBUG
    return std::nullopt;
#else
    // Only a development build, run where it was built, has the extension's sources beside it.
    return chromeExtensionFolderAbove(fs::path(__FILE__).parent_path().string());
#endif
}

// Gives the text back unchanged when it passes, not QUrl's rewritten form. Text without a scheme
// parses as a path, has no host and is dropped; so is an ftp address, although it has a host.
std::optional<std::string> webAddress(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const QUrl url(QString::fromStdString(*text), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http"))
        return std::nullopt;
    return *text;
}

}  // namespace

std::string displayName(BrowserTelemetryBrowser browser) {
    return browser == BrowserTelemetryBrowser::safari ? "Safari" : "Chrome";
}

// Looks at the file name only, so a folder name cannot decide: /usr/bin/chromium-browser gives
// Chromium, while /opt/chromium/google-chrome gives Chrome.
std::string browserProgramName(BrowserTelemetryBrowser browser, const std::string& program) {
    if (browser == BrowserTelemetryBrowser::chrome &&
        fs::path(program).filename().string().find("chromium") != std::string::npos)
        return "Chromium";
    return displayName(browser);
}

std::optional<std::string> chromeExtensionFolderAbove(const std::string& start) {
    std::error_code error;
    // Normalizing first resolves ".." in the text, so that each parent_path step below really goes
    // up one folder.
    fs::path folder = fs::path(start).lexically_normal();
    // The root is its own parent, which ends the loop. From /a/b/c the folders tried are /a/b/c,
    // /a/b and /a.
    while (folder != folder.parent_path()) {
        const fs::path candidate = folder / "browser-extension" / "chrome";
        // The error_code overload makes an unreadable or absent path count as no match instead of
        // throwing, and the walk goes on upward.
        if (fs::is_regular_file(candidate / "manifest.json", error)) return candidate.string();
        folder = folder.parent_path();
    }
    return std::nullopt;
}

// bundleValue, openURL, copyText and revealFolder stay empty here; a caller that wants them sets
// them on the returned value before building the manager.
BrowserExtensionEnvironment BrowserExtensionEnvironment::system() {
    BrowserExtensionEnvironment environment;
    environment.findBrowsers = &browsersOnPath;
    environment.environmentValue = &processEnvironmentValue;
    environment.developmentFolder = &sourceTreeExtensionFolder;
    return environment;
}

BrowserExtensionManager::BrowserExtensionManager(BrowserExtensionEnvironment environment,
                                                 QObject* parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_work(std::make_unique<IntegrationWorkQueue>(this)) {
    // The first look finds the browsers and says nothing: no one asked for a refresh yet.
    m_work->run(lookAround(), [this](Found found) {
        apply(std::move(found), false);
        Q_EMIT finished();
    });
}

// The environment's functions are all empty, yet refresh still works: it gets an empty Found and
// reports that no browsers were found.
BrowserExtensionManager::BrowserExtensionManager(QObject* parent)
    : QObject(parent), m_work(std::make_unique<IntegrationWorkQueue>(this)) {}

// Destroys the queue first, while the fields its callbacks use still exist.
BrowserExtensionManager::~BrowserExtensionManager() {
    m_work.reset();
}

bool BrowserExtensionManager::isBusy() const {
    return m_work->busy();
}

std::vector<BrowserTelemetryBrowser> BrowserExtensionManager::installedBrowsers() const {
    std::vector<BrowserTelemetryBrowser> found;
    for (auto browser : {BrowserTelemetryBrowser::safari, BrowserTelemetryBrowser::chrome})
        if (appURLs.count(browser)) found.push_back(browser);
    return found;
}

std::optional<std::string> BrowserExtensionManager::chromeWebStoreURL() const {
    // An empty lookup function counts as a value that is not set.
    const auto value = [](const auto& lookup, const std::string& key) {
        return lookup ? lookup(key) : std::nullopt;
    };
    // A variable that is set but is no web address does not block the build's value; the search
    // falls through to it.
    if (auto url = webAddress(
            value(m_environment.environmentValue, "VEXEL_CHROME_EXTENSION_WEBSTORE_URL")))
        return url;
    return webAddress(value(m_environment.bundleValue, "VexelChromeExtensionWebStoreURL"));
}

// The store listing wins over the development folder when both are there. The offer, the button
// title and the action all go through this virtual method, so an override changes them together.
BrowserInstallAvailability BrowserExtensionManager::installAvailability(
    BrowserTelemetryBrowser browser) const {
    using Kind = BrowserInstallAvailability::Kind;
    if (browser == BrowserTelemetryBrowser::safari) return {Kind::unavailable, {}};
    // Whether Chrome itself was found does not matter: the listing opens in any browser.
    if (auto url = chromeWebStoreURL()) return {Kind::webStore, *url};
    if (m_developmentFolder) return {Kind::localDevelopment, *m_developmentFolder};
    return {Kind::unavailable, {}};
}

std::string BrowserExtensionManager::installActionTitle(BrowserTelemetryBrowser browser) const {
    return browserInstallActionTitle(browser, installAvailability(browser));
}

bool BrowserExtensionManager::offersExtension() const {
    for (auto browser : {BrowserTelemetryBrowser::safari, BrowserTelemetryBrowser::chrome})
        if (installAvailability(browser).kind != BrowserInstallAvailability::Kind::unavailable)
            return true;
    return false;
}

void BrowserExtensionManager::setLines(std::optional<std::string> error,
                                       std::optional<std::string> status) {
    // Repeating the same outcome emits nothing, so changed does not tell that a refresh ended;
    // finished does.
    if (lastErrorMessage == error && lastStatusMessage == status) return;
    lastErrorMessage = std::move(error);
    lastStatusMessage = std::move(status);
    Q_EMIT changed();
}

// A browser that was not found passes an empty program, which gives its plain display name.
std::string BrowserExtensionManager::browserName(BrowserTelemetryBrowser browser) const {
    const auto found = appURLs.find(browser);
    return browserProgramName(browser, found == appURLs.end() ? std::string() : found->second);
}

void BrowserExtensionManager::apply(Found found, bool announce) {
    // Both comparisons have to come before the moves below, which empty found and overwrite the
    // old values.
    const bool changedBrowsers = found.browsers != appURLs;
    const bool changedFolder = found.developmentFolder != m_developmentFolder;
    appURLs = std::move(found.browsers);
    m_developmentFolder = std::move(found.developmentFolder);
    if (changedBrowsers || changedFolder) Q_EMIT changed();
    // A quiet look leaves the error and status lines from earlier as they are.
    if (!announce) return;
    std::string names;
    for (auto browser : installedBrowsers())
        names += (names.empty() ? "" : ", ") + browserName(browser);
    std::string status;
    if (names.empty()) {
        status = "No supported browsers were found on this computer.";
    } else if (appURLs.count(BrowserTelemetryBrowser::chrome) && offersExtension()) {
        const std::string name = browserName(BrowserTelemetryBrowser::chrome);
        status = "Browser status refreshed for " + names + ". If you just installed the " + name +
                 " extension, reload an existing " + name +
                 " tab or open a new page, then interact with it to connect.";
    } else if (appURLs.count(BrowserTelemetryBrowser::chrome)) {
        // No extension to install here: the row's note says so, and there is nothing to reload.
        status = "Browser status refreshed for " + names + ".";
    } else {
        status = "Browser status refreshed for " + names +
                 ". Interact with a page to update the connection state.";
    }
    // A finished refresh also clears an error left by an earlier action.
    setLines(std::nullopt, status);
}

std::function<BrowserExtensionManager::Found()> BrowserExtensionManager::lookAround() const {
    // Captures copies of the two functions rather than the manager, so the work does not touch the
    // manager's fields while it runs.
    return [findBrowsers = m_environment.findBrowsers,
            developmentFolder = m_environment.developmentFolder] {
        Found found;
        if (findBrowsers) found.browsers = findBrowsers();
        if (developmentFolder) found.developmentFolder = developmentFolder();
        return found;
    };
}

void BrowserExtensionManager::refresh() {
    m_work->run(lookAround(), [this](Found found) {
        apply(std::move(found), true);
        Q_EMIT finished();
    });
}

void BrowserExtensionManager::lookAgain() {
    m_work->run(lookAround(), [this](Found found) {
        apply(std::move(found), false);
        Q_EMIT finished();
    });
}

void BrowserExtensionManager::performInstallAction(BrowserTelemetryBrowser browser) {
    m_work->run(lookAround(), [this, browser](Found found) {
        // Applied quietly, so act chooses by the folder just found and its own line is not
        // preceded by a refresh status. finished does not wait for a reply that an opener gives
        // later.
        apply(std::move(found), false);
        act(browser);
        Q_EMIT finished();
    });
}

void BrowserExtensionManager::act(BrowserTelemetryBrowser browser) {
    using Kind = BrowserInstallAvailability::Kind;
    const auto availability = installAvailability(browser);
    switch (availability.kind) {
        case Kind::webStore: {
            if (!m_environment.openURL) return;
            // The reply may arrive after the manager is gone; the QPointer is null by then and the
            // reply is dropped. On success the lines stay as they were.
            QPointer<BrowserExtensionManager> self(this);
            m_environment.openURL(availability.url, [self](std::optional<std::string> failure) {
                if (self && failure) self->setLines(failure, std::nullopt);
            });
            return;
        }
        case Kind::localDevelopment: {
            // url holds a folder path in this case. It is copied before the reveal is tried, so
            // the user has the path even if the file manager does not open, and the failure text
            // below says so.
            if (m_environment.copyText) m_environment.copyText(availability.url);
            if (!m_environment.revealFolder) {
                setLines(std::nullopt, "Copied the extension folder path.");
                return;
            }
            QPointer<BrowserExtensionManager> self(this);
            m_environment.revealFolder(availability.url, [self](
                                                             std::optional<std::string> failure) {
                if (!self) return;
                if (failure)
                    self->setLines("Copied the extension folder path. " + *failure, std::nullopt);
                else
                    self->setLines(std::nullopt,
                                   "Copied the extension folder path and "
                                   "revealed it in the file manager.");
            });
            return;
        }
        // installAvailability above never gives safariSettings; only an override can, and it is
        // answered with the same note as unavailable.
        case Kind::safariSettings:
        case Kind::unavailable:
            setLines(std::nullopt, browserUnavailableNote(browser, browserName(browser)));
            return;
    }
}

}  // namespace vexelo
