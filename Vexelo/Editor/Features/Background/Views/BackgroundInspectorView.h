#pragma once

// The Background tab of the inspector: the "Background" card (switch, mode picker and the
// chosen fill's editor) and, while the background is on, the "Style" card of frame sliders.
// Both are built once from their tables (BackgroundInspector) by the inspector's card view and
// shown again in place after every change of the project; the tab writes only the widgets the
// kit has no kind for, which its rows carry.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "Vexelo/Editor/Features/Background/BackgroundInspector.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Foundation/Observation.h"

class QLineEdit;
class QMimeData;

namespace vexelo {

// Asks the user for a picture; none when they cancel. The application's asks with a file dialog,
// a test's answers at once.
using BackgroundImageChooser = std::function<std::optional<std::filesystem::path>(QWidget*)>;
BackgroundImageChooser fileDialogBackgroundImageChooser();

class BackgroundInspectorView : public QWidget {
    Q_OBJECT
public:
    // Copies of chosen and dropped pictures report back while `importOwner` lives.
    BackgroundInspectorView(TimelineEditorStore& store, BackgroundTabState& state,
                            InspectorDisclosureSectionSet& openSections, QObject& importOwner,
                            BackgroundImageChooser chooser = fileDialogBackgroundImageChooser(),
                            QWidget* parent = nullptr);
    ~BackgroundInspectorView() override;

    BackgroundInspector& inspector() { return m_inspector; }
    // Shows the project as it is now.
    void refresh();
    // Takes the first local file of a drop as the background picture.
    bool dropImage(const QMimeData& data);
    // The copies under way report through `done` (tests wait on it).
    void setImportDone(std::function<void()> done) { m_importDone = std::move(done); }

    QWidget* backgroundCard() const;
    QWidget* styleCard() const;
    QLineEdit* hexField() const;

protected:
    // A picture dropped anywhere on the tab is taken, as on the image well.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    BackgroundRowWidgets rowWidgets();
    InspectorCustomRowView imageWell(QWidget* parent);
    void chooseImage();
    void importImage(const std::filesystem::path& source);
    std::function<void()> importedCallback();
    std::string shownImageName(const std::string& assetPath);
    void showThumbnail(QWidget* zone, const std::optional<std::string>& assetPath);

    BackgroundInspector m_inspector;
    // The file of the import under way, and the picture the well shows.
    std::string m_pickedName;
    std::filesystem::path m_thumbnailFile;
    QObject& m_importOwner;
    BackgroundImageChooser m_chooser;
    std::function<void()> m_importDone;
    InspectorCardView* m_backgroundCard = nullptr;
    InspectorCardView* m_styleCard = nullptr;
    std::optional<TimelineBackgroundSettings> m_shownSettings;
    Subscription m_subscription;
};

}  // namespace vexelo
