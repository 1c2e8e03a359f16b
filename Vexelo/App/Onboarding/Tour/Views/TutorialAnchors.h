#pragma once

// Where the controls a tour step points at are on screen, in the coordinates of the content an
// overlay covers. The editor's controls are found by their accessible names, so nothing here
// knows the editor's widgets.

#include <QRectF>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "Vexelo/App/Onboarding/Tour/TutorialStep.h"

class QWidget;

namespace vexelo {

using TutorialAnchorRects = std::map<TutorialAnchorID, QRectF>;
// A window's anchors now, in `content`'s coordinates.
using TutorialAnchorSource = std::function<TutorialAnchorRects(const QWidget* content)>;

// The part of `widget` that is shown inside `content`: its bounds clipped by every ancestor up
// to `content`; none when it is hidden or nothing of it is in view.
std::optional<QRectF> tutorialVisibleRect(const QWidget* widget, const QWidget* content);

// The first shown widget under `root` with this accessible name.
QWidget* tutorialWidgetNamed(const QWidget* root, const QString& accessibleName);

// The outermost widget under `root` that names `anchor` for the control kit's keys inside it.
QWidget* tutorialMarkedSubtree(const QWidget* root, TutorialAnchorID anchor);

// The faces of the control kit's keys that stand for an anchor.
TutorialAnchorRects kitTutorialAnchors(const QWidget* content);

// The editor window's anchors, found by accessible name: the preview, the screen recording's
// lane row, the zoom lane and the inspector's Privacy and Background tabs.
TutorialAnchorRects editorTutorialAnchors(const QWidget* content);

// A window's controls its coach mark should leave uncovered, in `content`'s coordinates.
using TutorialKeepClearSource = std::function<std::vector<QRectF>(const QWidget* content)>;

// The editor's inspector (its tabs included) and the timeline's playback bar with its readouts.
std::vector<QRectF> editorTutorialKeepClear(const QWidget* content);

}  // namespace vexelo
