/*
 * Records a document in a freedesktop bookmark file that other programs also read and rewrite. A
 * note reads the file, merges its entry in memory, writes the result to a temporary file beside it
 * and renames that over the original, but only if a second read shows that nothing changed
 * meanwhile; otherwise it starts over. Whatever cannot be read as a bookmark file is left
 * untouched and the reason returned. The queue at the end runs posted work one item at a time on
 * its own thread, so the poster does not wait for the disk.
 */
#include "Vexelo/App/RecordingWindow/DesktopRecentlyUsed.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

// Elements are matched by these namespace names and not by prefix, so a file that uses other
// prefixes still merges.
const QString bookmarkNamespace =
    QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mimeNamespace =
    QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
// Only metadata with this owner is filled in; metadata blocks of other owners are copied as they
// are.
const QString freedesktopOwner = QStringLiteral("http://freedesktop.org");

// What one note writes, already in its final text form: href is a percent-encoded file URL and now
// is a UTC time with milliseconds.
struct Bookmark {
    QString href;
    QString mimeType;
    DesktopRecentApplication application;
    QString now;
};

// The writer's half of the merge: the elements of this program's bookmark, written where the
// file lacks them.
struct BookmarkWriter {
    // Both are references, so the writer and the bookmark must outlive this helper.
    QXmlStreamWriter& w;
    const Bookmark& b;

    void application(int count) const {
        // The attributes that follow attach to this empty element, so no other element may be
        // started before the last of them.
        w.writeEmptyElement(bookmarkNamespace, QStringLiteral("application"));
        w.writeAttribute(QStringLiteral("name"), b.application.name);
        w.writeAttribute(QStringLiteral("exec"), b.application.exec);
        w.writeAttribute(QStringLiteral("modified"), b.now);
        w.writeAttribute(QStringLiteral("count"), QString::number(count));
    }
    // From here to bookmark() each method writes one level and calls the next one inside it:
    // bookmark, info, metadata, applications, application. The merge enters at the level the file
    // lacks.
    void applications() const {
        w.writeStartElement(bookmarkNamespace, QStringLiteral("applications"));
        application(1);
        w.writeEndElement();
    }
    void metadata() const {
        w.writeStartElement(QStringLiteral("metadata"));
        w.writeAttribute(QStringLiteral("owner"), freedesktopOwner);
        w.writeEmptyElement(mimeNamespace, QStringLiteral("mime-type"));
        w.writeAttribute(QStringLiteral("type"), b.mimeType);
        applications();
        w.writeEndElement();
    }
    void info() const {
        w.writeStartElement(QStringLiteral("info"));
        metadata();
        w.writeEndElement();
    }
    void bookmark() const {
        w.writeStartElement(QStringLiteral("bookmark"));
        w.writeAttribute(QStringLiteral("href"), b.href);
        for (const char* name : {"added", "modified", "visited"})
            w.writeAttribute(QLatin1String(name), b.now);
        info();
        w.writeEndElement();
    }
    // The start tag being read, copied with its namespace declarations and with `replaced`
    // attributes set to their new values (added when missing).
    void startCopied(const QXmlStreamReader& r,
                     const std::vector<std::pair<QString, QString>>& replaced) const {
        w.writeStartElement(r.namespaceUri().toString(), r.name().toString());
        for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations())
            w.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
        for (const QXmlStreamAttribute& a : r.attributes()) {
            // Only attributes without a namespace are replaced; a prefixed one called modified is
            // another program's and is kept beside ours.
            const bool isReplaced =
                a.namespaceUri().isEmpty() &&
                std::any_of(replaced.begin(), replaced.end(),
                            [&](const auto& entry) { return a.name() == entry.first; });
            if (!isReplaced) w.writeAttribute(a);
        }
        for (const auto& [name, value] : replaced) w.writeAttribute(name, value);
    }
};

