/*
 * Checks what the extension manager reports about browsers, which install route it picks for
 * Chrome, what the install button does, and how the extension folder is found by walking up from a
 * directory. The fixture gives the manager an environment of lambdas that read the fixture's own
 * fields, so a test sets fields, asks for a look, a refresh or a press, lets the work settle and
 * then reads the messages. Hand-offs to the desktop are written into one list instead of being
 * carried out. The manager is built on first use and kept for the rest of the test.
 */
#include <gtest/gtest.h>

#include "IntegrationTestSupport.h"
#include "Vexelo/App/Integrations/BrowserExtension/BrowserExtensionManager.h"

namespace vexelo {
namespace {

using Browser = BrowserTelemetryBrowser;
using Kind = BrowserInstallAvailability::Kind;

class BrowserExtensionFixture : public ::testing::Test {
protected:
    BrowserExtensionFixture() { test::ensureCoreApplication(); }

    // Built at the first call, so the first look sees the fields set before it. The lambdas read
    // the fields when called, which lets a test change the machine between two looks without a new
    // manager. The first look is settled here, so no test meets it half done.
    BrowserExtensionManager& manager() {
        if (!m_manager) {
            BrowserExtensionEnvironment environment;
            environment.findBrowsers = [this] { return browsers; };
            environment.environmentValue = [this](const std::string& name) {
                // Another variable name reads as unset, so a lookup under a different name would
                // show up as a missing listing.
                return name == "VEXEL_CHROME_EXTENSION_WEBSTORE_URL" ? environmentURL
                                                                     : std::nullopt;
            };
            environment.bundleValue = [this](const std::string& key) {
                return key == "VexelChromeExtensionWebStoreURL" ? bundleURL : std::nullopt;
            };
            environment.developmentFolder = [this] { return developmentFolder; };
            environment.openURL = [this](const std::string& url,
                                         BrowserExtensionEnvironment::OpenReply reply) {
                // Recorded before the reply, so the list keeps the order in which the manager made
                // its calls.
                done.push_back("open " + url);
                // Answers inside the call itself. An empty value means the desktop did as asked; a
                // text is its reason for not doing so.
                reply(desktopFailure);
            };
            environment.copyText = [this](const std::string& text) {
                done.push_back("copy " + text);
            };
            environment.revealFolder = [this](const std::string& f,
                                              BrowserExtensionEnvironment::OpenReply reply) {
                done.push_back("show " + f);
                reply(desktopFailure);
            };
            m_manager = std::make_unique<BrowserExtensionManager>(std::move(environment));
            EXPECT_TRUE(test::settle(*m_manager));
        }
        return *m_manager;
    }

    // Settles before returning, so the caller can read the results at once. A failed ASSERT here
    // leaves this helper, not the test.
    void press(Browser browser) {
        manager().performInstallAction(browser);
        ASSERT_TRUE(test::settle(manager()));
    }

