// A take's hold on its package, as openers in this process and in another see it, and what a
// killed take leaves.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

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

}  // namespace
}  // namespace vexelo
