/*
 * Builds the inspector cards for one annotation, along with the text formatting and preset
 * positions they need. A card is assembled once from the annotation's kind, but its rows hold
 * closures that keep the store's address and the annotation's id and look the annotation up again
 * on each read. An edit closure copies the stored annotation or its times, changes the copy and
 * returns an operation; nothing here writes to the store. Rows that need their own widget go
 * through fieldRow, which asks customRow for a description by name and hands it to the widget
 * factory.
 */
#include "Vexelo/Editor/Features/Annotations/AnnotationStyleEditors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

using Op = TimelineEditOperation;

// Returns a copy, so a caller may change the result freely without touching the project, and must
// send an edit to make a change stick.
std::optional<TimelineAnnotation> annotationWithID(const TimelineProject& project, const Uuid& id) {
    const TimelineAnnotationLane& lane = project.annotations;
    const std::size_t index = lane.indexOfStored(
        [&](const TimelineAnnotation& annotation) { return annotation.id == id; });
    // The search reports a miss as an index equal to the lane's size, so this test has to come
    // before the lane is indexed.
    if (index == lane.size()) return std::nullopt;
    return lane[index];
}

// With no decimals the value is cut toward zero, so 2.9 gives "2"; with decimals it is rounded by
// printf, so 2.96 with one decimal gives "3.0". Infinity and NaN give a dash.
std::string annotationNumberText(double value, int decimals) {
    if (!std::isfinite(value)) return "—";
    // Room for the longest result: the largest double has 309 digits before the point, and a sign,
    // the point, six decimals and the terminator bring that to 318 characters.
    char text[400];
    // Truncating -0.4 yields negative zero, which would print as "-0"; the comparison with 0
    // catches it and substitutes a plain 0.0.
    if (decimals <= 0) {
        // "%.0f" of the truncated value: exact for every finite double, no integer conversion.
        std::snprintf(text, sizeof text, "%.0f", std::trunc(value) == 0 ? 0.0 : std::trunc(value));
    } else {
        // Precision is capped at six decimals, which also keeps the text within the buffer.
        std::snprintf(text, sizeof text, "%.*f", std::min(decimals, 6), value);
    }
    return text;
}

// Text that does not parse gives none, while a number outside the range is accepted and pulled to
// the nearer bound: 150 with bounds 12 and 120 returns 120.
std::optional<double> annotationNumberFromText(std::string_view text, double lower, double upper) {
    const std::optional<double> value = parsePlainDecimal(text);
    if (!value) return std::nullopt;
    return std::min(std::max(*value, lower), upper);
}

// Cuts the percentage instead of rounding it: 0.756 becomes 75.6 and shows as "75%".
std::string annotationTruncatedPercentText(double fraction) {
    return annotationNumberText(fraction * 100, 0) + "%";
}

// Shows the width in thousandths. Rounding has to happen before annotationNumberText, which would
// otherwise cut the fraction: 0.0126 scales to 12.6 and reads "13px", not "12px".
std::string spotlightStrokeWidthText(double width) {
    const double scaled = width * 1000;
    if (!std::isfinite(scaled)) return "—px";
    return annotationNumberText(std::round(scaled), 0) + "px";
}

// The table is built on the first call and shared afterwards, so the returned reference stays
// valid. An entry's place is the index that the preset row's edit in customRow receives, so
// reordering the entries changes what an index selects.
const std::vector<AnnotationPositionPreset>& annotationEditorPositionPresets() {
    using A = TimelineAnnotationAnchor;
    static const std::vector<AnnotationPositionPreset> presets = {
        {"Top Left", 0.15, 0.12, A::topLeft},
        {"Top", 0.5, 0.1, A::top},
        {"Top Right", 0.85, 0.12, A::topRight},
        {"Left", 0.15, 0.5, A::left},
        {"Center", 0.5, 0.5, A::center},
        {"Right", 0.85, 0.5, A::right},
        {"Bottom Left", 0.15, 0.88, A::bottomLeft},
        {"Bottom", 0.5, 0.85, A::bottom},
        {"Bottom Right", 0.85, 0.88, A::bottomRight},
    };
    return presets;
}

// Both axes must lie strictly within 0.05 of the preset, and the anchor is not compared. Position
// (0.18, 0.10) therefore matches Top Left at (0.15, 0.12). Two presets differ by at least 0.35 on
// some axis, so no position can match more than one.
bool isAnnotationPositionPresetActive(const AnnotationPositionPreset& preset,
                                      const TimelineAnnotationPosition& position) {
    return std::abs(position.x - preset.x) < 0.05 && std::abs(position.y - preset.y) < 0.05;
}

// Looks the title up by the position of the active alternative in the kind variant. The titles
// must stay in the variant's order, the same order that the cases in styleCard follow.
std::string_view annotationKindTitle(const TimelineAnnotationKind& kind) {
    static constexpr std::string_view titles[] = {"Title Card",   "Lower Third",  "Callout",
                                                  "Code Snippet", "Step Counter", "Spotlight"};
    return titles[kind.value.index()];
}

