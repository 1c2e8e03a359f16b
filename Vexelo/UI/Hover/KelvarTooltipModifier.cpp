/*
 * Connects a view to its tooltip bubble. An event filter turns the view's enter and leave into
 * hover calls on the state object, whose callback then builds the bubble or fades it out. Hiding,
 * showing, moving and resizing the view act on the bubble directly. `m_bubble` refers to the
 * current bubble only: one that is fading out has already been let go and deletes itself when its
 * animation ends.
 */
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "Vexelo/UI/Hover/KelvarAnimationSwitch.h"
#include "Vexelo/UI/Hover/KelvarTooltipBubble.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

KelvarTooltipModifier::KelvarTooltipModifier(QWidget* view, const QString& text,
                                             std::optional<double> maximumWidth,
                                             Qt::Alignment tooltipAlignment,
                                             KelvarDelayScheduler& scheduler)
    : QObject(view),
      m_view(view),
      m_text(text),
      m_maximumWidth(maximumWidth),
      m_alignment(tooltipAlignment),
      m_state(scheduler) {
    m_state.onShowsTooltipChanged = [this](bool shows) {
        if (shows) {
            showBubble();
        } else {
            hideBubble(true);
        }
    };
    view->installEventFilter(this);
}

KelvarTooltipModifier::~KelvarTooltipModifier() {
    // The callback captures this object, so it is detached first. The bubble's parent is the
    // window, so it would not go with this object by itself, and it is removed without a fade.
    m_state.onShowsTooltipChanged = nullptr;
    hideBubble(false);
}

// A 50-character text without a maximum starts from 180 and grows if the caption font needs more
// for two lines; a caller's 120 comes back as 120.
std::optional<double> KelvarTooltipModifier::effectiveWidth() const {
    const std::optional<double> width =
        kelvarTooltipEffectiveWidth(m_text.toStdString(), m_maximumWidth);
    // The caller's own width stays; the imposed one widens rather than cut the text off.
    if (width && !m_maximumWidth)
        return KelvarTooltipBubble::widthHoldingTwoLines(m_text, *width, kelvarCaptionFont());
    return width;
}

// Only observes: each event goes on to the base class, so the view still handles it.
bool KelvarTooltipModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Enter:
            m_state.handleHover(true);
            break;
        case QEvent::Leave:
            m_state.handleHover(false);
            break;
        case QEvent::Hide:
            // The bubble goes with its view; the hover flags stay as they were. It is a child
            // of the window, which may be hiding its children one by one right now: deleted
            // later, not from under that.
            m_state.cancelPendingTooltip();
            if (m_bubble) {
                m_bubble->hide();
                m_bubble->deleteLater();
                m_bubble = nullptr;
            }
            break;
        case QEvent::Show:
            // A tooltip that was open when the view was hidden reopens without a new delay. If the
            // hide came during the delay, the flag is still false and nothing appears until the
            // next enter.
            if (m_state.showsTooltip()) showBubble();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_bubble) placeBubble();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void KelvarTooltipModifier::showBubble() {
    QWidget* window = m_view->window();
    if (!m_view->isVisible()) return;
    // The bubble is reused as long as the view stays in the same window; after a move to another
    // window it is rebuilt as a child of that one.
    if (!m_bubble || m_bubble->parentWidget() != window) {
        hideBubble(false);
        m_bubble = new KelvarTooltipBubble(m_text, effectiveWidth(), window);
    }
    // Placed before it is shown, so it does not appear at the window's corner first. A new bubble
    // has presentation 0 and paints nothing until the animation raises it.
    placeBubble();
    m_bubble->show();
    m_bubble->raise();
    animateKelvarProperty(m_bubble, "presentation", 1.0, KelvarTooltipMetrics::showSeconds,
                          QEasingCurve::OutQuad);
}

void KelvarTooltipModifier::hideBubble(bool animated) {
    if (!m_bubble) return;
    QPointer<KelvarTooltipBubble> bubble = m_bubble;
    // Cleared before the fade starts, so a show during it builds a new bubble instead of reviving
    // one about to be deleted. The QPointer turns null if the window deletes the bubble in the
    // meantime.
    m_bubble = nullptr;
    if (!animated) {
        delete bubble.data();
        return;
    }
    animateKelvarProperty(bubble, "presentation", 0.0, KelvarTooltipMetrics::hideSeconds,
                          QEasingCurve::OutQuad, [bubble] {
                              if (bubble) bubble->deleteLater();
                          });
}

// Needs a bubble to exist: showBubble makes one first, and the event filter checks for it.
void KelvarTooltipModifier::placeBubble() {
    QWidget* window = m_bubble->parentWidget();
    const QRectF view(m_view->mapTo(window, QPoint(0, 0)), m_view->size());
    // Only whether there is a width lifts the bubble: the widening, which lays the text out
    // several times, is not done again on each move of the view.
    const double upwardOffset = kelvarTooltipUpwardOffset(
        kelvarTooltipEffectiveWidth(m_text.toStdString(), m_maximumWidth));
    const QRectF frame = kelvarTooltipFrame(view, m_bubble->bubbleLayout().size, m_alignment,
                                            upwardOffset, QRectF(window->rect()));
    m_bubble->setBubbleFrame(frame.topLeft());
}

// The shortcut becomes part of the text and counts towards the wrapping length: 30 characters plus
// " (Ctrl+S)" make 39, which wraps.
KelvarTooltipModifier* kelvarTooltip(QWidget* view, const QString& text,
                                     std::optional<QString> shortcut,
                                     std::optional<double> maximumWidth, Qt::Alignment alignment) {
    QString full = text;
    if (shortcut) full += QStringLiteral(" (") + *shortcut + QStringLiteral(")");
    return new KelvarTooltipModifier(view, full, maximumWidth, alignment);
}

}  // namespace vexelo
