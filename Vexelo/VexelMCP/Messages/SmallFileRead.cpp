/*
 * Opens a path without blocking, checks through the open descriptor that it is a regular file
 * within the bound, then reads it in chunks up to end of file. Type and size come from the
 * descriptor rather than the path, so they describe the very file that is read. A failing system
 * call or check comes back as a SmallFileRefusal value with its reason instead of an exception.
 */
#include "Vexelo/VexelMCP/Messages/SmallFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexelo {

namespace {

const char* kindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a file";
}

// Closes the file on whichever return path readSmallFile takes. Copying is deleted because two
// owners would close the same descriptor number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::variant<std::string, SmallFileRefusal> readSmallFile(const std::filesystem::path& path,
                                                          std::size_t limit) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer that may never come.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        // Saved before the reason string is built, since that work may change errno. Only ENOENT
        // counts as missing; a file that exists but may not be opened does not.
        const int error = errno;
        return SmallFileRefusal{std::strerror(error), error == ENOENT};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return SmallFileRefusal{std::strerror(errno)};
    if (!S_ISREG(info.st_mode))
        return SmallFileRefusal{std::string("it is ") + kindName(info.st_mode) +
                                ", not a regular file"};
    const std::string tooLarge = "it is larger than " + std::to_string(limit) + " bytes";
    if (static_cast<std::uintmax_t>(info.st_size) > limit) return SmallFileRefusal{tooLarge};
    std::string text;
    char chunk[16384];
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return SmallFileRefusal{std::strerror(errno)};
        // A count of 0 is end of file, so an empty file gives an empty string, not a refusal.
        if (count == 0) return text;
        // A file that grows while it is read is held to the bound too.
        if (text.size() + static_cast<std::size_t>(count) > limit)
            return SmallFileRefusal{tooLarge};
        text.append(chunk, static_cast<std::size_t>(count));
    }
}

}  // namespace vexelo