namespace {

// The upper bound is applied last, so it wins if the bounds ever cross; std::clamp would be
// undefined in that case.
double clamped(double value, double lower, double upper) {
    return std::min(std::max(value, lower), upper);
}

// The annotation as stored now, or none when it is gone.
std::optional<TimelineAnnotation> storedAnnotation(const TimelineEditorStore& store,
                                                   const Uuid& id) {
    const std::optional<TimelineAnnotation> annotation = annotationWithID(store.project(), id);
    if (!annotation) return std::nullopt;
    return *annotation;
}

// One style field of the stored annotation changed: the whole annotation as one edit, or none
// when the annotation is gone or is no longer of the kind.
template <class Style, class Change>
InspectorEdit styleEdit(const TimelineEditorStore& store, const Uuid& id, Change&& change) {
    // A private copy, so the change is not visible to any reader until the returned operation is
    // carried out.
    std::optional<TimelineAnnotation> annotation = storedAnnotation(store, id);
    if (!annotation) return std::nullopt;
    // Null when the annotation now holds another kind, as can happen when a row built for the
    // earlier kind is still in use.
    Style* style = std::get_if<Style>(&annotation->kind.value);
    if (!style) return std::nullopt;
    change(*style);
    // The operation carries the complete annotation, so fields the change did not touch go back
    // with the values they had when it was read just above.
    return Op::UpdateAnnotation{std::move(*annotation)};
}

// Counterpart of styleEdit for fields that sit on the annotation itself, such as position and
// zOrder. It makes no check of the kind.
template <class Change>
InspectorEdit annotationEdit(const TimelineEditorStore& store, const Uuid& id, Change&& change) {
    std::optional<TimelineAnnotation> annotation = storedAnnotation(store, id);
    if (!annotation) return std::nullopt;
    change(*annotation);
    return Op::UpdateAnnotation{std::move(*annotation)};
}

// Gives rows something to show at any time: a default-constructed style stands in when the
// annotation is gone or has another kind. That default is for reading; styleEdit refuses to write
// in the same situations.
template <class Style>
Style styleNow(const TimelineEditorStore& store, const Uuid& id) {
    const std::optional<TimelineAnnotation> annotation = annotationWithID(store.project(), id);
    if (!annotation) return {};
    const Style* style = std::get_if<Style>(&annotation->kind.value);
    return style ? *style : Style{};
}

// Passes the chosen color to the edit as it comes, with no range check of its own.
InspectorRow colorRow(std::string label, std::function<TimelineRGBAColor()> color,
                      std::function<InspectorEdit(const TimelineRGBAColor&)> edit,
                      std::string helpText) {
    InspectorRow row;
    row.label = std::move(label);
    row.helpText = std::move(helpText);
    row.control =
        InspectorColor{InspectorColorWellPlacement::trailing, std::move(color), std::move(edit)};
    return row;
}

// The picker deals in option indexes, which are cast straight to and from the font weight enum.
// This holds as long as the titles are in the enum's order and its values count up from 0.
InspectorRow weightRow(std::function<TimelineAnnotationFontWeight()> weight,
                       std::function<InspectorEdit(TimelineAnnotationFontWeight)> edit) {
    InspectorPicker picker;
    for (const char* title : {"Regular", "Medium", "Semibold", "Bold", "Heavy"})
        picker.options.push_back({title, {}, {}});
    picker.menu = true;
    // The closures take their own copies of weight and edit, so the picker does not depend on this
    // function's parameters after it returns.
    picker.selected = [weight] { return static_cast<int>(weight()); };
    picker.edit = [edit](int index) {
        return edit(static_cast<TimelineAnnotationFontWeight>(index));
    };
    InspectorRow row;
    row.label = "Weight";
    row.helpText = "Set the boldness of the overlay text.";
    row.control = std::move(picker);
    return row;
}

// Bounds are enforced twice: they are given to the control as its limits and applied again to each
// value it sends. Reading is not clamped, so a stored value beyond the limits reaches the control
// unchanged.
InspectorRow sliderRow(std::string label, double lower, double upper, std::function<double()> value,
                       std::function<std::string()> valueText,
                       std::function<InspectorEdit(double)> edit) {
    InspectorSlider slider;
    slider.minimum = lower;
    slider.maximum = upper;
    slider.value = std::move(value);
    slider.valueText = std::move(valueText);
    // For bounds 0.001 and 0.03, an incoming 0.05 is passed on as 0.03, so callers can store what
    // they receive without checking it again.
    slider.edit = [edit = std::move(edit), lower, upper](double v) {
        return edit(clamped(v, lower, upper));
    };
    InspectorRow row;
    row.label = std::move(label);
    // Reads row.label because the parameter has already been moved from.
    row.helpText = inspectorSliderHelpText(row.label);
    row.control = std::move(slider);
    return row;
}

// Unlike sliderRow, this passes the typed number on unchecked. Each caller has to limit it in its
// own edit, as the timing and position fields do.
InspectorRow numberFieldRow(std::string label, std::string unit, std::function<double()> value,
                            std::function<InspectorEdit(double)> edit, std::string helpText) {
    InspectorRow row;
    row.label = std::move(label);
    row.helpText = std::move(helpText);
    row.control = InspectorNumberField{std::move(unit), std::move(value), std::move(edit)};
    return row;
}

// The group has no label of its own and is identified by name; the fields inside keep their
// labels.
InspectorRow horizontalGroup(std::vector<InspectorRow> rows, std::string name) {
    InspectorRow row;
    row.name = std::move(name);
    row.control = InspectorGroup{InspectorGroupAxis::horizontal, 8, 0, std::move(rows)};
    return row;
}

}  // namespace

