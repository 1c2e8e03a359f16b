#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FileDescriptor.h"

namespace vexelo {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most a document read into memory may hold; anything larger is refused rather than read.
inline constexpr std::size_t maximumReadFileSize = std::size_t{512} << 20;

// The part of a temporary file's name that marks it as ours: ".<name>.vexelo-tmp-<random>".
inline constexpr std::string_view temporaryFileMarker = ".vexelo-tmp-";

// Opens an existing file for reading, refusing anything but a regular file (a FIFO, a device
// or a folder) before a read could block or never end. Fails with FileError saying why.
FileDescriptor openRegularFileForReading(const std::filesystem::path& path);

// Writes through a temporary file in the same folder, flushed to disk and renamed over the
// target, so a reader sees the old file or the new one, never a torn one. The file keeps the
// mode and the owner of the one it replaces; a new file gets `newFileMode`, or the umask's.
// Temporaries that an interrupted earlier write of the same file left behind are removed.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::optional<mode_t> newFileMode = std::nullopt);

// The same, with the contents handed over in pieces, so a large file needs no buffer of its
// size. Nothing replaces the target before commit(); a writer that is destroyed uncommitted
// (a failure part-way) removes its temporary and leaves the old file as it was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& path,
                              std::optional<mode_t> newFileMode = std::nullopt);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::string_view text);
    void commit();

private:
    [[noreturn]] void fail(std::string_view what, int error);
    void discard();

    std::filesystem::path m_path;
    FileDescriptor m_folder;
    FileDescriptor m_file;
    std::string m_temporary;
    std::optional<mode_t> m_keptMode;
    std::optional<std::pair<uid_t, gid_t>> m_keptOwner;
};

// Removes `path` when it is a file an interrupted write left: a regular file only, never
// through a link, and never one that a write in progress holds locked. True when removed.
bool removeAbandonedFile(const std::filesystem::path& path);
// The same for the file `name` in the folder open as `folder`.
bool removeAbandonedFileAt(int folder, const char* name);

// Removes the temporaries that interrupted writes of `path` left beside it: regular files
// only, never through a link, and never one that a write in progress holds.
void removeAbandonedTemporaries(const std::filesystem::path& path);

// Reads a whole regular file of at most `limit` bytes; also removes the file's stale
// temporaries.
std::string readFileText(const std::filesystem::path& path,
                         std::size_t limit = maximumReadFileSize);

// How much text a streamed package file buffers before it writes.
inline constexpr std::size_t packageFileChunkBytes = std::size_t{64} << 10;

// The text of a package file: pretty-printed with sorted keys. Non-finite numbers and text that
// is not valid UTF-8 have no JSON form and fail with EncodingError naming where they stand.
std::string packageJSONText(const JSON& document);

// The same text written straight from a coded value, without building its tree:
// packageJSONText(encodeJSON(value)) byte for byte when the slashes are plain.
template <class T>
std::string packageJSONTextOf(const T& value, JSONTextWriter::Options options = {}) {
    std::string text;
    JSONTextWriter w(text, options);
    writeJSON(w, value);
    text += '\n';
    return text;
}

// Writes a package file atomically; on any failure the previous file stays as it was.
void writePackageJSON(const std::filesystem::path& path, const JSON& document);

// The text of packageJSONTextOf(value, options), written atomically to `path` as it is made,
// in pieces of a few dozen kilobytes. Fails with the writer's EncodingError or with FileError;
// either way the previous file stays as it was.
template <class T>
void writePackageJSONOf(const std::filesystem::path& path, const T& value,
                        JSONTextWriter::Options options = {}) {
    AtomicFileWriter file(path);
    std::string buffer;
    JSONTextWriter w(
        buffer, options, [&file](std::string_view piece) { file.write(piece); },
        packageFileChunkBytes);
    writeJSON(w, value);
    buffer += '\n';
    w.flush();
    file.commit();
}

}  // namespace vexelo
