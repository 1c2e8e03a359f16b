#pragma once

// The editor's keys: a filter that sees every key press of the application while the editor is
// on screen and takes the editor's keys when they were pressed in the editor's window, outside a
// text field and an open time readout.

#include <QObject>
#include <functional>

#include "Vexelo/Editor/Playback/EditorKeyboardShortcuts.h"

class QWidget;

namespace vexelo {

class EditorKeyMonitor : public QObject {
public:
    // `handle` answers whether it took the key. The monitor sees the application's keys while
    // it lives.
    EditorKeyMonitor(QWidget& view, std::function<bool(EditorKey, EditorKeyModifiers)> handle);
    ~EditorKeyMonitor() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    QWidget& m_view;
    std::function<bool(EditorKey, EditorKeyModifiers)> m_handle;
};

}  // namespace vexelo
