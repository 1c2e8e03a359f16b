#include "Vexelo/Editor/Timeline/Views/RecordedMarkerLaneView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QString laneName(RecordedMarkerLaneKind kind) {
    switch (kind) {
        case RecordedMarkerLaneKind::context:
            return QStringLiteral("Context lane");
        case RecordedMarkerLaneKind::webcamPresentation:
            return QStringLiteral("Webcam presentation lane");
        case RecordedMarkerLaneKind::webcamStyle:
            return QStringLiteral("Webcam style lane");
    }
    return {};
}

}  // namespace

RecordedMarkerLaneView::RecordedMarkerLaneView(RecordedMarkerLaneKind kind,
                                               TimelineEditorStore& store, QWidget* parent)
    : TimelineMarkerLaneWidget(store, parent), m_index(kind) {
    setAccessibleName(laneName(kind));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    readProject(store.project());
}

bool RecordedMarkerLaneView::readProject(const TimelineProject& project) {
    return m_index.update(project);
}

void RecordedMarkerLaneView::paintEvent(QPaintEvent* event) {
    const QRect exposed = event->rect();
    m_painted = m_index.visible(laneScale(), exposed.left(), exposed.right() + 1);
    if (m_painted.first == m_painted.second) return;
    const KelvarPalette& theme = kelvarTheme(this);
    const RecordedMarkerStyle style =
        recordedMarkerStyle(m_index.kind(), TimelineEditorMetrics::secondaryRowHeight);
    const QColor base =
        style.color == RecordedMarkerColor::lightBlue ? theme.lightBlue : theme.frozenWater;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, style.shape != RecordedMarkerShape::rectangle);
    p.setPen(Qt::NoPen);
    RepeatedMarkSkip skip(devicePixelRatioF());
    for (std::size_t i = m_painted.first; i < m_painted.second; ++i) {
        const RecordedMarker& marker = m_index.markers()[i];
        if (skip.repeats(laneScale().timelineX(marker.time), std::uint64_t(marker.opacity * 100)))
            continue;
        const QRectF frame(laneScale().timelineX(marker.time), style.top, style.width,
                           style.height);
        const QColor color = kelvarColorAtOpacity(base, marker.opacity);
        switch (style.shape) {
            case RecordedMarkerShape::rectangle:
                p.fillRect(frame, color);
                break;
            case RecordedMarkerShape::roundedRectangle: {
                QPainterPath path;
                path.addRoundedRect(frame, 2, 2);
                p.fillPath(path, color);
                break;
            }
            case RecordedMarkerShape::circle:
                p.setBrush(color);
                p.drawEllipse(frame);
                break;
        }
    }
}

}  // namespace vexelo
