/*
 * Turns recorded clicks into cues. Click times are sorted and then thinned, so that rapid clicking
 * does not pile up sounds. A kept click sounds once or, when it began a text selection and the
 * sound has a press and release pair, as a press followed by a release at the selection's end.
 * selectionGestures finds those selections by matching browser events to the latest click before
 * them, and clickCues looks its kept clicks up in the result.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "Vexelo/Audio/Sounds/GeneratedClickSounds.h"
#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Audio/Sounds/SoundCueRules.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// A selection reported later than this after the latest click did not start with it.
constexpr double selectionGestureWindow = 2.0;
constexpr double clickMinimumSpacing = 0.12;
constexpr int clickRateLimitPerSecond = 8;
constexpr double clickGestureMatchTolerance = 0.001;
constexpr double clickReleaseGainFactor = 0.7;

// The configured id names the cue's variant, while base is the sound that plays; they differ when
// the catalogue does not know the configured id.
struct ResolvedClickSounds {
    std::string configured;
    std::string base;
    std::optional<std::pair<std::string, std::string>> pressRelease;
};

ResolvedClickSounds resolvedClickSounds(const TimelineProject& project,
                                        const SoundEffectsCatalog& catalog) {
    ResolvedClickSounds sounds;
    sounds.configured = project.cursorSettings.clickSoundID;
    sounds.base = sounds.configured;
    if (!catalog.track(sounds.configured)) {
        // If the catalogue has no default click either, base stays the configured id.
        if (auto fallback = catalog.defaultTrack(SoundEffectCategory::click))
            sounds.base = fallback->id;
    }
    sounds.pressRelease = catalog.pressReleaseIDs(sounds.base);
    return sounds;
}

// Consecutive clicks sound alike less when they rotate through the voice's four variants.
std::string clickVariantSoundID(const SoundEffectsCatalog& catalog, const std::string& id,
                                int variant) {
    std::string candidate = GeneratedClickSounds::variantID(id, variant);
    // A variant unknown to the catalogue falls back to the plain id, so a sound without variants
    // just repeats.
    return catalog.track(candidate) ? candidate : id;
}

std::vector<double> finiteClickTimes(const TimelineProject& project) {
    std::vector<double> times;
    for (const auto& click : project.clickEvents)
        if (std::isfinite(click.t)) times.push_back(click.t);
    // Both callers need ascending order: one for its binary search, the other for measuring the
    // gap to the last accepted click.
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

std::vector<SoundCuePlanner::SelectionGesture> SoundCuePlanner::selectionGestures(
    const TimelineProject& project) {
    // Non-finite click times could never begin a gesture; leaving them out keeps the sort sound.
    const std::vector<double> clickTimes = finiteClickTimes(project);
    if (clickTimes.empty()) return {};
    std::map<double, double> endsByStart;
    for (const auto& event : project.browserEvents) {
        if (event.eventType != "selection") continue;
        const double reported = event.t.value_or(0);
        // Finds the first click after the report, so the one before it is the latest that could
        // have begun the selection. With clicks at 1.0 and 3.0, a report at 3.5 belongs to 3.0.
        auto after = std::upper_bound(clickTimes.begin(), clickTimes.end(), reported);
        if (after == clickTimes.begin()) continue;
        const double click = *std::prev(after);
        // A report at the very moment of the click is refused, since its gesture would have no
        // length. The negated test also refuses a NaN time.
        if (reported - click > selectionGestureWindow || !(reported > click)) continue;
        auto [entry, added] = endsByStart.emplace(click, reported);
        // One drag can report several times: 3.2 and 3.9 after a click at 3.0 become a single
        // gesture from 3.0 to 3.9.
        if (!added) entry->second = std::max(entry->second, reported);
    }
    std::vector<SelectionGesture> gestures;
    for (const auto& [start, end] : endsByStart) gestures.push_back({start, end});
    return gestures;
}

std::vector<SoundCue> SoundCuePlanner::clickCues(const TimelineProject& project,
                                                 const SoundEffectsCatalog& catalog) {
    std::vector<SoundCue> cues;
    const double gain = project.soundEffectsSettings.effectiveVolume(SoundEffectCategory::click);
    if (!(gain > 0)) return cues;

    const std::vector<SelectionGesture> gestures = selectionGestures(project);
    const ResolvedClickSounds sounds = resolvedClickSounds(project, catalog);
    std::vector<double> accepted;
    int variant = 0;

    for (const double t : finiteClickTimes(project)) {
        // Clicks outside the range go first, so they use up neither the spacing nor the rate
        // limit.
        if (t < project.inPoint || t >= project.outPoint) continue;
        // The gap is measured from the last accepted click, not the last click. Of 1.00, 1.08 and
        // 1.13, the second is dropped and the third kept.
        if (!accepted.empty() && t - accepted.back() < clickMinimumSpacing) continue;
        // The window slides with each click. With clicks every 0.122 s from 0, the ninth at 0.976
        // finds eight in the past second and is dropped; the tenth at 1.098 finds seven and is
        // kept.
        const auto recent =
            std::count_if(accepted.begin(), accepted.end(), [t](double a) { return t - a < 1.0; });
        if (recent >= clickRateLimitPerSecond) continue;
        accepted.push_back(t);

        auto gesture = std::find_if(gestures.begin(), gestures.end(), [t](const auto& g) {
            return std::abs(g.start - t) <= clickGestureMatchTolerance;
        });
        if (sounds.pressRelease && gesture != gestures.end()) {
            const auto& [pressID, releaseID] = *sounds.pressRelease;
            admitSoundCue(
                cues, project, "click-" + std::to_string(cues.size()) + "-" + soundCueNumberText(t),
                t, SoundEffectCategory::click, clickVariantSoundID(catalog, pressID, variant),
                sounds.configured + "-press", gain);
            const double end = gesture->end;
            // The release has its own time, so it is dropped on its own when the selection ends at
            // or after outPoint; the press stays.
            admitSoundCue(
                cues, project,
                "click-release-" + std::to_string(cues.size()) + "-" + soundCueNumberText(end), end,
                SoundEffectCategory::click, clickVariantSoundID(catalog, releaseID, variant),
                sounds.configured + "-release", gain * clickReleaseGainFactor);
        } else {
            admitSoundCue(
                cues, project, "click-" + std::to_string(cues.size()) + "-" + soundCueNumberText(t),
                t, SoundEffectCategory::click, clickVariantSoundID(catalog, sounds.base, variant),
                sounds.configured, gain);
        }
        // Advances once per accepted click, so a press and its release share a variant and dropped
        // clicks do not use one up.
        ++variant;
    }
    return cues;
}

}  // namespace vexelo
