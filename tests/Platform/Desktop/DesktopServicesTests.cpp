// Show in File Manager and the reduce-motion preference, each against a stand-in of the desktop
// service registered on a private session bus.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Vexelo/Platform/Desktop/DesktopMotionPreference.h"
#include "Vexelo/Platform/Desktop/FileManagerReveal.h"

namespace vexelo::desktop_services_tests {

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
    PrivateBus() {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({"--session", "--nofork", "--print-address=1"});
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000)) return;
        while (!m_daemon.canReadLine())
            if (!m_daemon.waitForReadyRead(5000)) return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : m_connections) QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    bool isRunning() const { return !m_address.isEmpty(); }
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
    if (done()) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    check.start(5);
    loop.exec();
    return done();
}

// The settings portal: Read answers as the portal's older method does, one variant inside
// another; what it does not hold is an error.
class StandInSettingsPortal final : public QDBusVirtualObject {
public:
    std::map<std::pair<QString, QString>, QVariant> values;

    QString introspect(const QString&) const override { return {}; }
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
        const QVariant inner = QVariant::fromValue(QDBusVariant(found->second));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }
};

class StandInFileManager final : public QDBusVirtualObject {
public:
    std::vector<QStringList> shown;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1") ||
            message.member() != QLatin1String("ShowItems"))
            return false;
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
        if (!bus->isRunning()) GTEST_SKIP() << "dbus-daemon could not be started";
        client = bus->connect(QStringLiteral("client"));
        service = bus->connect(QStringLiteral("service"));
        ASSERT_TRUE(client.isConnected());
        ASSERT_TRUE(service.isConnected());
    }
    void TearDown() override { bus.reset(); }

    std::unique_ptr<PrivateBus> bus;
    QDBusConnection client{QString()};
    QDBusConnection service{QString()};
};

TEST_F(DesktopServicesTest, ShowInFileManagerSelectsThePackageOrOpensItsFolder) {
    StandInFileManager fileManager;
    std::vector<QUrl> openedFolders;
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

    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                              &fileManager));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    openedFolders.clear();
    reveal(client);
    ASSERT_EQ(fileManager.shown.size(), 1u);
    EXPECT_EQ(fileManager.shown[0], QStringList{"file:///home/me/Movies/Vexelo/Demo%20One.vexelo"});
    EXPECT_TRUE(openedFolders.empty()) << "the file manager showed it";

    // No session bus at all.
    reveal(QDBusConnection(QStringLiteral("no such connection")));
    EXPECT_EQ(openedFolders.size(), 1u);
    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

TEST_F(DesktopServicesTest, ReducedMotionFollowsThePortalThenTheAnimationsSwitch) {
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    const QString interface = QStringLiteral("org.gnome.desktop.interface");
    struct Case {
        const char* name;
        std::optional<unsigned> reducedMotion;
        std::optional<bool> animations;
        bool reduces;
    };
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
    changed << appearance << QStringLiteral("reduced-motion")
            << QVariant::fromValue(QDBusVariant(0u));
    ASSERT_TRUE(service.send(changed));
    ASSERT_TRUE(runUntil([&] { return changes == 3; }));
    EXPECT_FALSE(preference.reducesMotion());
    service.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
}

TEST(DesktopMotionSettings, WithoutAnyServiceMotionIsNotReduced) {
    application();
    DesktopMotionPreference preference(QDBusConnection(QStringLiteral("no such connection")));
    EXPECT_FALSE(preference.reducesMotion());
}

}  // namespace vexelo::desktop_services_tests