// Copies `original` token by token with this program's bookmark added or refreshed; none when
// it is no bookmark file.
std::optional<QByteArray> merged(const QByteArray& original, const Bookmark& b) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    const BookmarkWriter write{w, b};
    QXmlStreamReader r(original);
    // The number of open elements, which identifies the level: xbel is 1, bookmark 2, info 3,
    // metadata 4, applications 5 and application 6.
    int depth = 0;
    // inOurs holds only while inside the matching bookmark, whereas foundOurs stays set to the
    // end, so that no second entry is appended.
    bool sawRoot = false, inOurs = false, foundOurs = false, wroteApplication = false;
    bool inMetadata = false, inApplications = false;
    while (!r.atEnd()) {
        r.readNext();
        // A file that breaks off or is malformed gives up the whole merge; the part copied so far
        // is thrown away.
        if (r.hasError()) return std::nullopt;
        if (r.tokenType() == QXmlStreamReader::StartElement) {
            ++depth;
            const bool bookmarkElement = r.namespaceUri() == bookmarkNamespace;
            if (depth == 1) {
                if (r.name() != QLatin1String("xbel") || !r.namespaceUri().isEmpty())
                    return std::nullopt;
                sawRoot = true;
                w.writeCurrentToken(r);
                // Declared here, our elements use the usual prefixes wherever they are written.
                bool hasBookmark = false, hasMime = false;
                for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations()) {
                    hasBookmark |= d.namespaceUri() == bookmarkNamespace;
                    hasMime |= d.namespaceUri() == mimeNamespace;
                }
                // Works only while the root's start tag is still open, so nothing may be written
                // between copying that tag and these declarations.
                if (!hasBookmark) w.writeNamespace(bookmarkNamespace, QStringLiteral("bookmark"));
                if (!hasMime) w.writeNamespace(mimeNamespace, QStringLiteral("mime"));
                continue;
            }
            // The href must match character for character. Only the first match is refreshed; a
            // later duplicate is copied unchanged.
            if (depth == 2 && !foundOurs && r.name() == QLatin1String("bookmark") &&
                r.attributes().value(QLatin1String("href")) == b.href) {
                foundOurs = inOurs = true;
                std::vector<std::pair<QString, QString>> times{{QStringLiteral("modified"), b.now},
                                                               {QStringLiteral("visited"), b.now}};
                // An existing added time is kept, since it tells when the document first entered
                // the list.
                if (!r.attributes().hasAttribute(QLatin1String("added")))
                    times.push_back({QStringLiteral("added"), b.now});
                write.startCopied(r, times);
                // The start tag is already written; falling through would write it a second time.
                continue;
            }
            if (inOurs && depth == 4 && r.name() == QLatin1String("metadata") &&
                r.attributes().value(QLatin1String("owner")) == freedesktopOwner)
                inMetadata = true;
            if (inMetadata && depth == 5 && bookmarkElement &&
                r.name() == QLatin1String("applications"))
                inApplications = true;
            if (inApplications && depth == 6 && bookmarkElement && !wroteApplication &&
                r.name() == QLatin1String("application") &&
                r.attributes().value(QLatin1String("name")) == b.application.name) {
                // A missing or unreadable count reads as 0 and becomes 1; a count of 7 becomes 8.
                const int count = r.attributes().value(QLatin1String("count")).toInt();
                write.startCopied(r, {{QStringLiteral("exec"), b.application.exec},
                                      {QStringLiteral("modified"), b.now},
                                      {QStringLiteral("count"), QString::number(count + 1)}});
                wroteApplication = true;
                continue;
            }
            w.writeCurrentToken(r);
            continue;
        }
        if (r.tokenType() == QXmlStreamReader::EndElement) {
            // An end tag is the last chance to add what its element lacks. If applications lists
            // only other programs, ours is added before it closes at depth 5; a bookmark with no
            // info at all gets the whole chain at depth 2. wroteApplication makes sure that only
            // one level does this.
            if (inOurs && !wroteApplication) {
                if (inApplications && depth == 5) {
                    write.application(1);
                    wroteApplication = true;
                } else if (inMetadata && depth == 4) {
                    write.applications();
                    wroteApplication = true;
                } else if (depth == 3 && r.name() == QLatin1String("info") && !inMetadata) {
                    write.metadata();
                    wroteApplication = true;
                } else if (depth == 2) {
                    write.info();
                    wroteApplication = true;
                }
            }
            // Cleared after the step above, which still needs them, and at the depth where they
            // were set, so a following sibling does not inherit them.
            if (depth == 5) inApplications = false;
            if (depth == 4) inMetadata = false;
            if (depth == 2) inOurs = false;
            // No entry matched, so ours becomes the root's last child. This must precede the
            // copying of the root's end tag.
            if (depth == 1 && !foundOurs) write.bookmark();
            w.writeCurrentToken(r);
            // Lowered last, so that an element's start and end tags are handled at the same depth.
            --depth;
            continue;
        }
        // Text, comments and the like pass straight through, which keeps other programs' entries
        // whole.
        w.writeCurrentToken(r);
    }
    if (!sawRoot) return std::nullopt;
    return out;
}

