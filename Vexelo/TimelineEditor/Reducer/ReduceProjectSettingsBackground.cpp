// The background behind the recording (wallpaper, gradient and its stops, colour, image, blur,
// padding, corners and shadow) and the look of privacy redactions. A setter reports a change
// also when it stored the value that was there; a request that is refused (an unknown stop, a
// stop list at its limit, a palette index out of range) changes nothing and reports none.

#include <algorithm>
#include <cmath>
#include <random>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSettingsHelpers.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceProjectSettingsCases.h"

namespace vexelo::project_settings {

namespace {

// The smallest list from which a stop may be removed: three stops can become two, while two stay
// as they are.
constexpr std::size_t fewestRemovableStops = 3;
// Adding is refused once the list holds this many, so the fifth stop is the last one accepted.
constexpr std::size_t mostGradientStops = 5;

// Degrees into 0 ≤ a < 360; not finite gives 0.
double wrappedAngle(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    // A slider dragged to its right end stays there rather than jumping back to 0.
    if (degrees == 360.0) return 360.0;
    // The remainder keeps the sign of its input, so negative angles need one more turn: 450 gives
    // 90, and -90 stays -90 until 360 is added and makes it 270. A full 720 gives 0, as only
    // exactly 360 is kept.
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0) angle += 360.0;
    // A tiny negative remainder plus 360 rounds to 360 itself.
    return angle >= 360.0 ? 0.0 : angle;
}

// Returns a pointer into the project's own list, so writing through it edits the stop in place. It
// is only good until the list changes; callers finish their write before committing the stops and
// do not use the pointer afterwards. Null means no stop has this ID.
TimelineGradientStop* findStop(TimelineProject& project, const Uuid& id) {
    for (auto& stop : project.backgroundSettings.gradientStops)
        if (stop.id == id) return &stop;
    return nullptr;
}

// A fresh gradient from two colours, with new stops at both ends.
void setTwoColorGradient(TimelineBackgroundSettings& background, const TimelineRGBAColor& start,
                         const TimelineRGBAColor& end) {
    // The end colours are stored beside the stop list as well, so both are set together. The old
    // list is replaced whole, which drops any middle stops, and the new IDs mean that requests
    // naming an old stop no longer find one.
    background.gradientStart = start;
    background.gradientEnd = end;
    background.gradientStops = {{Uuid::random(), start, 0}, {Uuid::random(), end, 1}};
}

// Shared by both requests that pick a wallpaper by ID. The ID is stored even when no preset
// matches it; only a preset with a procedural look goes on to change the procedural settings. It
// reports a change in every case.
bool setWallpaperPreset(TimelineProject& project, const std::string& presetID) {
    project.backgroundSettings.wallpaperPresetID = presetID;
    // Picture wallpapers carry no procedural look; their id alone is the choice.
    if (auto preset = TimelineWallpaperImagePreset::preset(presetID);
        preset && preset->proceduralPreset)
        applyProceduralWallpaperPreset(project, *preset->proceduralPreset);
    return true;
}

double randomWallpaperSeed() {
    // One generator per thread, seeded on that thread's first call and then reused, so calls need
    // no lock and successive seeds continue one sequence.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // The closed range 1…10000.
    std::uniform_real_distribution<double> seed(1.0, std::nextafter(10000.0, 20000.0));
    return seed(generator);
}

}  // namespace

// ---- Simple setters ------------------------------------------------------------------------

