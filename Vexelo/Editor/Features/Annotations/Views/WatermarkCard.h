#pragma once

// The "Watermark" card of the overlays tab: the switch, the logo with its choose, replace and
// remove buttons, the opacity slider and the box in percent, with a hint. Built from the
// project's watermark settings each time the project changes; every control sends one edit.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Editor/Features/Annotations/Views/AssetInspectorSharedViews.h"
#include "Vexelo/Editor/Features/Annotations/WatermarkInspectorCard.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Foundation/Observation.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexelo {

class InspectorSliderRow;
class KelvarPhysicalToggle;
class MiddleElidedLabel;
class VisualAssetEditorActions;

class WatermarkCard : public InspectorCardChrome {
    Q_OBJECT
public:
    WatermarkCard(VisualAssetEditorActions& actions, AssetInspectorSharedViews sharedViews = {},
                  QWidget* parent = nullptr);
    ~WatermarkCard() override;

    void refresh();

    KelvarPhysicalToggle* enabledSwitch() const { return m_switch; }
    QWidget* switchRow() const { return m_switchRow; }
    QWidget* thumbnail() const { return m_thumbnail; }
    MiddleElidedLabel* logoName() const { return m_logoName; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* removeButton() const { return m_remove; }
    InspectorSliderRow* opacityRow() const { return m_opacity; }
    QWidget* frameFields() const { return m_frameFields; }
    QLineEdit* field(WatermarkFrameField field) const;
    QLabel* hint() const { return m_hint; }

private:
    void rebuildThumbnail();

    VisualAssetEditorActions& m_actions;
    AssetInspectorSharedViews m_sharedViews;
    std::unique_ptr<WatermarkInspectorCard> m_card;
    Subscription m_subscription;
    QWidget* m_switchRow = nullptr;
    KelvarPhysicalToggle* m_switch = nullptr;
    // The logo path the thumbnail was made for; it is made again only when that changes.
    std::optional<std::optional<std::string>> m_thumbnailPath;
    QWidget* m_thumbnailFrame = nullptr;
    QWidget* m_thumbnail = nullptr;
    MiddleElidedLabel* m_logoName = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_remove = nullptr;
    InspectorSliderRow* m_opacity = nullptr;
    QWidget* m_frameFields = nullptr;
    QLineEdit* m_fields[4] = {};
    QLabel* m_hint = nullptr;
};

}  // namespace vexelo
