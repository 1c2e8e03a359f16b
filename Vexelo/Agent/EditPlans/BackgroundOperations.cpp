/*
 * Translates one setBackground operation, which may set many properties at once, into a series of
 * timeline edits. compileBackgroundOperation passes a single BackgroundEditWriter through four
 * groups in turn: modes and presets, procedural wallpaper, gradient, then image and frame. Each
 * group reads its keys through the writer and appends an edit with a description for those
 * present. The writer also counts the appended edits, and the count is checked last so that an
 * operation which changes nothing is refused.
 */
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

namespace {

using Edit = TimelineEditOperation;

// Appends the edits of one setBackground in their fixed order, whatever the order of the keys.
class BackgroundEditWriter {
public:
    // Keeps references only, so the operation and the compilation must outlive the writer.
    BackgroundEditWriter(const VexelEditPlanOperation& operation, EditPlanCompilation& compilation)
        : m_operation(operation), m_compilation(compilation) {}

    // The groups append through this method alone, which keeps edits and descriptions paired and
    // the count right. An edit added directly to the compilation would be missed by the final
    // check for an empty operation.
    void append(TimelineEditOperation edit, std::string description) {
        m_compilation.appendEdit(std::move(edit));
        m_compilation.appendDescription(std::move(description));
        ++m_appended;
    }

    std::optional<bool> boolean(std::string_view key) const { return m_operation.readBool(key); }
    std::optional<double> number(std::string_view key) const { return m_operation.readNumber(key); }
    std::optional<std::string> text(std::string_view key) const {
        return m_operation.readString(key);
    }
    std::optional<TimelineRGBAColor> color(std::string_view key) const {
        return timelineColorParameter(m_operation, key);
    }
    // An absent key gives an empty result and is skipped by the callers, but a value that names no
    // member of the enumeration is an error.
    template <class E>
    std::optional<E> enumeration(std::string_view key) const {
        if (auto raw = text(key)) return requiredEnumParameter<E>(raw, key);
        return std::nullopt;
    }
    // Throws when "assetID" is missing, so it is called only once a stop edit is known to be
    // wanted. The stop colour, position and removal edits share this one key, so a single
    // operation can address only one existing stop.
    Uuid stopID() const {
        return requiredUUIDParameter(m_operation.readUUID("assetID"), "assetID");
    }

    // Covers the plain case of one number giving one edit. Zero is a value like any other and is
    // appended; no range is checked here.
    void appendNumber(std::string_view key, auto makeEdit, const char* description) {
        if (auto value = number(key)) append(makeEdit(*value), description);
    }

