#pragma once

// The editors of the selected annotation without their widgets: the style rows of each kind,
// then its timing, animation, position and layer order, as card tables of the inspector kit.
// Getters read the store's project when called and setters read it again at the moment of the
// edit, so nothing here keeps a copy of the annotation; every setter returns one whole-annotation
// edit with one field changed (or one range edit for the timing). A row the kit has no widget
// for carries the widget its field is drawn with, which the tab's view makes from the field.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineAnnotation.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

// By value: the lane hands out its elements as values.
std::optional<TimelineAnnotation> annotationWithID(const TimelineProject& project, const Uuid& id);

// A typed or shown number: with decimals 0 the value truncated toward zero, else "%.<n>f". A
// value that is not finite shows as "—", and a huge one is written without an integer
// conversion, so building a text never fails.
std::string annotationNumberText(double value, int decimals);
// The whole text as a plain decimal ("1,5", " 5" and "5px" are not), clamped to lower…upper.
std::optional<double> annotationNumberFromText(std::string_view text, double lower, double upper);
// value × 100 truncated toward zero, then "%" (0.29 shows "28%"); "—%" when not finite.
std::string annotationTruncatedPercentText(double fraction);
// value × 1000 rounded half away from zero, then "px" (0.006 shows "6px").
std::string spotlightStrokeWidthText(double width);

// A one-line text field under its label, or the multi-line code editor. Every change of the
// text is sent whole, as typed.
struct AnnotationTextRow {
    std::string label;
    bool multiline = false;
    std::function<std::string()> text;
    std::function<InspectorEdit(const std::string&)> edit;
};

// A label, a number box with its unit and a stepper, or (without `typed`) the value as text
// beside the stepper. Typed text and each step are clamped to lower…upper.
struct AnnotationStepperRow {
    std::string label;
    std::string unit;
    double lower = 0;
    double upper = 1;
    double step = 1;
    bool typed = true;
    std::function<double()> value;
    std::function<InspectorEdit(double)> edit;
};

// The family menu: the machine's families in the font menu's order.
struct AnnotationFontRow {
    std::function<std::string()> family;
    std::function<InspectorEdit(const std::string&)> edit;
};

// The nine position presets in a grid of three columns.
struct AnnotationPositionPresetRow {
    std::function<TimelineAnnotationPosition()> position;
    std::function<InspectorEdit(std::size_t)> edit;
};

// The entrance and exit editors and their previews; edits carry the whole annotation.
struct AnnotationAnimationRow {
    std::function<std::optional<TimelineAnnotation>()> annotation;
};

using AnnotationCustomRow = std::variant<AnnotationTextRow, AnnotationStepperRow, AnnotationFontRow,
                                         AnnotationPositionPresetRow, AnnotationAnimationRow>;
// Makes the widget that draws a field, for its row to carry.
using AnnotationFieldWidgets =
    std::function<std::shared_ptr<const InspectorWidgetMaker>(const AnnotationCustomRow& field)>;

struct AnnotationPositionPreset {
    std::string_view label;
    double x = 0;
    double y = 0;
    TimelineAnnotationAnchor anchor = TimelineAnnotationAnchor::topLeft;
};
// "Top Left" … "Bottom Right", three rows of three.
const std::vector<AnnotationPositionPreset>& annotationEditorPositionPresets();
// Within 0.05 (strictly) of the preset in both coordinates; the anchor is not compared.
bool isAnnotationPositionPresetActive(const AnnotationPositionPreset& preset,
                                      const TimelineAnnotationPosition& position);

enum class AnnotationEditorCardKind { style, timing, animation, position, layerOrder };

inline constexpr AnnotationEditorCardKind annotationEditorCardKinds[] = {
    AnnotationEditorCardKind::style, AnnotationEditorCardKind::timing,
    AnnotationEditorCardKind::animation, AnnotationEditorCardKind::position,
    AnnotationEditorCardKind::layerOrder};

// The editors of one annotation, found by its id in the store's project each time they are read.
class AnnotationEditors {
public:
    // Without `widgets` the field rows carry no widget (the tables alone).
    AnnotationEditors(const TimelineEditorStore& store, Uuid annotationID,
                      AnnotationFieldWidgets widgets = {});

    const Uuid& annotationID() const { return m_id; }
    // The card of that kind; the style card's rows follow the annotation's kind when built.
    InspectorCard card(AnnotationEditorCardKind kind) const;
    // The field of a field row of these cards, by the row's object name; none for another.
    std::optional<AnnotationCustomRow> customRow(std::string_view name) const;

private:
    // The row of the field named `name`, carrying its widget.
    InspectorRow fieldRow(std::string label, std::string name, std::string helpText = {}) const;

    InspectorCard styleCard() const;
    InspectorCard timingCard() const;
    InspectorCard animationCard() const;
    InspectorCard positionCard() const;
    InspectorCard layerOrderCard() const;

    const TimelineEditorStore& m_store;
    Uuid m_id;
    AnnotationFieldWidgets m_widgets;
};

// The titles of the kinds: "Title Card", "Lower Third", "Callout", "Code Snippet", "Step
// Counter", "Spotlight".
std::string_view annotationKindTitle(const TimelineAnnotationKind& kind);

}  // namespace vexelo
