#include "Vexelo/Model/TimelineProjectNormalization.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <mutex>
#include <numeric>
#include <set>
#include <utility>

namespace vexelo {

namespace {

constexpr double kClipMinimumLength = 0.08;
constexpr double kZoomSegmentMinimumLength = 0.08;
constexpr double kPunch3DMinimumLength = 0.6;
constexpr double kCursorVisibilityMinimumLength = 0.08;
constexpr double kAnnotationMinimumLength = 0.1;
constexpr double kVisualAssetMinimumLength = 0.1;
constexpr double kSubtitleMinimumLength = 0.1;
constexpr double kTranscriptWordMinimumLength = 0.08;
constexpr double kRangedItemMinimumLength = 0.08;
constexpr double kWebcamLayoutMinimumLength = 0.08;

// `fixed` when not finite, else clamped into lo…hi.
double clampedOr(double value, double fixed, double lo, double hi) {
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fixed;
}

// A plain clamp: infinities go to the bound they point at and NaN takes `whenNaN`, so that no
// value that is not finite survives (and no later save fails on one).
double clampedNaNSafe(double value, double lo, double hi, double whenNaN) {
    return std::clamp(std::isnan(value) ? whenNaN : value, lo, hi);
}

std::optional<double> clampedPresent(std::optional<double> value, double lo, double hi) {
    if (!value || std::isnan(*value)) return std::nullopt;
    return std::clamp(*value, lo, hi);
}

// A unit-square component: 0 when not finite, else 0…1.
double unitComponent(double value) {
    return clampedOr(value, 0, 0, 1);
}

TimelineNormalizedRect unitRect(const TimelineNormalizedRect& r) {
    return {unitComponent(r.x), unitComponent(r.y), unitComponent(r.width),
            unitComponent(r.height)};
}

// Angles in degrees into 0 ≤ a < 360.
double wrappedAngle(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    // A tiny negative remainder plus 360 rounds to 360 itself.
    return r >= 360.0 ? 0.0 : r;
}

// The byte length of a whitespace or newline character at `i`, or 0. The characters are
// those of the Unicode separator categories plus U+0009…U+000D and U+0085.
std::size_t whitespaceLength(std::string_view s, std::size_t i) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    std::size_t left = s.size() - i;
    if (c == 0xC2 && left >= 2 && (at(i + 1) == 0x85 || at(i + 1) == 0xA0)) return 2;
    if (left < 3) return 0;
    unsigned char c1 = at(i + 1), c2 = at(i + 2);
    if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
    if (c == 0xE2 && c1 == 0x80 &&
        (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF) && c2 >= 0x80)
        return 3;  // U+2000…U+200A, U+2028, U+2029, U+202F
    if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
    return 0;
}

// The byte length of a whitespace or newline character that ends at `end` (exclusive), or 0.
std::size_t trailingWhitespaceLength(std::string_view s, std::size_t end) {
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (end < n) break;
        if (whitespaceLength(s, end - n) == n) return n;
    }
    return 0;
}

std::string trimmed(std::string_view s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end) {
        std::size_t n = whitespaceLength(s.substr(0, end), begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        std::size_t n = trailingWhitespaceLength(s.substr(0, end), end);
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    return std::string(s.substr(begin, end - begin));
}

std::optional<std::string> trimmedPresent(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    return trimmed(*s);
}

// A stable ascending sort on one key, skipped when the list is already in order.
template <class T, class Key>
void stableSortBy(std::vector<T>& items, Key key) {
    auto less = [&](const T& a, const T& b) { return key(a) < key(b); };
    if (!std::is_sorted(items.begin(), items.end(), less))
        std::stable_sort(items.begin(), items.end(), less);
}

// The copy-on-write variant keeps its storage when the order is already right.
template <class T, class Key>
CowArray<T> sortedBy(const CowArray<T>& items, Key key) {
    auto less = [&](const T& a, const T& b) { return key(a) < key(b); };
    if (std::is_sorted(items.begin(), items.end(), less)) return items;
    std::vector<T> copy = items.elements();
    std::stable_sort(copy.begin(), copy.end(), less);
    return CowArray<T>(std::move(copy));
}

template <class T>
void checkSelection(std::optional<Uuid>& selected, const std::vector<T>& lane) {
    if (!selected) return;
    bool found = std::any_of(lane.begin(), lane.end(),
                             [&](const T& item) { return item.id == *selected; });
    if (!found) selected.reset();
}

template <class T>
bool laneContains(const std::vector<T>& lane, const Uuid& id) {
    return std::any_of(lane.begin(), lane.end(), [&](const T& item) { return item.id == id; });
}

const std::vector<TimelineRGBAColor>& defaultWallpaperPalette() {
    return TimelineBackgroundSettings::defaultValue().proceduralWallpaperColors;
}

const TimelineWallpaperImagePreset* wallpaperPreset(std::string_view id) {
    const auto& table = TimelineWallpaperImagePreset::all();
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const TimelineWallpaperImagePreset& p) { return p.id == id; });
    return it == table.end() ? nullptr : &*it;
}

// Stops that the rules add get ids made from what is already there, never random ones: the
// same background always normalises to the same stops, and an editor that reads the stops of
// an unnormalised background twice can still name a stop by the id it read.
const Uuid kFirstMadeGradientStopID{std::array<std::uint8_t, 16>{
    0x6E, 0x0C, 0x2A, 0x51, 0x93, 0x1D, 0x4B, 0x07, 0x8A, 0x3F, 0x60, 0xC2, 0x15, 0xD4, 0x7B, 0x01}};

// A version-4 shaped id that differs from `id` and is the same for the same `id`.
Uuid stopIDAfter(const Uuid& id) {
    std::array<std::uint8_t, 16> bytes = id.bytes();
    std::uint8_t carry = 0x9E;
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>((b ^ carry) * 0x1D + 0x3B);
        carry = static_cast<std::uint8_t>(b + 0x77);
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    if (Uuid(bytes) == id) bytes[15] ^= 0x01;
    return Uuid(bytes);
}

struct InstalledMusicCatalog {
    std::mutex mutex;
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> index;
};

InstalledMusicCatalog& installedMusicCatalog() {
    static InstalledMusicCatalog installed;
    return installed;
}

// The start of a range that must be at least `minimumLength` long inside 0…D, given an
// ordered start and end already inside 0…D. Keeping the start where the range fits (rather than
// recomputing it as end - minimumLength) makes a second pass find nothing to change.
TimelineTimeRange withMinimumLengthBothEnds(double start, double end, double D,
                                            double minimumLength) {
    if (end - start < minimumLength) {
        if (start + minimumLength <= D) {
            end = start + minimumLength;
        } else {
            end = D;
            start = std::max(0.0, D - minimumLength);
        }
    }
    return {start, end};
}

TimelineTimeRange orderedInside(double start, double end, double D) {
    start = clampedOr(start, 0, 0, D);
    end = clampedOr(end, 0, 0, D);
    if (start > end) std::swap(start, end);
    return {start, end};
}

// The ranged-item steps shared by suggestions, detections and text replacements.
TimelineTimeRange rangedItemRange(double start, double end, const TimelineProject& project,
                                  double minimumLength) {
    return normalizedEndOnlyRange(start, end, project.duration, minimumLength);
}

TimelineRedactionSample anchorSample(double t, const TimelineNormalizedRect& region) {
    // The region is clamped as a sample's region is, so that a second pass finds it in range.
    return {t, unitRect(region), 1.0, TimelineRedactionSampleSource::anchor};
}

// The first sample whose time is nearest to `t`; the list is not empty.
const TimelineRedactionSample& nearestSample(const CowArray<TimelineRedactionSample>& samples,
                                             double t) {
    std::size_t best = 0;
    double bestDistance = std::abs(samples[0].t - t);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        double d = std::abs(samples[i].t - t);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return samples[best];
}

CowArray<TimelineRedactionSample> normalizedSortedSamples(
    const CowArray<TimelineRedactionSample>& samples, const TimelineProject& project) {
    return sortedBy(normalizedRedactionSamples(samples, project),
                    [](const TimelineRedactionSample& s) { return s.t; });
}

