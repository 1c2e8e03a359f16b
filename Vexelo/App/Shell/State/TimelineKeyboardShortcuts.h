#pragma once

// The fixed list of the editor's shortcuts that the "Timeline Keyboard Shortcuts" window shows.

#include <QString>
#include <QStringList>
#include <QUuid>
#include <vector>

namespace vexelo {

struct TimelineShortcut {
    QUuid id = QUuid::createUuid();
    QStringList keys;
    QString action;
};

struct TimelineShortcutSection {
    QUuid id = QUuid::createUuid();
    QString title;
    std::vector<TimelineShortcut> shortcuts;
};

std::vector<TimelineShortcutSection> timelineKeyboardShortcutSections();

// "Ctrl" for "Cmd", "⇧" for "Shift", "⌫" for "Delete", the key itself otherwise.
QString timelineKeyCapLabel(const QString& key);
// 8 points left and right for a key of one character as stored, 9 otherwise.
int timelineKeyCapSideInset(const QString& key);

}  // namespace vexelo
