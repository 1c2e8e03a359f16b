#pragma once

// The editor's actions for pictures and the logo: the open panels, the import of chosen or
// dropped files, the placement at the playhead and the choice of a watermark logo. They change
// the project only through the store, and ask the editor to show the overlays tab after an
// import or a placement.

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QMimeData;
class QWidget;

namespace vexelo {

class TimelineEditorStore;
struct TimelineVisualAssetLibraryItem;

// The platform's open panels, replaceable for tests.
struct AssetFileChooser {
    // Files only, several at once, PNG, JPEG, TIFF or SVG, confirm button "Import"; empty when
    // cancelled.
    std::function<std::vector<std::filesystem::path>(QWidget* parent)> chooseVisualAssets;
    // One PNG, JPEG, TIFF or SVG file, confirm button "Choose"; none when cancelled.
    std::function<std::optional<std::filesystem::path>(QWidget* parent)> chooseWatermarkImage;

    // The dialogs of the Qt file chooser.
    static AssetFileChooser platform();
};

class VisualAssetEditorActions : public QObject {
    Q_OBJECT
public:
    VisualAssetEditorActions(TimelineEditorStore& store,
                             AssetFileChooser chooser = AssetFileChooser::platform(),
                             QObject* parent = nullptr);

    TimelineEditorStore& store() const { return m_store; }

    // Runs the import panel; imports what is chosen without placing it.
    void chooseVisualAssets(QWidget* dialogParent = nullptr);
    // Copies the files into the package on a worker, then adds them through the store (placed
    // at the playhead when asked); on success asks for the overlays tab. importFinished tells
    // the outcome.
    void importVisualAssets(const std::vector<std::filesystem::path>& files, bool placeOnCanvas);
    // A drop on the preview: true when it holds a local file, whose import and placement then
    // runs as importVisualAssets. Only the first file of the drop is taken.
    bool handleVisualAssetDrop(const QMimeData* data);
    void placeVisualAssetAtPlayhead(const TimelineVisualAssetLibraryItem& item);
    // Runs the logo panel and makes the chosen file the watermark.
    void chooseWatermarkImage(QWidget* dialogParent = nullptr);
    // Copies and measures the logo on a worker, then makes it the watermark through the store;
    // watermarkImageSet tells the outcome.
    void setWatermarkImage(const std::filesystem::path& file);

signals:
    // The editor should show its overlays (annotations) tab.
    void overlaysTabRequested();
    // An import of pictures ended (a failure's text is the store's image error).
    void importFinished(bool succeeded);
    void watermarkImageSet(bool succeeded);

private:
    TimelineEditorStore& m_store;
    AssetFileChooser m_chooser;
};

// The first local file named by a drop, if any.
std::optional<std::filesystem::path> firstDroppedFile(const QMimeData& data);

}  // namespace vexelo
