/*
 * Offers key presses made in the editor's window to a handler before the focused widget gets them.
 * The filter sits on the application object, so it sees presses for other windows too and has to
 * sort them out itself. Returning true stops a press there; false lets it go on as usual.
 */
#include "Vexelo/Editor/Shell/Views/EditorKeyMonitor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <optional>

#include "Vexelo/UI/TimeReadout/InlineKeyEditingRegistry.h"

namespace vexelo {

namespace {

// Keys without an EditorKey give nullopt, which the filter passes on untouched.
std::optional<EditorKey> editorKeyOf(int key) {
    switch (key) {
        case Qt::Key_Space:
            return EditorKey::space;
        case Qt::Key_S:
            return EditorKey::s;
        case Qt::Key_C:
            return EditorKey::c;
        case Qt::Key_V:
            return EditorKey::v;
        case Qt::Key_Escape:
            return EditorKey::escape;
        case Qt::Key_R:
            return EditorKey::r;
        case Qt::Key_T:
            return EditorKey::t;
        // Both keys delete on Linux: Delete is the key a Linux user reaches for.
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return EditorKey::backspace;
        case Qt::Key_Left:
            return EditorKey::leftArrow;
        case Qt::Key_Right:
            return EditorKey::rightArrow;
        default:
            return std::nullopt;
    }
}

bool isTextInput(const QWidget* widget) {
    if (!widget) return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // A combo box takes typed text only when editable; with a fixed list in focus the editor's
    // keys still work.
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

}  // namespace

// `view` is kept by reference and has to outlive the monitor.
EditorKeyMonitor::EditorKeyMonitor(QWidget& view,
                                   std::function<bool(EditorKey, EditorKeyModifiers)> handle)
    : m_view(view), m_handle(std::move(handle)) {
    QCoreApplication::instance()->installEventFilter(this);
}

EditorKeyMonitor::~EditorKeyMonitor() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool EditorKeyMonitor::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* widget = qobject_cast<QWidget*>(receiver);
    // Qt also sends a key press to the native window object, which is no QWidget; the cast drops
    // that one. The window is looked up on each press, so a view moved to another window is
    // followed.
    if (!widget || widget->window() != m_view.window()) return false;
    if (isTextInput(QApplication::focusWidget())) return false;
    // An open time readout takes every key, Backspace and Space too.
    if (InlineKeyEditingRegistry::shared().activeCount > 0) return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    const std::optional<EditorKey> key = editorKeyOf(press->key());
    if (!key) return false;
    const Qt::KeyboardModifiers mods = press->modifiers();
    // Qt can offer a press again for the parent widget when it is not taken, so the handler may be
    // asked more than once about the same press.
    return m_handle(*key, {mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::AltModifier)});
}

}  // namespace vexelo
