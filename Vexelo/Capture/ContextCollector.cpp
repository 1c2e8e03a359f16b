/*
 * Reads the application in front from the workspace platform, sorts it into a category by
 * fragments of its identifier and name, and looks up the title of its front window.
 * `currentContext` drives the other two, handing the identifier and name to the category rules and
 * the process identifier to the window search. With no application in front it answers at once
 * with the category "other" and no title.
 */
#include "Vexelo/Capture/ContextCollector.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <limits>
#include <string_view>

namespace vexelo {

namespace {

// Which text a rule searches: the bundle identifier or the application's name.
enum class Tested { bundleID, name };

struct CategoryRule {
    Tested tested;
    std::string_view fragment;
    std::string_view category;
};

// The order matters: an identifier with both "code" and "chrome" is an IDE.
constexpr CategoryRule categoryRules[] = {
    {Tested::bundleID, "code", "ide"},       {Tested::bundleID, "jetbrains", "ide"},
    {Tested::name, "studio", "ide"},         {Tested::name, "cursor", "ide"},
    {Tested::name, "devin", "ide"},          {Tested::bundleID, "terminal", "terminal"},
    {Tested::bundleID, "iterm", "terminal"}, {Tested::name, "terminal", "terminal"},
    {Tested::name, "iterm", "terminal"},     {Tested::bundleID, "chrome", "browser"},
    {Tested::bundleID, "safari", "browser"}, {Tested::bundleID, "firefox", "browser"},
    {Tested::bundleID, "arc", "browser"},
};

// Full Unicode lower case, locale-independent.
std::string lowercased(const std::string& text) {
    // The root locale lowers "I" to "i"; under Turkish rules "TERMINAL" would get a dotless i and
    // miss its rule.
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

}  // namespace

std::string ContextCollector::categorize(const std::optional<std::string>& bundleID,
                                         const std::string& name) {
    const std::string id = lowercased(bundleID.value_or(""));
    const std::string lowerName = lowercased(name);
    // Table order decides, not which text matched: identifier "org.example.Terminal" with the name
    // "Studio" gives "ide", because the "studio" rule stands above the terminal ones.
    for (const auto& rule : categoryRules) {
        const std::string& text = rule.tested == Tested::bundleID ? id : lowerName;
        if (text.find(rule.fragment) != std::string::npos) return std::string(rule.category);
    }
    return "other";
}

std::optional<std::string> ContextCollector::frontWindowTitle(
    std::int64_t processIdentifier) const {
    const auto windows = m_workspace.onScreenWindowList();
    if (!windows) return std::nullopt;
    for (const auto& window : *windows) {
        // An owner outside the 32-bit range is passed over even when it equals
        // `processIdentifier`.
        if (!window.ownerPID || *window.ownerPID < std::numeric_limits<std::int32_t>::min() ||
            *window.ownerPID > std::numeric_limits<std::int32_t>::max() ||
            *window.ownerPID != processIdentifier)
            continue;
        // A window that states no layer counts as layer 0.
        if (window.layer && *window.layer != 0) continue;
        if (!window.name || window.name->empty()) continue;
        return window.name;
    }
    return std::nullopt;
}

ContextInfo ContextCollector::currentContext() const {
    const auto app = m_workspace.frontmostApplication();
    if (!app) return ContextInfo{std::nullopt, "", "other", std::nullopt};
    ContextInfo info;
    info.appBundleID = app->bundleIdentifier;
    info.appName = app->localizedName.value_or("");
    info.appCategory = categorize(info.appBundleID, info.appName);
    info.windowTitle = frontWindowTitle(app->processIdentifier);
    return info;
}

}  // namespace vexelo
