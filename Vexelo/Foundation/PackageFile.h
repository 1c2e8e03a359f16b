#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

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
// mode of the one it replaces; a new file gets the umask's. Temporaries that an interrupted
// earlier write of the same file left behind are removed.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Reads a whole regular file of at most `limit` bytes; also removes the file's stale
// temporaries.
std::string readFileText(const std::filesystem::path& path,
                         std::size_t limit = maximumReadFileSize);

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

}  // namespace vexelo
