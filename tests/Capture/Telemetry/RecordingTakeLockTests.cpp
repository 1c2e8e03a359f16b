// A take's hold on its package, as openers in this process and in another see it, and what a
// killed take leaves.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <string>

#include "../../Support/TestMedia.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using testmedia::TemporaryFolder;

// A process of its own that holds the package as a take does (`stopped`: past its session file)
// until it is killed.
class TakeInAnotherProcess {
public:
    TakeInAnotherProcess(const fs::path& package, bool stopped) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            char said = 'x';
            try {
                const auto lock = RecordingTakeLock::acquire(package);
                if (stopped) lock->endRecording();
                said = 'y';
                (void)::write(ready[1], &said, 1);
                for (;;) ::pause();
            } catch (...) {
                (void)::write(ready[1], &said, 1);
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        char said = 0;
        m_holds = m_pid > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
        ::close(ready[0]);
    }
    ~TakeInAnotherProcess() { kill(); }
    bool holds() const { return m_holds; }
    void kill() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_holds = false;
};

fs::path makePackage(const TemporaryFolder& folder, const char* name) {
    const fs::path package = folder / name;
    fs::create_directories(package);
    return package;
}

// Every opener meets the take's hold, wherever the take runs: as recording until its session
// file is written, then as finishing while the last holder (the movies' rewrites) keeps it, and
// not at all once it is let go of, with its file gone.
TEST(RecordingTakeLock, OpenersSeeTheTakeRecordingThenFinishingThenGone) {
    TemporaryFolder folder;
    const fs::path package = makePackage(folder, "Take.vexelo");
    EXPECT_EQ(recordingTakeState(package), RecordingTakeState::none);

    auto lock = RecordingTakeLock::acquire(package);
    EXPECT_EQ(recordingTakeState(package), RecordingTakeState::recording);
    EXPECT_TRUE(isRecordedInThisProcess(package));
    EXPECT_TRUE(isRecordedInThisProcess(package.string() + "/./"));
    EXPECT_THROW(RecordingTakeLock::acquire(package), RecordingTakeLockError)
        << "a second take of the same package";
    // The rewrites keep it; the take itself is done.
    std::shared_ptr<RecordingTakeLock> rewrite = lock;
    lock->endRecording();
    lock.reset();
    EXPECT_EQ(recordingTakeState(package), RecordingTakeState::finishing);
    EXPECT_FALSE(isRecordedInThisProcess(package));
    EXPECT_FALSE(removeAbandonedRecordingTakeLock(package)) << "a held lock is no leftover";
    EXPECT_TRUE(fs::exists(package / recordingTakeLockFileName));
    rewrite.reset();
    EXPECT_EQ(recordingTakeState(package), RecordingTakeState::none);
    EXPECT_FALSE(fs::exists(package / recordingTakeLockFileName));
    // The package can be taken again.
    EXPECT_NO_THROW(RecordingTakeLock::acquire(package));
}

// A take of another process holds the package for this one as for its own; killed, it lets go
// of it, and what it left is a file without a lock, which only then is removed as a leftover.
TEST(RecordingTakeLock, ATakeOfAnotherProcessHoldsThePackageUntilItIsKilled) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "past its session file" : "recording");
        TemporaryFolder folder;
        const fs::path package = makePackage(folder, "Other.vexelo");
        TakeInAnotherProcess take(package, stopped);
        ASSERT_TRUE(take.holds());
        EXPECT_EQ(recordingTakeState(package),
                  stopped ? RecordingTakeState::finishing : RecordingTakeState::recording);
        EXPECT_FALSE(isRecordedInThisProcess(package));
        EXPECT_THROW(RecordingTakeLock::acquire(package), RecordingTakeLockError);
        EXPECT_FALSE(removeAbandonedRecordingTakeLock(package));

        take.kill();
        EXPECT_EQ(recordingTakeState(package), RecordingTakeState::none);
        ASSERT_TRUE(fs::exists(package / recordingTakeLockFileName)) << "what a kill leaves";
        EXPECT_TRUE(removeAbandonedRecordingTakeLock(package));
        EXPECT_FALSE(fs::exists(package / recordingTakeLockFileName));
    }
}

