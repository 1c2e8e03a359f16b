/*
 * Owns one descriptor, with -1 standing for none. Moving hands the number over through release(),
 * which leaves the source at -1, so a single owner closes it.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace vexelo {

// An open file descriptor, closed on every path out of its scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            // The descriptor held so far is closed before the new one is taken; the self-check
            // keeps a self-move from closing it.
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset() {
        if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd = -1;
};

}  // namespace vexelo