// Help texts of the overlay fields, by label, for the rows built here.
static std::string fieldHelp(std::string_view label) {
    // Views into string literals keep the table free of allocation, and a std::string is made just
    // for the entry that is returned.
    struct Entry {
        std::string_view label;
        std::string_view text;
    };
    static constexpr Entry entries[] = {
        {"Start", "Set when this overlay first appears on the timeline."},
        {"Duration", "Set how long this overlay remains visible."},
        {"End", "Set when this overlay disappears from the timeline."},
        {"X", "Set the overlay's horizontal canvas position."},
        {"Y", "Set the overlay's vertical canvas position."},
        {"Font Size", "Set the size of this overlay text."},
        {"Title Size", "Set the size of this overlay text."},
        {"Subtitle Size", "Set the size of this overlay text."},
        {"Text", "Edit the main text shown in this overlay."},
        {"Title", "Edit the primary line shown in this overlay."},
        {"Subtitle", "Edit the secondary line shown below the title."},
        {"Label", "Edit the text shown beside the step number."},
        {"Text Color", "Set the color of the overlay text."},
        {"Background", "Set the fill color behind the overlay text."},
        {"Accent Color", "Set the highlight color used by accents and badges."},
        {"Line Color", "Set the callout arrow and connector color."},
        {"Dim Color", "Set the color used outside the spotlight."},
        {"Stroke Color", "Set the spotlight outline color."},
    };
    // The match is exact and case sensitive, so a label changed in a card without its entry here
    // falls through to the generic sentence below.
    for (const Entry& entry : entries)
        if (entry.label == label) return std::string(entry.text);
    // Fallback for a label without an entry: "Opacity" gives "Change opacity for the selected
    // overlay." The characters go through unsigned char because tolower is undefined for negative
    // values other than EOF.
    std::string lower(label);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "Change " + lower + " for the selected overlay.";
}

// Takes the annotation by id rather than by value, so the cards follow later edits to it,
// including its removal.
AnnotationEditors::AnnotationEditors(const TimelineEditorStore& store, Uuid annotationID,
                                     AnnotationFieldWidgets widgets)
    : m_store(store), m_id(annotationID), m_widgets(std::move(widgets)) {}

// The name does two jobs: it selects the description in customRow and then identifies the row.
// Without a widget factory, or with a name customRow does not know, the row is still made but its
// custom control is null.
InspectorRow AnnotationEditors::fieldRow(std::string label, std::string name,
                                         std::string helpText) const {
    InspectorRow row;
    row.label = std::move(label);
    row.helpText = std::move(helpText);
    // Must run before name is moved into the row below, or the lookup would see a moved-from
    // string.
    const std::optional<AnnotationCustomRow> field = customRow(name);
    row.control = InspectorCustom{m_widgets && field ? m_widgets(*field) : nullptr};
    row.name = std::move(name);
    return row;
}

// Builds a new card on each call; nothing is cached between calls.
InspectorCard AnnotationEditors::card(AnnotationEditorCardKind kind) const {
    switch (kind) {
        case AnnotationEditorCardKind::style:
            return styleCard();
        case AnnotationEditorCardKind::timing:
            return timingCard();
        case AnnotationEditorCardKind::animation:
            return animationCard();
        case AnnotationEditorCardKind::position:
            return positionCard();
        case AnnotationEditorCardKind::layerOrder:
            return layerOrderCard();
    }
    // Reached when kind holds a value outside the cases above; the result is then a blank card.
    return {};
}

namespace {

// The names of the custom rows: the kind, then the field.
std::string customName(std::string_view kind, std::string_view field) {
    // For "titleCard" and "Font Size" this gives "annotation.titleCard.Font Size". styleCard names
    // its rows with it and customRow compares against it, so both must pass the same two strings
    // or the row ends up without a widget.
    return "annotation." + std::string(kind) + "." + std::string(field);
}

// Short-lived helper that appends rows to a card under construction. It refers to the caller's
// rows vector, so it must not outlive that vector.
struct StyleRows {
    const TimelineEditorStore& store;
    Uuid id;
    std::vector<InspectorRow>& rows;

