/*
 * Lists the editor's shortcuts in titled sections, and gives the label and side inset for drawing
 * a key. Keys are stored by name, such as Cmd, and timelineKeyCapLabel turns the name into what is
 * shown. The table is display text only: a change here rebinds no key.
 */
#include "Vexelo/App/Shell/State/TimelineKeyboardShortcuts.h"

namespace vexelo {

namespace {
TimelineShortcut shortcut(QStringList keys, const char* action) {
    TimelineShortcut row;
    row.keys = std::move(keys);
    row.action = QString::fromUtf8(action);
    return row;
}
TimelineShortcutSection section(const char* title, std::vector<TimelineShortcut> shortcuts) {
    TimelineShortcutSection result;
    result.title = QString::fromUtf8(title);
    result.shortcuts = std::move(shortcuts);
    return result;
}
}  // namespace

// Each call builds the list anew, and every row and section gets a fresh random id from its
// default member value, so ids from two calls do not match.
std::vector<TimelineShortcutSection> timelineKeyboardShortcutSections() {
    const QString left = QStringLiteral("←");
    const QString right = QStringLiteral("→");
    return {
        section("Playback", {shortcut({"Space"}, "Play / pause timeline")}),
        section("Tools", {shortcut({"V"}, "Select tool"), shortcut({"C"}, "Blade tool"),
                          shortcut({"R"}, "Toggle draw redaction tool"),
                          shortcut({"T"}, "Toggle draw text replacement tool"),
                          shortcut({"Esc"}, "Return to select tool")}),
        section("Editing",
                {shortcut({"S"}, "Split at playhead using current split scope"),
                 shortcut({"Shift", "S"}, "Split at playhead using opposite split scope"),
                 shortcut({"Delete"}, "Lift-delete selection"),
                 shortcut({"Shift", "Delete"}, "Ripple-delete selection"),
                 shortcut({"Cmd", "Z"}, "Undo"), shortcut({"Cmd", "Shift", "Z"}, "Redo")}),
        section("Navigation",
                {shortcut({left}, "Step playhead or selected zoom item back 1 frame"),
                 shortcut({right}, "Step playhead or selected zoom item forward 1 frame"),
                 shortcut({"Shift", left}, "Step or nudge back 10 frames"),
                 shortcut({"Shift", right}, "Step or nudge forward 10 frames")}),
    };
}

QString timelineKeyCapLabel(const QString& key) {
    // Command is Ctrl on this desktop, and the editor binds it so.
    if (key == QLatin1String("Cmd")) return QStringLiteral("Ctrl");
    if (key == QLatin1String("Shift")) return QStringLiteral("⇧");
    if (key == QLatin1String("Delete")) return QStringLiteral("⌫");
    return key;
}

// Measured on the stored name, not the label: Shift is drawn as one sign but counts five
// characters and gets 9, while S and an arrow get 8.
int timelineKeyCapSideInset(const QString& key) {
    return key.size() == 1 ? 8 : 9;
}

}  // namespace vexelo
