/*
 * Streams a tar archive through libarchive and writes out the single entry whose normalised path
 * equals the wanted member. Every entry header is walked to the end of the archive, even after the
 * member has been written, so a later duplicate or a path that leaves the folder still fails the
 * whole extraction. Failures are thrown as exceptions, and extractRuntimeMember() catches them
 * once to remove the file it created before passing them on.
 */
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeArchiveExtraction.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeError.h"
#include "Vexelo/Foundation/FileDescriptor.h"

namespace vexelo {

namespace {

// Lets unique_ptr free the libarchive reader on every way out, including a throw.
struct ArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

// "./package/bin/node", "package/bin/node/" and "package/bin/node" name one member.
std::string_view memberName(std::string_view path) {
    while (path.substr(0, 2) == "./") path.remove_prefix(2);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path;
}

// Compares whole components, so "package/../x" and "a/.." are refused while "..data/x" is not. The
// check is on the text alone: "a/../b" is refused although it would resolve inside the folder.
bool leavesItsFolder(std::string_view path) {
    if (!path.empty() && path.front() == '/') return true;
    while (!path.empty()) {
        const auto slash = path.find('/');
        if (path.substr(0, slash) == "..") return true;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return false;
}

// The reason belongs to the reader, so it is copied into the exception's message before unwinding
// frees the reader. libarchive may have no text for an error, hence the fallback.
[[noreturn]] void failReading(archive* reader) {
    const char* reason = archive_error_string(reader);
    throw BrowserAutomationRuntimeError(std::string("Could not read the runtime archive: ") +
                                        (reason ? reason : "unknown error") + ".");
}

// Writes the data of the reader's current entry to `out`, which must be positioned at its start. A
// warning status counts as a failure here, unlike for entry headers, so doubtful contents are not
// kept.
void copyData(archive* reader, int out) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t written = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return;
        if (status != ARCHIVE_OK) failReading(reader);
        // Sparse members leave holes between blocks.
        if (offset != written && ::lseek(out, offset, SEEK_SET) < 0)
            throw BrowserAutomationRuntimeError(std::string("Could not write the runtime: ") +
                                                std::strerror(errno) + ".");
        const char* bytes = static_cast<const char*>(block);
        std::size_t left = size;
        // write() may accept only part of a block, so the pointer and the remaining count move on
        // by what was taken.
        while (left > 0) {
            const ssize_t n = ::write(out, bytes, left);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                throw BrowserAutomationRuntimeError(std::string("Could not write the runtime: ") +
                                                    std::strerror(errno) + ".");
            bytes += n;
            left -= static_cast<std::size_t>(n);
        }
        // The end of this block is where the descriptor now stands. With a block of 512 bytes at
        // offset 0 and the next one at 4096, `written` is 512 and the next round seeks over the
        // gap.
        written = offset + static_cast<la_int64_t>(size);
    }
}

}  // namespace

// `member` is compared as given while entry paths are normalised, so pass it without a leading
// "./" or a trailing slash.
void extractRuntimeMember(const std::filesystem::path& archivePath, const std::string& member,
                          const std::filesystem::path& destination) {
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 1 << 20) != ARCHIVE_OK)
        failReading(reader.get());
    bool extracted = false;
    try {
        for (;;) {
            archive_entry* entry = nullptr;
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF) break;
            // A warning still delivers a usable entry header, so the walk goes on.
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) failReading(reader.get());
            const char* rawPath = archive_entry_pathname(entry);
            const std::string_view path = rawPath ? rawPath : "";
            // Comes before the name comparison so that it applies to entries that are never
            // written, too.
            if (leavesItsFolder(path))
                throw BrowserAutomationRuntimeError(
                    "The runtime archive holds an entry outside its folder: " + std::string(path) +
                    ".");
            if (memberName(path) != member) continue;
            if (extracted)
                throw BrowserAutomationRuntimeError(
                    "The runtime archive holds its Node executable twice.");
            // A hard link is marked by its target and has no file type of its own, so the type
            // check alone would not be enough.
            if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) ||
                archive_entry_filetype(entry) != AE_IFREG)
                throw BrowserAutomationRuntimeError(
                    "The runtime archive holds its Node executable as a link or a special file, "
                    "not as a file.");
            // O_EXCL makes an existing destination an error instead of overwriting it, and a link
            // placed at that name is not followed.
            FileDescriptor out(::open(destination.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
            if (!out.valid())
                throw BrowserAutomationRuntimeError(std::string("Could not write the runtime: ") +
                                                    std::strerror(errno) + ".");
            // Set only once the file has been created here and before any data is written. The
            // handler below therefore removes a partial file, but leaves alone a file that was
            // already there and made open() fail.
            extracted = true;
            copyData(reader.get(), out.get());
            if (::fsync(out.get()) != 0)
                throw BrowserAutomationRuntimeError(std::string("Could not write the runtime: ") +
                                                    std::strerror(errno) + ".");
        }
    } catch (...) {
        if (extracted) ::unlink(destination.c_str());
        throw;
    }
    if (!extracted)
        throw BrowserAutomationRuntimeError(
            "The verified archive did not contain its Node executable.");
}

}  // namespace vexelo
