#pragma once

// What a slider whose edits are dear sends: the values it reports are applied once the event
// loop comes round, the newest winning over those queued up, so the preview follows the thumb
// without a backlog; a drag is one edit, its release leaving one undo step. Key presses are an
// edit each.

#include <QObject>
#include <functional>
#include <optional>

#include "Vexelo/Editor/Inspector/InspectorSliderDrag.h"

namespace vexelo {

class KelvarSlider;

class InspectorSliderFeed : public QObject {
    Q_OBJECT
public:
    using Edit = std::function<InspectorEdit(double)>;
    // Lives as long as the slider; `edited` runs after each edit applied.
    InspectorSliderFeed(KelvarSlider& slider, TimelineEditorStore& store, Edit edit,
                        std::function<void()> edited);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reported(double value);
    void applyPending();
    void finishDrag();

    KelvarSlider& m_slider;
    TimelineEditorStore& m_store;
    Edit m_edit;
    std::function<void()> m_edited;
    InspectorSliderDrag m_drag;
    std::optional<double> m_pending;
    bool m_pendingIsDrag = false;
};

}  // namespace vexelo
