#pragma once

// The widget side of bringing a card into view: cards carry their key as a property, and a
// request scrolls the inspector's scroller to the one that carries it, eased out over 0.2 s.

#include <optional>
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
// Serves the pending requests on the page now shown, once its layout is done: the item's card
// to the top, the camera keyframe's row to the centre.
void scrollInspectorToFocusRequests(QScrollArea& scroller, QWidget& page,
                                    const std::optional<TimelineSelectionItem>& item,
                                    const std::optional<Uuid>& keyframe);

}  // namespace vexelo
