#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "../ShellTestApplication.h"
#include "Vexelo/App/Shell/State/KelvarSingleInstance.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperSocket.h"

namespace vexelo::single_instance_tests {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureShellTestApplication();
        folder = shellTestFolder("single-instance");
        socketPath = QDir(folder).filePath("vexelo-instance");
    }
    void TearDown() override { QDir(folder).removeRecursively(); }

    // A later launch runs in a process of its own; a thread with its own socket stands in.
    bool handOffFromAnotherLaunch(const QStringList& packages) {
        QSignalSpy done(&first(), &KelvarSingleInstance::packagesHandedOff);
        std::atomic<bool> accepted = false;
        std::thread launch([&] {
            accepted = KelvarSingleInstance(socketPath).handOffToRunningInstance(packages);
        });
        done.wait(5000);
        launch.join();
        return accepted;
    }
    KelvarSingleInstance& first() {
        if (!m_first) m_first = std::make_unique<KelvarSingleInstance>(socketPath);
        return *m_first;
    }

    QString folder;
    QString socketPath;
    std::unique_ptr<KelvarSingleInstance> m_first;
};

TEST_F(SingleInstanceTest, WithNobodyListeningTheLaunchRunsItself) {
    EXPECT_FALSE(KelvarSingleInstance(socketPath).handOffToRunningInstance({"/tmp/A.vexelo"}, 200));
    ASSERT_TRUE(first().listen());
    EXPECT_TRUE(first().isListening());
}

TEST_F(SingleInstanceTest, ALaterLaunchHandsItsPackagesToTheFirst) {
    ASSERT_TRUE(first().listen());
    QStringList received;
    bool signalled = false;
    QObject::connect(&first(), &KelvarSingleInstance::packagesHandedOff,
                     [&](const QStringList& packages) {
                         received = packages;
                         signalled = true;
                     });
    EXPECT_TRUE(handOffFromAnotherLaunch({"/tmp/A.vexelo", "/tmp/B vexelo.vexelo"}));
    EXPECT_TRUE(signalled);
    EXPECT_EQ(received, (QStringList{"/tmp/A.vexelo", "/tmp/B vexelo.vexelo"}));
    // Local file URIs arrive as their paths; a relative path (the other launch's working folder
    // is not ours) and another scheme's URI arrive as they were given, to be refused with why.
    EXPECT_TRUE(handOffFromAnotherLaunch({"file:///tmp/C%20d.vexelo", "Relative.vexelo",
                                          "sftp://example.com/E.vexelo", "/tmp/F.vexelo"}));
    EXPECT_EQ(received, (QStringList{"/tmp/C d.vexelo", "Relative.vexelo",
                                     "sftp://example.com/E.vexelo", "/tmp/F.vexelo"}));
    signalled = false;
    EXPECT_TRUE(handOffFromAnotherLaunch({}));
    EXPECT_TRUE(signalled) << "a launch without packages still reaches the first";
    EXPECT_TRUE(received.isEmpty());
}

// The first launch listens before it builds its windows and runs its event loop; a launch in
// that time waits for its answer instead of giving up and running a second Vexelo.
TEST_F(SingleInstanceTest, ALaunchWhileTheFirstIsStillStartingWaitsForIt) {
    ASSERT_TRUE(first().listen());
    QSignalSpy done(&first(), &KelvarSingleInstance::packagesHandedOff);
    std::atomic<bool> accepted = false;
    std::atomic<bool> ended = false;
    std::thread launch([&] {
        accepted = KelvarSingleInstance(socketPath).handOffToRunningInstance({"/tmp/A.vexelo"});
        ended = true;
    });
    // Longer than the connection's wait, as a start on a loaded machine can take.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_FALSE(ended) << "the later launch gave up on a first one still starting";
    done.wait(5000);
    launch.join();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(done.count(), 1);
}

TEST_F(SingleInstanceTest, ASocketLeftByAnEndedLaunchIsTakenOver) {
    QFile stale(socketPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(first().listen()) << first().errorText().toStdString();
    EXPECT_TRUE(handOffFromAnotherLaunch({"/tmp/A.vexelo"}));
}

// Restores an environment variable when the test ends.
class KeptVariable {
public:
    explicit KeptVariable(const char* name)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {}
    ~KeptVariable() {
        if (m_was)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_was;
    QByteArray m_value;
};

TEST_F(SingleInstanceTest, TheSocketLivesInAFolderOnlyThisUserMayEnter) {
    if (::getuid() != 0) GTEST_SKIP() << "a folder of another user needs root to make";
    // Without a runtime folder of its own the socket must not fall back to the shared temporary
    // folder, where another user could take its name first. That user has also taken this
    // user's fallback runtime folder there; a temporary folder of the test stands in for /tmp.
    const KeptVariable runtime("XDG_RUNTIME_DIR");
    const KeptVariable temporary("TMPDIR");
    const QString shared = QDir(folder).filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(shared.toLocal8Bit().constData(), 01777);
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const QString taken = QDir(shared).filePath(QStringLiteral("runtime-") + user->pw_name);
    ASSERT_TRUE(QDir().mkpath(taken));
    ASSERT_EQ(::chown(taken.toLocal8Bit().constData(), 65534, 65534), 0);
    qputenv("TMPDIR", shared.toLocal8Bit());
    qunsetenv("XDG_RUNTIME_DIR");

    const QFileInfo socket(KelvarSingleInstance::defaultSocketPath());
    EXPECT_EQ(socket.fileName(), "vexelo-instance");
    EXPECT_TRUE(isPrivateUserFolder(socket.absolutePath().toStdString()))
        << socket.absoluteFilePath().toStdString();
}

TEST_F(SingleInstanceTest, OnlyThisUserIsAPeer) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(KelvarSingleInstance::peerIsSameUser(pair[0]));
    close(pair[0]);
    close(pair[1]);
    EXPECT_FALSE(KelvarSingleInstance::peerIsSameUser(-1));

    if (::getuid() != 0) GTEST_SKIP() << "another user's peer needs root to make";
    // A process of another user connects to the first instance's socket: it is refused and
    // nothing is handed over.
    ASSERT_TRUE(first().listen());
    QFile::setPermissions(socketPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ExeOther);
    bool handedOff = false;
    QObject::connect(&first(), &KelvarSingleInstance::packagesHandedOff, [&] { handedOff = true; });
    const QByteArray path = socketPath.toLocal8Bit();
    const pid_t child = fork();
    if (child == 0) {
        // Drop root's groups too, or the group's permission bits would still let it in.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(4);
        const char message[] = "{\"open\":[\"/tmp/Evil.vexelo\"]}\n";
        (void)!::write(fd, message, sizeof message - 1);
        char answer[32];
        const ssize_t read = ::read(fd, answer, sizeof answer);
        _exit(read > 0 ? 1 : 0);
    }
    int status = 0;
    // Serve the connection while the child waits for an answer that must not come.
    QEventLoop loop;
    std::thread waiter([&] {
        waitpid(child, &status, 0);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    waiter.join();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user was answered";
    EXPECT_FALSE(handedOff);
}

}  // namespace vexelo::single_instance_tests