bool reduce(TimelineProject& project, const Op::SetBackgroundEnabled& payload) {
    project.backgroundSettings.isEnabled = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundMode& payload) {
    // The animated gradient is not offered as a mode of its own any more.
    project.backgroundSettings.mode = payload.value == TimelineBackgroundMode::animatedGradient
                                          ? TimelineBackgroundMode::gradient
                                          : payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetProceduralWallpaperAnimated& payload) {
    project.backgroundSettings.proceduralWallpaperAnimated = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetProceduralWallpaperAnimationSpeed& payload) {
    // The limits 0.1 and 2 keep the speed above zero, so stopping the motion is left to the
    // separate animated flag. The fallback is the default speed rather than one of the limits.
    project.backgroundSettings.proceduralWallpaperAnimationSpeed =
        clampedOr(payload.value, 0.1, 2,
                  TimelineBackgroundSettings::defaultValue().proceduralWallpaperAnimationSpeed);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundSolidColor& payload) {
    project.backgroundSettings.solidColor = unitColor(payload.value);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundGradientType& payload) {
    project.backgroundSettings.gradientType = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundGradientAngle& payload) {
    // Stored in degrees within one turn: a request for -45 is kept as 315, while 360 stays 360.
    project.backgroundSettings.gradientAngle = wrappedAngle(payload.value);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundGradientRadialCenter& payload) {
    project.backgroundSettings.gradientRadialCenterX = clampedOr(payload.x, 0, 1, 1);
    project.backgroundSettings.gradientRadialCenterY = clampedOr(payload.y, 0, 1, 1);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundGradientRadialInverted& payload) {
    project.backgroundSettings.gradientRadialInverted = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundImageAssetPath& payload) {
    // A blank path stays a (blank) path rather than becoming none.
    auto& path = project.backgroundSettings.imageAssetPath;
    // None and blank differ: a missing value clears the path, while a string of spaces is trimmed
    // to an empty path that is still set. Only the ends are trimmed, so spaces inside a file name
    // survive.
    if (payload.value)
        path = trimmedWhitespaceAndNewlines(*payload.value);
    else
        path.reset();
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundBlur& payload) {
    project.backgroundSettings.blur = clampedOr(payload.value, 0, 1, 0);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundPadding& payload) {
    // Padding and corner radius have narrow upper limits, 0.24 and 0.2, and fall back to their
    // defaults, unlike the blur and shadow amounts, which use the full range from 0 to 1 and fall
    // back to one of its ends.
    project.backgroundSettings.padding =
        clampedOr(payload.value, 0, 0.24, TimelineBackgroundSettings::defaultValue().padding);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundCornerRadius& payload) {
    project.backgroundSettings.cornerRadius =
        clampedOr(payload.value, 0, 0.2, TimelineBackgroundSettings::defaultValue().cornerRadius);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundShadow& payload) {
    project.backgroundSettings.shadow = clampedOr(payload.value, 0, 1, 1);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundShadowBlur& payload) {
    project.backgroundSettings.shadowBlur = clampedOr(payload.value, 0, 1, 1);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundShadowAngle& payload) {
    // Wrapped by the same rule as the gradient angle, so both accept any number of turns in either
    // direction.
    project.backgroundSettings.shadowAngle = wrappedAngle(payload.value);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundShadowDistance& payload) {
    project.backgroundSettings.shadowDistance = clampedOr(payload.value, 0, 1, 1);
    return true;
}

// ---- Redaction look ------------------------------------------------------------------------

bool reduce(TimelineProject& project, const Op::SetRedactionEnabled& payload) {
    project.redactionSettings.isEnabled = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetRedactionStyle& payload) {
    project.redactionSettings.style = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetRedactionIntensity& payload) {
    project.redactionSettings.intensity = clampedOr(payload.value, 0, 1, 1);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetRedactionBleed& payload) {
    project.redactionSettings.bleed =
        clampedOr(payload.value, 0, 1, TimelineRedactionSettings::defaultValue().bleed);
    return true;
}

// ---- Wallpapers ----------------------------------------------------------------------------

bool reduce(TimelineProject& project, const Op::SetBackgroundWallpaperPreset& payload) {
    return setWallpaperPreset(project, payload.value);
}

bool reduce(TimelineProject& project, const Op::ApplyProceduralWallpaperTemplate& payload) {
    // A template is chosen by preset ID too, so it takes the same path as picking the wallpaper
    // directly.
    return setWallpaperPreset(project, payload.value);
}

bool reduce(TimelineProject& project, const Op::SetProceduralWallpaperStyle& payload) {
    // A style of the user's own choosing is no longer any preset.
    project.backgroundSettings.proceduralWallpaperStyle = payload.value;
    // Only the style and the preset ID change; the colours, seed and animation settings stay as
    // they were.
    project.backgroundSettings.wallpaperPresetID = "custom";
    return true;
}