// What stands in the lock file's place and is no file a take made is no take: a FIFO is never
// waited on, and a link is never followed, nor removed.
TEST(RecordingTakeLock, WhatIsNoRegularFileIsNoTake) {
    TemporaryFolder folder;
    const fs::path fifo = makePackage(folder, "Fifo.vexelo");
    ASSERT_EQ(::mkfifo((fifo / recordingTakeLockFileName).c_str(), 0600), 0);
    EXPECT_EQ(recordingTakeState(fifo), RecordingTakeState::none);
    EXPECT_THROW(RecordingTakeLock::acquire(fifo), RecordingTakeLockError);

    const fs::path linked = makePackage(folder, "Link.vexelo");
    const fs::path elsewhere = folder / "elsewhere";
    std::ofstream(elsewhere) << "";
    fs::create_symlink(elsewhere, linked / recordingTakeLockFileName);
    EXPECT_EQ(recordingTakeState(linked), RecordingTakeState::none);
    EXPECT_THROW(RecordingTakeLock::acquire(linked), RecordingTakeLockError);
    EXPECT_FALSE(removeAbandonedRecordingTakeLock(linked));
    EXPECT_TRUE(fs::is_symlink(linked / recordingTakeLockFileName));
    EXPECT_EQ(recordingTakeState(folder / "Missing.vexelo"), RecordingTakeState::none);
}

// The hold keeps its folder: renamed, moved to another folder and even moved back, the package
// is found where it went, paths written beneath any of its places lead there, and this process
// knows it as its own take there and nowhere else, not at a new folder of its old name. Removed,
// it is found nowhere.
TEST(RecordingTakeLock, TheHoldFollowsItsPackageAndLosesItOnceRemoved) {
    TemporaryFolder folder;
    const fs::path first = makePackage(folder, "Take.vexelo");
    const fs::path second = folder / "Take renamed.vexelo";
    const fs::path third = folder / "Elsewhere" / "Take.vexelo";
    fs::create_directories(third.parent_path());
    const auto lock = RecordingTakeLock::acquire(first);
    EXPECT_EQ(lock->packageNow(), first);

    fs::rename(first, second);
    fs::create_directories(first);
    EXPECT_EQ(lock->packageNow(), second);
    EXPECT_EQ(lock->whereNow(first / "recording.mov"), second / "recording.mov");
    EXPECT_TRUE(isRecordedInThisProcess(second));
    EXPECT_FALSE(isRecordedInThisProcess(first)) << "a new folder of the old name";
    EXPECT_EQ(recordingTakeState(second), RecordingTakeState::recording);
    EXPECT_EQ(recordingTakeState(first), RecordingTakeState::none);
    fs::remove(first);

    fs::rename(second, third);
    struct Case {
        fs::path written;
        fs::path now;
    };
    for (const Case& c :
         {Case{first / "recording.mov", third / "recording.mov"},
          Case{second / "assets" / "a.png", third / "assets" / "a.png"}, Case{second, third},
          Case{folder / "Other.vexelo" / "x", folder / "Other.vexelo" / "x"}}) {
        SCOPED_TRACE(c.written.string());
        EXPECT_EQ(lock->whereNow(c.written), c.now);
    }
    fs::rename(third, second);
    EXPECT_EQ(lock->whereNow(third / "recording.mov"), second / "recording.mov");
    EXPECT_TRUE(isRecordedInThisProcess(second));

    fs::remove_all(second);
    EXPECT_EQ(lock->packageNow(), std::nullopt);
    EXPECT_EQ(lock->whereNow(first / "recording.mov"), std::nullopt);
    EXPECT_FALSE(isRecordedInThisProcess(second));
}

// Runs `scenario` in a process of its own that the kernel refuses open file description locks,
// as a file system without them does (with EINVAL), and whole-file locks too with `noLocksAtAll`
// (ENOLCK). What the scenario returns is the list of its failed checks; "skip" when the kernel
// would not refuse them. Processes the scenario forks are refused them as well.
#if defined(__x86_64__)
constexpr unsigned thisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned thisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned thisArchitecture = 0;
#endif

