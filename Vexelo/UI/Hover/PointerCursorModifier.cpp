/*
 * Gives a view its pointer shape by one of two routes, chosen once in the constructor by whether
 * pointerCursorStyle returns a shape. If it does, the shape is set on the view and no events are
 * watched. If not, an event filter pushes an override cursor on enter and pops it on leave, on
 * hide or when the modifier is destroyed. The override stack belongs to the whole application, so
 * `m_pushed` keeps this object's pushes and pops paired.
 */
#include "Vexelo/UI/Hover/PointerCursorModifier.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>
#include <cmath>

namespace vexelo {

// An empty result selects the override route, so a kind without a shape here needs its own case in
// pointerCursorPushedCursor; otherwise the plain arrow is pushed.
std::optional<Qt::CursorShape> pointerCursorStyle(PointerCursorKind kind) {
    switch (kind) {
        case PointerCursorKind::pointingHand:
            return Qt::PointingHandCursor;
        case PointerCursorKind::openHand:
            return Qt::OpenHandCursor;
        case PointerCursorKind::closedHand:
            return Qt::ClosedHandCursor;
        case PointerCursorKind::crosshair:
            return Qt::CrossCursor;
        case PointerCursorKind::resizeLeftRight:
            return Qt::SizeHorCursor;
        case PointerCursorKind::resizeUpDown:
            return Qt::SizeVerCursor;
        case PointerCursorKind::iBeam:
        case PointerCursorKind::resizeDiagonalNWSE:
        case PointerCursorKind::resizeDiagonalNESW:
        case PointerCursorKind::operationNotAllowed:
            break;
    }
    return std::nullopt;
}

std::optional<SyntheticCursorAsset> pointerCursorDiagonalAsset(
    const std::vector<SyntheticCursorCatalog::KnownCursor>& known, SyntheticCursorKind kind,
    const std::function<std::optional<SyntheticCursorAsset>(SyntheticCursorKind)>&
        resourceCursorImage) {
    // The first match wins, even if its image is null; pointerCursorFromAsset then falls back to
    // the platform arrow.
    for (const SyntheticCursorCatalog::KnownCursor& entry : known) {
        if (entry.kind == kind) return entry.asset;
    }
    if (resourceCursorImage) {
        if (auto arrow = resourceCursorImage(SyntheticCursorKind::arrow)) return arrow;
    }
    return std::nullopt;
}

QCursor pointerCursorFromAsset(const std::optional<SyntheticCursorAsset>& asset) {
    if (!asset || asset->image.isNull()) return QCursor(Qt::ArrowCursor);
    const CanvasSize size = asset->pointSize();
    // At least one pixel each way: a width of 0.3 rounds to 0, and scaling to an empty size would
    // give a null image.
    const QImage scaled =
        asset->image.scaled(std::max(1, static_cast<int>(std::lround(size.width))),
                            std::max(1, static_cast<int>(std::lround(size.height))),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The hot spot is passed on unscaled, so it has to be in points, like the scaled picture.
    return QCursor(QPixmap::fromImage(scaled), static_cast<int>(std::lround(asset->hotSpot.x)),
                   static_cast<int>(std::lround(asset->hotSpot.y)));
}

QCursor pointerCursorPushedCursor(PointerCursorKind kind) {
    switch (kind) {
        case PointerCursorKind::iBeam:
            return QCursor(Qt::IBeamCursor);
        case PointerCursorKind::operationNotAllowed:
            return QCursor(Qt::ForbiddenCursor);
        case PointerCursorKind::resizeDiagonalNWSE:
        case PointerCursorKind::resizeDiagonalNESW:
            // The catalogue is built on the first use of either kind.
            return pointerCursorFromAsset(
                pointerCursorDiagonalAsset(SyntheticCursorCatalog::knownCursors(),
                                           kind == PointerCursorKind::resizeDiagonalNWSE
                                               ? SyntheticCursorKind::resizeDiagonalNWSE
                                               : SyntheticCursorKind::resizeDiagonalNESW,
                                           &SyntheticCursorCatalog::resourceCursorImage));
        // The constructor sets these kinds on the view itself and installs no filter for them, so
        // its hover events do not lead here.
        case PointerCursorKind::pointingHand:
        case PointerCursorKind::openHand:
        case PointerCursorKind::closedHand:
        case PointerCursorKind::crosshair:
        case PointerCursorKind::resizeLeftRight:
        case PointerCursorKind::resizeUpDown:
            break;
    }
    return QCursor(Qt::ArrowCursor);
}

PointerCursorModifier::PointerCursorModifier(QWidget* view, PointerCursorKind kind)
    : QObject(view), m_view(view), m_kind(kind) {
    if (const auto style = pointerCursorStyle(kind)) {
        view->setCursor(*style);
    } else {
        view->installEventFilter(this);
        // A view already under the pointer gets no Enter for it, so the cursor is pushed at once.
        if (view->isVisible() && view->underMouse()) handleHover(true);
    }
}

PointerCursorModifier::~PointerCursorModifier() {
    // A view removed under the pointer sends no leave: its cursor must not stay on the stack.
    if (m_pushed) handleHover(false);
}

// Repeated calls change nothing: a Leave followed by a Hide pops once. Without the flag the second
// would remove a cursor pushed by other code.
void PointerCursorModifier::handleHover(bool hovering) {
    if (hovering && !m_pushed) {
        QGuiApplication::setOverrideCursor(pointerCursorPushedCursor(m_kind));
        m_pushed = true;
    } else if (!hovering && m_pushed) {
        QGuiApplication::restoreOverrideCursor();
        m_pushed = false;
    }
}

bool PointerCursorModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        switch (event->type()) {
            case QEvent::Enter:
                handleHover(true);
                break;
            case QEvent::Leave:
            case QEvent::Hide:
                handleHover(false);
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Two calls with pushed kinds leave two filters on the view. Qt runs the last installed first, so
// on Enter the earlier modifier pushes last and its cursor shows.
PointerCursorModifier* pointerCursor(QWidget* view, PointerCursorKind kind) {
    return new PointerCursorModifier(view, kind);
}

}  // namespace vexelo