TimelineTextReplacementStyle normalizedReplacementStyle(TimelineTextReplacementStyle style) {
    style.fontSize = clampedNaNSafe(style.fontSize, 0.008, 0.16, 0.008);
    style.textColor = style.textColor.clamped();
    style.backgroundColor = style.backgroundColor.clamped();
    style.backgroundOpacity = unitComponent(style.backgroundOpacity);
    style.padding = clampedNaNSafe(style.padding, 0, 0.04, 0);
    style.cornerRadius = clampedNaNSafe(style.cornerRadius, 0, 0.04, 0);
    return style;
}

TimelineTextReplacementStyleOverrides normalizedStyleOverrides(
    TimelineTextReplacementStyleOverrides o) {
    // An override that is not a number overrides nothing.
    o.fontSize = clampedPresent(o.fontSize, 0.008, 0.16);
    if (o.textColor) o.textColor = o.textColor->clamped();
    if (o.backgroundColor) o.backgroundColor = o.backgroundColor->clamped();
    if (o.backgroundOpacity) o.backgroundOpacity = unitComponent(*o.backgroundOpacity);
    o.padding = clampedPresent(o.padding, 0, 0.04);
    o.cornerRadius = clampedPresent(o.cornerRadius, 0, 0.04);
    o.offsetX = clampedPresent(o.offsetX, -0.2, 0.2);
    o.offsetY = clampedPresent(o.offsetY, -0.2, 0.2);
    return o;
}

template <class Timed>
std::vector<Timed> normalizedTexts(const std::vector<Timed>& items, const TimelineProject& project,
                                   double minimumLength) {
    std::vector<Timed> result = items;
    for (Timed& item : result) {
        auto r = normalizedEndOnlyRange(item.start, item.end, project.duration, minimumLength);
        item.start = r.start;
        item.end = r.end;
        item.text = trimmed(item.text);
    }
    return result;
}

template <class Timed>
std::vector<Timed> withoutEmptyTexts(const std::vector<Timed>& items) {
    std::vector<Timed> result;
    result.reserve(items.size());
    std::copy_if(items.begin(), items.end(), std::back_inserter(result),
                 [](const Timed& item) { return !item.text.empty(); });
    return result;
}

// 2 = user-edited, 1 = manual, 0 = automatic.
int zoomPrecedence(const TimelineZoomSegment& segment) {
    const auto& provenance = segment.generationProvenance;
    if (provenance && provenance->isUserEdited) return 2;
    if ((provenance && provenance->kind == TimelineZoomGenerationKind::manual) ||
        segment.source == "manual")
        return 1;
    return 0;
}

// Step 3 of the camera path: eases limited by the time since the previous target (or the
// segment start), targets closer than 0.01 s to the previous one replacing it.
std::vector<TimelineZoomCameraPathTarget> easedCameraPath(
    const std::vector<TimelineZoomCameraPathTarget>& sorted, double segmentStart) {
    std::vector<TimelineZoomCameraPathTarget> result;
    result.reserve(sorted.size());
    for (TimelineZoomCameraPathTarget target : sorted) {
        double previous = result.empty() ? segmentStart : result.back().t;
        target.easeDuration = std::min(*target.easeDuration, std::max(0.0, target.t - previous));
        if (!result.empty() && std::abs(result.back().t - target.t) < 0.01)
            result.back() = target;
        else
            result.push_back(target);
    }
    return result;
}

TimelineCursorSettings normalizedCursorSettings(TimelineCursorSettings s) {
    const auto& d = TimelineCursorSettings::defaultValue();
    s.cursorScale = clampedNaNSafe(s.cursorScale, 0.75, 4, d.cursorScale);
    s.cursorSmoothingAmount = clampedNaNSafe(s.cursorSmoothingAmount, 0, 1, d.cursorSmoothingAmount);
    s.ringRadius = clampedNaNSafe(s.ringRadius, 1, 200, d.ringRadius);
    s.ringWidth = clampedNaNSafe(s.ringWidth, 0.5, 20, d.ringWidth);
    s.clickPulseMaxRadius = clampedNaNSafe(s.clickPulseMaxRadius, 10, 300, d.clickPulseMaxRadius);
    s.clickPressScale = clampedNaNSafe(s.clickPressScale, 0.6, 1, d.clickPressScale);
    s.idleTimeout = clampedNaNSafe(s.idleTimeout, 0.5, 10, d.idleTimeout);
    s.ringColor = s.ringColor.clamped();
    s.clickPulseColor = s.clickPulseColor.clamped();
    return s;
}

SubtitleStyleSettings normalizedSubtitleSettings(SubtitleStyleSettings s) {
    const auto& d = SubtitleStyleSettings::defaultValue();
    s.fontSize = clampedNaNSafe(s.fontSize, 12, 96, d.fontSize);
    s.backgroundOpacity = unitComponent(s.backgroundOpacity);
    s.textColor = s.textColor.clamped();
    s.backgroundColor = s.backgroundColor.clamped();
    s.verticalOffset = clampedNaNSafe(s.verticalOffset, -0.25, 0.25, d.verticalOffset);
    s.backgroundPadding = clampedNaNSafe(s.backgroundPadding, 0, 24, d.backgroundPadding);
    s.cornerRadius = clampedNaNSafe(s.cornerRadius, 0, 20, d.cornerRadius);
    s.maxWidth = clampedNaNSafe(s.maxWidth, 0.3, 1, d.maxWidth);
    return s;
}

TimelineKeyboardOverlaySettings normalizedKeyboardOverlaySettings(TimelineKeyboardOverlaySettings s) {
    const auto& d = TimelineKeyboardOverlaySettings::defaultValue();
    s.displayDuration = clampedNaNSafe(s.displayDuration, 0.25, 3, d.displayDuration);
    s.scale = clampedNaNSafe(s.scale, 0.7, 1.8, d.scale);
    s.opacity = unitComponent(s.opacity);
    return s;
}

TimelineBackgroundSettings normalizedBackgroundSettings(const TimelineBackgroundSettings& before) {
    const auto& d = TimelineBackgroundSettings::defaultValue();
    TimelineBackgroundSettings s = before;
    if (s.wallpaperPresetID != "custom" && !wallpaperPreset(s.wallpaperPresetID))
        s.wallpaperPresetID = d.wallpaperPresetID;
    s.solidColor = before.solidColor.clamped();
    s.gradientStart = before.gradientStart.clamped();
    s.gradientEnd = before.gradientEnd.clamped();
    s.gradientAngle = wrappedAngle(before.gradientAngle);
    s.gradientRadialCenterX = unitComponent(before.gradientRadialCenterX);
    s.gradientRadialCenterY = unitComponent(before.gradientRadialCenterY);
    s.gradientStops =
        normalizedGradientStops(before.gradientStops, before.gradientStart, before.gradientEnd);
    if (!std::isfinite(before.proceduralWallpaperSeed))
        s.proceduralWallpaperSeed = d.proceduralWallpaperSeed;
    s.proceduralWallpaperColors =
        normalizedProceduralWallpaperColors(before.proceduralWallpaperColors, s.wallpaperPresetID);
    s.proceduralWallpaperAnimationSpeed = clampedOr(before.proceduralWallpaperAnimationSpeed,
                                                    d.proceduralWallpaperAnimationSpeed, 0.1, 2);
    s.blur = unitComponent(before.blur);
    s.shadow = unitComponent(before.shadow);
    s.shadowBlur = unitComponent(before.shadowBlur);
    s.shadowDistance = unitComponent(before.shadowDistance);
    s.padding = clampedNaNSafe(before.padding, 0, 0.24, d.padding);
    s.cornerRadius = clampedNaNSafe(before.cornerRadius, 0, 0.2, d.cornerRadius);
    s.shadowAngle = wrappedAngle(before.shadowAngle);
    return s;
}

TimelineRedactionSettings normalizedRedactionSettings(TimelineRedactionSettings s) {
    s.intensity = unitComponent(s.intensity);
    // First occurrences in their order, so that normalising twice gives the same list.
    std::unordered_set<Uuid> seen;
    std::vector<Uuid> unique;
    unique.reserve(s.dismissedDetectionIDs.size());
    for (const Uuid& id : s.dismissedDetectionIDs)
        if (seen.insert(id).second) unique.push_back(id);
    s.dismissedDetectionIDs = std::move(unique);
    s.bleed = clampedNaNSafe(s.bleed, 0, 1, 0);
    return s;
}