bool reduce(TimelineProject& project, const Op::SetProceduralWallpaperColor& payload) {
    // The palette is addressed by positions 0 to 3. The test comes before the cast below, which
    // would turn a negative index into a huge one.
    if (payload.index < 0 || payload.index > 3) return false;
    // Starts from the colours now in effect, so replacing one leaves the others as they are when
    // the whole palette is stored back.
    auto colors = currentProceduralWallpaperColors(project);
    colors[static_cast<std::size_t>(payload.index)] = unitColor(payload.color);
    project.backgroundSettings.proceduralWallpaperColors = std::move(colors);
    return true;
}

bool reduce(TimelineProject& project, const Op::RandomizeProceduralWallpaperColors&) {
    // The next palette is worked out from the project as it stands, before the assignment replaces
    // the colours.
    project.backgroundSettings.proceduralWallpaperColors = nextProceduralWallpaperPalette(project);
    return true;
}

bool reduce(TimelineProject& project, const Op::RegenerateProceduralWallpaperSeed&) {
    // Only the seed is replaced; the style and the palette are kept.
    project.backgroundSettings.proceduralWallpaperSeed = randomWallpaperSeed();
    return true;
}

// ---- Gradients and their stops -------------------------------------------------------------

bool reduce(TimelineProject& project, const Op::SetBackgroundGradientPreset& payload) {
    auto& background = project.backgroundSettings;
    background.gradientPresetID = payload.value;
    const auto& presets = TimelineBackgroundGradientPreset::all();
    auto preset = std::find_if(presets.begin(), presets.end(),
                               [&](const auto& p) { return p.id == payload.value; });
    // The ID is stored above even when the list has no such preset; in that case the colours and
    // stops stay as they were. A match replaces the stops with the preset's two colours.
    if (preset != presets.end()) setTwoColorGradient(background, preset->start, preset->end);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundGradient& payload) {
    setTwoColorGradient(project.backgroundSettings, unitColor(payload.start),
                        unitColor(payload.end));
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundGradientStopColor& payload) {
    // An unknown ID is refused before anything is written. Otherwise the colour is changed in
    // place, and the commit comes last so that it works on the edited list.
    TimelineGradientStop* stop = findStop(project, payload.id);
    if (!stop) return false;
    stop->color = unitColor(payload.color);
    commitGradientStops(project);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundGradientStopPosition& payload) {
    TimelineGradientStop* stop = findStop(project, payload.id);
    if (!stop) return false;
    // The stop keeps its place in the list here even when it moves past a neighbour, so the commit
    // receives the new position in the old order.
    stop->position = clampedOr(payload.position, 0, 1, 1);
    commitGradientStops(project);
    return true;
}

bool reduce(TimelineProject& project, const Op::RemoveBackgroundGradientStop& payload) {
    auto& stops = project.backgroundSettings.gradientStops;
    // A gradient keeps at least two stops.
    if (stops.size() < fewestRemovableStops) return false;
    auto removed = std::remove_if(stops.begin(), stops.end(), [&](const TimelineGradientStop& s) {
        return s.id == payload.id;
    });
    // With no match, nothing has been moved and the list is unchanged, so the request is refused
    // without a commit.
    if (removed == stops.end()) return false;
    // The step above only shifts the kept stops to the front; this erase is what really shortens
    // the list.
    stops.erase(removed, stops.end());
    commitGradientStops(project);
    return true;
}

bool reduce(TimelineProject& project, const Op::AddBackgroundGradientStop&) {
    auto& background = project.backgroundSettings;
    if (background.gradientStops.size() >= mostGradientStops) return false;
    // The new stop splits the widest stretch of the gradient, in the colour already there.
    TimelineGradientStop added{Uuid::random(), background.gradientStart, 0.5};
    // The position 0.5 and the start colour set above hold only when no gap is found. Otherwise
    // the stop goes halfway between its neighbours: with stops at 0, 0.2 and 1, the widest gap
    // runs from 0.2 to 1 and the new stop lands at 0.6. Its colour is the mix of the two at the
    // same halfway point.
    if (auto gap = widestGradientStopGap(currentGradientStops(project))) {
        const auto& [left, right] = *gap;
        added.position = (left.position + right.position) * 0.5;
        added.color = interpolatedColor(left.color, right.color, 0.5);
    }
    // The stop is appended at the end of the list whatever its position, so the commit has to
    // follow the insertion.
    background.gradientStops.push_back(added);
    commitGradientStops(project);
    return true;
}

}  // namespace vexelo::project_settings