    int appended() const { return m_appended; }

private:
    const VexelEditPlanOperation& m_operation;
    EditPlanCompilation& m_compilation;
    int m_appended = 0;
};

void appendModesAndPresets(BackgroundEditWriter& w) {
    if (auto enabled = w.boolean("backgroundEnabled"))
        w.append(Edit::SetBackgroundEnabled{*enabled},
                 std::string("Set background enabled to ") + (*enabled ? "true" : "false"));
    // The mode must be a known value, while the preset and template names below are passed on as
    // text without a check here.
    if (auto mode = w.enumeration<TimelineBackgroundMode>("mode"))
        w.append(Edit::SetBackgroundMode{*mode},
                 "Set background mode to " + std::string(rawValue(*mode)));
    if (auto color = w.color("color"))
        w.append(Edit::SetBackgroundSolidColor{*color}, "Set background color");
    if (auto preset = w.text("wallpaperPreset"))
        w.append(Edit::SetBackgroundWallpaperPreset{*preset}, "Set background wallpaper preset");
    if (auto preset = w.text("proceduralTemplate"))
        w.append(Edit::ApplyProceduralWallpaperTemplate{*preset},
                 "Apply procedural wallpaper template");
    if (auto preset = w.text("gradientPreset"))
        w.append(Edit::SetBackgroundGradientPreset{*preset}, "Set background gradient preset");
}

void appendProceduralWallpaper(BackgroundEditWriter& w) {
    if (auto style = w.enumeration<TimelineProceduralWallpaperStyle>("proceduralStyle"))
        w.append(Edit::SetProceduralWallpaperStyle{*style}, "Set procedural wallpaper style");
    // The colour drives this step: it needs an index to say which colour is replaced, while an
    // index without a colour appends nothing.
    if (auto color = w.color("proceduralColor")) {
        // A number no integer can hold is as unusable as a missing one.
        const auto index = optionalIntegerParameter(w.number("proceduralColorIndex"));
        if (!index)
            throwInvalidEditPlanRequest("Missing valid integer parameter 'proceduralColorIndex'.");
        w.append(Edit::SetProceduralWallpaperColor{*index, *color},
                 "Set procedural wallpaper color");
    }
    if (auto animated = w.boolean("proceduralAnimated"))
        w.append(Edit::SetProceduralWallpaperAnimated{*animated},
                 "Set procedural wallpaper animation");
    w.appendNumber(
        "proceduralAnimationSpeed",
        [](double v) { return Edit::SetProceduralWallpaperAnimationSpeed{v}; },
        "Set procedural wallpaper animation speed");
    // For this request and the next, false means the same as an absent key: nothing is appended,
    // and the operation does not count as having a property.
    if (w.boolean("randomizeProceduralWallpaperColors") == true)
        w.append(Edit::RandomizeProceduralWallpaperColors{},
                 "Randomize procedural wallpaper colors");
    if (w.boolean("regenerateProceduralWallpaperSeed") == true)
        w.append(Edit::RegenerateProceduralWallpaperSeed{}, "Regenerate procedural wallpaper seed");
}

void appendGradient(BackgroundEditWriter& w) {
    const auto start = w.color("gradientStartColor");
    const auto end = w.color("gradientEndColor");
    // One edit carries both ends, so they must come together. Giving only gradientStartColor fails
    // and names gradientEndColor as missing, and the other way round.
    if (start || end) {
        if (!start)
            throwInvalidEditPlanRequest("Missing required color parameter 'gradientStartColor'.");
        if (!end)
            throwInvalidEditPlanRequest("Missing required color parameter 'gradientEndColor'.");
        w.append(Edit::SetBackgroundGradient{*start, *end}, "Set background gradient");
    }
    if (auto type = w.enumeration<TimelineGradientType>("gradientType"))
        w.append(Edit::SetBackgroundGradientType{*type}, "Set background gradient type");
    w.appendNumber(
        "gradientAngle", [](double v) { return Edit::SetBackgroundGradientAngle{v}; },
        "Set background gradient angle");
    const auto x = w.number("x");
    const auto y = w.number("y");
    // The centre is a single edit with two coordinates. Either key brings in both checks, so "x"
    // without "y" fails instead of assuming a value for the other.
    if (x || y)
        w.append(Edit::SetBackgroundGradientRadialCenter{requireValidNumber(x, "x"),
                                                         requireValidNumber(y, "y")},
                 "Set background radial center");
    if (auto inverted = w.boolean("gradientRadialInverted"))
        w.append(Edit::SetBackgroundGradientRadialInverted{*inverted},
                 "Set radial gradient inversion");
    // Needs "assetID" to say which stop is meant. Colour and position may come together and then
    // both apply to that stop.
    if (auto color = w.color("gradientStopColor"))
        w.append(Edit::SetBackgroundGradientStopColor{w.stopID(), *color},
                 "Set gradient stop color");
    if (auto position = w.number("gradientStopPosition"))
        w.append(Edit::SetBackgroundGradientStopPosition{w.stopID(), *position},
                 "Set gradient stop position");
    // Adding takes no id, unlike removing, which has to name its stop.
    if (w.boolean("addGradientStop") == true)
        w.append(Edit::AddBackgroundGradientStop{}, "Add gradient stop");
    // Comes after the colour and position edits, so if they are combined those are appended before
    // the stop is removed.
    if (w.boolean("removeGradientStop") == true)
        w.append(Edit::RemoveBackgroundGradientStop{w.stopID()}, "Remove gradient stop");
}

void appendImageAndFrame(BackgroundEditWriter& w, const TimelineProject& project) {
    // Present but empty differs from absent: an empty path produces an edit with no path, while an
    // absent key leaves the image alone. The package check runs before the edit is appended.
    if (auto path = w.text("imageAssetPath")) {
        requirePathInsidePackage("imageAssetPath", *path, project);
        w.append(
            Edit::SetBackgroundImageAssetPath{path->empty() ? std::nullopt
                                                            : std::optional<std::string>(*path)},
            "Set background image");
    }
    // The remaining properties are independent numbers, each appended only if present, in this
    // order.
    w.appendNumber(
        "blur", [](double v) { return Edit::SetBackgroundBlur{v}; }, "Set background blur");
    w.appendNumber(
        "padding", [](double v) { return Edit::SetBackgroundPadding{v}; },
        "Set background padding");
    w.appendNumber(
        "cornerRadius", [](double v) { return Edit::SetBackgroundCornerRadius{v}; },
        "Set background corner radius");
    w.appendNumber(
        "shadowOpacity", [](double v) { return Edit::SetBackgroundShadow{v}; },
        "Set background shadow");
    w.appendNumber(
        "shadowBlur", [](double v) { return Edit::SetBackgroundShadowBlur{v}; },
        "Set background shadow blur");
    w.appendNumber(
        "shadowAngle", [](double v) { return Edit::SetBackgroundShadowAngle{v}; },
        "Set background shadow angle");
    w.appendNumber(
        "shadowDistance", [](double v) { return Edit::SetBackgroundShadowDistance{v}; },
        "Set background shadow distance");
}

}  // namespace

// The order of the four calls fixes the order of the edits. The groups append straight to the
// compilation, so when a later group throws, the edits of the earlier ones have already been
// added.
void compileBackgroundOperation(const VexelEditPlanOperation& operation,
                                EditPlanCompilation& compilation) {
    if (operation.type != VexelEditPlanOperationType::setBackground)
        throwOperationOutsideFamily(operation);
    BackgroundEditWriter writer(operation, compilation);
    appendModesAndPresets(writer);
    appendProceduralWallpaper(writer);
    appendGradient(writer);
    appendImageAndFrame(writer, compilation.workingProject());
    // Has to come after all four groups, since only the count shows whether anything was used. An
    // operation holding just "addGradientStop": false ends here with a count of 0.
    if (writer.appended() == 0)
        throwInvalidEditPlanRequest("setBackground needs at least one property.");
}

}  // namespace vexelo