    // One template serves the color fields of all styles through a pointer to member. The label is
    // copied into both colorRow and fieldHelp rather than moved, since the order in which
    // arguments are evaluated is not fixed.
    template <class Style>
    void color(std::string label, TimelineRGBAColor Style::*field) {
        // Local copies for the closures to capture. Capturing the members would capture this
        // helper instead, which is gone by the time the row is used.
        const TimelineEditorStore* s = &store;
        const Uuid i = id;
        rows.push_back(colorRow(
            label, [s, i, field] { return styleNow<Style>(*s, i).*field; },
            [s, i, field](const TimelineRGBAColor& c) {
                return styleEdit<Style>(*s, i, [&](Style& st) { st.*field = c; });
            },
            fieldHelp(label)));
    }
    // Needs a Style with a fontWeight member; here the title card and the lower third use it.
    template <class Style>
    void weight() {
        const TimelineEditorStore* s = &store;
        const Uuid i = id;
        rows.push_back(weightRow([s, i] { return styleNow<Style>(*s, i).fontWeight; },
                                 [s, i](TimelineAnnotationFontWeight w) {
                                     return styleEdit<Style>(*s, i,
                                                             [&](Style& st) { st.fontWeight = w; });
                                 }));
    }
};

}  // namespace

// Picks the rows by the kind at the time of the call. If the kind changes later, the old rows read
// default values and their edits yield none, so the card has to be built again to match.
InspectorCard AnnotationEditors::styleCard() const {
    InspectorCard card;
    card.name = "annotation.style";
    const std::optional<TimelineAnnotation> annotation = annotationWithID(m_store.project(), m_id);
    // A missing annotation leaves a card that has its name but no title and no rows.
    if (!annotation) return card;
    card.title = std::string(annotationKindTitle(annotation->kind));
    auto& rows = card.rows;
    StyleRows add{m_store, m_id, rows};
    // The address kept by the rows' closures. They do not capture this object, so they may outlive
    // it, but not the store.
    const TimelineEditorStore* s = &m_store;
    const Uuid i = m_id;
    // The case numbers are positions in the kind variant; inserting or moving an alternative there
    // means renumbering here and reordering the titles in annotationKindTitle.
    switch (annotation->kind.value.index()) {
        case 0:  // title card
            rows.push_back(fieldRow("Text", customName("titleCard", "Text"), fieldHelp("Text")));
            rows.push_back(fieldRow("Font", customName("titleCard", "Font"),
                                    "Choose the typeface used for this overlay's text."));
            rows.push_back(fieldRow("Font Size", customName("titleCard", "Font Size"),
                                    fieldHelp("Font Size")));
            add.weight<TitleCardStyle>();
            add.color("Text Color", &TitleCardStyle::textColor);
            add.color("Background", &TitleCardStyle::backgroundColor);
            break;
        case 1:  // lower third
            // One string supplies the label, the lookup name and the help key, so the three cannot
            // drift apart.
            for (const char* label : {"Title", "Subtitle"})
                rows.push_back(fieldRow(label, customName("lowerThird", label), fieldHelp(label)));
            rows.push_back(fieldRow("Font", customName("lowerThird", "Font"),
                                    "Choose the typeface used for this overlay's text."));
            for (const char* label : {"Title Size", "Subtitle Size"})
                rows.push_back(fieldRow(label, customName("lowerThird", label), fieldHelp(label)));
            add.weight<LowerThirdStyle>();
            add.color("Text Color", &LowerThirdStyle::textColor);
            add.color("Accent Color", &LowerThirdStyle::accentColor);
            add.color("Background", &LowerThirdStyle::backgroundColor);
            break;
        case 2:  // callout
            rows.push_back(fieldRow("Text", customName("callout", "Text"), fieldHelp("Text")));
            rows.push_back(fieldRow("Font", customName("callout", "Font"),
                                    "Choose the typeface used for this overlay's text."));
            rows.push_back(
                fieldRow("Font Size", customName("callout", "Font Size"), fieldHelp("Font Size")));
            add.color("Line Color", &CalloutStyle::lineColor);
            // The slider works in the stored unit, a fraction from 0 to 1; the factor of 100 is
            // applied to the displayed text alone.
            rows.push_back(sliderRow(
                "Arrow Target X", 0, 1,
                [s, i] { return styleNow<CalloutStyle>(*s, i).arrowTargetX; },
                [s, i] {
                    return annotationTruncatedPercentText(
                        styleNow<CalloutStyle>(*s, i).arrowTargetX);
                },
                [s, i](double v) {
                    return styleEdit<CalloutStyle>(*s, i,
                                                   [&](CalloutStyle& st) { st.arrowTargetX = v; });
                }));
            rows.push_back(sliderRow(
                "Arrow Target Y", 0, 1,
                [s, i] { return styleNow<CalloutStyle>(*s, i).arrowTargetY; },
                [s, i] {
                    return annotationTruncatedPercentText(
                        styleNow<CalloutStyle>(*s, i).arrowTargetY);
                },
                [s, i](double v) {
                    return styleEdit<CalloutStyle>(*s, i,
                                                   [&](CalloutStyle& st) { st.arrowTargetY = v; });
                }));
            break;
        case 3:  // code snippet
            rows.push_back(fieldRow("Code", customName("codeSnippet", "Code")));
            rows.push_back(fieldRow("Font", customName("codeSnippet", "Font"),
                                    "Choose the typeface used for this overlay's text."));
            rows.push_back(fieldRow("Font Size", customName("codeSnippet", "Font Size"),
                                    fieldHelp("Font Size")));
            add.color("Background", &CodeSnippetStyle::backgroundColor);
            break;
        case 4:  // step counter
            rows.push_back(fieldRow("Step Number", customName("stepCounter", "Step Number")));
            rows.push_back(
                fieldRow("Label", customName("stepCounter", "Label"), fieldHelp("Label")));
            rows.push_back(fieldRow("Font", customName("stepCounter", "Font"),
                                    "Choose the typeface used for this overlay's text."));
            add.color("Accent Color", &StepCounterStyle::accentColor);
            break;
        case 5: {  // spotlight
            using S = SpotlightStyle;
            InspectorPicker shape;
            // Option order has to match the values of TimelineSpotlightShape, because the index is
            // cast directly to the enum and back.
            shape.options = {{"Rounded Rect", {}, {}}, {"Ellipse", {}, {}}};
            shape.menu = true;
            shape.selected = [s, i] { return static_cast<int>(styleNow<S>(*s, i).shape); };
            shape.edit = [s, i](int index) {
                return styleEdit<S>(
                    *s, i, [&](S& st) { st.shape = static_cast<TimelineSpotlightShape>(index); });
            };
            InspectorRow shapeRow;
            shapeRow.label = "Shape";
            shapeRow.control = std::move(shape);
            rows.push_back(std::move(shapeRow));
            struct Slider {
                const char* label;
                double S::*field;
                double lower;
                double upper;
                // Selects the value text: thousandths with "px" when true, a percentage when
                // false. The range and the stored unit are not affected.
                bool px;
            };
            const Slider sliders[] = {
                {"Width", &S::width, 0.01, 0.9, false},
                {"Height", &S::height, 0.01, 0.9, false},
                {"Dim", &S::dimOpacity, 0, 0.9, false},
                {"Feather", &S::feather, 0, 0.3, false},
                {"Corner Radius", &S::cornerRadius, 0, 0.25, false},
            };
            auto spotlightSlider = [&](const Slider& slider) {
                // Copied out of the slider because the reference may be to a temporary, as in the
                // braced calls further down, while the row's closures live on.
                const auto field = slider.field;
                const bool px = slider.px;
                return sliderRow(
                    slider.label, slider.lower, slider.upper,
                    [s, i, field] { return styleNow<S>(*s, i).*field; },
                    [s, i, field, px] {
                        // A stroke width of 0.003 reads "3px" here, whereas the other fields go to
                        // inspectorPercentText.
                        const double v = styleNow<S>(*s, i).*field;
                        return px ? spotlightStrokeWidthText(v) : inspectorPercentText(v);
                    },
                    [s, i, field](double v) {
                        // The value has already been held to the slider's bounds by sliderRow.
                        return styleEdit<S>(*s, i, [&](S& st) { st.*field = v; });
                    });
            };
            for (const Slider& slider : sliders) rows.push_back(spotlightSlider(slider));
            // Applies to the row pushed last, so Corner Radius has to stay at the end of the
            // table. The row is hidden for an ellipse and comes back when the shape is a rounded
            // rectangle.
            rows.back().shown = [s, i] {
                return styleNow<S>(*s, i).shape == TimelineSpotlightShape::roundedRect;
            };
            add.color("Dim Color", &S::dimColor);
            InspectorToggle stroke;
            stroke.systemImage = "square.dashed";
            stroke.look = InspectorToggleLook::slideRow;
            stroke.isOn = [s, i] { return styleNow<S>(*s, i).strokeEnabled; };
            stroke.edit = [s, i](bool on) {
                return styleEdit<S>(*s, i, [&](S& st) { st.strokeEnabled = on; });
            };
            InspectorRow strokeRow;
            strokeRow.label = "Show spotlight stroke";
            strokeRow.helpText = inspectorToggleHelpText(strokeRow.label);
            strokeRow.control = std::move(stroke);
            rows.push_back(std::move(strokeRow));
            // Shared condition for the three stroke rows below. They stay in place and are
            // disabled while the stroke is off, in contrast to the hidden corner radius.
            auto strokeOn = [s, i] { return styleNow<S>(*s, i).strokeEnabled; };
            // Each push is followed at once by setting enabled on the last row; a row inserted in
            // between would take the condition in its place.
            rows.push_back(spotlightSlider({"Stroke Width", &S::strokeWidth, 0.001, 0.03, true}));
            rows.back().enabled = strokeOn;
            rows.push_back(spotlightSlider({"Stroke Opacity", &S::strokeOpacity, 0, 1, false}));
            rows.back().enabled = strokeOn;
            // The helper appends to this same vector, so the last row is now the color row and can
            // be given the condition too.
            add.color("Stroke Color", &S::strokeColor);
            rows.back().enabled = strokeOn;
            break;
        }
    }
    return card;
}

