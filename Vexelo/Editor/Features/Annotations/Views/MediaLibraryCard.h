#pragma once

// The "Media Library" card of the overlays tab: the import button with the item count, then one
// row per library item, newest first, with its thumbnail, names, "Add" and remove buttons. It
// keeps no state: every change of the project rebuilds the rows.

#include <QWidget>
#include <filesystem>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/Views/AssetInspectorSharedViews.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/TimelineVisualAsset.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vexelo {

class VisualAssetEditorActions;

class MediaLibraryCard : public InspectorCardChrome {
    Q_OBJECT
public:
    MediaLibraryCard(VisualAssetEditorActions& actions, AssetInspectorSharedViews sharedViews = {},
                     QWidget* parent = nullptr);
    ~MediaLibraryCard() override;

    // Rebuilds the rows when the library or the package changed since the last build.
    void refresh();

    QPushButton* importButton() const { return m_import; }
    QLabel* countLabel() const { return m_count; }
    QLabel* emptyMessage() const { return m_empty; }
    // The rows in the order shown; each row's object name is its item's id.
    std::vector<QWidget*> rows() const;

private:
    QWidget* makeRow(const TimelineVisualAssetLibraryItem& item);

    VisualAssetEditorActions& m_actions;
    AssetInspectorSharedViews m_sharedViews;
    Subscription m_subscription;
    // The library and package the rows were built from; other changes of the project (the
    // playhead while playing) leave the rows, and their thumbnails, alone.
    std::optional<std::vector<TimelineVisualAssetLibraryItem>> m_builtLibrary;
    std::filesystem::path m_builtPackage;
    QPushButton* m_import = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_rowList = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
};

}  // namespace vexelo
