/*
 * A key set as a dynamic property links a card to a request without the scroller knowing the
 * card's type. A request is turned into a key, the key into a widget, and the widget's place in
 * the scrolled content into an animated scroll bar value.
 */
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"

#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace vexelo {

namespace {

constexpr const char* focusKeyProperty = "inspectorFocusKey";
constexpr int focusScrollMilliseconds = 200;

}  // namespace

void setInspectorFocusKey(QWidget& widget, const std::string& key) {
    widget.setProperty(focusKeyProperty, QString::fromStdString(key));
}

// The page itself is tried first, then its descendants at every depth. Visibility is judged
// relative to the page, so a card inside a collapsed part is passed over even if it carries the
// key.
QWidget* findInspectorFocusWidget(QWidget& page, const std::string& key) {
    const QString wanted = QString::fromStdString(key);
    if (page.property(focusKeyProperty).toString() == wanted) return &page;
    for (QWidget* child : page.findChildren<QWidget*>())
        if (child->property(focusKeyProperty).toString() == wanted && child->isVisibleTo(&page))
            return child;
    return nullptr;
}

bool scrollInspectorToFocus(QScrollArea& scroller, QWidget& page, const std::string& key,
                            InspectorFocusAnchor anchor) {
    QWidget* content = scroller.widget();
    QWidget* found = findInspectorFocusWidget(page, key);
    if (!content || !found) return false;
    // Measured in the content's coordinates, so the result does not depend on how far the view is
    // scrolled now.
    const int top = found->mapTo(content, QPoint(0, 0)).y();
    QScrollBar* bar = scroller.verticalScrollBar();
    const int target = inspectorFocusScrollValue(
        top, found->height(), scroller.viewport()->height(), bar->maximum(), anchor);
    auto* ease = new QPropertyAnimation(bar, "value", bar);
    ease->setDuration(focusScrollMilliseconds);
    ease->setEasingCurve(QEasingCurve::OutCubic);
    ease->setStartValue(bar->value());
    ease->setEndValue(target);
    // The animation frees itself when it ends; the bar owns it in case the bar goes first.
    ease->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}

void scrollInspectorToFocusRequests(QScrollArea& scroller, QWidget& page,
                                    const std::optional<TimelineSelectionItem>& item,
                                    const std::optional<Uuid>& keyframe) {
    // The page shown since the request is laid out before it is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (item)
        scrollInspectorToFocus(scroller, page, inspectorFocusKey(*item), InspectorFocusAnchor::top);
    // Comes second on purpose of order: starting an animation on the same bar property stops the
    // running one, so with both requests set the keyframe's row decides where the view ends.
    if (keyframe)
        scrollInspectorToFocus(scroller, page, inspectorKeyframeFocusKey(*keyframe),
                               InspectorFocusAnchor::center);
}

}  // namespace vexelo
