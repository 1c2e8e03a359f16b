/*
 * Draws the caption for the current time and cross-fades when that caption changes. Time changes
 * and store notifications both lead to update(bool), which compares the cue now due with the one
 * last recorded, starts the fade if the id differs and asks for a repaint only if something
 * visible changed. The paint step then blends the outgoing and incoming cues, each from its own
 * cached picture, so the frames of a fade do not lay out the text again.
 */
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleOverlayView.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "Vexelo/Export/Overlays/ExportSubtitleBurnIn.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleOverlayLayout.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// The smallest rectangle holding every pixel that is not fully transparent; empty if none is.
QRect coveredPixels(const QImage& image) {
    // The bounds start inverted, so the first covered row sets all four; bottom staying at -1
    // means no covered pixel was found.
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a row as QRgb needs a 32-bit ARGB image, which is what picture() passes in.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && qAlpha(row[first]) == 0) ++first;
        // Skipping blank rows here also guarantees that the backward scan below meets a covered
        // pixel, so it needs no bounds check.
        if (first == image.width()) continue;
        int last = image.width() - 1;
        while (qAlpha(row[last]) == 0) --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // QRect takes both corners as inclusive: a single covered pixel at (3, 4) gives a 1 by 1
    // rectangle.
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

SubtitleOverlayView::SubtitleOverlayView(TimelineEditorStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_fade(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(fadeMilliseconds);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fadeProgress = value.toDouble();
        // The class's own update(bool) hides the inherited one, so the repaint request has to name
        // QWidget.
        QWidget::update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // Stopping a fade midway does not emit finished, so a restarted fade keeps the outgoing
        // cue that was just set for it.
        m_fading.reset();
        m_fadeProgress = 1;
        QWidget::update();
    });
    m_subscription = m_store.subscribe([this](const auto&) { update(true); });
    // The first cue appears at full strength, because without animation the progress stays at its
    // initial 1.
    update(false);
}

SubtitleOverlayView::~SubtitleOverlayView() = default;

void SubtitleOverlayView::setTime(double time) {
    if (time == m_time) return;
    const auto before = shownSegment();
    m_time = time;
    // Playback moves the time every frame; only a change of the cue shown repaints.
    const auto after = shownSegment();
    if (before.has_value() != after.has_value() || (before && before->id != after->id))
        update(true);
}

std::optional<TimelineSubtitleSegment> SubtitleOverlayView::shownSegment() const {
    return subtitleSegmentAt(m_store.project().subtitleSegments, m_time);
}

void SubtitleOverlayView::update(bool animated) {
    const auto shown = shownSegment();
    // Having no cue is a state of its own, so moving into or out of a gap between cues counts as a
    // change and fades too.
    const std::optional<Uuid> id = shown ? std::optional<Uuid>(shown->id) : std::nullopt;
    if (id != m_shownID) {
        // The cue that goes out fades with the text it last showed.
        std::optional<TimelineSubtitleSegment> previous;
        if (m_shownID) {
            for (const TimelineSubtitleSegment& segment : m_store.project().subtitleSegments)
                if (segment.id == *m_shownID) previous = segment;
            if (!previous && m_fading && m_fading->id == *m_shownID) previous = m_fading;
        }
        m_shownID = id;
        if (animated) {
            m_fading = previous;
            m_fade->stop();
            m_fadeProgress = 0;
            m_fade->start();
        }
    } else if (shown == m_paintedCue && m_store.project().subtitleSettings == m_paintedStyle) {
        // An edit elsewhere in the project (a slider step, a clip moved) leaves the caption as
        // it is drawn: nothing to repaint.
        return;
    }
    // Recorded for the next call, which compares against these to decide whether an edit touched
    // the caption.
    m_paintedCue = shown;
    m_paintedStyle = m_store.project().subtitleSettings;
    QWidget::update();
}

// Returns the picture in the given slot, redrawing it only if the cue, the style or the pixel size
// differs. The outgoing and incoming cues need separate slots; sharing one would redraw both on
// every frame of a fade.
const SubtitleOverlayView::DrawnCue& SubtitleOverlayView::picture(
    const TimelineSubtitleSegment& cue, DrawnCue& kept) {
    const SubtitleStyleSettings& style = m_store.project().subtitleSettings;
    const double ratio = devicePixelRatioF();
    // The size is in device pixels: a width of 641 at a ratio of 1.5 is 961.5, rounded to 962.
    const QSize pixels(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    if (kept.size == pixels && kept.cue == cue && kept.style == style) return kept;
    kept.cue = cue;
    kept.style = style;
    kept.size = pixels;
    QImage whole(pixels, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    // The export draws on a 72-dots-per-inch device, so a font's point size is its size in
    // frame pixels.
    whole.setDotsPerMeterX(2835);
    whole.setDotsPerMeterY(2835);
    QPainter onto(&whole);
    TimelineExporter::drawSubtitle(onto, cue, style, pixels.width(), pixels.height());
    onto.end();
    const QRect covered = coveredPixels(whole);
    // QImage::copy with a null rectangle would copy the whole image, so a cue that draws nothing
    // is given a null image instead.
    kept.picture = covered.isEmpty() ? QImage() : whole.copy(covered);
    kept.picture.setDevicePixelRatio(ratio);
    // Widget painting uses logical units: a corner at pixel (300, 800) with a ratio of 2 lies at
    // (150, 400).
    kept.at = QPointF(covered.topLeft()) / ratio;
    return kept;
}

void SubtitleOverlayView::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    // At a progress of 0.25 the old cue is drawn at 0.75 opacity and the new one at 0.25.
    if (m_fading && m_fadeProgress < 1) {
        painter.setOpacity(1 - m_fadeProgress);
        const DrawnCue& drawn = picture(*m_fading, m_fadingPicture);
        painter.drawImage(drawn.at, drawn.picture);
    }
    if (const auto shown = shownSegment()) {
        painter.setOpacity(m_fadeProgress);
        const DrawnCue& drawn = picture(*shown, m_shownPicture);
        painter.drawImage(drawn.at, drawn.picture);
    }
}

}  // namespace vexelo
