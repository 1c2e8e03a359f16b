#pragma once

// Noting a document in the desktop's recently-used file ("recently-used.xbel"), as the desktop's
// own programs do: this program's bookmark is added or refreshed and every other entry, element
// and attribute is copied as it was read. The file is replaced by a new one renamed over it, so a
// reader never sees half of it; when another program rewrote it meanwhile, it is read and merged
// again. A file that is malformed, too large, a link or anything but a regular file (a FIFO, a
// folder) is left untouched.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vexelo {

// Larger files are neither read nor written: the desktops trim theirs far below it.
inline constexpr qint64 maximumDesktopRecentlyUsedBytes = 16 * 1024 * 1024;

struct DesktopRecentApplication {
    QString name;
    // The command line as the bookmark records it, quoted: "'Vexelo %f'".
    QString exec;
};

enum class DesktopRecentNoteResult { written, leftAlone };

struct DesktopRecentNote {
    DesktopRecentNoteResult result = DesktopRecentNoteResult::leftAlone;
    // Why the file was left alone; empty once written.
    std::string reason;
};

// The file's bytes, read without following a link nor waiting on a FIFO; none when it is
// missing, a link, anything but a regular file, too large or cannot be opened.
std::optional<QByteArray> readDesktopRecentlyUsedBytes(const std::filesystem::path& xbel);

// Notes `document` (a local file or folder) with `mimeType`; `now` is the time written.
// `beforeReplacing` runs once the new file is written, before the file is looked at again and
// replaced: what another program does in between.
DesktopRecentNote noteDesktopRecentDocument(const std::filesystem::path& xbel,
                                            const std::filesystem::path& document,
                                            const QString& mimeType,
                                            const DesktopRecentApplication& application,
                                            const QDateTime& now,
                                            const std::function<void()>& beforeReplacing = {});

// The name a note queue's worker gives its thread, as the system lists it.
inline constexpr const char* desktopRecentNoteWorkerName = "recent-notes";

// Runs notes one at a time, in the order given, on one worker of its own: a note that the disk
// keeps waiting holds that worker alone, and the notes given meanwhile wait, at most `capacity`
// of them (the oldest go first), instead of each taking a thread.
class DesktopRecentNoteQueue {
public:
    explicit DesktopRecentNoteQueue(std::size_t capacity = 16);
    // Waits for the note running, drops those waiting.
    ~DesktopRecentNoteQueue();
    DesktopRecentNoteQueue(const DesktopRecentNoteQueue&) = delete;
    DesktopRecentNoteQueue& operator=(const DesktopRecentNoteQueue&) = delete;

    void post(std::function<void()> note);

private:
    void run();

    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_waiting;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace vexelo
