/*
 * Turns chosen and dropped files into edits of the timeline store, as visual assets or as the
 * watermark image. The dialogs sit behind two callables that platform() fills with Qt dialogs; an
 * empty one makes its action do nothing. Chosen and dropped assets meet in importVisualAssets,
 * which asks for the overlays tab only when the store import reports success. A drop is answered
 * before its import runs, and the result follows through dropImported.
 */
#include "Vexelo/Editor/Views/AssetInspector/VisualAssetEditorActions.h"

#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "Vexelo/Editor/Views/AssetInspector/AssetInspectorImages.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// PNG, JPEG, TIFF and SVG, in that order.
const QStringList pictureNameFilters = {
    QStringLiteral("Pictures (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.tif *.TIF *.tiff *.TIFF "
                   "*.svg *.SVG)")};

fs::path localPath(const QString& file) {
    // The path is built from the bytes Qt itself uses for file names, with their size given, so it
    // names the same file the dialog or the drop did.
    const QByteArray bytes = QFile::encodeName(file);
    return fs::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

AssetFileChooser AssetFileChooser::platform() {
    AssetFileChooser chooser;
    chooser.chooseVisualAssets = [](QWidget* parent) {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilters(pictureNameFilters);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
        // Stays empty when the dialog is cancelled, which chooseVisualAssets takes as nothing to
        // import.
        std::vector<fs::path> chosen;
        if (dialog.exec() == QDialog::Accepted)
            for (const QString& file : dialog.selectedFiles()) chosen.push_back(localPath(file));
        return chosen;
    };
    chooser.chooseWatermarkImage = [](QWidget* parent) -> std::optional<fs::path> {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(pictureNameFilters);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return localPath(dialog.selectedFiles().front());
    };
    return chooser;
}

// Takes the first local file and ignores the rest: a web link followed by two files gives the
// first of the two files, and links alone give nothing.
std::optional<fs::path> firstDroppedFile(const QMimeData& data) {
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) return localPath(url.toLocalFile());
    return std::nullopt;
}

VisualAssetEditorActions::VisualAssetEditorActions(TimelineEditorStore& store,
                                                   AssetFileChooser chooser, QObject* parent)
    : QObject(parent), m_store(store), m_chooser(std::move(chooser)) {}

void VisualAssetEditorActions::chooseVisualAssets(QWidget* dialogParent) {
    if (!m_chooser.chooseVisualAssets) return;
    const std::vector<fs::path> chosen = m_chooser.chooseVisualAssets(dialogParent);
    if (!chosen.empty()) importVisualAssets(chosen, false);
}

bool VisualAssetEditorActions::importVisualAssets(const std::vector<fs::path>& files,
                                                  bool placeOnCanvas) {
    // The namespace is spelled out because the bare name would find this member, which hides the
    // free function.
    if (!vexelo::importVisualAssets(m_store, files, placeOnCanvas)) return false;
    emit overlaysTabRequested();
    return true;
}

// True means that a local file was found and its import is queued, not that the import worked. The
// path is copied into the callback because the mime data is not kept past this call. With this
// object as the timer's context, the import is dropped if the object is destroyed first.
bool VisualAssetEditorActions::handleVisualAssetDrop(const QMimeData* data) {
    if (!data) return false;
    const std::optional<fs::path> file = firstDroppedFile(*data);
    if (!file) return false;
    // The drop returns at once; the import runs as its own turn of the main loop.
    QTimer::singleShot(
        0, this, [this, file = *file] { emit dropImported(importVisualAssets({file}, true)); });
    return true;
}

void VisualAssetEditorActions::placeVisualAssetAtPlayhead(
    const TimelineVisualAssetLibraryItem& item) {
    vexelo::placeVisualAssetAtPlayhead(m_store, item, decodedImageSizeReader());
    emit overlaysTabRequested();
}

void VisualAssetEditorActions::chooseWatermarkImage(QWidget* dialogParent) {
    if (!m_chooser.chooseWatermarkImage) return;
    if (const std::optional<fs::path> chosen = m_chooser.chooseWatermarkImage(dialogParent))
        setWatermarkImage(*chosen);
}

bool VisualAssetEditorActions::setWatermarkImage(const fs::path& file) {
    return vexelo::setWatermarkImage(m_store, file, decodedImageSizeReader());
}

}  // namespace vexelo