    // Browser to the path of its program. The path decides the name in messages: /usr/bin/chromium
    // is called Chromium, /opt/google/chrome/google-chrome is called Chrome.
    std::map<Browser, std::string> browsers;
    std::optional<std::string> environmentURL;
    std::optional<std::string> bundleURL;
    std::optional<std::string> developmentFolder;
    std::vector<std::string> done;
    // What the desktop answers each hand-off.
    std::optional<std::string> desktopFailure;

private:
    // Declared after the fields, so it is destroyed before the fields its lambdas read.
    std::unique_ptr<BrowserExtensionManager> m_manager;
};

TEST_F(BrowserExtensionFixture, StatusLineNamesWhatWasFound) {
    EXPECT_TRUE(manager().installedBrowsers().empty());
    // The first look, made unasked, says nothing, nor does a look again; a refresh says what it
    // found.
    EXPECT_EQ(manager().lastStatusMessage, std::nullopt);
    browsers = {{Browser::chrome, "/usr/bin/chromium"}};
    manager().lookAgain();
    ASSERT_TRUE(test::settle(manager()));
    EXPECT_EQ(manager().installedBrowsers(), std::vector{Browser::chrome});
    EXPECT_EQ(manager().lastStatusMessage, std::nullopt);

    // Installing an extension is spoken of only where there is one to install.
    const struct {
        const char* name;
        std::map<Browser, std::string> browsers;
        // Listing becomes the bundle value and folder the development folder; left empty, each
        // counts as not configured.
        std::optional<std::string> listing, folder;
        const char* status;
    } cases[] = {
        {"nothing found", {}, {}, {}, "No supported browsers were found on this computer."},
        {"Chromium, no extension to offer",
         {{Browser::chrome, "/usr/bin/chromium"}},
         {},
         {},
         "Browser status refreshed for Chromium."},
        {"Chromium, the unpacked extension",
         {{Browser::chrome, "/usr/bin/chromium"}},
         {},
         "/src/browser-extension/chrome",
         "Browser status refreshed for Chromium. If you just installed the Chromium extension, "
         "reload an existing Chromium tab or open a new page, then interact with it to connect."},
        {"Chrome, the listing",
         {{Browser::chrome, "/opt/google/chrome/google-chrome"}},
         "https://store.example/vexelo",
         {},
         "Browser status refreshed for Chrome. If you just installed the Chrome extension, "
         "reload an existing Chrome tab or open a new page, then interact with it to connect."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row sets these three fields anew, so only the manager carries over from one row to
        // the next.
        browsers = c.browsers;
        bundleURL = c.listing;
        developmentFolder = c.folder;
        manager().refresh();
        ASSERT_TRUE(test::settle(manager()));
        EXPECT_EQ(manager().lastStatusMessage, c.status);
        // A look no one asked for leaves the line the refresh wrote.
        manager().lookAgain();
        ASSERT_TRUE(test::settle(manager()));
        EXPECT_EQ(manager().lastStatusMessage, c.status);
    }

    // A browser that went away is dropped.
    browsers.clear();
    // The last row left Chrome on record, so an empty map here shows that a refresh replaces the
    // paths instead of adding to them.
    manager().refresh();
    ASSERT_TRUE(test::settle(manager()));
    EXPECT_TRUE(manager().appURLs.empty());
}

// The order is the environment variable, then the bundle value, then the development folder, and a
// value that is no web address is passed over. With "not a url" in the variable and a store
// address in the bundle, the bundle's address is taken.
TEST_F(BrowserExtensionFixture, ChromesRouteFollowsTheConfiguredListingThenTheSourceTree) {
    const struct {
        const char* name;
        std::optional<std::string> environment, bundle, folder;
        BrowserInstallAvailability expected;
        const char* title;
    } cases[] = {
        {"nothing configured", {}, {}, {}, {Kind::unavailable, {}}, "Extension Coming Soon"},
        {"the build's listing",
         {},
         "https://store.example/vexelo",
         "/src/ext",
         {Kind::webStore, "https://store.example/vexelo"},
         "Open Chrome Web Store"},
        {"the environment first",
         "https://env.example/x",
         "https://store.example/vexelo",
         {},
         {Kind::webStore, "https://env.example/x"},
         "Open Chrome Web Store"},
        {"a bad variable falls through",
         "not a url",
         "https://store.example/vexelo",
         {},
         {Kind::webStore, "https://store.example/vexelo"},
         "Open Chrome Web Store"},
        {"only web addresses",
         "file:///etc/passwd",
         "javascript:alert(1)",
         {},
         {Kind::unavailable, {}},
         "Extension Coming Soon"},
        {"the development folder",
         {},
         {},
         "/src/browser-extension/chrome",
         {Kind::localDevelopment, "/src/browser-extension/chrome"},
         "Reveal Extension Folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        environmentURL = c.environment;
        bundleURL = c.bundle;
        developmentFolder = c.folder;
        manager().refresh();
        ASSERT_TRUE(test::settle(manager()));
        // Whether Chrome is installed plays no part.
        EXPECT_EQ(manager().installAvailability(Browser::chrome), c.expected);
        EXPECT_EQ(manager().installActionTitle(Browser::chrome), c.title);
    }
    // The last row's development folder is still set here, so this also shows that the folder
    // gives Safari no route.
    EXPECT_EQ(manager().installAvailability(Browser::safari).kind, Kind::unavailable);
    EXPECT_EQ(manager().installActionTitle(Browser::safari), "Unavailable");
}

TEST_F(BrowserExtensionFixture, TheButtonOpensCopiesOrExplains) {
    browsers = {{Browser::chrome, "/usr/bin/chromium"}};
    bundleURL = "https://store.example/vexelo";
    press(Browser::chrome);
    EXPECT_EQ(done, std::vector<std::string>{"open https://store.example/vexelo"});
    // Pressing install is no refresh: it announces none.
    EXPECT_EQ(manager().lastStatusMessage, std::nullopt);

    done.clear();
    bundleURL.reset();
    // No refresh comes between this change and the press, so the press itself has to read the
    // configuration again to drop the listing and turn to the folder.
    developmentFolder = "/src/browser-extension/chrome";
    press(Browser::chrome);
    // The path is copied before the folder is shown, so it is on the clipboard even when the
    // desktop cannot show the folder.
    EXPECT_EQ(done, (std::vector<std::string>{"copy /src/browser-extension/chrome",
                                              "show /src/browser-extension/chrome"}));
    EXPECT_EQ(manager().lastStatusMessage,
              "Copied the extension folder path and revealed it in the file manager.");
    // What the desktop could not do is said in the row, never only on standard error.
    desktopFailure =
        "No file manager is set up to open folders on this desktop, so "
        "/src/browser-extension/chrome was not shown.";
    press(Browser::chrome);
    // The error joins the step that worked to the desktop's reason, and the status of the press
    // before is cleared, so the row does not claim success and failure together.
    EXPECT_EQ(manager().lastErrorMessage, "Copied the extension folder path. " + *desktopFailure);
    EXPECT_EQ(manager().lastStatusMessage, std::nullopt);
    desktopFailure.reset();

    done.clear();
    developmentFolder.reset();
    // With neither a listing nor a folder, the press hands nothing to the desktop; it explains,
    // and clears the error left by the press before.
    press(Browser::chrome);
    EXPECT_TRUE(done.empty());
    // Called by the name of the browser found.
    EXPECT_EQ(manager().lastStatusMessage,
              "The Chromium extension isn't published yet. It'll be installable right here as "
              "soon as it's live.");
    EXPECT_EQ(manager().lastErrorMessage, std::nullopt);
}

// Starting from a/b/c, the search passes c and b and stops at a, though the root holds a copy too.
// Starting from x, it finds a folder without a manifest, passes it over and goes on to the root's
// copy.
TEST(ChromeExtensionFolder, TheNearestCopyAboveWins) {
    test::TemporaryHome tree;
    const auto root = tree.path();
    test::writeAll(root / "browser-extension" / "chrome" / "manifest.json", "{}");
    test::writeAll(root / "a" / "browser-extension" / "chrome" / "manifest.json", "{}");
    std::filesystem::create_directories(root / "a" / "b" / "c");
    std::filesystem::create_directories(root / "x" / "browser-extension" / "chrome");
    EXPECT_EQ(chromeExtensionFolderAbove((root / "a" / "b" / "c").string()),
              (root / "a" / "browser-extension" / "chrome").string());
    // A folder without its manifest is no extension.
    EXPECT_EQ(chromeExtensionFolderAbove((root / "x").string()),
              (root / "browser-extension" / "chrome").string());
}

}  // namespace
}  // namespace vexelo
