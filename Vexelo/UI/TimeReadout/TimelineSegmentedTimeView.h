#pragma once

// The editor's time readout: a time as minutes, seconds and hundredths in seven-segment digits
// on a small bevelled case. An editable readout opens an inline editor on a click: a blinking
// caret, typed digits, Return or the confirm button to hand the value to the caller, Escape or
// the cancel button to drop it. The case's ring and glow tell hover, a valid or refused draft,
// and flash green or red on a commit. The readout never changes its time itself.

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeEditor.h"
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeText.h"

class QPainter;
class QPainterPath;

namespace vexelo {

class TimelineSegmentedTimeView;

// The case with its glyph row and caret: one accessibility element, "Current time", whose
// value speaks the readout's time; it takes the keyboard focus when the readout is editable.
class TimelineSegmentedTimeDisplay : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double caretOpacity READ caretOpacity WRITE setCaretOpacity)
    Q_PROPERTY(double ringProgress READ ringProgress WRITE setRingProgress)
public:
    // Room around the case for its shadow and glow.
    static constexpr int caseMargin = 10;

    explicit TimelineSegmentedTimeDisplay(TimelineSegmentedTimeView* view);

    // The case's rectangle in the display's coordinates.
    QRectF caseRect() const;
    // The caret's rectangle, while editing.
    QRectF caretRect() const;
    // The layer over an idle, editable case that takes the click, the hover and the tooltip;
    // null for a read-only readout.
    QWidget* hoverLayer() const { return m_hoverLayer; }

    double caretOpacity() const { return m_caretOpacity; }
    void setCaretOpacity(double opacity);
    double ringProgress() const { return m_ringProgress; }
    void setRingProgress(double progress);

    // Brings the drawn ring, caret and layers up to the editor's state.
    void sync(SegmentedTimeAnimation animation);

    // While held, digits that change are drawn again only when released: playback draws them
    // in the same paint as its next picture.
    void setDigitRepaintsHeld(bool held);
    // Draws the digits held back; whether there were any.
    bool releaseHeldDigitRepaints();
    bool holdsDigitRepaints() const { return !m_heldDigits.isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TimelineSegmentedTimeView;

    // The case's outline, highlight, bevel and ring, over its fill.
    void paintCaseEdges(QPainter& painter, const QPainterPath& shape, const QColor& borderColor,
                        double borderWidth) const;
    // Each glyph's frame in the display, in order.
    std::vector<QRectF> glyphFrames(const std::vector<SegmentedGlyph>& glyphs) const;
    // What drawing a glyph in `frame` touches.
    static QRect glyphDirtyRect(const QRectF& frame);

    TimelineSegmentedTimeView* m_view;
    QWidget* m_hoverLayer = nullptr;
    // The glyphs and the case as last asked for, so that a new time redraws only its changes.
    std::vector<SegmentedGlyph> m_shownGlyphs;
    QRectF m_shownCase;
    bool m_digitRepaintsHeld = false;
    QRegion m_heldDigits;
    double m_caretOpacity = 1;
    double m_caretTarget = 1;
    double m_ringProgress = 1;
    SegmentedTimeRingStyle m_ringFrom;
    SegmentedTimeRingStyle m_ringTo;

    // A blurred shadow of the case as last drawn, over nothing, with what it was drawn from.
    struct ShadowLayer {
        QImage image;
        QRectF shape;
        QColor color;
        double radius = -1;
        double dy = 0;
    };
    void drawShadow(QPainter& painter, ShadowLayer& layer, const QPainterPath& shape,
                    const QColor& color, double radius, double dy);
    ShadowLayer m_dropShadow;
    ShadowLayer m_glow;
};

class TimelineSegmentedTimeView : public QWidget, public TimelineSegmentedTimeText {
    Q_OBJECT
    Q_PROPERTY(double buttonsPresentation READ buttonsPresentation WRITE setButtonsPresentation)
public:
    struct Configuration {
        double time = 0;
        double digitHeight = 18;
        // The height the whole case aims at; the digit height is then derived from it.
        std::optional<double> controlHeight;
        double interDigitSpacing = 2;
        // Absent: the palette's segmentedTimeActive and segmentedTimeInactive.
        std::optional<QColor> activeColor;
        std::optional<QColor> inactiveColor;
        bool isEditable = false;
        std::function<void(double)> onCommit;
    };

    explicit TimelineSegmentedTimeView(
        Configuration configuration, QWidget* parent = nullptr,
        KelvarDelayScheduler& scheduler = KelvarDelayScheduler::mainQueue(),
        InlineKeyEditingRegistry& registry = InlineKeyEditingRegistry::shared());
    ~TimelineSegmentedTimeView() override;

    void setTime(double time);
    double time() const { return m_editor.time(); }

    const TimelineSegmentedTimeEditor& editor() const { return m_editor; }
    const TimelineSegmentedTimeMetrics& metrics() const { return m_metrics; }
    double interDigitSpacing() const { return m_interDigitSpacing; }
    TimelineSegmentedTimeDisplay* display() const { return m_display; }
    QAbstractButton* confirmButton() const { return m_confirm; }
    QAbstractButton* cancelButton() const { return m_cancel; }

    // The active and inactive colours now: the caller's, else the palette's.
    QColor activeColor() const;
    QColor inactiveColor() const;
    // The case's width for the shown glyphs.
    double caseWidth() const;
    // The glyphs of the editor's display text.
    const std::vector<SegmentedGlyph>& glyphs() const;

    double buttonsPresentation() const { return m_buttonsPresentation; }
    void setButtonsPresentation(double presentation);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TimelineSegmentedTimeDisplay;

    void editorChanged(SegmentedTimeAnimation animation);
    void layOut();
    void syncFocus();

    TimelineSegmentedTimeEditor m_editor;
    TimelineSegmentedTimeMetrics m_metrics;
    double m_interDigitSpacing;
    std::optional<QColor> m_activeColor;
    std::optional<QColor> m_inactiveColor;
    TimelineSegmentedTimeDisplay* m_display;
    QAbstractButton* m_confirm;
    QAbstractButton* m_cancel;
    double m_buttonsPresentation = 0;
    bool m_buttonsShown = false;
    QSize m_hintedSize;
    // The draft's validity the confirm button shows; none before the first change.
    std::optional<bool> m_shownDraftValid;
    // Set while a new time alone is shown.
    bool m_timeAlone = false;
    // The case's width the last layout was made for.
    double m_laidOutCaseWidth = -1;
    // The glyphs of the display text they were made from.
    mutable std::optional<std::string> m_glyphText;
    mutable std::vector<SegmentedGlyph> m_glyphs;
    // The width of the case around the glyphs, and the time they show (none while editing).
    mutable double m_caseWidth = 0;
    mutable std::optional<double> m_glyphTime;
};

}  // namespace vexelo
