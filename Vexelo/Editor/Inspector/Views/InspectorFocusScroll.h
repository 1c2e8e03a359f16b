#pragma once

// The widget side of bringing a card into view: cards carry their key as a property, and a
// request scrolls the inspector's scroller to the one that carries it, eased out over 0.2 s.

#include <string>

#include "Vexelo/Editor/Inspector/InspectorFocus.h"

class QScrollArea;
class QWidget;

namespace vexelo {

// Marks `widget` as the card (or row) of `key` (see inspectorFocusKey).
void setInspectorFocusKey(QWidget& widget, const std::string& key);
// The shown widget inside `page` that carries `key`, if any.
QWidget* findInspectorFocusWidget(QWidget& page, const std::string& key);
// Scrolls `scroller` to the widget of `key` inside `page`; false when no shown widget has it.
bool scrollInspectorToFocus(QScrollArea& scroller, QWidget& page, const std::string& key,
                            InspectorFocusAnchor anchor);

}  // namespace vexelo
