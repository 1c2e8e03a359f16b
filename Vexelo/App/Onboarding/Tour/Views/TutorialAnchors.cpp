/*
 * Finds the controls the tour points at and measures what shows of them, in the content's
 * coordinates. The editor's functions look widgets up by accessible name or description and pass
 * them through tutorialVisibleRect, which clips them; the control kit's anchors come ready with
 * their rectangles and need just their names turned into ids. A control that is missing or out of
 * view leaves no entry, so a caller must expect gaps.
 */
#include "Vexelo/App/Onboarding/Tour/Views/TutorialAnchors.h"

#include <QWidget>

#include "Vexelo/UI/Kit/KelvarPhysicalControlBody.h"

namespace vexelo {

namespace {

// The editor's controls the tour points at, by the names the editor gives them.
constexpr const char* editorPreviewName = "Preview";
constexpr const char* editorZoomLaneName = "Zoom lane";
constexpr const char* editorInspectorTabsName = "Inspector tabs";
constexpr const char* editorPrivacyTabName = "Privacy";
constexpr const char* editorBackgroundTabName = "Background";
// The screen recording's clips are painted on the timeline's canvas, not widgets of their own:
// its row is the row of its lane header, across the canvas.
constexpr const char* editorScreencastLaneDescription = "Screen recording lane";

void putVisible(TutorialAnchorRects& anchors, TutorialAnchorID id, const QWidget* widget,
                const QWidget* content) {
    if (!widget) return;
    if (const auto rect = tutorialVisibleRect(widget, content)) anchors[id] = *rect;
}

std::optional<QRectF> screencastRowRect(const QWidget* content) {
    for (const QWidget* header : content->findChildren<QWidget*>()) {
        // Hidden headers are passed over, but the first shown one decides: if its row is out of
        // view, the search ends with none.
        if (header->accessibleDescription() != QLatin1String(editorScreencastLaneDescription) ||
            !header->isVisibleTo(content) || !header->parentWidget())
            continue;
        const QWidget* canvas = header->parentWidget();
        QRectF row = header->geometry();
        // The header's geometry is in the canvas's coordinates, so its row can be stretched there:
        // a header at x 8 on a canvas 900 wide gives a row from 8 to 900.
        row.setRight(QRectF(canvas->rect()).right());
        QRectF shown = row.intersected(canvas->rect());
        if (shown.isEmpty()) return std::nullopt;
        shown.moveTopLeft(canvas->mapTo(content, shown.topLeft().toPoint()));
        // Clips the row by scroll areas and other ancestors of the canvas too, not just by the
        // canvas itself.
        const auto visibleCanvas = tutorialVisibleRect(canvas, content);
        if (!visibleCanvas) return std::nullopt;
        shown = shown.intersected(*visibleCanvas);
        if (shown.isEmpty()) return std::nullopt;
        return shown;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QRectF> tutorialVisibleRect(const QWidget* widget, const QWidget* content) {
    if (!widget || !content || !widget->isVisibleTo(content)) return std::nullopt;
    // mapTo needs `content` to be an ancestor of `widget`, or the widget itself. A widget 200 wide
    // at x -50 shows 150, from x 0.
    QRectF shown(widget->mapTo(content, QPoint(0, 0)), QSizeF(widget->size()));
    for (const QWidget* w = widget->parentWidget(); w && w != content; w = w->parentWidget())
        shown = shown.intersected(QRectF(w->mapTo(content, QPoint(0, 0)), QSizeF(w->size())));
    shown = shown.intersected(QRectF(QPointF(0, 0), QSizeF(content->size())));
    if (shown.isEmpty()) return std::nullopt;
    return shown;
}

QWidget* tutorialWidgetNamed(const QWidget* root, const QString& accessibleName) {
    if (!root) return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->accessibleName() == accessibleName && w->isVisibleTo(root)) return w;
    return nullptr;
}

QWidget* tutorialMarkedSubtree(const QWidget* root, TutorialAnchorID anchor) {
    if (!root) return nullptr;
    const QString id = QString::fromUtf8(rawValue(anchor).data(), int(rawValue(anchor).size()));
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (physicalControlTutorialAnchorID(w) != id) continue;
        const QWidget* parent = w->parentWidget();
        // A parent with the same id means this widget lies inside the marked subtree, not at its
        // top.
        if (parent && physicalControlTutorialAnchorID(parent) == id) continue;
        if (w->isVisibleTo(root)) return w;
    }
    return nullptr;
}

TutorialAnchorRects kitTutorialAnchors(const QWidget* content) {
    TutorialAnchorRects anchors;
    for (const auto& [name, rect] : kelvarTutorialAnchors(content)) {
        const QByteArray raw = name.toUtf8();
        // The view borrows from `raw`, which has to live until the lookup is done; names outside
        // the ten are dropped.
        if (const auto id = tutorialAnchorIDFromRawValue(std::string_view(raw.data(), raw.size())))
            anchors[*id] = QRectF(rect);
    }
    return anchors;
}

TutorialAnchorRects editorTutorialAnchors(const QWidget* content) {
    TutorialAnchorRects anchors;
    if (!content) return anchors;
    putVisible(anchors, TutorialAnchorID::editorPreview,
               tutorialWidgetNamed(content, QString::fromLatin1(editorPreviewName)), content);
    if (const auto row = screencastRowRect(content))
        anchors[TutorialAnchorID::timelineClips] = *row;
    putVisible(anchors, TutorialAnchorID::zoomLane,
               tutorialWidgetNamed(content, QString::fromLatin1(editorZoomLaneName)), content);
    // Page columns carry tab titles too: the tabs are looked for in the rail only.
    if (const QWidget* rail =
            tutorialWidgetNamed(content, QString::fromLatin1(editorInspectorTabsName))) {
        putVisible(anchors, TutorialAnchorID::privacyInspector,
                   tutorialWidgetNamed(rail, QString::fromLatin1(editorPrivacyTabName)), content);
        putVisible(anchors, TutorialAnchorID::backgroundAndRatio,
                   tutorialWidgetNamed(rail, QString::fromLatin1(editorBackgroundTabName)),
                   content);
    }
    // The Export step has no entry here; the overlay ranks windows for that step without one.
    return anchors;
}

std::vector<QRectF> editorTutorialKeepClear(const QWidget* content) {
    std::vector<QRectF> keepClear;
    // A null content passes through both helpers as none, so the list comes back empty.
    for (const char* name : {"Inspector", "Inspector tabs", "Timeline toolbar"})
        if (const auto shown = tutorialVisibleRect(
                tutorialWidgetNamed(content, QString::fromLatin1(name)), content))
            keepClear.push_back(*shown);
    return keepClear;
}

}  // namespace vexelo
