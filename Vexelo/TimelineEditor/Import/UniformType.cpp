/*
 * Finds a file's content type by two independent routes: from its first 4096 bytes, matched
 * against known signatures, or from its extension, looked up in a fixed table. Both routes give an
 * identifier string wrapped in a UniformType, and conformance is worked out on demand by climbing
 * that same table from parent to parent. The table is built on first use and never changed, so it
 * is the one piece of shared state. Neither route falls back to the other; a caller that wants
 * both has to combine them. An unrecognised type is an empty optional, while a file that cannot be
 * read throws.
 */
#include "Vexelo/TimelineEditor/Import/UniformType.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace vexelo {

namespace {

// One row of the table. The views own nothing, so they must point at text that lives as long as
// the program, as string literals do. Extensions are written in lower case without the dot,
// because the lookup lowers only the text it is asked for.
struct TypeEntry {
    std::string_view identifier;
    std::vector<std::string_view> parents;
    std::vector<std::string_view> extensions;
};

// Parents before children is not required; conformance walks the table by identifier.
const std::vector<TypeEntry>& typeTable() {
    // Pointers handed out by entryFor point into this vector, which stays valid because it is
    // const and static. Some types have two lines of descent: com.apple.m4a-audio reaches
    // public.mpeg-4 through public.mpeg-4-audio, so it conforms to public.movie as well as
    // public.audio.
    static const std::vector<TypeEntry> table = {
        {"public.item", {}, {}},
        {"public.content", {}, {}},
        {"public.data", {"public.item"}, {}},
        {"public.audiovisual-content", {"public.data", "public.content"}, {}},
        {"public.movie", {"public.audiovisual-content"}, {}},
        {"public.video", {"public.movie"}, {}},
        {"public.audio", {"public.audiovisual-content"}, {}},
        {"public.mpeg-4", {"public.movie"}, {"mp4", "mpeg4"}},
        {"com.apple.quicktime-movie", {"public.movie"}, {"mov", "qt"}},
        {"com.apple.m4v-video", {"public.movie"}, {"m4v"}},
        {"public.avi", {"public.movie"}, {"avi", "vfw"}},
        {"public.mpeg", {"public.movie"}, {"mpg", "mpeg", "mpe", "m75", "m15"}},
        {"public.mpeg-2-video", {"public.movie"}, {"m2v"}},
        {"public.mpeg-2-transport-stream", {"public.movie"}, {"ts", "mts", "m2ts"}},
        {"public.3gpp", {"public.movie"}, {"3gp", "3gpp"}},
        {"public.3gpp2", {"public.movie"}, {"3g2", "3gp2"}},
        {"org.webmproject.webm", {"public.movie"}, {"webm"}},
        {"org.matroska.mkv", {"public.movie"}, {"mkv"}},
        {"public.mpeg-4-audio", {"public.mpeg-4", "public.audio"}, {}},
        {"com.apple.m4a-audio", {"public.mpeg-4-audio"}, {"m4a"}},
        {"public.mp3", {"public.audio"}, {"mp3"}},
        {"com.microsoft.waveform-audio", {"public.audio"}, {"wav", "wave"}},
        {"public.aiff-audio", {"public.audio"}, {"aif", "aiff"}},
        {"public.image", {"public.data", "public.content"}, {}},
        {"public.png", {"public.image"}, {"png"}},
        {"public.jpeg", {"public.image"}, {"jpg", "jpeg", "jpe"}},
        {"com.compuserve.gif", {"public.image"}, {"gif"}},
        {"org.webmproject.webp", {"public.image"}, {"webp"}},
        {"public.svg-image", {"public.image"}, {"svg"}},
        {"public.tiff", {"public.image"}, {"tif", "tiff"}},
        {"com.microsoft.bmp", {"public.image"}, {"bmp"}},
        {"public.heic", {"public.image"}, {"heic"}},
        {"public.text", {"public.data", "public.content"}, {}},
        {"public.plain-text", {"public.text"}, {"txt", "text"}},
        {"public.json", {"public.text"}, {"json"}},
        {"public.xml", {"public.text"}, {"xml"}},
        {"com.adobe.pdf", {"public.data", "public.content"}, {"pdf"}},
    };
    return table;
}

const TypeEntry* entryFor(std::string_view identifier) {
    for (const TypeEntry& entry : typeTable())
        if (entry.identifier == identifier) return &entry;
    return nullptr;
}

// Depth-first climb through the parents. Testing equality before the lookup lets an identifier
// absent from the table still conform to itself. For public.png against public.data: no match at
// depth 0, public.image at depth 1, public.data at depth 2, so true.
bool conforms(std::string_view type, std::string_view target, int depth) {
    if (type == target) return true;
    // The table is shallow; the bound only guards against a cycle slipped into it.
    if (depth > 16) return false;
    const TypeEntry* entry = entryFor(type);
    if (!entry) return false;
    return std::any_of(entry->parents.begin(), entry->parents.end(), [&](std::string_view parent) {
        return conforms(parent, target, depth + 1);
    });
}

// Changes A to Z alone and leaves other bytes as they are, so the result does not depend on the
// locale and UTF-8 text stays intact.
std::string lowercasedASCII(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// substr clamps to the bytes there are, so input shorter than the prefix compares unequal instead
// of being read past its end.
bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// Takes the four-character major brand of an "ftyp" box. Short brands are padded with spaces,
// which is why "qt  " has two. The prefix tests accept whole families, such as "3gp4" and "3gp5",
// and a brand not named here, such as "isom", counts as plain MPEG-4.
std::optional<UniformType> typeOfMPEG4Brand(std::string_view brand) {
    if (brand == "qt  ") return UniformType("com.apple.quicktime-movie");
    if (brand == "M4A " || brand == "M4B ") return UniformType("com.apple.m4a-audio");
    if (startsWith(brand, "M4V")) return UniformType("com.apple.m4v-video");
    if (startsWith(brand, "3gp")) return UniformType("public.3gpp");
    if (startsWith(brand, "3g2")) return UniformType("public.3gpp2");
    if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1")
        return UniformType("public.heic");
    // AVIF and other still-image brands are not in the table.
    if (brand == "avif" || brand == "avis") return std::nullopt;
    return UniformType("public.mpeg-4");
}

// Tests run from distinctive signatures to loose ones, and the first match wins, so the order
// matters: a GIF begins with 0x47, the byte the transport stream test looks for.
std::optional<UniformType> typeOfLeadingBytes(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n"sv)) return UniformType::png();
    if (startsWith(bytes, "\xFF\xD8\xFF"sv)) return UniformType::jpeg();
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return UniformType::gif();
    // The sv suffix keeps the zero byte inside each literal; as plain C strings they would end at
    // it and "MM" alone would pass for TIFF.
    if (startsWith(bytes, "II*\0"sv) || startsWith(bytes, "MM\0*"sv)) return UniformType::tiff();
    if (startsWith(bytes, "%PDF-")) return UniformType("com.adobe.pdf");
    // RIFF is a shared container: bytes 4 to 7 hold a size and bytes 8 to 11 name the form. An
    // unknown form ends the search here rather than trying the looser tests below.
    if (startsWith(bytes, "RIFF") && bytes.size() >= 12) {
        const std::string_view form = bytes.substr(8, 4);
        if (form == "WEBP") return UniformType::webP();
        if (form == "WAVE") return UniformType("com.microsoft.waveform-audio");
        if (form == "AVI ") return UniformType("public.avi");
        return std::nullopt;
    }
    if (startsWith(bytes, "FORM") && bytes.size() >= 12) {
        const std::string_view form = bytes.substr(8, 4);
        if (form == "AIFF" || form == "AIFC") return UniformType("public.aiff-audio");
        return std::nullopt;
    }
    // An MPEG-4 or QuickTime file opens with a box: a size in bytes 0 to 3, its type in 4 to 7,
    // and for "ftyp" the major brand in 8 to 11.
    if (bytes.size() >= 12) {
        const std::string_view box = bytes.substr(4, 4);
        if (box == "ftyp") return typeOfMPEG4Brand(bytes.substr(8, 4));
        // QuickTime files may lack an "ftyp" box and start straight with one of these.
        if (box == "moov" || box == "mdat" || box == "wide" || box == "free" || box == "pnot")
            return UniformType::quickTimeMovie();
    }
    // WebM and Matroska share this EBML signature; the document type near the start of the header
    // tells them apart.
    if (startsWith(bytes, "\x1A\x45\xDF\xA3"sv)) {
        const std::string_view header = bytes.substr(0, 64);
        if (header.find("webm") != std::string_view::npos)
            return UniformType("org.webmproject.webm");
        return UniformType("org.matroska.mkv");
    }
    if (startsWith(bytes, "\x00\x00\x01\xBA"sv)) return UniformType("public.mpeg");
    // Transport stream packets are 188 bytes long and each starts with 0x47, so two sync bytes one
    // packet apart are required. The size test makes index 188 valid.
    if (bytes.size() > 188 && bytes[0] == 0x47 && bytes[188] == 0x47)
        return UniformType("public.mpeg-2-transport-stream");
    if (startsWith(bytes, "ID3")) return UniformType("public.mp3");
    // An MP3 without an ID3 tag starts directly with a frame header. The casts matter where char
    // is signed, since a 0xFF byte would then compare as -1.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF) {
        const auto second = static_cast<unsigned char>(bytes[1]);
        if (second == 0xFB || second == 0xF3 || second == 0xF2) return UniformType("public.mp3");
    }
    // SVG is text: an optional byte-order mark and blank space, then markup with an <svg
    // element early on.
    std::string_view text = bytes;
    if (startsWith(text, "\xEF\xBB\xBF"sv)) text.remove_prefix(3);
    while (!text.empty() &&
           (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n'))
        text.remove_prefix(1);
    if (startsWith(text, "<") && text.find("<svg") != std::string_view::npos)
        return UniformType::svg();
    return std::nullopt;
}

// Callers save errno before closing the descriptor, because close may overwrite it, and pass the
// saved value here.
[[noreturn]] void throwFileError(const std::filesystem::path& file, int error) {
    throw std::filesystem::filesystem_error("cannot read the file's content type", file,
                                            std::error_code(error, std::generic_category()));
}

}  // namespace

bool UniformType::conformsTo(const UniformType& other) const {
    return conforms(m_identifier, other.m_identifier, 0);
}

// The identifiers in these factories must match the table's spelling exactly, or the type would
// conform to nothing but itself.
UniformType UniformType::data() {
    return UniformType("public.data");
}
UniformType UniformType::image() {
    return UniformType("public.image");
}
UniformType UniformType::movie() {
    return UniformType("public.movie");
}
// No table entry has public.video as a parent, so an MPEG-4 movie conforms to movie() but not to
// this.
UniformType UniformType::video() {
    return UniformType("public.video");
}
UniformType UniformType::audio() {
    return UniformType("public.audio");
}
UniformType UniformType::mpeg4Movie() {
    return UniformType("public.mpeg-4");
}
UniformType UniformType::quickTimeMovie() {
    return UniformType("com.apple.quicktime-movie");
}
UniformType UniformType::png() {
    return UniformType("public.png");
}
UniformType UniformType::jpeg() {
    return UniformType("public.jpeg");
}
UniformType UniformType::gif() {
    return UniformType("com.compuserve.gif");
}
UniformType UniformType::webP() {
    return UniformType("org.webmproject.webp");
}
UniformType UniformType::svg() {
    return UniformType("public.svg-image");
}
UniformType UniformType::tiff() {
    return UniformType("public.tiff");
}
UniformType UniformType::plainText() {
    return UniformType("public.plain-text");
}

// A listed extension whose type does not conform is passed over and the search goes on. "PNG" is
// lowered to "png" and gives public.png when an image is wanted, but none when a movie is.
std::optional<UniformType> UniformType::fromFilenameExtension(std::string_view extension,
                                                              const UniformType& conformingTo) {
    if (extension.empty()) return std::nullopt;
    const std::string wanted = lowercasedASCII(extension);
    for (const TypeEntry& entry : typeTable()) {
        const bool listed = std::find(entry.extensions.begin(), entry.extensions.end(), wanted) !=
                            entry.extensions.end();
        if (!listed) continue;
        UniformType type{std::string(entry.identifier)};
        if (type.conformsTo(conformingTo)) return type;
    }
    return std::nullopt;
}

std::optional<UniformType> contentTypeOfFile(const std::filesystem::path& file) {
    // Without O_NONBLOCK opening a FIFO waits for a writer that may never come.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throwFileError(file, errno);
    // Examining the open descriptor rather than the path ensures that the file checked is the one
    // read.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throwFileError(file, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throwFileError(file, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    // Non-blocking mode was wanted for the open alone; the reads below should wait for data, as
    // EAGAIN would be thrown as an error.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        throwFileError(file, error);
    }
    std::array<char, 4096> buffer{};
    std::size_t filled = 0;
    // A read may return fewer bytes than asked for, so this repeats until the buffer is full or
    // the file ends. An interrupted read is retried.
    while (filled < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throwFileError(file, error);
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // The view covers just the bytes read, not the zeros after them. An empty file gives an empty
    // view and so no type.
    return typeOfLeadingBytes(std::string_view(buffer.data(), filled));
}

std::string filenameExtension(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const std::size_t dot = name.rfind('.');
    // A dot at index 0 marks a hidden file, not an extension. "a.tar.gz" gives "gz", ".a.png"
    // gives "png", and "name." gives an empty string.
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

}  // namespace vexelo
