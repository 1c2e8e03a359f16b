/*
 * Hashes whole files through one shared loop, digestOf(), which feeds QCryptographicHash chunk by
 * chunk. sha256Hex() turns the raw digest into text, while matchesIntegrity() decodes the expected
 * text to raw bytes and compares those.
 */
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeFileDigest.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <cerrno>
#include <cstring>
#include <vector>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeError.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace {

constexpr std::size_t digestChunkBytes = std::size_t{1} << 20;

// Returns raw digest bytes, 32 for SHA-256 and 64 for SHA-512, not hexadecimal text. An empty file
// is valid input and gives the digest of no data.
QByteArray digestOf(const std::filesystem::path& file, QCryptographicHash::Algorithm algorithm) {
    const FileDescriptor input = openRegularFileForReading(file);
    QCryptographicHash hash(algorithm);
    std::vector<char> chunk(digestChunkBytes);
    for (;;) {
        const ssize_t n = ::read(input.get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw FileError("Could not read " + file.string() + ": " + std::strerror(errno) + ".");
        if (n == 0) break;
        hash.addData(QByteArrayView(chunk.data(), n));
    }
    return hash.result();
}

}  // namespace

std::string sha256Hex(const std::filesystem::path& file) {
    return digestOf(file, QCryptographicHash::Sha256).toHex().toStdString();
}

bool matchesIntegrity(const std::filesystem::path& file, const std::string& integrity) {
    const auto dash = integrity.find('-');
    const std::string algorithm = integrity.substr(0, dash);
    // Without a dash the expected digest stays empty, so its size of 0 fails the length check
    // below.
    const QByteArray expected =
        dash == std::string::npos
            ? QByteArray()
            : QByteArray::fromBase64(QByteArray::fromStdString(integrity.substr(dash + 1)));
    const bool sha512 = algorithm == "sha512";
    // The text is checked before the file is opened, so a malformed one costs no reading. The
    // length is that of the decoded bytes: the 88 base64 characters of a sha512 text must give 64.
    if ((!sha512 && algorithm != "sha256") || expected.size() != (sha512 ? 64 : 32))
        throw BrowserAutomationRuntimeError("The runtime's expected digest \"" + integrity +
                                            "\" is not a sha256 or sha512 integrity.");
    return digestOf(file, sha512 ? QCryptographicHash::Sha512 : QCryptographicHash::Sha256) ==
           expected;
}

}  // namespace vexelo
