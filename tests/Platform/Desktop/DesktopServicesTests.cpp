// Show in File Manager and the reduce-motion preference, each against a stand-in of the desktop
// service registered on a private session bus.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Vexelo/Platform/Desktop/DesktopMotionPreference.h"
#include "Vexelo/Platform/Desktop/DesktopOpen.h"
#include "Vexelo/Platform/Desktop/FileManagerReveal.h"

namespace vexelo::desktop_services_tests {

// Qt keeps referring to argc and argv for as long as the application lives, so they are static
// too. The object is made on the first call, shared by the tests and not deleted; timers,
// processes and D-Bus calls here depend on it.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "PlatformDesktopTests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// A bus daemon of the test's own, ended when the test ends.
class PrivateBus {
public:
    // The daemon stays in the foreground so that it remains this object's child and can be ended
    // through it, and it prints its address on standard output. Giving up early leaves the address
    // empty, which is how isRunning tells failure.
    PrivateBus() {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({"--session", "--nofork", "--print-address=1"});
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000)) return;
        // The address may arrive in pieces, so it is read once a whole line is there.
        while (!m_daemon.canReadLine())
            if (!m_daemon.waitForReadyRead(5000)) return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Qt keeps connections by name for the whole process. Dropping them here lets the next test's
    // bus use "client" and "service" again; otherwise it would be given the old connections to a
    // daemon that has ended.
    ~PrivateBus() {
        for (const QString& name : m_connections) QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    bool isRunning() const { return !m_address.isEmpty(); }
    // The name must be new: for a name already in use, Qt returns the existing connection without
    // looking at the address. It is noted so that the destructor can drop it.
    QDBusConnection connect(const QString& name) {
        m_connections.push_back(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    std::vector<QString> m_connections;
};

// Runs the event loop until `done` holds, at most five seconds.
bool runUntil(const std::function<bool()>& done) {
    // A condition that already holds returns without running the loop, so pending events are not
    // handled in that case.
    if (done()) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    // The loop is also the timer's context object, so if the condition holds first and the loop is
    // destroyed, the late timeout does nothing.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    check.start(5);
    loop.exec();
    // Asks again, because the loop may have ended on the time limit; false then means the
    // condition did not come to hold.
    return done();
}

// The settings portal: Read answers as the portal's older method does, one variant inside
// another; what it does not hold is an error.
class StandInSettingsPortal final : public QDBusVirtualObject {
public:
    // Keyed by the setting's namespace and then its key, the order in which Read receives them. A
    // test fills this in directly.
    std::map<std::pair<QString, QString>, QVariant> values;

    QString introspect(const QString&) const override { return {}; }
    // Returning false says the message was not handled, and Qt then answers the caller with an
    // error. For Read, a reply is sent here in both outcomes, so the caller is not left waiting.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Settings") ||
            message.member() != QLatin1String("Read"))
            return false;
        const QVariantList arguments = message.arguments();
        const auto found =
            values.find({arguments.value(0).toString(), arguments.value(1).toString()});
        if (found == values.end()) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                         QStringLiteral("Requested setting not found")));
            return true;
        }
        // A stored 1 goes out as a variant holding a variant holding 1, so the reader has to
        // unwrap it twice.
        const QVariant inner = QVariant::fromValue(QDBusVariant(found->second));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }
};

// Records the addresses from each ShowItems call, one list per call, and answers with an empty
// reply. The call's other arguments are not looked at.
class StandInFileManager final : public QDBusVirtualObject {
public:
    std::vector<QStringList> shown;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1") ||
            message.member() != QLatin1String("ShowItems"))
            return false;
        // Recorded before the reply goes out, so the list is complete by the time the caller
        // learns that the call succeeded.
        shown.push_back(message.arguments().value(0).toStringList());
        connection.send(message.createReply());
        return true;
    }
};

class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        bus = std::make_unique<PrivateBus>();
        // A machine without dbus-daemon skips these tests instead of failing them.
        if (!bus->isRunning()) GTEST_SKIP() << "dbus-daemon could not be started";
        client = bus->connect(QStringLiteral("client"));
        service = bus->connect(QStringLiteral("service"));
        ASSERT_TRUE(client.isConnected());
        ASSERT_TRUE(service.isConnected());
    }
    void TearDown() override { bus.reset(); }

    std::unique_ptr<PrivateBus> bus;
    // The type has no default constructor; an empty name gives an unconnected placeholder until
    // SetUp assigns the real one.
    QDBusConnection client{QString()};
    QDBusConnection service{QString()};
};

