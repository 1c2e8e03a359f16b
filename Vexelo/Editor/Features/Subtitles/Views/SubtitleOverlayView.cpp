#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleOverlayView.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleCaptionDrawing.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleOverlayLayout.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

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
        QWidget::update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_fading.reset();
        m_fadeProgress = 1;
        QWidget::update();
    });
    m_subscription = m_store.subscribe([this](const auto&) { update(true); });
    update(false);
}

SubtitleOverlayView::~SubtitleOverlayView() = default;

void SubtitleOverlayView::setTime(double time) {
    m_time = time;
    update(true);
}

std::optional<TimelineSubtitleSegment> SubtitleOverlayView::shownSegment() const {
    return subtitleSegmentAt(m_store.project().subtitleSegments, m_time);
}

void SubtitleOverlayView::update(bool animated) {
    const auto shown = shownSegment();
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
    }
    QWidget::update();
}

void SubtitleOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const SubtitleStyleSettings& style = m_store.project().subtitleSettings;
    const CanvasSize output{static_cast<double>(width()), static_cast<double>(height())};
    if (m_fading && m_fadeProgress < 1)
        drawSubtitleCaption(painter, style, QString::fromStdString(m_fading->text), output,
                            1 - m_fadeProgress);
    if (const auto shown = shownSegment())
        drawSubtitleCaption(painter, style, QString::fromStdString(shown->text), output,
                            m_fadeProgress);
}

}  // namespace vexelo
