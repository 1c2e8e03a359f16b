#pragma once

// "Show in File Manager": the desktop's file manager opens the folder holding an item with the
// item selected, through the freedesktop file manager interface on the session bus. Where no
// file manager answers there, the folder holding the item is opened instead. Nothing waits for
// the answer.

#include <QDBusConnection>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <string>

namespace vexelo {

// Opens a folder, where the file manager interface is missing; none: the desktop's file manager
// for folders through xdg-open, when one is set up (openFolderInFileManager).
using FileManagerFolderOpener = std::function<void(const QUrl& folder)>;

// `done`, when given, runs once the file manager has answered or the folder was handed on;
// `failed` gets why, later, when the folder could not be opened either.
void revealInFileManager(const std::filesystem::path& item,
                         const QDBusConnection& bus = QDBusConnection::sessionBus(),
                         FileManagerFolderOpener openFolder = {}, std::function<void()> done = {},
                         std::function<void(const std::string&)> failed = {});

}  // namespace vexelo
