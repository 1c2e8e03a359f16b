#pragma once

// Ends a server process a test started, whatever state it is in.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace vexelo::test {

// Called in a server's child before its exec: the server is killed when the test process ends,
// however it ends. A server left running would hold the test's output open, and CTest, which
// reads it to its end, would wait for it until the entry's timeout.
inline void endWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent ended before the request was made.
    if (::getppid() != parent) ::_exit(127);
}

// Asks the server to end with SIGTERM and reaps it; one that has not ended after `grace`
// (stopped, starved or stuck in its own shutdown) is killed, so a test never waits on it
// forever. Nothing for a pid of 0 or less (never started, or already reaped).
//
// The signals go through a handle on the process, never to its number: a process that is not
// this one's child (a helper another program started) is reaped by someone else the moment it
// ends, and its number may then be any other process's. The handle is taken while the number is
// still this process's own: a child not yet reaped, or a peer just seen alive.
inline void stopServerProcess(pid_t pid,
                              std::chrono::milliseconds grace = std::chrono::seconds(5)) {
    if (pid <= 0) return;
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle >= 0) {
        const auto signal = [handle](int number) {
            ::syscall(SYS_pidfd_send_signal, handle, number, nullptr, 0);
        };
        signal(SIGTERM);
        // A stopped process keeps SIGTERM pending until it runs again.
        signal(SIGCONT);
        // The handle becomes readable when the process ends: waited on, not polled.
        pollfd ended{handle, POLLIN, 0};
        int ready;
        do ready = ::poll(&ended, 1, static_cast<int>(grace.count()));
        while (ready < 0 && errno == EINTR);
        if (ready <= 0) signal(SIGKILL);
        ::close(handle);
    } else if (::waitpid(pid, nullptr, WNOHANG) == 0) {
        // A kernel without process handles: only a child still running, whose number cannot be
        // another's until it is reaped below, is signalled by number.
        ::kill(pid, SIGKILL);
    }
    // Reaps a child; for any other process this fails at once.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace vexelo::test
