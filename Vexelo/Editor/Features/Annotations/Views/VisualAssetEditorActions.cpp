/*
 * Turns chosen or dropped picture files into project assets or the watermark. The choosers and the
 * drop handler only gather paths; importVisualAssets and setWatermarkImage then copy the files
 * into the package on a detached thread and post the result to the application's thread. The store
 * is read before the thread starts and changed after the result is back, never from the worker. A
 * guarded pointer lets a result that outlives this object be dropped, in which case no signal is
 * sent.
 */
#include "Vexelo/Editor/Features/Annotations/Views/VisualAssetEditorActions.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <thread>

#include "Vexelo/Editor/Features/Annotations/Views/AssetInspectorImages.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarDialogFolders.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// PNG, JPEG, TIFF and SVG, in that order.
const QStringList pictureNameFilters = {
    QStringLiteral("Pictures (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.tif *.TIF *.tiff *.TIFF "
                   "*.svg *.SVG)")};

// Goes through Qt's own file name encoding, so a name with non-ASCII letters yields the same bytes
// that QFile would use to open it.
fs::path localPath(const QString& file) {
    const QByteArray bytes = QFile::encodeName(file);
    return fs::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

AssetFileChooser AssetFileChooser::platform() {
    AssetFileChooser chooser;
    chooser.chooseVisualAssets = [](QWidget* parent) {
        QFileDialog dialog(parent);
        openKelvarDialogIn(dialog, KelvarDialogFolderKind::pictures);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilters(pictureNameFilters);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
        std::vector<fs::path> chosen;
        // The call to exec blocks this function but runs its own event loop, so other events are
        // still handled meanwhile. A cancelled dialog leaves the list empty.
        if (dialog.exec() == QDialog::Accepted)
            for (const QString& file : dialog.selectedFiles()) chosen.push_back(localPath(file));
        return chosen;
    };
    chooser.chooseWatermarkImage = [](QWidget* parent) -> std::optional<fs::path> {
        QFileDialog dialog(parent);
        openKelvarDialogIn(dialog, KelvarDialogFolderKind::pictures);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(pictureNameFilters);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return localPath(dialog.selectedFiles().front());
    };
    return chooser;
}

std::optional<fs::path> firstDroppedFile(const QMimeData& data) {
    // Addresses that are not local files are skipped: a web link followed by two files gives the
    // first of those files.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) return localPath(url.toLocalFile());
    return std::nullopt;
}

VisualAssetEditorActions::VisualAssetEditorActions(TimelineEditorStore& store,
                                                   AssetFileChooser chooser, QObject* parent)
    : QObject(parent), m_store(store), m_chooser(std::move(chooser)) {}

void VisualAssetEditorActions::chooseVisualAssets(QWidget* dialogParent) {
    // An empty chooser function makes this a no-op, and so does a cancelled panel; neither sends
    // importFinished.
    if (!m_chooser.chooseVisualAssets) return;
    const std::vector<fs::path> chosen = m_chooser.chooseVisualAssets(dialogParent);
    if (!chosen.empty()) importVisualAssets(chosen, false);
}

void VisualAssetEditorActions::importVisualAssets(const std::vector<fs::path>& files,
                                                  bool placeOnCanvas) {
    // Returns without a signal, so a caller waiting for importFinished must not pass an empty
    // list.
    if (files.empty()) return;
    // The copies are written and measured on a worker; the edits are made here when it is done,
    // at the playhead as it is then.
    QPointer<VisualAssetEditorActions> self(this);
    // The package path and file list are copied into the thread, which therefore needs neither
    // this object nor the caller's list. Each call starts its own thread, so two imports may
    // finish in either order.
    std::thread([self, packageURL = m_store.project().packageURL, files, placeOnCanvas] {
        VisualAssetCopies copies = copyVisualAssetsIntoPackage(
            packageURL, files, AnnotationRenderer::pictureDrawingRefusal);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, copies = std::move(copies), placeOnCanvas] {
                // Tested on the application's thread after the copying; if this object is gone,
                // the copies are not added to the project.
                if (!self) return;
                const bool succeeded =
                    finishVisualAssetImport(self->m_store, copies, placeOnCanvas);
                // The tab request goes out before importFinished, and only on success, while
                // importFinished reports both outcomes.
                if (succeeded) emit self->overlaysTabRequested();
                emit self->importFinished(succeeded);
            },
            Qt::QueuedConnection);
    }).detach();
}

bool VisualAssetEditorActions::handleVisualAssetDrop(const QMimeData* data) {
    if (!data) return false;
    const std::optional<fs::path> file = firstDroppedFile(*data);
    if (!file) return false;
    importVisualAssets({*file}, true);
    // True means the import was started, not that it succeeded; the outcome comes later through
    // importFinished.
    return true;
}

void VisualAssetEditorActions::placeVisualAssetAtPlayhead(
    const TimelineVisualAssetLibraryItem& item) {
    // The qualified name is needed because the method of the same name hides the free function.
    // This runs directly on the calling thread, and the tab is requested whatever the placement
    // does.
    vexelo::placeVisualAssetAtPlayhead(m_store, item, decodedImageSizeReader());
    emit overlaysTabRequested();
}

void VisualAssetEditorActions::chooseWatermarkImage(QWidget* dialogParent) {
    if (!m_chooser.chooseWatermarkImage) return;
    if (const std::optional<fs::path> chosen = m_chooser.chooseWatermarkImage(dialogParent))
        setWatermarkImage(*chosen);
}

void VisualAssetEditorActions::setWatermarkImage(const fs::path& file) {
    QPointer<VisualAssetEditorActions> self(this);
    // Works in the same two stages as importVisualAssets, but also measures the picture on the
    // worker and does not ask for the overlays tab.
    std::thread([self, packageURL = m_store.project().packageURL, file] {
        WatermarkImageCopy copy = copyWatermarkImageIntoPackage(
            packageURL, file, decodedImageSizeReader(), AnnotationRenderer::pictureDrawingRefusal);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, copy = std::move(copy)] {
                if (!self) return;
                // The change is applied first, and its result becomes the signal's argument, so
                // listeners already see the store as it is after the attempt.
                emit self->watermarkImageSet(applyWatermarkImageCopy(self->m_store, copy));
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace vexelo