QByteArray freshDocument(const Bookmark& b) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // Namespaces written before a start tag are declared on the next element, here the root.
    w.writeNamespace(bookmarkNamespace, QStringLiteral("bookmark"));
    w.writeNamespace(mimeNamespace, QStringLiteral("mime"));
    w.writeStartElement(QStringLiteral("xbel"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    BookmarkWriter{w, b}.bookmark();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

struct FileStamp {
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    mode_t mode = 0600;

    // The mode is left out: it is carried only to give the new file the same permissions, and a
    // change of permissions alone does not count as a rewrite.
    bool operator==(const FileStamp& other) const {
        return inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

DesktopRecentNote leftAlone(std::string reason) {
    return {DesktopRecentNoteResult::leftAlone, std::move(reason)};
}

// The file as it is now: missing (no stamp, no refusal), read whole with its stamp, or a reason
// to leave it alone.
struct RecentFileRead {
    std::optional<FileStamp> stamp;
    QByteArray bytes;
    std::string refusal;
};

RecentFileRead readRecentFile(const std::string& file) {
    // Without O_NONBLOCK a FIFO put there would hold the open until a writer came.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No stamp and no refusal means missing, which the caller takes as leave to create the
        // file.
        if (errno == ENOENT) return {};
        return {std::nullopt, {}, errno == ELOOP ? "the file is a link" : std::strerror(errno)};
    }
    struct stat s {};
    // Asks the open descriptor and not the path, so the checks and the read concern the same file
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        ::close(fd);
        return {std::nullopt, {}, "the file is not a regular file"};
    }
    if (s.st_size > maximumDesktopRecentlyUsedBytes) {
        ::close(fd);
        return {std::nullopt, {}, "the file is too large"};
    }
    // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
    RecentFileRead read{
        FileStamp{s.st_ino, s.st_size, s.st_mtim, mode_t(s.st_mode & 07777)}, {}, {}};
    read.bytes.resize(qsizetype(s.st_size));
    qsizetype got = 0;
    // One read may return less than asked. If the file has shrunk since fstat, the loop ends early
    // and the resize below cuts the buffer to what arrived.
    while (got < read.bytes.size()) {
        const ssize_t n = ::read(fd, read.bytes.data() + got, size_t(read.bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    read.bytes.resize(got);
    return read;
}

// A single write may take only part of the bytes, so it goes on from where the last one stopped;
// an interrupted call is repeated.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

std::optional<QByteArray> readDesktopRecentlyUsedBytes(const std::filesystem::path& xbel) {
    RecentFileRead read = readRecentFile(xbel.string());
    // A missing file and a refused one look the same to the caller.
    if (!read.stamp) return std::nullopt;
    return std::move(read.bytes);
}

DesktopRecentNote noteDesktopRecentDocument(const std::filesystem::path& xbel,
                                            const std::filesystem::path& document,
                                            const QString& mimeType,
                                            const DesktopRecentApplication& application,
                                            const QDateTime& now,
                                            const std::function<void()>& beforeReplacing) {
    const Bookmark bookmark{
        QUrl::fromLocalFile(QString::fromStdString(document.string())).toString(QUrl::FullyEncoded),
        mimeType, application, now.toUTC().toString(Qt::ISODateWithMs)};
    const std::string file = xbel.string();
    // Another program may rewrite the file while it is merged: then it is merged again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const RecentFileRead read = readRecentFile(file);
        if (!read.refusal.empty()) return leftAlone(read.refusal);
        // Only a missing file gets a fresh document. An existing one goes through merged(), which
        // gives none for a file of zero bytes, so that is left alone too.
        const std::optional<QByteArray> result =
            read.stamp ? merged(read.bytes, bookmark) : std::optional(freshDocument(bookmark));
        if (!result) return leftAlone("the file is not a bookmark file Vexelo can read");

        // A failure here is not reported by itself; mkstemp then fails in the missing directory
        // and supplies the reason.
        std::error_code ignored;
        std::filesystem::create_directories(xbel.parent_path(), ignored);
        // Placed beside the target because rename can replace a file only within one file system.
        // mkstemp overwrites the six X characters in this very string.
        std::string temporary = file + ".XXXXXX";
        const int out = ::mkstemp(temporary.data());
        if (out < 0) return leftAlone(std::strerror(errno));
        // mkstemp creates the file with mode 0600, so the old file's mode is put back. fsync comes
        // before the rename, so that after a crash the name does not stand for contents that never
        // reached the disk.
        const bool written = writeAll(out, *result) &&
                             ::fchmod(out, read.stamp ? read.stamp->mode : 0600) == 0 &&
                             ::fsync(out) == 0;
        ::close(out);
        if (!written) {
            ::unlink(temporary.c_str());
            return leftAlone("the new file could not be written");
        }
        // Runs once per attempt, before the final check, so a change it makes to the file is
        // noticed and leads to another merge.
        if (beforeReplacing) beforeReplacing();
        // Read again, bytes and all: a rewrite in place of the same length within the clock's
        // tick leaves the stamp as it was.
        const RecentFileRead current = readRecentFile(file);
        // A file that was missing must still be missing; a link that has appeared there since
        // shows up as a refusal and counts as a change.
        const bool unchanged = read.stamp ? current.stamp && *current.stamp == *read.stamp &&
                                                current.bytes == read.bytes
                                          : !current.stamp && current.refusal.empty();
        if (!unchanged) {
            ::unlink(temporary.c_str());
            continue;
        }
        // The rename replaces the name itself: nothing is written through a link put there.
        if (::rename(temporary.c_str(), file.c_str()) != 0) {
            // Taken before unlink, which may overwrite errno.
            const std::string why = std::strerror(errno);
            ::unlink(temporary.c_str());
            return leftAlone(why);
        }
        return {DesktopRecentNoteResult::written, {}};
    }
    return leftAlone("another program kept rewriting the file");
}

// The capacity is at least 1, because with 0 post() would pop from an empty queue. The worker
// starts during construction, so the members that run() uses must be initialised before m_worker.
DesktopRecentNoteQueue::DesktopRecentNoteQueue(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1)), m_worker([this] { run(); }) {}

// Notes still waiting are discarded, and a running one is finished before join returns. The flag
// is set under the lock so the worker cannot miss it between its check and its sleep.
DesktopRecentNoteQueue::~DesktopRecentNoteQueue() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_posted.notify_all();
    m_worker.join();
}

void DesktopRecentNoteQueue::post(std::function<void()> note) {
    bool dropped = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The oldest note gives way: with a capacity of 2 and A and B waiting, posting C drops A.
        // A note already running is not counted.
        if (m_waiting.size() >= m_capacity) {
            m_waiting.pop_front();
            dropped = true;
        }
        m_waiting.push_back(std::move(note));
    }
    m_posted.notify_one();
    if (dropped)
        Logger("RecentProjects")
            .info("The desktop's recently-used file is slow to write; an older note was dropped.");
}

void DesktopRecentNoteQueue::run() {
    pthread_setname_np(pthread_self(), desktopRecentNoteWorkerName);
    for (;;) {
        std::function<void()> note;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The condition also covers notes posted before the wait began and wake-ups without
            // cause.
            m_posted.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_stopping) return;
            note = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        // Called without the lock, so post() does not have to wait while a note works on the file.
        note();
    }
}

}  // namespace vexelo