TimelineWatermarkSettings normalizedWatermarkSettings(TimelineWatermarkSettings s) {
    s.opacity = unitComponent(s.opacity);
    if (s.imageAssetPath) {
        s.imageAssetPath = trimmed(*s.imageAssetPath);
        if (s.imageAssetPath->empty()) s.imageAssetPath.reset();
    }
    if (!s.imageAssetPath) s.isEnabled = false;
    s.frame = normalizedWatermarkFrame(s.frame);
    return s;
}

void normalizeWebcamPictureInPicture(TimelineProject& p) {
    static const TimelineProject fresh;
    if (p.webcamPipSizeOverride) p.webcamPipSizeOverride = clampedPresent(p.webcamPipSizeOverride, 0.08, 1);
    if (p.webcamPipCornerRadiusOverride)
        p.webcamPipCornerRadiusOverride = clampedPresent(p.webcamPipCornerRadiusOverride, 0, 100);
    if (p.webcamPipPositionX) p.webcamPipPositionX = clampedOr(*p.webcamPipPositionX, 0.5, -1, 2);
    if (p.webcamPipPositionY) p.webcamPipPositionY = clampedOr(*p.webcamPipPositionY, 0.5, -1, 2);
    p.webcamPipStrokeWidth = clampedNaNSafe(p.webcamPipStrokeWidth, 0, 0.12, fresh.webcamPipStrokeWidth);
    p.webcamPipStrokeOpacity = unitComponent(p.webcamPipStrokeOpacity);
    p.webcamPipStrokeColor = p.webcamPipStrokeColor.clamped();
    p.webcamPipShadowRadius =
        clampedNaNSafe(p.webcamPipShadowRadius, 0, 1.0 / 22, fresh.webcamPipShadowRadius);
    p.webcamPipShadowOpacity = unitComponent(p.webcamPipShadowOpacity);
    p.webcamPipShadowOffsetX = clampedNaNSafe(p.webcamPipShadowOffsetX, -0.5, 0.5, 0);
    p.webcamPipShadowOffsetY = clampedNaNSafe(p.webcamPipShadowOffsetY, -0.5, 0.5, 0);
    p.greenScreenSettings = p.greenScreenSettings.normalized();
    p.webcamColorCorrectionSettings = p.webcamColorCorrectionSettings.normalized();
    p.webcamCrop = p.webcamCrop.normalized();
}

}  // namespace

std::string trimmedWhitespaceAndNewlines(std::string_view text) {
    return trimmed(text);
}

// ---- Records ---------------------------------------------------------------------------------

TimelineRGBAColor TimelineRGBAColor::clamped() const {
    return {unitComponent(r), unitComponent(g), unitComponent(b), unitComponent(a)};
}

TimelineAudioSettings TimelineAudioSettings::normalized() const {
    TimelineAudioSettings s = *this;
    s.masterVolume = clampedOr(masterVolume, 1, 0, 2);
    s.targetLUFS = clampedOr(targetLUFS, -16, -24, -6);
    s.noiseReductionAmount = unitComponent(noiseReductionAmount);
    s.deEssAmount = unitComponent(deEssAmount);
    s.compressorAmount = unitComponent(compressorAmount);
    s.eqLowGain = clampedOr(eqLowGain, 0, -12, 12);
    s.eqMidGain = clampedOr(eqMidGain, 0, -12, 12);
    s.eqHighGain = clampedOr(eqHighGain, 0, -12, 12);
    return s;
}

std::string TimelineBackgroundMusicCatalogIndex::resolvedStyleID(const std::string& styleID) const {
    bool known = std::find(styleIDs.begin(), styleIDs.end(), styleID) != styleIDs.end();
    return known ? styleID : defaultStyleID;
}

TimelineBackgroundMusicSelection TimelineBackgroundMusicSelection::normalized(
    const TimelineBackgroundMusicCatalogIndex& catalog) const {
    TimelineBackgroundMusicSelection s = *this;
    s.styleID = catalog.resolvedStyleID(styleID);
    s.volume = unitComponent(volume);
    if (s.trackID) {
        auto track = catalog.trackStyleIDs.find(*s.trackID);
        if (track == catalog.trackStyleIDs.end() || track->second != s.styleID) s.trackID.reset();
    }
    return s;
}

void installBackgroundMusicCatalogIndex(TimelineBackgroundMusicCatalogIndex index) {
    auto shared = std::make_shared<const TimelineBackgroundMusicCatalogIndex>(std::move(index));
    auto& installed = installedMusicCatalog();
    std::lock_guard lock(installed.mutex);
    installed.index = std::move(shared);
}

std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> installedBackgroundMusicCatalogIndex() {
    auto& installed = installedMusicCatalog();
    std::lock_guard lock(installed.mutex);
    return installed.index;
}

TimelineGreenScreenSettings TimelineGreenScreenSettings::normalized() const {
    const auto& d = defaultValue();
    TimelineGreenScreenSettings s = *this;
    s.keyColor = keyColor.clamped();
    s.strength = unitComponent(strength);
    s.spillReduction = unitComponent(spillReduction);
    s.tolerance = clampedNaNSafe(tolerance, 0.02, 0.8, d.tolerance);
    s.edgeSoftness = clampedNaNSafe(edgeSoftness, 0, 0.3, d.edgeSoftness);
    return s;
}

TimelineWebcamColorCorrectionSettings TimelineWebcamColorCorrectionSettings::normalized() const {
    return {clampedOr(brightness, 0, -0.5, 0.5), clampedOr(contrast, 1, 0.5, 1.5),
            clampedOr(saturation, 1, 0, 2), clampedOr(temperature, 0, -1, 1)};
}

TimelineWebcamCropInsets TimelineWebcamCropInsets::normalized() const {
    return {clampedNaNSafe(left, 0, 0.45, 0), clampedNaNSafe(top, 0, 0.45, 0),
            clampedNaNSafe(right, 0, 0.45, 0), clampedNaNSafe(bottom, 0, 0.45, 0)};
}

std::string IDERecordedEventPayload::semanticFingerprint() const {
    std::string selection = "none";
    if (selectedStartLine && selectedEndLine)
        selection = std::to_string(*selectedStartLine) + "-" + std::to_string(*selectedEndLine);
    std::string visible =
        std::to_string(visibleStartLine.value_or(0)) + "-" + std::to_string(visibleEndLine.value_or(0));
    return type + "|" + file.value_or("") + "|" + functionName.value_or("") + "|" +
           language.value_or("") + "|" + selection + "|" + visible;
}

std::string IDERecordedEventPayload::selectionSignature() const {
    char time[64];
    std::snprintf(time, sizeof time, "%.3f", t);
    return std::string(time) + "|" + semanticFingerprint();
}

// ---- Time ranges -----------------------------------------------------------------------------

double clampingDuration(const TimelineProject& project) {
    return std::isfinite(project.duration) && project.duration > 0 ? project.duration : 0;
}

double clampingSourceDuration(const TimelineProject& project) {
    return std::isfinite(project.sourceDuration) && project.sourceDuration > 0
               ? project.sourceDuration
               : 0;
}

TimelineTimeRange normalizedBothEndsRange(double start, double end, double duration,
                                          double minimumLength) {
    double D = std::isfinite(duration) && duration > 0 ? duration : 0;
    TimelineTimeRange r = orderedInside(start, end, D);
    return withMinimumLengthBothEnds(r.start, r.end, D, minimumLength);
}

TimelineTimeRange normalizedEndOnlyRange(double start, double end, double duration,
                                         double minimumLength) {
    double D = std::isfinite(duration) && duration > 0 ? duration : 0;
    TimelineTimeRange r = orderedInside(start, end, D);
    if (r.end - r.start < minimumLength) r.end = std::min(r.start + minimumLength, D);
    return r;
}

// ---- Settings --------------------------------------------------------------------------------

