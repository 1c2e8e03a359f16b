/*
 * Asks the desktop's file manager over D-Bus to show an item, and opens the item's parent folder
 * when the bus is not connected or the call fails. Both routes share one fallback and then run
 * `done`, which therefore does not tell whether the item was shown.
 */
#include "Vexelo/Platform/Desktop/FileManagerReveal.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

#include "Vexelo/Platform/Desktop/DesktopOpen.h"

namespace vexelo {

namespace {

// A call unanswered for this long finishes as an error, which sets off the fallback.
constexpr int showItemsTimeoutMilliseconds = 5000;

}  // namespace

void revealInFileManager(const std::filesystem::path& item, const QDBusConnection& bus,
                         FileManagerFolderOpener openFolder, std::function<void()> done,
                         std::function<void(const std::string&)> failed) {
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(item.parent_path().string()));
    auto fallBack = [folder, openFolder = std::move(openFolder), failed = std::move(failed)] {
        // A caller's own opener replaces the xdg route entirely, and `failed` is then not called.
        if (openFolder) {
            openFolder(folder);
            return;
        }
        openFolderInFileManager(folder.toLocalFile(), QCoreApplication::instance(),
                                [failed](std::optional<std::string> failure) {
                                    if (failure && failed) failed(*failure);
                                });
    };
    if (!bus.isConnected()) {
        fallBack();
        if (done) done();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The item's URI; the startup id is left to the file manager.
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(item.string()))
                            .toString(QUrl::FullyEncoded)}
         << QString();
    // The watcher has no parent, so its handler must delete it.
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection(bus).asyncCall(call, showItemsTimeoutMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallBack = std::move(fallBack),
                      done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         // The fallback runs before `done`, so the folder has been handed on by
                         // then, though its failure may be reported later.
                         if (finished->isError()) fallBack();
                         finished->deleteLater();
                         if (done) done();
                     });
}

}  // namespace vexelo