std::string runWithoutByteRangeLocks(bool noLocksAtAll,
                                     const std::function<std::string()>& scenario) {
    if (!thisArchitecture) return "skip";
    int said[2];
    if (::pipe(said) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(said[0]);
        const auto tell = [&](const std::string& text) {
            (void)!::write(said[1], text.data(), text.size());
            ::_exit(0);
        };
        constexpr unsigned refuseByteRanges = SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA);
        constexpr unsigned refuseWholeFile = SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA);
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArchitecture, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, noLocksAtAll ? refuseWholeFile : SECCOMP_RET_ALLOW),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fcntl, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_GETLK, 3, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLKW, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, refuseByteRanges),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            tell("skip");
        tell(scenario());
    }
    ::close(said[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(said[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    ::close(said[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the scenario's process ended by a signal";
    return text;
}

// Where the file system keeps no open file description locks, the take holds its package with a
// whole-file lock that every opener there asks in turn: in this process and another, recording,
// then finishing, then gone, and a killed take's file is a leftover as before.
TEST(RecordingTakeLock, AFileSystemWithoutByteRangeLocksIsHeldWithAWholeFileLock) {
    TemporaryFolder folder;
    const fs::path package = makePackage(folder, "Whole.vexelo");
    const fs::path other = makePackage(folder, "Other.vexelo");
    const std::string failures = runWithoutByteRangeLocks(false, [&] {
        std::string failed;
        const auto check = [&](bool holds, const char* what) {
            if (!holds) failed += std::string(what) + "; ";
        };
        {
            // The kernel refuses them here as such a file system does.
            std::ofstream(folder / "probe") << "";
            const FileDescriptor probe(::open((folder / "probe").c_str(), O_RDWR | O_CLOEXEC));
            struct flock asked {};
            asked.l_type = F_WRLCK;
            asked.l_len = 1;
            check(::fcntl(probe.get(), F_OFD_GETLK, &asked) != 0 && errno == EINVAL,
                  "open file description locks refused");
        }
        std::shared_ptr<RecordingTakeLock> lock;
        try {
            lock = RecordingTakeLock::acquire(package);
        } catch (const std::exception& error) {
            return std::string("the take did not start: ") + error.what();
        }
        check(recordingTakeState(package) == RecordingTakeState::recording, "recording");
        check(isRecordedInThisProcess(package), "ours");
        try {
            RecordingTakeLock::acquire(package);
            failed += "a second take of the same package; ";
        } catch (const RecordingTakeLockError& error) {
            check(std::string(error.what()).find("Another recording") != std::string::npos,
                  "a second take is told another records");
        }
        check(!removeAbandonedRecordingTakeLock(package), "a held lock is no leftover");
        std::shared_ptr<RecordingTakeLock> rewrite = lock;
        lock->endRecording();
        lock.reset();
        check(recordingTakeState(package) == RecordingTakeState::finishing, "finishing");
        check(!removeAbandonedRecordingTakeLock(package), "a finishing lock is no leftover");
        rewrite.reset();
        check(recordingTakeState(package) == RecordingTakeState::none, "gone");
        check(!fs::exists(package / recordingTakeLockFileName), "its file gone");

        for (const bool stopped : {false, true}) {
            TakeInAnotherProcess take(other, stopped);
            check(take.holds(), "another process's take");
            check(recordingTakeState(other) ==
                      (stopped ? RecordingTakeState::finishing : RecordingTakeState::recording),
                  "another process's take as it is");
            check(!isRecordedInThisProcess(other), "not ours");
            take.kill();
            check(recordingTakeState(other) == RecordingTakeState::none, "killed");
            check(removeAbandonedRecordingTakeLock(other), "the killed take's leftover");
        }
        return failed;
    });
    if (failures == "skip") GTEST_SKIP() << "the kernel would not refuse the locks";
    EXPECT_EQ(failures, "");
}

// A file system that keeps no lock at all holds no take: the start says why in words.
TEST(RecordingTakeLock, AFileSystemWithoutAnyLockSaysWhyTheTakeCannotStart) {
    TemporaryFolder folder;
    const fs::path package = makePackage(folder, "None.vexelo");
    const std::string told = runWithoutByteRangeLocks(true, [&] {
        try {
            RecordingTakeLock::acquire(package);
            return std::string("the take started");
        } catch (const RecordingTakeLockError& error) {
            return std::string(error.what());
        }
    });
    if (told == "skip") GTEST_SKIP() << "the kernel would not refuse the locks";
    EXPECT_EQ(told, "The recording cannot hold its project package \"" + package.string() +
                        "\": its file system keeps no file locks (No locks available), and a "
                        "recording needs one so that nothing reads or changes its package while "
                        "it records.");
    EXPECT_EQ(recordingTakeState(package), RecordingTakeState::none);
}

}  // namespace
}  // namespace vexelo