std::vector<TimelineGradientStop> normalizedGradientStops(
    const std::vector<TimelineGradientStop>& stops, const TimelineRGBAColor& gradientStart,
    const TimelineRGBAColor& gradientEnd) {
    std::vector<TimelineGradientStop> result;
    if (stops.empty())
        result = {{kFirstMadeGradientStopID, gradientStart, 0},
                  {stopIDAfter(kFirstMadeGradientStopID), gradientEnd, 1}};
    else
        result.assign(stops.begin(), stops.begin() + std::min<std::size_t>(stops.size(), 5));
    for (TimelineGradientStop& stop : result) {
        stop.color = stop.color.clamped();
        stop.position = unitComponent(stop.position);
    }
    stableSortBy(result, [](const TimelineGradientStop& s) { return s.position; });
    if (result.size() == 1) {
        result[0].position = 0;
        result.push_back({stopIDAfter(result[0].id), gradientEnd.clamped(), 1});
    }
    return result;
}

std::vector<TimelineRGBAColor> normalizedProceduralWallpaperColors(
    const std::vector<TimelineRGBAColor>& colors, std::string_view wallpaperPresetID) {
    const std::vector<TimelineRGBAColor>* palette = &defaultWallpaperPalette();
    if (const auto* preset = wallpaperPreset(wallpaperPresetID); preset && preset->proceduralPreset)
        palette = &preset->proceduralPreset->colors;
    const std::vector<TimelineRGBAColor>& source = colors.empty() ? *palette : colors;
    std::vector<TimelineRGBAColor> result;
    result.reserve(4);
    for (std::size_t i = 0; i < source.size() && i < 4; ++i) result.push_back(source[i].clamped());
    if (result.empty()) result.push_back(defaultWallpaperPalette().front().clamped());
    while (result.size() < 4) result.push_back(result.back());
    return result;
}

TimelineNormalizedRect normalizedWatermarkFrame(const TimelineNormalizedRect& frame) {
    const auto& d = TimelineWatermarkSettings::defaultValue().frame;
    TimelineNormalizedRect r;
    r.width = clampedNaNSafe(frame.width, 0.04, 1, d.width);
    r.height = clampedNaNSafe(frame.height, 0.04, 1, d.height);
    r.x = std::isnan(frame.x) ? d.x : frame.x;
    r.y = std::isnan(frame.y) ? d.y : frame.y;
    if (r.x < 0) r.x = 0;
    r.x = std::min(r.x, 1 - r.width);
    if (r.y < 0) r.y = 0;
    r.y = std::min(r.y, 1 - r.height);
    return r;
}

// ---- Tracks, clips and transitions -------------------------------------------------------------

std::vector<TimelineTrack> laneTracks(const std::vector<TimelineTrack>& tracks) {
    std::vector<TimelineTrack> result;
    std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(result), [](const TimelineTrack& t) {
        switch (t.kind) {
            case TimelineTrackKind::screencast:
            case TimelineTrackKind::webcam:
            case TimelineTrackKind::audio:
            case TimelineTrackKind::unknown:
                return false;
            default:
                return true;
        }
    });
    return result;
}

std::vector<TimelineTrackClip> removingClipsOnTracks(const std::vector<TimelineTrackClip>& clips,
                                                     const std::unordered_set<std::string>& trackIDs) {
    std::vector<TimelineTrackClip> result;
    result.reserve(clips.size());
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(result),
                 [&](const TimelineTrackClip& c) { return !trackIDs.contains(c.trackID); });
    return result;
}

std::vector<TimelineTrackClip> normalizedTrackClips(const std::vector<TimelineTrackClip>& clips,
                                                    const TimelineProject& project,
                                                    double minimumLength) {
    const double D = clampingDuration(project);
    const double S = clampingSourceDuration(project);
    const double unbounded = std::numeric_limits<double>::infinity();

    // Lengths of the library's media by path. A clip of media the library does not list (a
    // voice-over take, say) keeps its source times: its length is not known here.
    std::unordered_map<std::string, double> mediaLengths;
    bool lengthsBuilt = false;
    auto sourceLimit = [&](const TimelineTrackClip& clip) {
        std::string path = clip.mediaRelativePath ? trimmed(*clip.mediaRelativePath) : "";
        if (path.empty()) return S;
        if (!lengthsBuilt) {
            for (const TimelineMediaItem& item : project.mediaLibrary) {
                if (!item.relativePath || !std::isfinite(item.duration) || item.duration <= 0)
                    continue;
                mediaLengths.emplace(trimmed(*item.relativePath), item.duration);
            }
            lengthsBuilt = true;
        }
        auto found = mediaLengths.find(path);
        return found == mediaLengths.end() ? unbounded : found->second;
    };

    std::vector<TimelineTrackClip> result = clips;
    for (TimelineTrackClip& c : result) {
        const double limit = sourceLimit(c);
        c.start = clampedOr(c.start, 0, 0, D);
        c.end = clampedOr(c.end, 0, 0, D);
        c.sourceStart = clampedOr(c.sourceStart, 0, 0, limit);
        c.sourceEnd = clampedOr(c.sourceEnd, 0, 0, limit);
        if (D <= 0) {
            c.start = c.end = c.sourceStart = c.sourceEnd = 0;
            // The speed is left alone here, but a speed that is not a number cannot be saved.
            if (!std::isfinite(c.speed)) c.speed = 1;
            continue;
        }
        if (c.start > c.end) std::swap(c.start, c.end);
        if (c.sourceStart > c.sourceEnd) std::swap(c.sourceStart, c.sourceEnd);
        TimelineTimeRange r = withMinimumLengthBothEnds(c.start, c.end, D, minimumLength);
        c.start = r.start;
        c.end = r.end;
        c.speed = clampedNaNSafe(c.speed, 0.2, 12, 1);
        if (!(c.sourceEnd > c.sourceStart) && !c.isHold) {
            double length = std::max(c.speed * std::max(0.0, c.end - c.start), minimumLength);
            c.sourceEnd = std::min(c.sourceStart + length, limit);
            c.sourceStart = std::max(0.0, c.sourceEnd - length);
        }
    }
    return result;
}

double clampedClipTransitionDuration(const TimelineTrackClip& leading,
                                     const TimelineTrackClip& trailing, double requested) {
    double leadingLength = leading.end - leading.start;
    double trailingLength = trailing.end - trailing.start;
    double limit = 0.08;
    if (!std::isnan(leadingLength) && !std::isnan(trailingLength))
        limit = std::max(0.08, std::min({2 * leadingLength, 2 * trailingLength, 5.0}));
    if (!std::isfinite(requested)) return std::min(limit, 0.45);
    return std::min(std::max(requested, 0.08), limit);
}

std::optional<TimelineClipTransition> sanitizedClipTransition(
    const TimelineClipTransition& transition, const std::vector<TimelineTrackClip>& clips) {
    auto byID = [&](const Uuid& id) {
        return std::find_if(clips.begin(), clips.end(),
                            [&](const TimelineTrackClip& c) { return c.id == id; });
    };
    auto leading = byID(transition.leadingClipID);
    auto trailing = byID(transition.trailingClipID);
    if (leading == clips.end() || trailing == clips.end()) return std::nullopt;
    if (leading->trackID != transition.trackID || trailing->trackID != transition.trackID)
        return std::nullopt;
    bool touching = std::abs(leading->end - trailing->start) <= 0.001 &&
                    leading->end <= trailing->start + 0.001;
    if (!touching) return std::nullopt;
    TimelineClipTransition t = transition;
    t.duration = clampedClipTransitionDuration(*leading, *trailing, transition.duration);
    t.intensity = unitComponent(transition.intensity);
    t.color = transition.color.clamped();
    t.soundVolume = clampedOr(transition.soundVolume, 1, 0, 1);
    return t;
}

double clampedBoundaryTransitionDuration(const TimelineProject& project, double requested) {
    double span = project.outPoint - project.inPoint;
    double limit = span > 0 ? std::max(0.08, std::min(span / 2, 5.0)) : 0.08;
    if (!std::isfinite(requested)) return std::min(limit, 0.45);
    return std::min(std::max(requested, 0.08), limit);
}