// The three fields and the button all end in a SetAnnotationRange operation. Limits are worked out
// when an edit is made, from the times and project duration stored at that moment, not from those
// at the time the card was built.
InspectorCard AnnotationEditors::timingCard() const {
    InspectorCard card;
    card.name = "annotation.timing";
    card.title = "Timing";
    const TimelineEditorStore* s = &m_store;
    const Uuid i = m_id;
    // A range edit from the stored annotation's times; none when it is gone.
    auto range = [s, i](auto times) -> InspectorEdit {
        const std::optional<TimelineAnnotation> a = annotationWithID(s->project(), i);
        if (!a) return std::nullopt;
        // Unpacks by position, so whatever times returns must hold start, end and mode in that
        // order.
        const auto [start, end, mode] = times(*a, s->project());
        return Op::SetAnnotationRange{i, start, end, mode};
    };
    // Turns a function of an annotation into a getter that looks the annotation up on each call
    // and reads 0 once it is gone.
    auto value = [s, i](auto read) {
        return [s, i, read] {
            const std::optional<TimelineAnnotation> a = annotationWithID(s->project(), i);
            return a ? read(*a) : 0.0;
        };
    };
    using Mode = TimelineClipEditMode;
    // The member order is relied on by the unpacking in range above; swapping start and end would
    // compile and reverse the edit.
    struct Range {
        double start;
        double end;
        Mode mode;
    };
    std::vector<InspectorRow> fields;
    fields.push_back(numberFieldRow(
        "Start", "s", value([](const TimelineAnnotation& a) { return a.startTime; }),
        [range](double v) {
            // Keeps the end fixed and moves the start, no later than 0.1 s before the end. For an
            // annotation from 2 to 5 s, typing 6 gives a start of 4.9 and typing -1 gives 0.
            return range([v](const TimelineAnnotation& a, const TimelineProject&) {
                return Range{std::min(std::max(v, 0.0), a.endTime - 0.1), a.endTime,
                             Mode::trimStart};
            });
        },
        fieldHelp("Start")));
    fields.push_back(numberFieldRow(
        "Duration", "s", value([](const TimelineAnnotation& a) { return a.endTime - a.startTime; }),
        [range](double v) {
            // Keeps the start and derives the end. The 0.1 s minimum is applied first and the
            // project's end last, so the latter wins: with a start of 8 in a 10 s project, typing
            // 5 gives an end of 10, and typing 0 gives 8.1.
            return range([v](const TimelineAnnotation& a, const TimelineProject& p) {
                return Range{a.startTime, std::min(p.duration, a.startTime + std::max(v, 0.1)),
                             Mode::trimEnd};
            });
        },
        fieldHelp("Duration")));
    fields.push_back(numberFieldRow(
        "End", "s", value([](const TimelineAnnotation& a) { return a.endTime; }),
        [range](double v) {
            return range([v](const TimelineAnnotation& a, const TimelineProject& p) {
                // Anything not later than the start plus 0.1 s becomes that minimum: with a start
                // of 2, typing 1 gives 2.1. A NaN also fails the comparison and lands there.
                const double end = v > a.startTime + 0.1 ? v : a.startTime + 0.1;
                return Range{a.startTime, std::min(p.duration, end), Mode::trimEnd};
            });
        },
        fieldHelp("End")));
    card.rows.push_back(horizontalGroup(std::move(fields), "annotation.timing.fields"));
    card.rows.push_back(inspectorButtonsRow(
        "annotation.timing.moveToPlayhead",
        {.buttons = {{.title = "Move to Current Time",
                      .helpText = "Move this overlay so it starts at the playhead.",
                      .edits = [s, i]() -> std::vector<TimelineEditOperation> {
                          // Project and annotation are read when the button is used, so the
                          // playhead is the current one. The length is kept unless it would pass
                          // the project's end: a 3 s annotation moved to 8 in a 10 s project ends
                          // at 10.
                          const TimelineProject& p = s->project();
                          const std::optional<TimelineAnnotation> a = annotationWithID(p, i);
                          // An empty list means the button makes no edit.
                          if (!a) return {};
                          return {Op::SetAnnotationRange{
                              i, p.playhead,
                              std::min(p.duration, p.playhead + (a->endTime - a->startTime)),
                              TimelineClipEditMode::move}};
                      }}},
         .look = InspectorButtonLook::plain}));
    return card;
}

