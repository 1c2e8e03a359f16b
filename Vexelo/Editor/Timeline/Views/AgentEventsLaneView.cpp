/*
 * Draws the project's agent events as a row of small chip widgets. Store changes, resizes and a
 * new lane width all lead to one rebuild, which returns early when the events, the duration and
 * the width are those last shown, and otherwise replaces all chips with new ones. The chips'
 * positions and texts come from `agentEventChips`; the widgets here only place and paint them.
 */
#include "Vexelo/Editor/Timeline/Views/AgentEventsLaneView.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarContrast.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QColor agentChipColor(const KelvarPalette& theme, AgentEventChipColor color) {
    switch (color) {
        case AgentEventChipColor::controlActive:
            return theme.controlActive;
        case AgentEventChipColor::success:
            return QColor(52, 199, 89);
        case AgentEventChipColor::failure:
            return QColor(255, 69, 58);
        case AgentEventChipColor::iconSecondary:
            return theme.iconSecondary;
    }
    // Reached only by a value outside the named ones; the switch has no default, so a compiler can
    // warn when a new colour is left out.
    return theme.iconSecondary;
}

// Keeps its own copy of the chip and looks up the theme at each paint, so a repaint is enough to
// take on new theme colours.
class AgentEventChipView : public QWidget {
public:
    AgentEventChipView(AgentEventChip chip, QWidget* parent)
        : QWidget(parent), m_chip(std::move(chip)) {
        const QString tip = QString::fromStdString(m_chip.toolTip);
        setToolTip(tip);
        setAccessibleName(tip);
        setObjectName(QString::fromStdString(m_chip.id.uuidString()));
    }

    const AgentEventChip& chip() const { return m_chip; }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 3, 3);
        const QColor fill =
            kelvarColorAtOpacity(agentChipColor(theme, m_chip.color), m_chip.opacity);
        painter.fillPath(shape, fill);
        if (!m_chip.showsLabel) return;
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        // Chips of light colours (a grey step, a yellow warning) take a dark label: the text
        // contrasts with the chip as drawn over the lane at 4.5:1 at least.
        painter.setPen(kelvarLabelColorOn(kelvarComposited(fill, theme.timelineCanvasBackground)));
        // Six pixels are kept free on each side: a chip 60 wide leaves 48 for its text. The text
        // is measured after the font is set, so the cut matches what is drawn.
        const QRectF textRect = QRectF(rect()).adjusted(6, 0, -6, 0);
        const QString text = painter.fontMetrics().elidedText(
            QString::fromStdString(m_chip.label), Qt::ElideRight, int(textRect.width()));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }

private:
    AgentEventChip m_chip;
};

}  // namespace

AgentEventsLaneView::AgentEventsLaneView(TimelineEditorStore& store, QWidget* parent)
    : QWidget(parent), m_store(store) {
    setAccessibleName(QStringLiteral("Agent events lane"));
    setFixedHeight(int(AgentEventChip::laneHeight));
    // The callback captures `this`, so the subscription is held as a member of the view. The call
    // after it fills the lane at once instead of at the next change.
    m_subscription = watchBeyondPlayhead(store, [this] { rebuildIfChanged(); });
    rebuildIfChanged();
}

AgentEventsLaneView::~AgentEventsLaneView() = default;

// The pointers are good only until the next rebuild, which deletes the widgets.
std::vector<QWidget*> AgentEventsLaneView::chipViews() const {
    return m_chips;
}

// A negative width means none was given, and the widget's own width is used.
void AgentEventsLaneView::setLaneWidth(double laneWidth) {
    m_laneWidth = laneWidth;
    rebuildIfChanged();
}

void AgentEventsLaneView::resizeEvent(QResizeEvent*) {
    rebuildIfChanged();
}

void AgentEventsLaneView::rebuildIfChanged() {
    const TimelineProject& project = m_store.project();
    // The widget is the content width rounded up; the ruler maps over the exact one.
    const double laneWidth = m_laneWidth >= 0 ? m_laneWidth : double(width());
    // Storage is compared rather than the events one by one, so the check stays cheap; an equal
    // list held in other storage still causes a rebuild.
    if (project.agentEvents.sharesStorageWith(m_shownEvents) &&
        project.duration == m_shownDuration && laneWidth == m_shownWidth) {
        return;
    }
    m_shownEvents = project.agentEvents;
    m_shownDuration = project.duration;
    m_shownWidth = laneWidth;
    for (QWidget* chip : m_chips) delete chip;
    m_chips.clear();
    for (AgentEventChip chip : agentEventChips(m_store.project(), laneWidth)) {
        // The frame is taken before the chip is moved into its view. A chip 140 wide in a lane of
        // 100 is cut to 100.
        const QRectF frame(chip.x, chip.y, std::min(laneWidth, chip.width), AgentEventChip::height);
        auto* view = new AgentEventChipView(std::move(chip), this);
        // Rounds outwards to whole pixels: x 10.4 with width 20.2 covers 10 to 31.
        view->setGeometry(frame.toAlignedRect());
        // A child added to a parent already on screen stays hidden until shown.
        view->show();
        m_chips.push_back(view);
    }
}

}  // namespace vexelo