TimelineBoundaryTransition normalizedBoundaryTransition(const TimelineBoundaryTransition& transition,
                                                        TimelineBoundaryTransitionEdge edge,
                                                        const TimelineProject& project) {
    TimelineBoundaryTransition t = transition;
    t.edge = edge;
    t.duration = clampedBoundaryTransitionDuration(project, transition.duration);
    t.color = transition.color.clamped();
    t.intensity = unitComponent(transition.intensity);
    return t;
}

std::unordered_map<std::string, std::vector<TimelineTrackClip>> clipsByTrack(
    const std::vector<TimelineTrackClip>& clips) {
    std::unordered_map<std::string, std::vector<TimelineTrackClip>> groups;
    for (const TimelineTrackClip& clip : clips) groups[clip.trackID].push_back(clip);
    return groups;
}

bool hasOverlappingClips(const TimelineProject& project, double tolerance) {
    for (auto& [trackID, clips] : clipsByTrack(project.trackClips)) {
        std::stable_sort(clips.begin(), clips.end(),
                         [](const TimelineTrackClip& a, const TimelineTrackClip& b) {
                             if (a.start != b.start) return a.start < b.start;
                             return a.end < b.end;
                         });
        for (std::size_t i = 1; i < clips.size(); ++i)
            if (clips[i - 1].end - tolerance > clips[i].start) return true;
    }
    return false;
}

// ---- Zoom ------------------------------------------------------------------------------------

TimelineNormalizedRect normalizedZoomRegion(const TimelineNormalizedRect& region) {
    TimelineNormalizedRect r;
    // A size that is not a number shows the whole frame.
    r.width = clampedNaNSafe(region.width, 0.08, 4, 1);
    r.height = clampedNaNSafe(region.height, 0.08, 4, 1);
    r.x = clampedNaNSafe(region.x, std::min(0.0, 1 - r.width), std::max(0.0, 1 - r.width), 0);
    r.y = clampedNaNSafe(region.y, std::min(0.0, 1 - r.height), std::max(0.0, 1 - r.height), 0);
    return r;
}

std::vector<TimelineZoomCameraPathTarget> normalizedCameraPath(
    const std::vector<TimelineZoomCameraPathTarget>& targets, double segmentStart,
    double segmentEnd) {
    std::vector<TimelineZoomCameraPathTarget> sorted = targets;
    for (TimelineZoomCameraPathTarget& target : sorted) {
        if (!target.easeDuration) {
            target.t += 0.9;
            target.easeDuration = 0.9;
        }
        if (std::isnan(target.t) || target.t < segmentStart) target.t = segmentStart;
        if (target.t > segmentEnd) target.t = segmentEnd;
        if (!(*target.easeDuration >= 0)) target.easeDuration = 0;
        target.region = normalizedZoomRegion(target.region);
        if (!target.curve) target.curve = TimelineZoomCurve::smooth;
    }
    stableSortBy(sorted, [](const TimelineZoomCameraPathTarget& t) { return t.t; });
    return easedCameraPath(sorted, segmentStart);
}

std::vector<TimelineZoomSegment> normalizedZoomSegments(
    const std::vector<TimelineZoomSegment>& segments, const TimelineProject& project,
    double minimumLength) {
    std::vector<TimelineZoomSegment> result = segments;
    for (TimelineZoomSegment& s : result) {
        TimelineTimeRange r = normalizedBothEndsRange(s.start, s.end, project.duration, minimumLength);
        s.start = r.start;
        s.end = r.end;
        s.region = normalizedZoomRegion(s.region);
        if (s.manualCenterX) s.manualCenterX = unitComponent(*s.manualCenterX);
        if (s.manualCenterY) s.manualCenterY = unitComponent(*s.manualCenterY);
        s.cameraPath = normalizedCameraPath(s.cameraPath, s.start, s.end);
    }
    return result;
}

// Segments are placed in order of precedence (the earlier of equals first), each one fitted
// against the already placed segments nearest to it in stored order: one that overlaps it from
// before pushes its start to that segment's end, one that overlaps it from after cuts its end at
// that segment's start. Because winners are placed first, a segment that gives way never leaves
// a later loser overlapping a winner, so the result is free of overlaps in one run.
std::vector<TimelineZoomSegment> resolvedZoomSegmentOverlaps(
    const std::vector<TimelineZoomSegment>& segments, double minimumLength) {
    const std::size_t n = segments.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return zoomPrecedence(segments[a]) > zoomPrecedence(segments[b]);
    });

    std::vector<std::optional<TimelineZoomSegment>> placed(n);
    std::set<std::size_t> placedIndices;
    for (std::size_t i : order) {
        const TimelineZoomSegment& segment = segments[i];
        double start = segment.start;
        double end = segment.end;
        bool startMoved = false, endMoved = false;
        auto next = placedIndices.lower_bound(i);
        if (next != placedIndices.begin()) {
            const TimelineZoomSegment& before = *placed[*std::prev(next)];
            if (before.end > start) {
                start = before.end;
                startMoved = true;
            }
        }
        if (next != placedIndices.end()) {
            const TimelineZoomSegment& after = *placed[*next];
            if (end > after.start) {
                end = after.start;
                endMoved = true;
            }
        }
        if (!startMoved && !endMoved) {
            placed[i] = segment;
        } else {
            // A shortened segment below the minimum length would be stretched again by the next
            // normalisation, back into its neighbour.
            if (!(end > start) || end - start < minimumLength) continue;
            TimelineZoomSegment shortened = segment;
            shortened.start = start;
            shortened.end = end;
            std::erase_if(shortened.cameraPath, [&](const TimelineZoomCameraPathTarget& t) {
                return (startMoved && t.t < start) || (endMoved && t.t > end);
            });
            shortened.cameraPath = easedCameraPath(shortened.cameraPath, start);
            placed[i] = std::move(shortened);
        }
        placedIndices.insert(i);
    }

    std::vector<TimelineZoomSegment> result;
    result.reserve(placedIndices.size());
    for (std::size_t i : placedIndices) result.push_back(std::move(*placed[i]));
    return result;
}

std::vector<TimelineZoomKeyframe> normalizedZoomKeyframes(
    const std::vector<TimelineZoomKeyframe>& keyframes) {
    std::vector<TimelineZoomKeyframe> result = keyframes;
    for (TimelineZoomKeyframe& k : result) {
        k.region = unitRect(k.region);
        // The time is otherwise kept; one that is not finite could neither be sorted nor saved.
        if (!std::isfinite(k.t)) k.t = 0;
    }
    return result;
}

// ---- Other lanes -----------------------------------------------------------------------------

CowArray<TimelineActivityPoint> normalizedActivityPoints(
    const CowArray<TimelineActivityPoint>& points, const TimelineProject& project) {
    const double D = clampingDuration(project);
    auto normalizedPoint = [&](TimelineActivityPoint p) {
        p.t = clampedOr(p.t, 0, 0, D);
        p.x = unitComponent(p.x);
        p.y = unitComponent(p.y);
        // No upper bound, but an infinite weight could not be saved or compared.
        if (!(p.weight >= 0) || std::isinf(p.weight)) p.weight = 0;
        return p;
    };
    auto changed = std::find_if(points.begin(), points.end(), [&](const TimelineActivityPoint& p) {
        return !(normalizedPoint(p) == p);
    });
    if (changed == points.end()) return points;
    std::vector<TimelineActivityPoint> result;
    result.reserve(points.size());
    for (const TimelineActivityPoint& p : points) result.push_back(normalizedPoint(p));
    return CowArray<TimelineActivityPoint>(std::move(result));
}

