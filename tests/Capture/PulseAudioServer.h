#pragma once

// A PulseAudio server of a test's own, with no hardware behind it.

#include <fcntl.h>
#include <linux/sockios.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ServerProcess.h"

extern char** environ;

namespace vexelo::test {

// A PulseAudio server of our own: a null sink and a 440 Hz sine source of amplitude 0.5, on a
// socket in a private folder that PULSE_SERVER names while it runs. Without `microphone` the
// sink's monitor is its only source.
class PulseAudioServer {
public:
    static bool isInstalled() { return std::system("command -v pulseaudio >/dev/null 2>&1") == 0; }

    static std::unique_ptr<PulseAudioServer> start(bool microphone = true) {
        namespace fs = std::filesystem;
        std::error_code noTemporaryFolder;
        std::string pattern =
            (fs::temp_directory_path(noTemporaryFolder) / "vexelo-pulse-XXXXXX").string();
        // The socket's path must fit an address; a longer temporary folder starts no server.
        if (noTemporaryFolder || pattern.size() + 8 > sizeof(sockaddr_un{}.sun_path) ||
            !::mkdtemp(pattern.data()))
            return nullptr;
        const fs::path folder = pattern;
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all);
        const std::string socket = (folder / "native").string();
        std::ofstream script(folder / "server.pa");
        script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket
               << "\n"
               << "load-module module-null-sink sink_name=vexelo_null\n";
        if (microphone)
            script << "load-module module-sine-source source_name=vexelo_sine frequency=440 "
                      "rate=48000\n"
                   << "set-default-source vexelo_sine\n";
        script.close();
        // Everything the child needs is made before the fork: between fork and exec a child of
        // this threaded process may only make system calls (a lock another thread held at the
        // fork, stderr's or the environment's, would never be released in it).
        // The server joins no session bus: on a desktop's bus, or on one that a bus launcher
        // starts for the display it would find (dbus-launch, of dbus-x11), the desktop's sound
        // server or another test's holds the name it asks for, and it ends at once. Without an
        // address or a display it finds none and runs on without.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text = *entry;
            if (!text.starts_with("PULSE_RUNTIME_PATH=") && !text.starts_with("XDG_RUNTIME_DIR=") &&
                !text.starts_with("HOME=") && !text.starts_with("DBUS_") &&
                !text.starts_with("DISPLAY="))
                environment.emplace_back(text);
        }
        environment.push_back("PULSE_RUNTIME_PATH=" + (folder / "runtime").string());
        environment.push_back("XDG_RUNTIME_DIR=" + (folder / "runtime").string());
        environment.push_back("HOME=" + folder.string());
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string scriptPath = (folder / "server.pa").string();
        std::string arguments[] = {"pulseaudio",     "-n", "--daemonize=no", "--exit-idle-time=-1",
                                   "--system=false", "-F", scriptPath,       "--log-target=stderr"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int log =
            ::open((folder / "server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t parent = ::getpid();
        const pid_t pid = log >= 0 && devNull >= 0 ? ::fork() : -1;
        if (pid == 0) {
            endWithParent(parent);
            // A group of its own: a test may stop the server, and a stopped member of a process
            // group left without a parent outside it makes the kernel hang up the whole group,
            // every test CTest runs beside this one included.
            ::setpgid(0, 0);
            // Nothing of the server's reaches the test's output, which CTest reads to its end.
            ::dup2(log, 2);
            ::dup2(devNull, 1);
            ::execvpe("pulseaudio", argv.data(), envp.data());
            ::_exit(127);
        }
        if (log >= 0) ::close(log);
        if (devNull >= 0) ::close(devNull);
        if (pid < 0) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            return nullptr;
        }
        auto server = std::unique_ptr<PulseAudioServer>(new PulseAudioServer(pid, folder, socket));
        // The server is ready once it accepts on its socket: the file appears when the socket
        // is bound, before it listens, and a client that comes then is refused.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!accepts(socket)) {
            if (::waitpid(pid, nullptr, WNOHANG) != 0) {
                // Reaped: its number may already be another process's.
                server->m_pid = 0;
                return nullptr;
            }
            if (std::chrono::steady_clock::now() > deadline) return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        return server;
    }

    // A server that lives as long as the process, started before Qt's audio engine first
    // connects (it reads PULSE_SERVER then). No exit handler ends it: at exit it is held still
    // and its folder removed, and the kernel kills it once the process has gone. Qt ends its two
    // audio engines during exit without the lock their threads dispatch under, the device list's
    // only in Qt Multimedia's own teardown, after every exit handler: a server ended by a handler
    // gave that engine's thread its hang-up to handle while the engine was freed, and the program
    // crashed now and then after its tests had passed. Null when it could not start.
    static PulseAudioServer* startUntilExit(bool microphone = true) {
        static PulseAudioServer* kept = nullptr;
        if (kept) return kept;
        kept = start(microphone).release();
        if (kept) std::atexit([] { kept->holdUntilTheProcessEnds(); });
        return kept;
    }

    ~PulseAudioServer() {
        ::unsetenv("PULSE_SERVER");
        stopServerProcess(m_pid);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Stops the server where it is (it answers nothing until it is ended), so that clients that
    // close their streams now hear nothing back, and waits until this process's connections to
    // it have read all it sent before; false when they had not within `limit`. Its end wakes it.
    bool hold(std::chrono::milliseconds limit = std::chrono::seconds(2)) const {
        if (m_pid <= 0) return false;
        ::kill(m_pid, SIGSTOP);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (unreadBytes() > 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    const std::string& socket() const { return m_socket; }
    pid_t pid() const { return m_pid; }

private:
    // Stopped, it answers nothing more; the kernel ends it with this process (endWithParent).
    void holdUntilTheProcessEnds() {
        if (m_pid > 0) ::kill(m_pid, SIGSTOP);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // What the server sent to this process's connections that they have not read yet.
    std::size_t unreadBytes() const {
        std::size_t unread = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            const int fd = std::atoi(entry.path().filename().c_str());
            sockaddr_un peer{};
            socklen_t length = sizeof peer;
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
                peer.sun_family != AF_UNIX || m_socket != peer.sun_path)
                continue;
            int queued = 0;
            if (::ioctl(fd, SIOCINQ, &queued) == 0 && queued > 0) unread += std::size_t(queued);
        }
        return unread;
    }

    static bool accepts(const std::string& socket) {
        sockaddr_un address{};
        if (socket.size() >= sizeof(address.sun_path)) return false;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const bool accepted =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        return accepted;
    }

    PulseAudioServer(pid_t pid, std::filesystem::path folder, std::string socket)
        : m_pid(pid), m_folder(std::move(folder)), m_socket(std::move(socket)) {}
    pid_t m_pid;
    std::filesystem::path m_folder;
    std::string m_socket;
};

}  // namespace vexelo::test