TEST_F(DesktopServicesTest, ShowInFileManagerSelectsThePackageOrOpensItsFolder) {
    StandInFileManager fileManager;
    std::vector<QUrl> openedFolders;
    // Reveals the same package through the given connection and waits for the finishing callback,
    // so the checks that follow see the final outcome.
    const auto reveal = [&](const QDBusConnection& through) {
        bool done = false;
        revealInFileManager(
            "/home/me/Movies/Vexelo/Demo One.vexelo", through,
            [&](const QUrl& folder) { openedFolders.push_back(folder); }, [&] { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
    };

    // No file manager on the bus: its folder opens instead.
    reveal(client);
    EXPECT_TRUE(fileManager.shown.empty());
    ASSERT_EQ(openedFolders.size(), 1u);
    EXPECT_EQ(openedFolders[0], QUrl::fromLocalFile("/home/me/Movies/Vexelo"));

    // The object is registered before the name, so a caller that finds the name on the bus also
    // finds something to answer it.
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                              &fileManager));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    openedFolders.clear();
    reveal(client);
    ASSERT_EQ(fileManager.shown.size(), 1u);
    // The item goes out as a file address, with the space in its name written as %20.
    EXPECT_EQ(fileManager.shown[0], QStringList{"file:///home/me/Movies/Vexelo/Demo%20One.vexelo"});
    EXPECT_TRUE(openedFolders.empty()) << "the file manager showed it";

    // No session bus at all.
    reveal(QDBusConnection(QStringLiteral("no such connection")));
    // The list was emptied before the previous call, so this one entry comes from the call without
    // a bus.
    EXPECT_EQ(openedFolders.size(), 1u);
    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

// Stand-ins for xdg-open and xdg-mime: scripts in a folder of the test's own.
struct DesktopTools {
    QTemporaryDir folder;
    QString write(const QString& name, const QByteArray& script) {
        // The counter gives each script a file of its own, so a new one does not overwrite a
        // script that may still be running.
        const QString path = folder.filePath(name + QString::number(++written));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + script);
        // Closed before use because Linux refuses to run a file that is still open for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        return path;
    }
    int written = 0;
};

// The outer optional says whether a reply came, the inner one what it said, with empty meaning
// success. If none comes in time the result is "no reply", so silence cannot pass for success.
std::optional<std::string> replyOf(const std::function<void(DesktopOpenReply)>& start) {
    std::optional<std::optional<std::string>> got;
    start([&](std::optional<std::string> failure) { got = std::move(failure); });
    EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
    return got.value_or(std::string("no reply"));
}

