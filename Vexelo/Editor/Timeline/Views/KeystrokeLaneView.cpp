/*
 * Turns the project's recorded key events into runs of typing and paints each visible run as a
 * small symbol or a capsule. readProject() caches the runs and rebuilds them when the event list's
 * storage changes; paintEvent() then works from that cache and never goes back to the project.
 * Each paint narrows the runs to the exposed strip first, so a small repaint in a long recording
 * stays cheap.
 */
#include "Vexelo/Editor/Timeline/Views/KeystrokeLaneView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

KeystrokeLaneView::KeystrokeLaneView(TimelineEditorStore& store, QWidget* parent)
    : TimelineMarkerLaneWidget(store, parent) {
    setAccessibleName(QStringLiteral("Keystrokes lane"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The base constructor cannot reach this class's override, so the first read happens here,
    // once the members exist.
    readProject(store.project());
}

bool KeystrokeLaneView::readProject(const TimelineProject& project) {
    // Comparing storage avoids walking the events on each project change. m_read forces the first
    // call through, whatever the comparison says of a list that was never filled.
    if (m_read && project.keystrokeEvents.sharesStorageWith(m_shownEvents)) return false;
    m_read = true;
    m_shownEvents = project.keystrokeEvents;
    m_runs = keystrokeRuns(m_shownEvents);
    return true;
}

void KeystrokeLaneView::paintEvent(QPaintEvent* event) {
    const QRect exposed = event->rect();
    // QRect::right() is the last pixel inside, so 1 is added to pass the edge after it: a strip at
    // 100 that is 50 wide has right() 149 and asks for 100 to 150.
    m_painted = visibleKeystrokeRuns(m_runs, laneScale(), exposed.left(), exposed.right() + 1);
    if (m_painted.begin == m_painted.end) return;
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont countFont = p.font();
    countFont.setPixelSize(8);
    countFont.setWeight(QFont::DemiBold);
    p.setFont(countFont);
    const QFontMetricsF metrics(countFont);
    constexpr double itemHeight = TimelineEditorMetrics::secondaryRowHeight;
    RepeatedMarkSkip skip(devicePixelRatioF());
    for (std::size_t i = m_painted.begin; i < m_painted.end; ++i) {
        const KeystrokeRun& run = m_runs[i];
        const KeystrokeRunMark mark = keystrokeRunMark(run, laneScale(), itemHeight);
        // Only symbols crowd one column: capsules span their runs, which never overlap.
        if (!mark.isCapsule &&
            skip.repeats(mark.left, reinterpret_cast<std::uintptr_t>(mark.symbol)))
            continue;
        const QColor color = mark.color == KeystrokeRunColor::controlActive ? theme.controlActive
                                                                            : theme.frozenWater;
        const QRectF frame(mark.left, mark.top, mark.width, mark.height);
        if (!mark.isCapsule) {
            // The symbol at size 10 in a frame 16 wide, centred on the run's start.
            paintKelvarSymbol(p, QRectF(frame.center() - QPointF(6, 6), QSizeF(12, 12)),
                              QString::fromLatin1(mark.symbol), color);
            continue;
        }
        QPainterPath capsule;
        // The half-pixel inset keeps the 1-wide outline inside the frame, and a radius of half the
        // height gives fully round ends.
        capsule.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), frame.height() / 2,
                               frame.height() / 2);
        p.fillPath(capsule, kelvarColorAtOpacity(color, 0.2));
        p.strokePath(capsule, QPen(kelvarColorAtOpacity(color, 0.8), 1));
        // The keyboard symbol and, when wide enough, the count, side by side and centred.
        constexpr double symbolSide = 9;
        const QString count = mark.showsCount ? QString::number(run.count) : QString();
        // The 3 is the gap between symbol and count, kept in the width so that the pair is centred
        // as one. A count 14 wide gives 17, so the content starts 13 left of the centre and the
        // digits end 13 right of it.
        const double textWidth = count.isEmpty() ? 0 : metrics.horizontalAdvance(count) + 3;
        const double contentLeft = frame.center().x() - (symbolSide + textWidth) / 2;
        paintKelvarSymbol(
            p, QRectF(contentLeft, frame.center().y() - symbolSide / 2, symbolSide, symbolSide),
            QStringLiteral("keyboard"), color);
        if (count.isEmpty()) continue;
        p.setPen(color);
        p.drawText(QRectF(contentLeft + symbolSide + 3, frame.top(), textWidth, frame.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, count);
    }
}

}  // namespace vexelo
