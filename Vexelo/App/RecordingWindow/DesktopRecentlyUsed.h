#pragma once

// Noting a document in the desktop's recently-used file ("recently-used.xbel"), as the desktop's
// own programs do: this program's bookmark is added or refreshed and every other entry, element
// and attribute is copied as it was read. The file is replaced by a new one renamed over it, so a
// reader never sees half of it; when another program rewrote it meanwhile, it is read and merged
// again. A file that is malformed, too large or a link is left untouched.

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <string>

namespace vexelo {

// Larger files are neither read nor written: the desktops trim theirs far below it.
inline constexpr qint64 maximumDesktopRecentlyUsedBytes = 16 * 1024 * 1024;

struct DesktopRecentApplication {
    QString name;
    // The command line as the bookmark records it: "'Vexelo %u'".
    QString exec;
};

enum class DesktopRecentNoteResult { written, leftAlone };

struct DesktopRecentNote {
    DesktopRecentNoteResult result = DesktopRecentNoteResult::leftAlone;
    // Why the file was left alone; empty once written.
    std::string reason;
};

// Notes `document` (a local file or folder) with `mimeType`; `now` is the time written.
DesktopRecentNote noteDesktopRecentDocument(const std::filesystem::path& xbel,
                                            const std::filesystem::path& document,
                                            const QString& mimeType,
                                            const DesktopRecentApplication& application,
                                            const QDateTime& now);

}  // namespace vexelo
