#pragma once

// Hands an address or a file to the desktop with xdg-open, and tells what came of it, so a
// row can say why nothing opened instead of leaving the reason on standard error. Nothing
// waits: the reply comes on the calling thread's event loop.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace vexelo {

// None: the desktop took it. Else why not, in words for the row.
using DesktopOpenReply = std::function<void(std::optional<std::string> failure)>;

struct DesktopOpenPrograms {
    QString xdgOpen = QStringLiteral("xdg-open");
    QString xdgMime = QStringLiteral("xdg-mime");
    // A handler still running after this long (a browser xdg-open waits on) has taken it.
    std::chrono::milliseconds settleTime{3000};
};

// Runs xdg-open on `target` (an address, or a file's path). `context` bounds the reply's life.
void openWithDesktop(const QString& target, QObject* context, DesktopOpenReply reply,
                     const DesktopOpenPrograms& programs = {});

// Opens a folder in the file manager, where one is set up for folders (xdg-mime's default for
// "inode/directory"); else answers so, rather than letting xdg-open hand the folder to whatever
// takes it (a browser).
void openFolderInFileManager(const QString& folder, QObject* context, DesktopOpenReply reply,
                             const DesktopOpenPrograms& programs = {});

}  // namespace vexelo