std::vector<TimelinePunch3DSegment> normalizedPunch3DSegments(
    const std::vector<TimelinePunch3DSegment>& segments, const TimelineProject& project) {
    std::vector<TimelinePunch3DSegment> result = segments;
    for (TimelinePunch3DSegment& s : result) {
        TimelineTimeRange r =
            normalizedBothEndsRange(s.start, s.end, project.duration, kPunch3DMinimumLength);
        s.start = r.start;
        s.end = r.end;
        s.intensity = unitComponent(s.intensity);
        const double L = std::max(0.0, s.end - s.start);
        s.entryDuration = std::min(s.entryDuration, L);
        if (!(s.entryDuration >= 0)) s.entryDuration = 0;
        s.exitDuration = std::min(s.exitDuration, L);
        if (!(s.exitDuration >= 0)) s.exitDuration = 0;
        double sum = s.entryDuration + s.exitDuration;
        if (sum > L && sum > 0) {
            s.entryDuration = std::min(s.entryDuration * (L / sum), L);
            s.exitDuration = std::min(s.exitDuration * (L / sum), L);
            // Rounding can leave the scaled pair a hair above L, which the next pass would
            // scale again.
            for (int i = 0; i < 8 && s.entryDuration + s.exitDuration > L; ++i)
                s.exitDuration = std::max(0.0, s.exitDuration - ((s.entryDuration + s.exitDuration) - L));
            if (s.entryDuration + s.exitDuration > L) s.exitDuration = L - s.entryDuration;
        }
        s.perspective = clampedNaNSafe(s.perspective, 400, 4000, 400);
        s.lateralOffset = clampedNaNSafe(s.lateralOffset, -0.25, 0.25, 0);
    }
    return result;
}

std::vector<TimelineCursorVisibilitySegment> normalizedCursorVisibilitySegments(
    const std::vector<TimelineCursorVisibilitySegment>& segments, const TimelineProject& project) {
    std::vector<TimelineCursorVisibilitySegment> result = segments;
    for (TimelineCursorVisibilitySegment& s : result) {
        TimelineTimeRange r = normalizedBothEndsRange(s.start, s.end, project.duration,
                                                      kCursorVisibilityMinimumLength);
        s.start = r.start;
        s.end = r.end;
    }
    return result;
}

std::vector<TimelineAnnotation> normalizedAnnotations(
    const std::vector<TimelineAnnotation>& annotations, const TimelineProject& project,
    double minimumLength) {
    std::vector<TimelineAnnotation> result = annotations;
    for (TimelineAnnotation& a : result) {
        TimelineTimeRange r =
            normalizedEndOnlyRange(a.startTime, a.endTime, project.duration, minimumLength);
        a.startTime = r.start;
        a.endTime = r.end;
        a.position.x = unitComponent(a.position.x);
        a.position.y = unitComponent(a.position.y);
    }
    return result;
}

TimelineVisualAssetLibraryItem normalizedVisualAssetLibraryItem(
    const TimelineVisualAssetLibraryItem& item) {
    TimelineVisualAssetLibraryItem r = item;
    r.originalFilename = trimmed(item.originalFilename);
    r.relativePath = trimmed(item.relativePath);
    r.contentTypeIdentifier = trimmed(item.contentTypeIdentifier);
    if (r.pixelWidth) r.pixelWidth = std::max<std::int64_t>(1, *r.pixelWidth);
    if (r.pixelHeight) r.pixelHeight = std::max<std::int64_t>(1, *r.pixelHeight);
    // The library is sorted by this date; one that is not finite can be neither sorted nor saved.
    if (!std::isfinite(r.importedAt.timeIntervalSinceReferenceDate)) r.importedAt = Date{0};
    return r;
}

std::vector<TimelineVisualAssetLibraryItem> importedVisualAssetLibraryItems(
    const std::vector<TimelineVisualAssetLibraryItem>& items) {
    std::vector<TimelineVisualAssetLibraryItem> result;
    std::copy_if(items.begin(), items.end(), std::back_inserter(result),
                 [](const TimelineVisualAssetLibraryItem& i) { return !i.relativePath.empty(); });
    return result;
}

std::vector<TimelineVisualAsset> visualAssetsWithLibraryItem(
    const std::vector<TimelineVisualAsset>& assets, const std::unordered_set<Uuid>& libraryItemIDs) {
    std::vector<TimelineVisualAsset> result;
    std::copy_if(assets.begin(), assets.end(), std::back_inserter(result),
                 [&](const TimelineVisualAsset& a) { return libraryItemIDs.contains(a.assetID); });
    return result;
}

std::vector<TimelineVisualAsset> normalizedVisualAssets(const std::vector<TimelineVisualAsset>& assets,
                                                        const TimelineProject& project) {
    std::vector<TimelineVisualAsset> result = assets;
    for (TimelineVisualAsset& a : result) {
        TimelineTimeRange r = normalizedEndOnlyRange(a.startTime, a.endTime, project.duration,
                                                     kVisualAssetMinimumLength);
        a.startTime = r.start;
        a.endTime = r.end;
        TimelineNormalizedRect& f = a.frame;
        f.x = unitComponent(f.x);
        f.y = unitComponent(f.y);
        f.width = clampedNaNSafe(f.width, 0.04, 1, 0.04);
        f.height = clampedNaNSafe(f.height, 0.04, 1, 0.04);
        if (f.x + f.width > 1) f.x = std::max(0.0, 1 - f.width);
        if (f.y + f.height > 1) f.y = std::max(0.0, 1 - f.height);
    }
    return result;
}

std::vector<TimelineSubtitleSegment> normalizedTimedTexts(
    const std::vector<TimelineSubtitleSegment>& segments, const TimelineProject& project,
    double minimumLength) {
    return normalizedTexts(segments, project, minimumLength);
}

std::vector<TimelineTranscriptWord> normalizedTimedTexts(
    const std::vector<TimelineTranscriptWord>& words, const TimelineProject& project,
    double minimumLength) {
    return normalizedTexts(words, project, minimumLength);
}

std::vector<TimelineSubtitleSegment> removingEmptyTexts(
    const std::vector<TimelineSubtitleSegment>& segments) {
    return withoutEmptyTexts(segments);
}

std::vector<TimelineTranscriptWord> removingEmptyTexts(const std::vector<TimelineTranscriptWord>& words) {
    return withoutEmptyTexts(words);
}

TimelineAutoEditSuggestion normalizedAutoEditSuggestion(const TimelineAutoEditSuggestion& suggestion,
                                                        const TimelineProject& project,
                                                        double minimumLength) {
    TimelineAutoEditSuggestion s = suggestion;
    TimelineTimeRange r = rangedItemRange(s.start, s.end, project, minimumLength);
    s.start = r.start;
    s.end = r.end;
    // A speed that is not a number suggests nothing; without one a speed-up plays at 2x.
    s.suggestedSpeed = clampedPresent(s.suggestedSpeed, 0.2, 12);
    if (s.suggestedRegion) s.suggestedRegion = unitRect(*s.suggestedRegion);
    s.summary = trimmed(s.summary);
    std::vector<std::string> reasons;
    for (const std::string& reason : s.reasons)
        if (std::string t = trimmed(reason); !t.empty()) reasons.push_back(std::move(t));
    s.reasons = std::move(reasons);
    s.confidence = unitComponent(s.confidence);
    return s;
}

std::vector<TimelineAutoEditSuggestion> removingSuggestionsWithoutSummary(
    const std::vector<TimelineAutoEditSuggestion>& suggestions) {
    std::vector<TimelineAutoEditSuggestion> result;
    std::copy_if(suggestions.begin(), suggestions.end(), std::back_inserter(result),
                 [](const TimelineAutoEditSuggestion& s) { return !s.summary.empty(); });
    return result;
}

CowArray<TimelineRedactionSample> normalizedRedactionSamples(
    const CowArray<TimelineRedactionSample>& samples, const TimelineProject& project) {
    const double D = clampingDuration(project);
    auto normalizedSample = [&](TimelineRedactionSample s) {
        s.t = clampedOr(s.t, 0, 0, D);
        s.region = unitRect(s.region);
        s.confidence = unitComponent(s.confidence);
        return s;
    };
    auto changed = std::find_if(samples.begin(), samples.end(), [&](const TimelineRedactionSample& s) {
        return !(normalizedSample(s) == s);
    });
    if (changed == samples.end()) return samples;
    std::vector<TimelineRedactionSample> result;
    result.reserve(samples.size());
    for (const TimelineRedactionSample& s : samples) result.push_back(normalizedSample(s));
    return CowArray<TimelineRedactionSample>(std::move(result));
}