// Holds a single custom row. The name given here must equal the literal tested near the end of
// customRow.
InspectorCard AnnotationEditors::animationCard() const {
    InspectorCard card;
    card.name = "annotation.animation";
    card.title = "Animation";
    card.rows.push_back(fieldRow("Animation", "annotation.animation.editors"));
    return card;
}

// Offers two ways to set the same position: a preset replaces both coordinates and the anchor,
// while a number field changes one coordinate and leaves the anchor as it was.
InspectorCard AnnotationEditors::positionCard() const {
    InspectorCard card;
    card.name = "annotation.position";
    card.title = "Position";
    const TimelineEditorStore* s = &m_store;
    const Uuid i = m_id;
    card.rows.push_back(fieldRow("Position Presets", "annotation.position.presets"));
    // The pointer to member lets one builder serve both axes. The label is copied, not moved,
    // because fieldHelp needs it in the same call.
    auto coordinate = [s, i](double TimelineAnnotationPosition::*axis, std::string label) {
        return numberFieldRow(
            label, "%",
            [s, i, axis] {
                const std::optional<TimelineAnnotation> a = annotationWithID(s->project(), i);
                return a ? a->position.*axis * 100 : 0.0;
            },
            [s, i, axis](double v) {
                return annotationEdit(*s, i, [&](TimelineAnnotation& a) {
                    // The field shows percent and the model stores a fraction, so 62 is stored as
                    // 0.62, and 150 divides to 1.5 and is held at 1.
                    a.position.*axis = clamped(v / 100, 0, 1);
                });
            },
            fieldHelp(label));
    };
    std::vector<InspectorRow> fields;
    fields.push_back(coordinate(&TimelineAnnotationPosition::x, "X"));
    fields.push_back(coordinate(&TimelineAnnotationPosition::y, "Y"));
    card.rows.push_back(horizontalGroup(std::move(fields), "annotation.position.fields"));
    return card;
}

