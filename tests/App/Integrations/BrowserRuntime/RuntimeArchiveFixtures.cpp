/*
 * Builds gzip-compressed tar files through libarchive, hashes files, makes temporary folders and
 * describes the machine's own node for the runtime tests. An archive is written entry by entry,
 * header before data, and a libarchive failure along the way becomes a std::runtime_error. The
 * archive file is complete once writeRuntimeArchive has returned, so it can then be handed to
 * sha512Integrity, which reads it back from disk. The node's version is found by running the
 * binary once and is kept for the rest of the process.
 */
#include "RuntimeArchiveFixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace vexelo::test {

namespace fs = std::filesystem;

namespace {

struct WriterCloser {
    // Closing writes the archive's end and the rest of the gzip stream, so the file is whole only
    // after the writer is destroyed. This also runs when an exception leaves writeRuntimeArchive.
    void operator()(archive* writer) const {
        archive_write_close(writer);
        archive_write_free(writer);
    }
};

// libarchive's codes get lower as they get worse: ARCHIVE_WARN is -20, ARCHIVE_FAILED -25 and
// ARCHIVE_FATAL -30. A warning passes; the two below it throw.
void check(archive* writer, int status) {
    if (status < ARCHIVE_WARN) throw std::runtime_error(archive_error_string(writer));
}

}  // namespace

void writeRuntimeArchive(const fs::path& path, const std::vector<ArchiveEntry>& entries) {
    std::unique_ptr<archive, WriterCloser> writer(archive_write_new());
    check(writer.get(), archive_write_add_filter_gzip(writer.get()));
    // The machine's node is large; the tests need it packed, not packed small.
    check(writer.get(),
          archive_write_set_filter_option(writer.get(), "gzip", "compression-level", "1"));
    check(writer.get(), archive_write_set_format_pax_restricted(writer.get()));
    check(writer.get(), archive_write_open_filename(writer.get(), path.c_str()));
    for (const ArchiveEntry& e : entries) {
        // A fresh entry per pass keeps one entry's size or link target from carrying over to the
        // next.
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.path.c_str());
        archive_entry_set_perm(entry.get(), 0755);
        std::string bytes = e.contents;
        // A source path wins over `contents`. The bytes are gathered before the header is written
        // because the header states their number.
        if (!e.source.empty()) {
            std::ifstream in(e.source, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        switch (e.kind) {
            case ArchiveEntry::Kind::file:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_size(entry.get(), la_int64_t(bytes.size()));
                break;
            case ArchiveEntry::Kind::symlink:
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_symlink(entry.get(), e.contents.c_str());
                // A link's `contents` are its target and already stored in the header; left in
                // `bytes` they would also be written as data below.
                bytes.clear();
                break;
            case ArchiveEntry::Kind::hardlink:
                // A hard link stays a regular file by type; the target set next is what makes it a
                // link.
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_hardlink(entry.get(), e.contents.c_str());
                bytes.clear();
                break;
            case ArchiveEntry::Kind::folder:
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                bytes.clear();
                break;
        }
        check(writer.get(), archive_write_header(writer.get(), entry.get()));
        if (!bytes.empty() && archive_write_data(writer.get(), bytes.data(), bytes.size()) !=
                                  la_ssize_t(bytes.size()))
            throw std::runtime_error(archive_error_string(writer.get()));
    }
}

std::string sha512Integrity(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + file.string());
    QCryptographicHash hash(QCryptographicHash::Sha512);
    hash.addData(&in);
    return "sha512-" + hash.result().toBase64().toStdString();
}

fs::path makeTemporaryFolder(const std::string& name) {
    // mkdtemp replaces the six X's in place, so it needs a writable string, and the same string
    // then holds the folder's real path.
    std::string pattern = (fs::temp_directory_path() / ("vexelo-" + name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::string machineName() {
    utsname names{};
    ::uname(&names);
    return names.machine;
}

fs::path machineNode() {
    return VEXELO_NODE;
}

std::string machineNodeVersion() {
    static const std::string version = [] {
        QProcess node;
        node.start(QString::fromStdString(machineNode().string()), {QStringLiteral("--version")});
        node.waitForFinished(30000);
        // "v22.1.0\n" loses its newline to trimmed() and its "v" to mid(1), which leaves "22.1.0".
        return QString::fromUtf8(node.readAllStandardOutput()).trimmed().mid(1).toStdString();
    }();
    return version;
}

}  // namespace vexelo::test
