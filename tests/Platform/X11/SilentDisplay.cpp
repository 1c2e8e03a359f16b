/*
 * Claims a display number, listens on its socket and has a thread answer each client in the chosen
 * unhelpful way. start() holds both the lock file and the listener before the constructor launches
 * the thread, so a client can connect as soon as start() returns. The thread alone fills m_held
 * until the destructor has written to the m_stop pipe and joined it.
 */
#include "SilentDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace vexelo::test {

namespace {

std::string lockFile(int number) {
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

// The abstract name xcb tries first on Linux; nothing is left on disk.
int listenAsDisplay(int number) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    // The name starts at the second byte: the first stays zero from the initialiser, which is what
    // makes a Linux socket name abstract.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // In an abstract name every byte within the length counts, so this must be exact.
    // "/tmp/.X11-unix/X700" has 19 characters, which makes 20 bytes with the leading zero.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::unique_ptr<SilentDisplay> SilentDisplay::start(Answer answer) {
    for (int number = 700; number < 900; ++number) {
        // Taken as an X server takes it: a server starting meanwhile passes this number by.
        const int lock = ::open(lockFile(number).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (lock < 0) continue;
        char pid[16];
        // Eleven characters, as X lock files hold: 4321 becomes six spaces, the four digits and a
        // newline.
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", int(::getpid()));
        const bool written = ::write(lock, pid, size_t(length)) == length;
        ::close(lock);
        const int listener = written ? listenAsDisplay(number) : -1;
        if (listener < 0) {
            ::unlink(lockFile(number).c_str());
            continue;
        }
        return std::unique_ptr<SilentDisplay>(new SilentDisplay(number, listener, answer));
    }
    return nullptr;
}

SilentDisplay::SilentDisplay(int number, int listener, Answer answer)
    : m_number(number), m_listener(listener), m_answer(answer) {
    if (::pipe2(m_stop, O_CLOEXEC) != 0) m_stop[0] = m_stop[1] = -1;
    // Started last, because serve() reads m_stop.
    m_thread = std::thread([this] { serve(); });
}

SilentDisplay::~SilentDisplay() {
    const char byte = 1;
    if (m_stop[1] >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(m_stop[1], &byte, 1);
    }
    // The descriptors may be closed only after the thread that polls them has ended.
    m_thread.join();
    for (const int fd : m_held) ::close(fd);
    for (const int fd : {m_listener, m_stop[0], m_stop[1]})
        if (fd >= 0) ::close(fd);
    ::unlink(lockFile(m_number).c_str());
}

void SilentDisplay::serve() {
    for (;;) {
        pollfd watched[] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) continue;
        if (watched[1].revents) return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // The client's setup request (12 bytes and its authorisation) is there by now or soon;
        // what it holds does not matter.
        pollfd request{client, POLLIN, 0};
        // A client that sends nothing within a second is answered all the same.
        if (::poll(&request, 1, 1000) > 0) {
            char ignored[512];
            [[maybe_unused]] const ssize_t n = ::read(client, ignored, sizeof ignored);
        }
        switch (m_answer) {
            case Answer::nothing:
                break;
            case Answer::halfASetupReply: {
                // Success, protocol 11.0, and 65535 words of setup data to follow.
                const unsigned char header[] = {1, 0, 11, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0};
                [[maybe_unused]] const ssize_t n = ::write(client, header, sizeof header);
                break;
            }
            case Answer::noiseThenHangUp: {
                const char noise[] = "HTTP/1.1 400 Bad Request\r\n\r\n";
                [[maybe_unused]] const ssize_t n = ::write(client, noise, sizeof noise - 1);
                ::close(client);
                // Skips m_held, or the destructor would close this descriptor number a second
                // time.
                continue;
            }
        }
        m_held.push_back(client);
    }
}

}  // namespace vexelo::test