// Pairs the stacking control with a caption that explains its scale.
InspectorCard AnnotationEditors::layerOrderCard() const {
    InspectorCard card;
    card.name = "annotation.layerOrder";
    card.title = "Layer Order";
    card.rows.push_back(fieldRow("Z-Order", "annotation.layerOrder.zOrder",
                                 "Stack this overlay above or below other overlays."));
    InspectorRow note;
    // Fixed text that is not read from the project, so it has to be changed by hand if the
    // webcam's level changes.
    note.label = "Webcam is at Z=100. Lower values render below webcam.";
    note.name = "annotation.layerOrder.note";
    note.control = InspectorCaption{};
    card.rows.push_back(std::move(note));
    return card;
}

// Maps a row name to a description made of closures, without checking that the annotation exists
// or has the kind in the name. The closures deal with that later: getters fall back to defaults
// and edits return none.
std::optional<AnnotationCustomRow> AnnotationEditors::customRow(std::string_view name) const {
    const TimelineEditorStore* s = &m_store;
    const Uuid i = m_id;
    // The outer lambda captures by reference and is used just within this call; the closures it
    // returns copy what they need, so they remain valid afterwards.
    auto text = [&]<class Style>(std::string label, std::string Style::*field,
                                 bool multiline) -> AnnotationCustomRow {
        return AnnotationTextRow{
            std::move(label), multiline, [s, i, field] { return styleNow<Style>(*s, i).*field; },
            [s, i, field](const std::string& t) {
                return styleEdit<Style>(*s, i, [&](Style& st) { st.*field = t; });
            }};
    };
    // The family name is stored exactly as the widget sends it.
    auto font = [&]<class Style>(std::string Style::*field) -> AnnotationCustomRow {
        return AnnotationFontRow{[s, i, field] { return styleNow<Style>(*s, i).*field; },
                                 [s, i, field](const std::string& family) {
                                     return styleEdit<Style>(
                                         *s, i, [&](Style& st) { st.*field = family; });
                                 }};
    };
    // The bounds are given to the stepper and enforced again in the edit, so a size from the
    // widget cannot be stored outside them: 200 for a title card with bounds 12 and 120 becomes
    // 120.
    auto size = [&]<class Style>(std::string label, double Style::*field, double lower,
                                 double upper) -> AnnotationCustomRow {
        return AnnotationStepperRow{std::move(label),
                                    "pt",
                                    lower,
                                    upper,
                                    1,
                                    true,
                                    [s, i, field] { return styleNow<Style>(*s, i).*field; },
                                    [s, i, field, lower, upper](double v) {
                                        return styleEdit<Style>(*s, i, [&](Style& st) {
                                            st.*field = clamped(v, lower, upper);
                                        });
                                    }};
    };
    using T = TitleCardStyle;
    using L = LowerThirdStyle;
    using C = CalloutStyle;
    using K = CodeSnippetStyle;
    using N = StepCounterStyle;
    // From here the name is compared with one candidate after another. A new custom row needs an
    // entry in this chain as well as a fieldRow call in a card.
    if (name == customName("titleCard", "Text")) return text.operator()<T>("Text", &T::text, false);
    if (name == customName("titleCard", "Font")) return font.operator()<T>(&T::fontFamily);
    if (name == customName("titleCard", "Font Size"))
        return size.operator()<T>("Font Size", &T::fontSize, 12, 120);
    if (name == customName("lowerThird", "Title"))
        return text.operator()<L>("Title", &L::title, false);
    if (name == customName("lowerThird", "Subtitle"))
        return text.operator()<L>("Subtitle", &L::subtitle, false);
    if (name == customName("lowerThird", "Font")) return font.operator()<L>(&L::fontFamily);
    if (name == customName("lowerThird", "Title Size"))
        return size.operator()<L>("Title Size", &L::titleFontSize, 14, 72);
    if (name == customName("lowerThird", "Subtitle Size"))
        return size.operator()<L>("Subtitle Size", &L::subtitleFontSize, 10, 48);
    if (name == customName("callout", "Text")) return text.operator()<C>("Text", &C::text, false);
    if (name == customName("callout", "Font")) return font.operator()<C>(&C::fontFamily);
    if (name == customName("callout", "Font Size"))
        return size.operator()<C>("Font Size", &C::fontSize, 10, 48);
    if (name == customName("codeSnippet", "Code"))
        return text.operator()<K>("Code", &K::code, true);
    if (name == customName("codeSnippet", "Font")) return font.operator()<K>(&K::fontFamily);
    if (name == customName("codeSnippet", "Font Size"))
        return size.operator()<K>("Font Size", &K::fontSize, 8, 32);
    if (name == customName("stepCounter", "Label"))
        return text.operator()<N>("Label", &N::label, false);
    if (name == customName("stepCounter", "Font")) return font.operator()<N>(&N::fontFamily);
    if (name == customName("stepCounter", "Step Number"))
        return AnnotationStepperRow{
            "Step Number",
            {},
            1,
            99,
            1,
            false,
            [s, i] { return static_cast<double>(styleNow<N>(*s, i).stepNumber); },
            [s, i](double v) {
                return styleEdit<N>(*s, i, [&](N& st) {
                    // Clamping comes before rounding, which keeps llround away from values too
                    // large to convert. 3.6 is stored as 4 and 120 as 99.
                    st.stepNumber = static_cast<std::int64_t>(std::llround(clamped(v, 1, 99)));
                });
            }};
    if (name == "annotation.layerOrder.zOrder")
        return AnnotationStepperRow{
            "Z-Order",
            {},
            0,
            200,
            1,
            false,
            [s, i] {
                const std::optional<TimelineAnnotation> a = annotationWithID(s->project(), i);
                return a ? static_cast<double>(a->zOrder) : 0.0;
            },
            [s, i](double v) {
                // Goes through annotationEdit because zOrder belongs to the annotation, whatever
                // its kind. The fraction is rounded after clamping, so 150.4 is stored as 150.
                return annotationEdit(*s, i, [&](TimelineAnnotation& a) {
                    a.zOrder = static_cast<std::int64_t>(std::llround(clamped(v, 0, 200)));
                });
            }};
    if (name == "annotation.position.presets")
        return AnnotationPositionPresetRow{
            [s, i] {
                const std::optional<TimelineAnnotation> a = annotationWithID(s->project(), i);
                return a ? a->position : TimelineAnnotationPosition{};
            },
            [s, i](std::size_t index) -> InspectorEdit {
                const auto& presets = annotationEditorPositionPresets();
                // An index past the table gives no edit rather than reading beyond it.
                if (index >= presets.size()) return std::nullopt;
                const AnnotationPositionPreset& preset = presets[index];
                // Capturing the preset by reference is sound: the table is static, and
                // annotationEdit runs the lambda before it returns.
                return annotationEdit(*s, i, [&](TimelineAnnotation& a) {
                    a.position = {preset.x, preset.y, preset.anchor};
                });
            }};
    // Hands over the whole annotation instead of a single field, and none once it is gone, so the
    // widget has to handle both.
    if (name == "annotation.animation.editors")
        return AnnotationAnimationRow{[s, i] { return storedAnnotation(*s, i); }};
    // An unknown name is not an error here; fieldRow turns it into a row with a null control.
    return std::nullopt;
}

}  // namespace vexelo