TimelineRedactionDetection normalizedRedactionDetection(const TimelineRedactionDetection& detection,
                                                        const TimelineProject& project,
                                                        double minimumLength) {
    const double D = clampingDuration(project);
    TimelineRedactionDetection d = detection;
    TimelineTimeRange r = rangedItemRange(d.start, d.end, project, minimumLength);
    d.start = r.start;
    d.end = r.end;
    d.representativeTime = clampedOr(d.representativeTime, 0, 0, D);
    d.samples = normalizedSortedSamples(d.samples, project);
    if (d.samples.empty()) d.samples = {anchorSample(d.representativeTime, d.region)};
    const TimelineRedactionSample& nearest = nearestSample(d.samples, d.representativeTime);
    d.region = nearest.region;
    d.representativeTime = nearest.t;
    d.summary = trimmed(d.summary);
    d.preview = trimmed(d.preview);
    d.canonicalValue = trimmedPresent(d.canonicalValue);
    d.confidence = unitComponent(d.confidence);
    return d;
}

std::vector<TimelineRedactionDetection> removingDetectionsWithoutSummary(
    const std::vector<TimelineRedactionDetection>& detections) {
    std::vector<TimelineRedactionDetection> result;
    std::copy_if(detections.begin(), detections.end(), std::back_inserter(result),
                 [](const TimelineRedactionDetection& d) { return !d.summary.empty(); });
    return result;
}

std::vector<Uuid> knownDismissedDetectionIDs(const std::vector<Uuid>& dismissedIDs,
                                             const std::unordered_set<Uuid>& detectionIDs) {
    std::vector<Uuid> result;
    std::copy_if(dismissedIDs.begin(), dismissedIDs.end(), std::back_inserter(result),
                 [&](const Uuid& id) { return detectionIDs.contains(id); });
    return result;
}

TimelineTextReplacementOverlay normalizedTextReplacementOverlay(
    const TimelineTextReplacementOverlay& overlay, const TimelineProject& project,
    double minimumLength) {
    const double D = clampingDuration(project);
    TimelineTextReplacementOverlay o = overlay;
    TimelineTimeRange r = rangedItemRange(o.start, o.end, project, minimumLength);
    o.start = r.start;
    o.end = r.end;
    o.representativeTime = clampedOr(o.representativeTime, 0, 0, D);
    o.samples = normalizedSortedSamples(o.samples, project);
    if (o.samples.empty()) o.samples = {anchorSample(o.representativeTime, o.region)};
    // The search starts from the time as it will be clamped, so that the sample chosen here is
    // also the nearest to the time it leaves behind.
    const TimelineRedactionSample& nearest =
        nearestSample(o.samples, std::clamp(o.representativeTime, o.start, o.end));
    o.region = nearest.region;
    o.representativeTime = std::clamp(nearest.t, o.start, o.end);
    o.sourceText = trimmedPresent(o.sourceText);
    o.userLabel = trimmedPresent(o.userLabel);
    if (o.lockedRegion) o.lockedRegion = unitRect(*o.lockedRegion);
    o.sampledStyle = normalizedReplacementStyle(o.sampledStyle);
    o.styleOverrides = normalizedStyleOverrides(o.styleOverrides);
    o.confidence = unitComponent(o.confidence);
    return o;
}

std::vector<TimelineWebcamLayoutSegment> normalizedWebcamLayoutSegments(
    const std::vector<TimelineWebcamLayoutSegment>& segments, const TimelineProject& project,
    double minimumLength) {
    std::vector<TimelineWebcamLayoutSegment> result = segments;
    for (TimelineWebcamLayoutSegment& s : result) {
        TimelineTimeRange r = normalizedBothEndsRange(s.start, s.end, project.duration, minimumLength);
        s.start = r.start;
        s.end = r.end;
        s.positionX = unitComponent(s.positionX);
        s.positionY = unitComponent(s.positionY);
        s.opacity = unitComponent(s.opacity);
        s.size = clampedNaNSafe(s.size, 0.08, 1, 0.08);
        // No upper bound, but an infinite radius could not be saved.
        if (!(s.cornerRadius >= 0) || std::isinf(s.cornerRadius)) s.cornerRadius = 0;
        s.transitionInDuration = clampedNaNSafe(s.transitionInDuration, 0, 2, 0);
        s.transitionOutDuration = clampedNaNSafe(s.transitionOutDuration, 0, 2, 0);
    }
    return result;
}

// ---- The project -----------------------------------------------------------------------------

bool TimelineProject::containsSelectionItem(const TimelineSelectionItem& item) const {
    using I = TimelineSelectionItem;
    const auto& v = item.value;
    switch (item.casePosition()) {
        case 0:
            return laneContains(trackClips, std::get<I::Clip>(v).value);
        case 1:
            return laneContains(clipTransitions, std::get<I::ClipTransition>(v).value);
        case 2:
            return std::get<I::BoundaryTransition>(v).value == TimelineBoundaryTransitionEdge::intro
                       ? introTransition.has_value()
                       : outroTransition.has_value();
        case 3:
            return laneContains(zoomSegments, std::get<I::ZoomSegment>(v).value);
        case 4:
            return laneContains(punch3DSegments, std::get<I::Punch3DSegment>(v).value);
        case 5:
            return laneContains(annotations, std::get<I::Annotation>(v).value);
        case 6:
            return laneContains(visualAssets, std::get<I::VisualAsset>(v).value);
        case 7:
            return laneContains(subtitleSegments, std::get<I::SubtitleSegment>(v).value);
        case 8:
            return laneContains(redactionDetections, std::get<I::RedactionDetection>(v).value);
        case 9:
            return laneContains(textReplacementOverlays,
                                std::get<I::TextReplacementOverlay>(v).value);
        case 10:
            return laneContains(webcamLayoutSegments, std::get<I::WebcamLayoutSegment>(v).value);
        case 11:
            return laneContains(cursorVisibilitySegments,
                                std::get<I::CursorVisibilitySegment>(v).value);
        default:
            return true;  // a gap
    }
}