TEST(DesktopOpen, SaysWhatXdgOpenSaidAndNeverHandsAFolderToABrowser) {
    application();
    DesktopTools tools;
    DesktopOpenPrograms programs;
    // Must stay below the 4 s that the "still running" script sleeps, so that it is still going
    // when the time is up, and below the 5 s that runUntil waits for the reply.
    programs.settleTime = std::chrono::milliseconds(2000);
    // The exit status picks the reason, 3 for no program found and 4 for a program that failed.
    // What the script wrote to standard error follows after a colon, and with no such output the
    // colon is left out too.
    const struct {
        const char* name;
        QByteArray xdgOpen;
        std::optional<std::string> expected;
    } cases[] = {
        {"opened", "exit 0\n", std::nullopt},
        {"no handler",
         "echo \"xdg-open: no method available for opening 'vscode:x'\" >&2\nexit 3\n",
         "The desktop could not open vscode:x (xdg-open: no program to open it was found, "
         "status 3): xdg-open: no method available for opening 'vscode:x'."},
        {"the handler failed", "exit 4\n",
         "The desktop could not open vscode:x (xdg-open: the program that should open it "
         "failed, status 4)."},
        // A browser xdg-open waits on has taken the address.
        {"still running", "sleep 4\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        programs.xdgOpen = tools.write(QStringLiteral("xdg-open"), c.xdgOpen);
        EXPECT_EQ(replyOf([&](DesktopOpenReply reply) {
                      openWithDesktop(QStringLiteral("vscode:x"), &application(), reply, programs);
                  }),
                  c.expected);
    }
    // A path with no file behind it: the program cannot be started, which gets a message of its
    // own instead of an exit status.
    programs.xdgOpen = tools.folder.filePath(QStringLiteral("missing"));
    EXPECT_EQ(
        replyOf([&](DesktopOpenReply reply) {
            openWithDesktop(QStringLiteral("vscode:x"), &application(), reply, programs);
        }),
        "Nothing could open vscode:x: " + programs.xdgOpen.toStdString() + " is not installed.");

    // No file manager for folders: xdg-open is never asked (it would start a browser).
    const QString marker = tools.folder.filePath(QStringLiteral("opened"));
    // The script leaves a file behind when it runs, so the marker shows whether xdg-open was
    // started.
    programs.xdgOpen = tools.write(QStringLiteral("xdg-open"), "touch '" + marker.toUtf8() + "'\n");
    // Succeeds but prints nothing, which counts as no program being set up for folders.
    programs.xdgMime = tools.write(QStringLiteral("xdg-mime"), "exit 0\n");
    EXPECT_EQ(replyOf([&](DesktopOpenReply reply) {
                  openFolderInFileManager(QStringLiteral("/home/me/Movies"), &application(), reply,
                                          programs);
              }),
              "No file manager is set up to open folders on this desktop, so /home/me/Movies was "
              "not shown.");
    EXPECT_FALSE(QFile::exists(marker));
    // Naming a program is enough for the folder to be passed on to xdg-open.
    programs.xdgMime = tools.write(QStringLiteral("xdg-mime"), "echo org.gnome.Nautilus.desktop\n");
    EXPECT_EQ(replyOf([&](DesktopOpenReply reply) {
                  openFolderInFileManager(QStringLiteral("/home/me/Movies"), &application(), reply,
                                          programs);
              }),
              std::nullopt);
    // The marker was absent a moment ago, so this last call created it.
    EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(DesktopServicesTest, ReducedMotionFollowsThePortalThenTheAnimationsSwitch) {
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    const QString interface = QStringLiteral("org.gnome.desktop.interface");
    struct Case {
        const char* name;
        // Empty means the portal answers with an error for that setting, which is different from a
        // stored 0 or false.
        std::optional<unsigned> reducedMotion;
        std::optional<bool> animations;
        bool reduces;
    };
    // The portal's own setting decides when it is there: 0 with animations off gives false, and 1
    // with animations on gives true. The animations switch counts when that setting is missing.
    const Case cases[] = {
        {"nothing published", std::nullopt, std::nullopt, false},
        {"animations off", std::nullopt, false, true},
        {"animations on", std::nullopt, true, false},
        {"the portal's no preference wins", 0u, false, false},
        {"the portal asks for reduced motion", 1u, true, true},
    };
    StandInSettingsPortal portal;
    ASSERT_TRUE(
        service.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal.values.clear();
        if (c.reducedMotion)
            portal.values[{appearance, QStringLiteral("reduced-motion")}] = *c.reducedMotion;
        if (c.animations)
            portal.values[{interface, QStringLiteral("enable-animations")}] = *c.animations;
        DesktopMotionPreference preference(client);
        int readings = 0;
        QObject::connect(&preference, &DesktopMotionPreference::changed, [&] { ++readings; });
        // A new preference signals once for each of its two settings, also when the answer is an
        // error, so two signals mean both are in. Checking after the first could see a half-formed
        // answer. The answers arrive through the event loop, so connecting after construction
        // misses none.
        ASSERT_TRUE(runUntil([&] { return readings == 2; }));
        EXPECT_EQ(preference.reducesMotion(), c.reduces);
    }

    // A change the desktop announces is followed.
    DesktopMotionPreference preference(client);
    int changes = 0;
    QObject::connect(&preference, &DesktopMotionPreference::changed, [&] { ++changes; });
    ASSERT_TRUE(runUntil([&] { return changes == 2; }));
    ASSERT_TRUE(preference.reducesMotion());
    QDBusMessage changed = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    // The signal wraps its value in one variant, not two as Read does. The portal's stored value
    // stays 1, so a false result has to come from the signal itself.
    changed << appearance << QStringLiteral("reduced-motion")
            << QVariant::fromValue(QDBusVariant(0u));
    ASSERT_TRUE(service.send(changed));
    ASSERT_TRUE(runUntil([&] { return changes == 3; }));
    EXPECT_FALSE(preference.reducesMotion());
    service.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
}

TEST(DesktopMotionSettings, WithoutAnyServiceMotionIsNotReduced) {
    application();
    // The connection is unconnected and no event loop runs here, so this is the answer straight
    // after construction.
    DesktopMotionPreference preference(QDBusConnection(QStringLiteral("no such connection")));
    EXPECT_FALSE(preference.reducesMotion());
}

}  // namespace vexelo::desktop_services_tests
