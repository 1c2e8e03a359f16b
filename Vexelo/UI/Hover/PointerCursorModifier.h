#pragma once

// The pointer shape a view shows while the pointer is over it. The shapes Qt knows as widget
// cursors are set on the view, and Qt shows and restores them; the others (the I-beam, the
// not-allowed sign and the two diagonal resize arrows) are pushed on the application's
// override-cursor stack when the pointer enters and popped when it leaves. The diagonal arrows
// are the synthetic cursor catalogue's pictures, the artwork exported videos draw.

#include <QCursor>
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"

class QWidget;

namespace vexelo {

enum class PointerCursorKind {
    iBeam,
    pointingHand,
    openHand,
    closedHand,
    crosshair,
    resizeLeftRight,
    resizeUpDown,
    resizeDiagonalNWSE,
    resizeDiagonalNESW,
    operationNotAllowed,
};

// The widget cursor of a kind Qt shows by itself, or none for the pushed kinds.
std::optional<Qt::CursorShape> pointerCursorStyle(PointerCursorKind kind);

// The cursor pushed for a kind of the pushed group (the arrow for the others).
QCursor pointerCursorPushedCursor(PointerCursorKind kind);

// The picture of a diagonal kind: the first known cursor of that kind, else the arrow picture of
// the resources, else none (the platform's own arrow then).
std::optional<SyntheticCursorAsset> pointerCursorDiagonalAsset(
    const std::vector<SyntheticCursorCatalog::KnownCursor>& known, SyntheticCursorKind kind,
    const std::function<std::optional<SyntheticCursorAsset>(SyntheticCursorKind)>&
        resourceCursorImage);

// A cursor from a catalogue picture at its size in points; the arrow for none or a null image.
QCursor pointerCursorFromAsset(const std::optional<SyntheticCursorAsset>& asset);

class PointerCursorModifier : public QObject {
    Q_OBJECT
public:
    PointerCursorModifier(QWidget* view, PointerCursorKind kind);
    ~PointerCursorModifier() override;

    PointerCursorKind kind() const { return m_kind; }
    // Whether this modifier's cursor is on the override stack now.
    bool hasPushedCursor() const { return m_pushed; }

    // The hover handler of the pushed kinds: pushes on entry, pops on exit.
    void handleHover(bool hovering);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_view;
    PointerCursorKind m_kind;
    bool m_pushed = false;
};

// Gives `view` the pointer shape of `kind`; the modifier lives as long as the view.
PointerCursorModifier* pointerCursor(QWidget* view, PointerCursorKind kind);

}  // namespace vexelo
