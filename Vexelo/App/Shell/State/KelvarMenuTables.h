#pragma once

// What the menus show, as tables the widgets build from: the menu bar extra's menu and the
// application's menu commands. Items that depend on the recording state are disabled, never
// hidden. Keys are written as the desktop reads them (Command is Ctrl here).

#include <QString>
#include <vector>

#include "Vexelo/App/Shell/State/MenuBarPulseState.h"

namespace vexelo {

enum class KelvarMenuAction {
    startRecording,
    showRecordingSettings,
    showOnboarding,
    stopRecording,
    pauseRecording,
    resumeRecording,
    checkForUpdates,
    quit,
    // The application commands.
    newRecording,
    newProjectFromVideo,
    openProject,
    save,
    about,
    showKeyboardShortcuts,
    replayTutorial,
    selectTheme,
    copyMCPConfig,
    copyCodexMCPConfig,
    copyMCPHelperPath,
};

struct KelvarMenuItem {
    QString title;
    QString symbol;  // empty: no icon
    QString key;     // a QKeySequence text; empty: none
    bool enabled = true;
    KelvarMenuAction action = KelvarMenuAction::quit;
    bool separatorBefore = false;
    int themeIndex = -1;  // for selectTheme

    bool operator==(const KelvarMenuItem&) const = default;
};

struct KelvarMenu {
    QString title;
    std::vector<KelvarMenuItem> items;
};

// The menu bar extra's menu in the given recording state.
std::vector<KelvarMenuItem> kelvarMenuBarItems(const KelvarRecordingFlags& flags,
                                               bool updaterConfigured);

struct KelvarThemeMenuEntry {
    QString title;
    QString systemImage;
};

// The main menu: the application menu, File, Help, "Appearance" (one item per theme, in order)
// and "Agent API".
std::vector<KelvarMenu> kelvarAppCommandMenus(bool updaterConfigured,
                                              const std::vector<KelvarThemeMenuEntry>& themes);

}  // namespace vexelo
