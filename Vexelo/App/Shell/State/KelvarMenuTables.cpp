/*
 * Builds the menu rows as plain data: one function for the menu bar extra, one for the main menu
 * bar. Neither keeps state, so a change of recording flags, updater or themes shows only once the
 * table is built again and KelvarApp hands it to fillKelvarMenu. A chosen row comes back to
 * KelvarApp::perform, which switches on its action and, for a theme, reads its index.
 */
#include "Vexelo/App/Shell/State/KelvarMenuTables.h"

namespace vexelo {

// isPaused picks the wording, symbol and action of the pause row, while isRecording alone enables
// it. With isPaused true and isRecording false the row reads Resume Recording and is disabled.
std::vector<KelvarMenuItem> kelvarMenuBarItems(const KelvarRecordingFlags& flags,
                                               bool updaterConfigured) {
    using A = KelvarMenuAction;
    const bool paused = flags.isPaused;
    return {
        {"Start Recording", "record.circle", "", flags.canStartRecording, A::startRecording},
        {"Recording Settings", "gearshape", "", true, A::showRecordingSettings},
        {"Setup & Permissions", "checklist", "", true, A::showOnboarding},
        {"Stop Recording", "stop.circle", "", flags.isRecording, A::stopRecording},
        {paused ? "Resume Recording" : "Pause Recording", paused ? "play.circle" : "pause.circle",
         "", flags.isRecording, paused ? A::resumeRecording : A::pauseRecording},
        {QStringLiteral("Check for Updates…"), "arrow.triangle.2.circlepath", "", updaterConfigured,
         A::checkForUpdates, true},
        {"Quit Vexelo", "power", "Ctrl+Q", true, A::quit, true},
    };
}

std::vector<KelvarMenu> kelvarAppCommandMenus(bool updaterConfigured,
                                              const std::vector<KelvarThemeMenuEntry>& themes) {
    using A = KelvarMenuAction;
    std::vector<KelvarMenu> menus;
    menus.push_back(
        {"Vexelo",
         {{"About Vexelo", "", "", true, A::about},
          {QStringLiteral("Check for Updates…"), "", "", updaterConfigured, A::checkForUpdates},
          {"Quit Vexelo", "", "Ctrl+Q", true, A::quit, true}}});
    menus.push_back(
        {"File",
         {{"New Recording", "", "Ctrl+N", true, A::newRecording},
          {QStringLiteral("New Project from Video…"), "", "", true, A::newProjectFromVideo},
          {QStringLiteral("Open Project…"), "", "Ctrl+O", true, A::openProject},
          {"Save", "", "Ctrl+S", true, A::save}}});
    menus.push_back(
        {"Help",
         {{QStringLiteral("Setup & Permissions…"), "checklist", "", true, A::showOnboarding},
          {QStringLiteral("Timeline Keyboard Shortcuts…"), "keyboard", "Ctrl+/", true,
           A::showKeyboardShortcuts},
          {"Replay Tutorial", "questionmark.circle", "", true, A::replayTutorial}}});
    KelvarMenu appearance{"Appearance", {}};
    for (std::size_t i = 0; i < themes.size(); ++i) {
        KelvarMenuItem item{themes[i].title, themes[i].systemImage,
                            QStringLiteral("Ctrl+Alt+%1").arg(i + 1), true, A::selectTheme};
        // KelvarApp::perform looks this index up in allKelvarThemeIDs, so the entries must come in
        // that list's order. The first theme gets index 0 and Ctrl+Alt+1, the second index 1 and
        // Ctrl+Alt+2.
        item.themeIndex = static_cast<int>(i);
        appearance.items.push_back(item);
    }
    // push_back copies the menu, so its items have to be in place first.
    menus.push_back(appearance);
    menus.push_back({"Agent API",
                     {{"Copy MCP Config", "", "", true, A::copyMCPConfig},
                      {"Copy Codex MCP Config", "", "", true, A::copyCodexMCPConfig},
                      {"Copy MCP Helper Path", "", "", true, A::copyMCPHelperPath}}});
    return menus;
}

}  // namespace vexelo
