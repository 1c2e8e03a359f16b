#include <algorithm>
#include <array>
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

// Variants rotate through four; the sound of each, looked up once per plan.
using ClickVariantSounds = std::array<std::string, 4>;

struct ResolvedClickSounds {
    std::string configured;
    std::string base;
    std::optional<std::pair<std::string, std::string>> pressRelease;
    ClickVariantSounds baseVariants;
    ClickVariantSounds pressVariants;
    ClickVariantSounds releaseVariants;
};

// Consecutive clicks sound alike less when they rotate through the voice's variants; a sound
// without them plays its own id every time.
ClickVariantSounds clickVariantSounds(const SoundEffectsCatalog& catalog, const std::string& id) {
    ClickVariantSounds ids;
    for (int k = 0; k < 4; ++k) {
        std::string candidate = GeneratedClickSounds::variantID(id, k);
        ids[static_cast<std::size_t>(k)] = catalog.track(candidate) ? candidate : id;
    }
    return ids;
}

ResolvedClickSounds resolvedClickSounds(const TimelineProject& project,
                                        const SoundEffectsCatalog& catalog) {
    ResolvedClickSounds sounds;
    sounds.configured = project.cursorSettings.clickSoundID;
    sounds.base = sounds.configured;
    if (!catalog.track(sounds.configured)) {
        if (auto fallback = catalog.defaultTrack(SoundEffectCategory::click))
            sounds.base = fallback->id;
    }
    sounds.pressRelease = catalog.pressReleaseIDs(sounds.base);
    sounds.baseVariants = clickVariantSounds(catalog, sounds.base);
    if (sounds.pressRelease) {
        sounds.pressVariants = clickVariantSounds(catalog, sounds.pressRelease->first);
        sounds.releaseVariants = clickVariantSounds(catalog, sounds.pressRelease->second);
    }
    return sounds;
}

std::vector<double> finiteClickTimes(const TimelineProject& project) {
    std::vector<double> times;
    for (const auto& click : project.clickEvents)
        if (std::isfinite(click.t)) times.push_back(click.t);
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
        auto after = std::upper_bound(clickTimes.begin(), clickTimes.end(), reported);
        if (after == clickTimes.begin()) continue;
        const double click = *std::prev(after);
        if (reported - click > selectionGestureWindow || !(reported > click)) continue;
        auto [entry, added] = endsByStart.emplace(click, reported);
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
        if (t < project.inPoint || t >= project.outPoint) continue;
        if (!accepted.empty() && t - accepted.back() < clickMinimumSpacing) continue;
        // Accepted times ascend, so the ones within the last second are at the back.
        int recent = 0;
        for (auto a = accepted.rbegin(); a != accepted.rend() && t - *a < 1.0; ++a) ++recent;
        if (recent >= clickRateLimitPerSecond) continue;
        accepted.push_back(t);

        // The first gesture, in start order, that began with this click.
        auto gesture =
            std::lower_bound(gestures.begin(), gestures.end(), t - clickGestureMatchTolerance,
                             [](const SelectionGesture& g, double from) { return g.start < from; });
        if (gesture != gestures.end() && !(gesture->start - t <= clickGestureMatchTolerance))
            gesture = gestures.end();
        const auto k = static_cast<std::size_t>(variant % 4);
        if (sounds.pressRelease && gesture != gestures.end()) {
            admitSoundCue(cues, project,
                          "click-" + std::to_string(cues.size()) + "-" + soundCueNumberText(t), t,
                          SoundEffectCategory::click, sounds.pressVariants[k],
                          sounds.configured + "-press", gain);
            const double end = gesture->end;
            admitSoundCue(
                cues, project,
                "click-release-" + std::to_string(cues.size()) + "-" + soundCueNumberText(end), end,
                SoundEffectCategory::click, sounds.releaseVariants[k],
                sounds.configured + "-release", gain * clickReleaseGainFactor);
        } else {
            admitSoundCue(
                cues, project, "click-" + std::to_string(cues.size()) + "-" + soundCueNumberText(t),
                t, SoundEffectCategory::click, sounds.baseVariants[k], sounds.configured, gain);
        }
        ++variant;
    }
    return cues;
}

}  // namespace vexelo
