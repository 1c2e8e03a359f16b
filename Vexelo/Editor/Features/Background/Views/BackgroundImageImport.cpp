/*
 * Copies the picture on a detached thread, then queues a call to the application's thread that
 * hands the result to the store, asks for unused copies to be removed and runs the callback. The
 * owner is tested there, so an import whose owner has gone leaves the store alone. A dropped file
 * takes the same path.
 */
#include "Vexelo/Editor/Features/Background/Views/BackgroundImageImport.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <thread>

#include "Vexelo/Editor/Features/Background/BackgroundColorOperations.h"
#include "Vexelo/Editor/Features/Background/BackgroundImageCleanup.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

void importBackgroundImage(TimelineEditorStore& store, QObject& owner,
                           const std::filesystem::path& source, std::function<void()> done) {
    QPointer<QObject> guard(&owner);
    // Read before the thread starts, so the worker never reads the store; the copy goes to the
    // package that was open at this moment.
    const std::filesystem::path packageURL = store.project().packageURL;
    std::thread([guard, &store, packageURL, source, done = std::move(done)] {
        BackgroundImageCopy copy = copyBackgroundImageIntoPackage(
            packageURL, source, AnnotationRenderer::pictureDrawingRefusal);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, &store, copy = std::move(copy), done] {
                // The store is promised only for as long as the owner lives, so this test comes
                // before the first use of it.
                if (!guard) return;
                applyBackgroundImageCopy(store, copy);
                // The picture replaced stays while the history can bring it back.
                if (copy.relativePath)
                    removeUnusedBackgroundImagesLater(store, BackgroundImageVersions::withHistory);
                if (done) done();
            },
            Qt::QueuedConnection);
    }).detach();
}

bool importDroppedBackgroundImage(TimelineEditorStore& store, QObject& owner, const QMimeData& data,
                                  std::function<void()> done) {
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        importBackgroundImage(store, owner, std::filesystem::path(url.toLocalFile().toStdString()),
                              std::move(done));
        return true;
    }
    return false;
}

}  // namespace vexelo
