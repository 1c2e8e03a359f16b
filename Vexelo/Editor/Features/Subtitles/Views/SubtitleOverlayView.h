#pragma once

// The live caption over the preview: for the preview's time it shows the cue that covers it,
// drawn as the export burns it in, with the project's subtitle style at the size the preview
// shows the output frame (the widget's own size). A change of the cue shown cross-fades; edits of
// the same cue's text or style redraw at once. It reads the store and changes nothing.

#include <QImage>
#include <QWidget>
#include <optional>

#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"

class QVariantAnimation;

namespace vexelo {

class TimelineEditorStore;

class SubtitleOverlayView : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMilliseconds = 180;

    explicit SubtitleOverlayView(TimelineEditorStore& store, QWidget* parent = nullptr);
    ~SubtitleOverlayView() override;

    // Seconds on the project timeline: the playhead, or the hover or blade preview time.
    void setTime(double time);
    double time() const { return m_time; }

    // The cue covering the time, read from the store's current project.
    std::optional<TimelineSubtitleSegment> shownSegment() const;
    // The cue fading out after a change, while the fade runs.
    const std::optional<TimelineSubtitleSegment>& fadingSegment() const { return m_fading; }
    // 0…1 through the current cross-fade; 1 when none runs.
    double fadeProgress() const { return m_fadeProgress; }
    QVariantAnimation* fadeAnimation() const { return m_fade; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // One cue drawn at the widget's size, kept while its text, the style and the size stay:
    // only the part it covers, with where that lies, so that each paint of the preview under
    // it blends the caption's box and not the whole canvas.
    struct DrawnCue {
        TimelineSubtitleSegment cue;
        SubtitleStyleSettings style;
        QSize size;
        QImage picture;
        QPointF at;
    };

    void update(bool animated);
    const DrawnCue& picture(const TimelineSubtitleSegment& cue, DrawnCue& kept);

    TimelineEditorStore& m_store;
    Subscription m_subscription;
    double m_time = 0;
    std::optional<Uuid> m_shownID;
    // The cue and style the last repaint was asked for.
    std::optional<TimelineSubtitleSegment> m_paintedCue;
    SubtitleStyleSettings m_paintedStyle;
    std::optional<TimelineSubtitleSegment> m_fading;
    double m_fadeProgress = 1;
    QVariantAnimation* m_fade;
    DrawnCue m_shownPicture;
    DrawnCue m_fadingPicture;
};

}  // namespace vexelo