TimelineProject TimelineProject::normalized() const {
    TimelineProject p = *this;

    // 1. Time frame. The two lengths are otherwise kept, but one that is not finite would
    // make every time below unclampable and the project unsavable.
    if (!std::isfinite(p.duration)) p.duration = 0;
    p.sourceDuration = clampingSourceDuration(p);
    const double D = clampingDuration(p);
    p.inPoint = clampedOr(p.inPoint, 0, 0, D);
    p.outPoint = std::max(clampedOr(p.outPoint, 0, 0, D), p.inPoint);
    p.playhead = clampedNaNSafe(p.playhead, p.inPoint, p.outPoint, p.inPoint);

    // 2. Audio.
    p.masterVolume = clampedOr(p.masterVolume, 1, 0, 2);
    p.audioSettings = p.audioSettings.normalized();
    p.audioSettings.masterVolume = p.masterVolume;
    for (auto& [trackID, settings] : p.trackAudioSettings) settings = settings.normalized();
    if (auto catalog = installedBackgroundMusicCatalogIndex())
        p.backgroundMusicSelection = p.backgroundMusicSelection.normalized(*catalog);
    else
        p.backgroundMusicSelection.volume = unitComponent(p.backgroundMusicSelection.volume);

    // 3. Output frame.
    p.sourceAspectRatio = clampedOr(p.sourceAspectRatio, 16.0 / 9.0, 0.1, 10);
    if (p.customOutputAspectWidth)
        p.customOutputAspectWidth = std::clamp(*p.customOutputAspectWidth, 1, 10000);
    if (p.customOutputAspectHeight)
        p.customOutputAspectHeight = std::clamp(*p.customOutputAspectHeight, 1, 10000);
    if (p.outputAspectPreset == TimelineOutputAspectPreset::custom &&
        (!p.customOutputAspectWidth || !p.customOutputAspectHeight))
        p.outputAspectPreset = TimelineOutputAspectPreset::source;
    auto& exportSettings = p.exportSettings;
    if (exportSettings.customWidth)
        exportSettings.customWidth = std::clamp(*exportSettings.customWidth, 16, 8192);
    if (exportSettings.customHeight)
        exportSettings.customHeight = std::clamp(*exportSettings.customHeight, 16, 8192);
    if (exportSettings.resolutionPreset == TimelineExportResolutionPreset::custom &&
        (!exportSettings.customWidth || !exportSettings.customHeight))
        exportSettings.resolutionPreset = TimelineExportResolutionPreset::source;

    // 4. to 6. Background, redaction settings, webcam picture-in-picture.
    p.backgroundSettings = normalizedBackgroundSettings(p.backgroundSettings);
    p.redactionSettings = normalizedRedactionSettings(p.redactionSettings);
    normalizeWebcamPictureInPicture(p);

    // 7. Tracks and clips.
    std::unordered_set<std::string> laneTrackIDs;
    for (const TimelineTrack& track : laneTracks(p.tracks)) laneTrackIDs.insert(track.id);
    p.trackClips = normalizedTrackClips(removingClipsOnTracks(p.trackClips, laneTrackIDs), p,
                                        kClipMinimumLength);
    checkSelection(p.selectedClipID, p.trackClips);

    // 8. Transitions.
    std::vector<TimelineClipTransition> transitions;
    transitions.reserve(p.clipTransitions.size());
    for (const TimelineClipTransition& t : p.clipTransitions)
        if (auto sanitized = sanitizedClipTransition(t, p.trackClips))
            transitions.push_back(std::move(*sanitized));
    p.clipTransitions = std::move(transitions);
    if (p.introTransition)
        p.introTransition = normalizedBoundaryTransition(*p.introTransition,
                                                         TimelineBoundaryTransitionEdge::intro, p);
    if (p.outroTransition)
        p.outroTransition = normalizedBoundaryTransition(*p.outroTransition,
                                                         TimelineBoundaryTransitionEdge::outro, p);
    checkSelection(p.selectedClipTransitionID, p.clipTransitions);

    // 10. to 13. Zoom, activity, 3D punch.
    p.zoomSegments = normalizedZoomSegments(p.zoomSegments, p, kZoomSegmentMinimumLength);
    stableSortBy(p.zoomSegments, [](const TimelineZoomSegment& s) { return s.start; });
    p.zoomSegments = resolvedZoomSegmentOverlaps(p.zoomSegments, kZoomSegmentMinimumLength);
    p.activityPoints = sortedBy(normalizedActivityPoints(p.activityPoints, p),
                                [](const TimelineActivityPoint& a) { return a.t; });
    checkSelection(p.selectedZoomSegmentID, p.zoomSegments);
    p.punch3DSegments = normalizedPunch3DSegments(p.punch3DSegments, p);
    stableSortBy(p.punch3DSegments, [](const TimelinePunch3DSegment& s) { return s.start; });
    checkSelection(p.selectedPunch3DSegmentID, p.punch3DSegments);

    // 14. to 16. Cursor, cursor visibility, annotations.
    p.cursorSettings = normalizedCursorSettings(p.cursorSettings);
    p.cursorVisibilitySegments = normalizedCursorVisibilitySegments(p.cursorVisibilitySegments, p);
    stableSortBy(p.cursorVisibilitySegments,
                 [](const TimelineCursorVisibilitySegment& s) { return s.start; });
    checkSelection(p.selectedCursorVisibilitySegmentID, p.cursorVisibilitySegments);
    p.annotations = normalizedAnnotations(p.annotations, p, kAnnotationMinimumLength);
    stableSortBy(p.annotations, [](const TimelineAnnotation& a) { return a.startTime; });
    checkSelection(p.selectedAnnotationID, p.annotations);

    // 17., 18. Image library and placed images.
    for (auto& item : p.visualAssetLibrary) item = normalizedVisualAssetLibraryItem(item);
    p.visualAssetLibrary = importedVisualAssetLibraryItems(p.visualAssetLibrary);
    stableSortBy(p.visualAssetLibrary,
                 [](const TimelineVisualAssetLibraryItem& i) { return i.importedAt; });
    std::unordered_set<Uuid> libraryIDs;
    for (const auto& item : p.visualAssetLibrary) libraryIDs.insert(item.id);
    p.visualAssets = normalizedVisualAssets(visualAssetsWithLibraryItem(p.visualAssets, libraryIDs), p);
    stableSortBy(p.visualAssets, [](const TimelineVisualAsset& a) { return a.startTime; });
    checkSelection(p.selectedVisualAssetID, p.visualAssets);

    // 19., 20. Subtitles and transcript.
    p.subtitleSegments =
        removingEmptyTexts(normalizedTimedTexts(p.subtitleSegments, p, kSubtitleMinimumLength));
    stableSortBy(p.subtitleSegments, [](const TimelineSubtitleSegment& s) { return s.start; });
    p.transcriptWords =
        removingEmptyTexts(normalizedTimedTexts(p.transcriptWords, p, kTranscriptWordMinimumLength));
    stableSortBy(p.transcriptWords, [](const TimelineTranscriptWord& w) { return w.start; });

    // 21. to 23. Suggestions, redaction detections, text replacements.
    for (auto& s : p.autoEditSuggestions)
        s = normalizedAutoEditSuggestion(s, p, kRangedItemMinimumLength);
    p.autoEditSuggestions = removingSuggestionsWithoutSummary(p.autoEditSuggestions);
    stableSortBy(p.autoEditSuggestions, [](const TimelineAutoEditSuggestion& s) { return s.start; });
    for (auto& d : p.redactionDetections)
        d = normalizedRedactionDetection(d, p, kRangedItemMinimumLength);
    p.redactionDetections = removingDetectionsWithoutSummary(p.redactionDetections);
    stableSortBy(p.redactionDetections, [](const TimelineRedactionDetection& d) { return d.start; });
    for (auto& o : p.textReplacementOverlays)
        o = normalizedTextReplacementOverlay(o, p, kRangedItemMinimumLength);
    stableSortBy(p.textReplacementOverlays,
                 [](const TimelineTextReplacementOverlay& o) { return o.start; });

    // 24., 25. Subtitle style, keyboard overlay, watermark.
    p.subtitleSettings = normalizedSubtitleSettings(p.subtitleSettings);
    p.keyboardOverlaySettings = normalizedKeyboardOverlaySettings(p.keyboardOverlaySettings);
    p.watermarkSettings = normalizedWatermarkSettings(p.watermarkSettings);

    // 26. to 30. Selections of the lanes above, dismissed detections, the IDE event.
    checkSelection(p.selectedSubtitleSegmentID, p.subtitleSegments);
    checkSelection(p.selectedAutoEditSuggestionID, p.autoEditSuggestions);
    std::unordered_set<Uuid> detectionIDs;
    for (const auto& d : p.redactionDetections) detectionIDs.insert(d.id);
    p.redactionSettings.dismissedDetectionIDs =
        knownDismissedDetectionIDs(p.redactionSettings.dismissedDetectionIDs, detectionIDs);
    checkSelection(p.selectedRedactionDetectionID, p.redactionDetections);
    checkSelection(p.selectedTextReplacementOverlayID, p.textReplacementOverlays);
    if (p.selectedIDEEventSignature) {
        const std::string& signature = *p.selectedIDEEventSignature;
        bool found = std::any_of(p.ideEvents.begin(), p.ideEvents.end(),
                                 [&](const IDERecordedEventPayload& e) {
                                     return e.selectionSignature() == signature;
                                 });
        if (!found) p.selectedIDEEventSignature.reset();
    }

    // 31., 32. Zoom keyframes and webcam layout.
    p.zoomKeyframes = normalizedZoomKeyframes(p.zoomKeyframes);
    stableSortBy(p.zoomKeyframes, [](const TimelineZoomKeyframe& k) { return k.t; });
    p.webcamLayoutSegments =
        normalizedWebcamLayoutSegments(p.webcamLayoutSegments, p, kWebcamLayoutMinimumLength);
    stableSortBy(p.webcamLayoutSegments, [](const TimelineWebcamLayoutSegment& s) { return s.start; });
    checkSelection(p.selectedWebcamLayoutSegmentID, p.webcamLayoutSegments);

    // The multi-selection is judged last, against the lanes as they are saved: judged earlier,
    // an item that a later step drops would only be cleared by the next normalisation.
    std::erase_if(p.selectedTimelineItems,
                  [&](const TimelineSelectionItem& item) { return !p.containsSelectionItem(item); });

    return p;
}

}  // namespace vexelo
