#include "Vexelo/App/RecordingWindow/DesktopRecentlyUsed.h"

#include <fcntl.h>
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

namespace vexelo {

namespace {

const QString bookmarkNamespace =
    QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mimeNamespace =
    QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString freedesktopOwner = QStringLiteral("http://freedesktop.org");

struct Bookmark {
    QString href;
    QString mimeType;
    DesktopRecentApplication application;
    QString now;
};

// The writer's half of the merge: the elements of this program's bookmark, written where the
// file lacks them.
struct BookmarkWriter {
    QXmlStreamWriter& w;
    const Bookmark& b;

    void application(int count) const {
        w.writeEmptyElement(bookmarkNamespace, QStringLiteral("application"));
        w.writeAttribute(QStringLiteral("name"), b.application.name);
        w.writeAttribute(QStringLiteral("exec"), b.application.exec);
        w.writeAttribute(QStringLiteral("modified"), b.now);
        w.writeAttribute(QStringLiteral("count"), QString::number(count));
    }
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
    int depth = 0;
    bool sawRoot = false, inOurs = false, foundOurs = false, wroteApplication = false;
    bool inMetadata = false, inApplications = false;
    while (!r.atEnd()) {
        r.readNext();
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
                if (!hasBookmark) w.writeNamespace(bookmarkNamespace, QStringLiteral("bookmark"));
                if (!hasMime) w.writeNamespace(mimeNamespace, QStringLiteral("mime"));
                continue;
            }
            if (depth == 2 && !foundOurs && r.name() == QLatin1String("bookmark") &&
                r.attributes().value(QLatin1String("href")) == b.href) {
                foundOurs = inOurs = true;
                std::vector<std::pair<QString, QString>> times{{QStringLiteral("modified"), b.now},
                                                               {QStringLiteral("visited"), b.now}};
                if (!r.attributes().hasAttribute(QLatin1String("added")))
                    times.push_back({QStringLiteral("added"), b.now});
                write.startCopied(r, times);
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
            if (depth == 5) inApplications = false;
            if (depth == 4) inMetadata = false;
            if (depth == 2) inOurs = false;
            if (depth == 1 && !foundOurs) write.bookmark();
            w.writeCurrentToken(r);
            --depth;
            continue;
        }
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

    bool sameFileAs(const struct stat& s) const {
        return s.st_ino == inode && s.st_size == size && s.st_mtim.tv_sec == modified.tv_sec &&
               s.st_mtim.tv_nsec == modified.tv_nsec;
    }
};

DesktopRecentNote leftAlone(std::string reason) {
    return {DesktopRecentNoteResult::leftAlone, std::move(reason)};
}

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

DesktopRecentNote noteDesktopRecentDocument(const std::filesystem::path& xbel,
                                            const std::filesystem::path& document,
                                            const QString& mimeType,
                                            const DesktopRecentApplication& application,
                                            const QDateTime& now) {
    const Bookmark bookmark{
        QUrl::fromLocalFile(QString::fromStdString(document.string())).toString(QUrl::FullyEncoded),
        mimeType, application, now.toUTC().toString(Qt::ISODateWithMs)};
    const std::string file = xbel.string();
    // Another program may rewrite the file while it is merged: then it is merged again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::optional<FileStamp> read;
        QByteArray original;
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP) return leftAlone("the file is a link");
            if (errno != ENOENT) return leftAlone(std::strerror(errno));
        } else {
            struct stat s {};
            if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
                ::close(fd);
                return leftAlone("the file is not a regular file");
            }
            if (s.st_size > maximumDesktopRecentlyUsedBytes) {
                ::close(fd);
                return leftAlone("the file is too large");
            }
            read = FileStamp{s.st_ino, s.st_size, s.st_mtim, mode_t(s.st_mode & 07777)};
            original.resize(qsizetype(s.st_size));
            qsizetype got = 0;
            while (got < original.size()) {
                const ssize_t n = ::read(fd, original.data() + got, size_t(original.size() - got));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += n;
            }
            ::close(fd);
            original.resize(got);
        }
        const std::optional<QByteArray> result =
            read ? merged(original, bookmark) : std::optional(freshDocument(bookmark));
        if (!result) return leftAlone("the file is not a bookmark file Vexelo can read");

        std::error_code ignored;
        std::filesystem::create_directories(xbel.parent_path(), ignored);
        std::string temporary = file + ".XXXXXX";
        const int out = ::mkstemp(temporary.data());
        if (out < 0) return leftAlone(std::strerror(errno));
        const bool written = writeAll(out, *result) &&
                             ::fchmod(out, read ? read->mode : 0600) == 0 && ::fsync(out) == 0;
        ::close(out);
        if (!written) {
            ::unlink(temporary.c_str());
            return leftAlone("the new file could not be written");
        }
        struct stat current {};
        const bool present = ::lstat(file.c_str(), &current) == 0;
        const bool unchanged = read ? present && read->sameFileAs(current) : !present;
        if (!unchanged) {
            ::unlink(temporary.c_str());
            continue;
        }
        // The rename replaces the name itself: nothing is written through a link put there.
        if (::rename(temporary.c_str(), file.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            ::unlink(temporary.c_str());
            return leftAlone(why);
        }
        return {DesktopRecentNoteResult::written, {}};
    }
    return leftAlone("another program kept rewriting the file");
}

}  // namespace vexelo
