/*
 * Looks for quiet stretches of a recording to speed up or cut by dividing the timeline into equal
 * windows and gathering evidence for each: sound, speech, keys, pointer, editor events and picture
 * change. Runs of neighbouring windows that pass the same test become suggestions, with speed-ups
 * found first because they veto cuts close to them. The picture samples and the windows must come
 * from the same grid, as they are matched by index. Filler words take a separate path that looks
 * at one transcript word at a time and needs no windows.
 */
#include "Vexelo/Automation/Planning/TimelineSmartEditAnalyzer.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/CodeLanguageID.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/MediaGreyFrameReader.h"

namespace vexelo {

namespace {

// Frames are compared at this small size, 48 by 27 or 1296 grey values, which keeps the cost per
// window low.
constexpr int thumbnailWidth = 48;
constexpr int thumbnailHeight = 27;
constexpr double frameTolerance = 0.05;

// Sorted copies of the project's event times, so that each window counts by binary search
// instead of walking every event.
struct SmartEditSignals {
    // Sorted and free of NaN, as the binary searches require; the same holds for the pointer
    // times.
    std::vector<double> keystrokes;
    // Merges clicks, activity points and cursor samples, the latter two only above a small
    // threshold, so faint movement does not count as work.
    std::vector<double> pointer;
    // Transcript words by start, with the largest end of each prefix.
    std::vector<double> wordStarts;
    // Never decreases, so a single lookup tells how far the words that started so far reach.
    std::vector<double> wordEndsSoFar;
    // Focused editor events in time order.
    std::vector<IDERecordedEventPayload> focusedEditorEvents;
};

// Includes both limits, so an event exactly on the border of two windows counts in both.
std::size_t countWithin(const std::vector<double>& sorted, double from, double to) {
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), from);
    const auto last = std::upper_bound(first, sorted.end(), to);
    return static_cast<std::size_t>(last - first);
}

SmartEditSignals smartEditSignalsOf(const TimelineProject& project) {
    SmartEditSignals s;
    for (const TimelineKeystrokeEvent& k : project.keystrokeEvents) s.keystrokes.push_back(k.t);
    for (const TimelineClickEvent& c : project.clickEvents) s.pointer.push_back(c.t);
    for (const TimelineActivityPoint& p : project.activityPoints)
        if (p.weight > 0.15) s.pointer.push_back(p.t);
    for (const TimelineCursorSample& c : project.cursorSamples)
        if (c.activity > 0.2) s.pointer.push_back(c.t);
    // An event without a time falls in no window.
    const auto timeless = [](double t) { return std::isnan(t); };
    // NaN compares false with everything, which would break the ordering that the sorts and the
    // binary searches depend on.
    std::erase_if(s.keystrokes, timeless);
    std::erase_if(s.pointer, timeless);
    std::sort(s.keystrokes.begin(), s.keystrokes.end());
    std::sort(s.pointer.begin(), s.pointer.end());

    std::vector<std::pair<double, double>> words;
    for (const TimelineTranscriptWord& w : project.transcriptWords)
        if (!std::isnan(w.start) && !std::isnan(w.end)) words.push_back({w.start, w.end});
    std::sort(words.begin(), words.end());
    // Words 0 to 5 and 1 to 2 give the ends 5 and 5, so the short word does not hide that the long
    // one is still being spoken.
    double furthest = -INFINITY;
    for (const auto& [start, end] : words) {
        s.wordStarts.push_back(start);
        furthest = std::max(furthest, end);
        s.wordEndsSoFar.push_back(furthest);
    }

    for (const IDERecordedEventPayload& e : project.ideEvents)
        if (e.isFocused && !std::isnan(e.t)) s.focusedEditorEvents.push_back(e);
    // Events with the same time keep their recorded order.
    stableSortByOrder(s.focusedEditorEvents.begin(), s.focusedEditorEvents.end(),
                      [](const IDERecordedEventPayload& a, const IDERecordedEventPayload& b) {
                          return a.t < b.t;
                      });
    return s;
}

// Where timeline time t falls in a clip's media.
double clipSourceTime(const TimelineTrackClip& clip, double t) {
    // The floor of 0.0001 avoids dividing by zero for an empty clip, and the clamp holds times
    // outside the clip at its ends. A clip from 10 to 20 that shows media 0 to 5 maps 15 to
    // progress 0.5 and media time 2.5.
    const double progress =
        std::clamp((t - clip.start) / std::max(clip.end - clip.start, 0.0001), 0.0, 1.0);
    return clip.sourceStart + std::max(0.0, clip.sourceEnd - clip.sourceStart) * progress;
}

const TimelineTrackClip* firstClipCovering(const TimelineProject& project,
                                           const std::string& trackID, double t) {
    // Both ends belong to a clip, so where two clips meet the one listed first in the project
    // wins.
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == trackID && clip.start <= t && t <= clip.end) return &clip;
    return nullptr;
}

// Takes the loudest of the audio tracks at the single time m. A track without a clip there,
// without a waveform or with an empty one adds nothing, so a project with no usable sound reads as
// silent.
float audioLevelAt(const TimelineProject& project,
                   const TimelineSmartEditAnalyzer::WaveformLookup& waveforms, double m) {
    float level = 0;
    for (const TimelineTrack& track : project.tracks) {
        if (track.kind != TimelineTrackKind::audio) continue;
        const TimelineTrackClip* clip = firstClipCovering(project, track.id, m);
        if (!clip || !waveforms) continue;
        const std::optional<TimelineSmartEditAnalyzer::WaveformPeaks> waveform =
            waveforms(track.id);
        if (!waveform || !(waveform->sampleRate > 0) || waveform->peaks.empty()) continue;
        // The sample rate here counts peaks per second of media: 50 per second at media time 2.5
        // gives index 125.
        const double position = waveform->sampleRate * clipSourceTime(*clip, m);
        // Must come before the cast below: clamping leaves NaN as it is, and converting NaN to an
        // integer is undefined.
        if (!std::isfinite(position)) continue;
        const double last = static_cast<double>(waveform->peaks.size() - 1);
        // Times past the end of the waveform use its last peak.
        const auto index = static_cast<std::size_t>(std::clamp(std::round(position), 0.0, last));
        level = std::max(level, waveform->peaks[index]);
    }
    return level;
}

bool isEditorEventType(const std::string& type) {
    return type == "activeEditorChanged" || type == "selection" || type == "visibleRange" ||
           type == "editorFocus" || type == "cursorMove" || type == "editorBlur";
}

// Whether a focused editor event says something about the code being worked on.
bool isSemanticEditorEvent(const IDERecordedEventPayload& e) {
    if (e.type == "activeEditorChanged" || e.type == "selection" || e.type == "visibleRange" ||
        e.type == "editorFocus")
        return true;
    // The first four named types have already returned, so this turns away editorBlur. A
    // cursorMove and types not named here go on to the test of their details.
    if (e.type != "cursorMove" && isEditorEventType(e.type)) return false;
    // An end line before the start line does not count as a selection; a selection within one line
    // does.
    const bool orderedSelection =
        e.selectedStartLine && e.selectedEndLine && *e.selectedEndLine >= *e.selectedStartLine;
    return e.functionName.has_value() || orderedSelection;
}

// Needs near silence and no speech, then some sign of work. How much picture change is tolerated
// depends on how strong that sign is.
bool qualifiesForSpeedUp(const TimelineSmartEditAnalyzer::AnalysisWindow& w) {
    // Written as a negated comparison so that a NaN level is refused too.
    if (!(w.audioLevel < 0.12f) || w.hasSpeech) return false;
    if (!(w.hasTypingActivity || w.hasPointerActivity || w.hasSemanticIDEActivity)) return false;
    // With too few keys, and no typing together with pointer movement, editor evidence has to
    // carry the window by itself. Pointer movement alone is therefore refused.
    if (w.keyboardBurstCount < 2 && w.sustainedKeyboardCount < 4 &&
        !(w.hasTypingActivity && w.hasPointerActivity))
        return w.hasSemanticIDEActivity && w.visualActivity < 0.9;
    // The limit is 0.9 with editor evidence, 0.8 with sustained keys or pointer movement, and 0.5
    // for a short burst of keys with neither.
    if (w.hasSemanticIDEActivity) return w.visualActivity < 0.9;
    if (w.sustainedKeyboardCount >= 4 || w.hasPointerActivity) return w.visualActivity < 0.8;
    return w.visualActivity < 0.5;
}

// Demands that every kind of activity is absent, including focused editor events that say nothing
// about code. A speed-up needs typing, pointer or semantic editor activity, so one window cannot
// qualify for both. Where no frames could be read the picture change is 0, and the other signals
// decide.
bool qualifiesForPause(const TimelineSmartEditAnalyzer::AnalysisWindow& w) {
    return !w.hasSpeech && w.audioLevel < 0.035f && !w.hasTypingActivity && !w.hasPointerActivity &&
           !w.hasIDEActivity && w.visualActivity < 0.045;
}

// Calls `run(first, last)` for every maximal run of consecutive windows that `qualifies`.
template <class Qualifies, class Run>
void forEachRun(const std::vector<TimelineSmartEditAnalyzer::AnalysisWindow>& windows,
                Qualifies qualifies, Run run) {
    // Both indices passed on are inclusive: if windows 1 and 2 of four qualify, the call is run(1,
    // 2).
    std::size_t i = 0;
    while (i < windows.size()) {
        if (!qualifies(windows[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < windows.size() && qualifies(windows[j + 1])) ++j;
        run(i, j);
        i = j + 1;
    }
}

TimelineAutoEditSuggestion speedUpSuggestion(
    const std::vector<TimelineSmartEditAnalyzer::AnalysisWindow>& windows, std::size_t first,
    std::size_t last) {
    const double start = windows[first].start;
    const double end = windows[last].end;
    const double length = end - start;
    // Counts windows, not seconds, so a finer grid raises the confidence below for the same
    // stretch.
    const std::size_t n = last - first + 1;
    bool pointer = false, semantic = false, code = false;
    std::int64_t mostSustained = 0;
    for (std::size_t i = first; i <= last; ++i) {
        pointer = pointer || windows[i].hasPointerActivity;
        semantic = semantic || windows[i].hasSemanticIDEActivity;
        code = code || windows[i].hasCodeIDEContext;
        mostSustained = std::max(mostSustained, windows[i].sustainedKeyboardCount);
    }
    TimelineAutoEditSuggestion s;
    // A fresh id on each pass, so suggestions from two analyses of the same project cannot be
    // matched by id.
    s.id = Uuid::random();
    s.kind = TimelineAutoEditSuggestionKind::speedUp;
    s.start = start;
    s.end = end;
    // Longer stretches run faster: 12 seconds at speed 4 play in 3, 6 seconds at speed 3 play in
    // 2, and anything under 4 seconds is merely doubled.
    s.suggestedSpeed = length >= 10 ? 4 : (length >= 4 ? 3 : 2);
    s.summary = "Speed up silent typing/editing";
    // The flags were gathered over the whole run, so one window with pointer activity is enough to
    // choose the first wording. Pointer takes precedence over editor changes, and these over plain
    // typing.
    s.reasons = {pointer    ? "Sustained typing and cursor interaction"
                 : semantic ? "Sustained editor changes"
                            : "Sustained keyboard activity",
                 "Little or no speech",
                 code                ? "Editor activity suggests active coding"
                 : mostSustained < 5 ? "Cursor and typing activity outweigh passive visual noise"
                                     : "Strong sustained typing signal from keyboard metadata",
                 "Keeping the sequence is better than trimming it"};
    // Ten windows give 0.85; the bonus stops at 0.2, so 14 windows or more give 0.9.
    s.confidence = std::min(0.92, 0.7 + std::min(0.2, 0.015 * static_cast<double>(n)));
    return s;
}

TimelineAutoEditSuggestion pauseCutSuggestion(double start, double end, std::size_t n) {
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.kind = TimelineAutoEditSuggestionKind::cut;
    s.start = start;
    s.end = end;
    s.summary = "Cut low-activity pause";
    s.reasons = {"No detected speech", "Low audio activity", "Low keyboard and pointer activity",
                 "Low visual change"};
    // Twenty windows give 0.85, and 30 or more reach 0.95.
    s.confidence = std::min(0.95, 0.65 + std::min(0.3, 0.01 * static_cast<double>(n)));
    return s;
}

// A UTF-8 text lower-cased and trimmed of punctuation and white space at both ends.
std::string normalizedFillerText(const std::string& text) {
    // Lower-casing goes through ICU instead of working on bytes, so letters beyond ASCII are
    // handled as well.
    std::string lowered;
    icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(lowered);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(lowered.data());
    const auto length = static_cast<std::int32_t>(lowered.size());
    // ICU reports an ill-formed sequence as a negative value, and such bytes are trimmed like
    // punctuation.
    const auto trimmable = [](UChar32 c) { return c < 0 || u_ispunct(c) || u_isUWhiteSpace(c); };
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c;
        // Advances next past one whole character. begin follows only if that character is trimmed,
        // so the first one kept is not split.
        U8_NEXT(bytes, next, length, c);
        if (!trimmable(c)) break;
        begin = next;
    }
    std::int32_t end = length;
    // Stops at begin, so a text of nothing but punctuation ends up empty; "Um," becomes "um".
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (!trimmable(c)) break;
        end = previous;
    }
    return lowered.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace

std::vector<double> TimelineSmartEditAnalyzer::windowStarts(double duration, double windowSize) {
    std::vector<double> starts;
    // An infinite duration would keep the loop below from ending, and a step of zero or less would
    // never reach the end.
    if (!(windowSize > 0) || !std::isfinite(windowSize) || !std::isfinite(duration)) return starts;
    for (std::size_t k = 0;; ++k) {
        // Multiplied instead of summed, so rounding errors do not build up over a long recording.
        // A duration of 1 with windows of 0.4 gives 0, 0.4 and 0.8.
        const double start = static_cast<double>(k) * windowSize;
        if (!(start < duration)) break;
        starts.push_back(start);
    }
    return starts;
}

// Averages each value with its direct neighbours, so one sudden change is spread over three
// windows. At the ends there are just two values to average: 0, 0.9, 0 becomes 0.45, 0.3, 0.45.
std::vector<double> TimelineSmartEditAnalyzer::movingAverage(const std::vector<double>& values) {
    std::vector<double> smoothed(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::size_t from = k == 0 ? 0 : k - 1;
        const std::size_t to = std::min(values.size() - 1, k + 1);
        double sum = 0;
        for (std::size_t i = from; i <= to; ++i) sum += values[i];
        smoothed[k] = sum / static_cast<double>(to - from + 1);
    }
    return smoothed;
}

std::vector<double> TimelineSmartEditAnalyzer::visualActivity(
    const TimelineProject& project, const std::vector<double>& gridTimes) {
    // One entry per grid time. The early returns below hand back these zeros, which later read as
    // a still picture.
    std::vector<double> change(gridTimes.size(), 0.0);
    const auto screencast = std::find_if(
        project.tracks.begin(), project.tracks.end(),
        [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::screencast; });
    if (screencast == project.tracks.end() || project.mediaURL.empty()) return change;

    // Grid times without a covering clip ask for no frame (NaN is never answered).
    std::vector<double> sourceTimes(gridTimes.size(), NAN);
    bool anyFrame = false;
    for (std::size_t k = 0; k < gridTimes.size(); ++k) {
        if (const TimelineTrackClip* clip =
                firstClipCovering(project, screencast->id, gridTimes[k])) {
            sourceTimes[k] = clipSourceTime(*clip, gridTimes[k]);
            anyFrame = true;
        }
    }
    // Spares opening the movie when no grid time has a clip.
    if (!anyFrame) return change;

    std::vector<std::optional<MediaGreyFrame>> frames;
    try {
        frames = readGreyFramesAt(project.mediaURL, sourceTimes, thumbnailWidth, thumbnailHeight,
                                  frameTolerance);
    } catch (const std::exception&) {
        // A movie that cannot be read only takes the picture's evidence away.
        return change;
    }
    // Entry k holds the change from the frame before it, so the first has nothing to compare with
    // and stays 0 until smoothing. A missing frame on either side also leaves 0.
    for (std::size_t k = 1; k < frames.size(); ++k) {
        const std::optional<MediaGreyFrame>& before = frames[k - 1];
        const std::optional<MediaGreyFrame>& after = frames[k];
        if (!before || !after || before->pixels.size() != after->pixels.size() ||
            after->pixels.empty())
            continue;
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < after->pixels.size(); ++i)
            sum +=
                std::abs(static_cast<int>(after->pixels[i]) - static_cast<int>(before->pixels[i]));
        // Scales the sum to the range 0 to 1: black turning white in every pixel gives 1, in half
        // of them 0.5.
        change[k] = static_cast<double>(sum) / 255.0 / static_cast<double>(after->pixels.size());
    }
    return movingAverage(change);
}

std::vector<TimelineSmartEditAnalyzer::AnalysisWindow> TimelineSmartEditAnalyzer::analysisWindows(
    const TimelineProject& project, const WaveformLookup& waveforms, double windowSize,
    const std::vector<double>& visual) {
    // Must be the same grid on which the picture change was sampled, since entry k of visual is
    // read for window k.
    const std::vector<double> starts = windowStarts(project.duration, windowSize);
    const SmartEditSignals s = smartEditSignalsOf(project);
    std::vector<AnalysisWindow> windows;
    windows.reserve(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        AnalysisWindow w;
        w.start = starts[k];
        // The last window is cut at the project's end and may be shorter than the rest.
        w.end = std::min(w.start + windowSize, project.duration);
        // The middle of the window, around which the sound level and the typing counts are taken.
        const double m = w.start + (w.end - w.start) * 0.5;
        w.audioLevel = audioLevelAt(project, waveforms, m);

        // Counts the words that start before the window ends. The furthest end among them then
        // tells whether one reaches into the window; a word that stops exactly at its start does
        // not.
        const auto wordsBefore = static_cast<std::size_t>(
            std::lower_bound(s.wordStarts.begin(), s.wordStarts.end(), w.end) -
            s.wordStarts.begin());
        w.hasSpeech = wordsBefore > 0 && s.wordEndsSoFar[wordsBefore - 1] > w.start;

        w.keyboardCount = static_cast<std::int64_t>(countWithin(s.keystrokes, w.start, w.end));
        // These spans are fixed and wider than the default budgets' windows, so a short gap
        // between keys does not break up typing. For a window from 10 to 10.4 the middle is 10.2,
        // so the burst covers 9.2 to 11.2 and the sustained count 7.7 to 12.7.
        w.keyboardBurstCount = static_cast<std::int64_t>(countWithin(s.keystrokes, m - 1, m + 1));
        w.sustainedKeyboardCount =
            static_cast<std::int64_t>(countWithin(s.keystrokes, m - 2.5, m + 2.5));
        if (w.keyboardBurstCount >= 2 || w.sustainedKeyboardCount >= 5) {
            w.hasTypingActivity = true;
        } else {
            // With few keys around, one close to the middle still counts as typing. The list is
            // sorted, so the nearest key is either the first at or after m or the one before it.
            const auto nearest = std::lower_bound(s.keystrokes.begin(), s.keystrokes.end(), m);
            w.hasTypingActivity =
                (nearest != s.keystrokes.end() && std::abs(*nearest - m) <= 0.35) ||
                (nearest != s.keystrokes.begin() && std::abs(*(nearest - 1) - m) <= 0.35);
        }
        w.hasPointerActivity = countWithin(s.pointer, w.start, w.end) > 0;

        const auto firstEvent =
            std::lower_bound(s.focusedEditorEvents.begin(), s.focusedEditorEvents.end(), w.start,
                             [](const IDERecordedEventPayload& e, double t) { return e.t < t; });
        // Starts at the first event in the window and stops after its end. The flags are only ever
        // raised, so one telling event is enough.
        for (auto e = firstEvent; e != s.focusedEditorEvents.end() && e->t <= w.end; ++e) {
            w.hasIDEActivity = true;
            w.hasSemanticIDEActivity = w.hasSemanticIDEActivity || isSemanticEditorEvent(*e);
            w.hasCodeIDEContext = w.hasCodeIDEContext || isCodeLanguageID(e->language);
        }
        // The visual samples lie on the same grid as the windows.
        if (!visual.empty()) w.visualActivity = visual[std::min(k, visual.size() - 1)];
        windows.push_back(w);
    }
    return windows;
}

std::vector<TimelineAutoEditSuggestion> TimelineSmartEditAnalyzer::suggestionsOfWindows(
    const std::vector<AnalysisWindow>& windows) {
    // Collected first because the cuts below are checked against them.
    std::vector<TimelineAutoEditSuggestion> speedUps;
    forEachRun(windows, qualifiesForSpeedUp, [&](std::size_t first, std::size_t last) {
        // Shorter runs are dropped, as the gain would not be worth a change of speed.
        if (windows[last].end - windows[first].start >= 0.75)
            speedUps.push_back(speedUpSuggestion(windows, first, last));
    });

    std::vector<TimelineAutoEditSuggestion> result;
    forEachRun(windows, qualifiesForPause, [&](std::size_t first, std::size_t last) {
        const double start = windows[first].start;
        const double end = windows[last].end;
        // Leaves the callback for this run; the search goes on with the next one.
        if (end - start < 0.8) return;
        // A cut right before or after a sped-up stretch would clip into the work it shows.
        const bool protectedAway =
            std::any_of(speedUps.begin(), speedUps.end(), [&](const TimelineAutoEditSuggestion& u) {
                // A speed-up from 10 to 14 guards 9.25 to 14.75. A pause ending at 9.25 is kept,
                // while one ending at 9.5 is dropped whole, not shortened.
                return end > std::max(0.0, u.start - 0.75) && start < u.end + 0.75;
            });
        if (!protectedAway) result.push_back(pauseCutSuggestion(start, end, last - first + 1));
    });
    // Puts the cuts before the speed-ups, so the result is not in time order; analyze sorts it.
    result.insert(result.end(), speedUps.begin(), speedUps.end());
    return result;
}

std::vector<TimelineAutoEditSuggestion> TimelineSmartEditAnalyzer::analyze(
    const TimelineProject& project, const WaveformLookup& waveforms, double windowSize) {
    // Without a positive, finite length there are no windows, so this returns before a frame is
    // read.
    if (!(project.duration > 0) || !std::isfinite(project.duration)) return {};
    if (!(windowSize > 0) || !std::isfinite(windowSize)) return {};
    const std::vector<double> grid = windowStarts(project.duration, windowSize);
    // Sampled at the window starts, which ties entry k to window k.
    const std::vector<double> visual = visualActivity(project, grid);
    std::vector<TimelineAutoEditSuggestion> result =
        suggestionsOfWindows(analysisWindows(project, waveforms, windowSize, visual));
    stableSortByOrder(result.begin(), result.end(),
                      [](const TimelineAutoEditSuggestion& a, const TimelineAutoEditSuggestion& b) {
                          return a.start < b.start;
                      });
    return result;
}

// Entries must be lower case and without punctuation at either end, because words are normalised
// that way before the lookup.
const std::set<std::string, std::less<>>& TimelineSmartEditAnalyzer::fillerLexicon() {
    static const std::set<std::string, std::less<>> lexicon{"um", "uh", "ah", "er", "erm"};
    return lexicon;
}

std::optional<TimelineAutoEditSuggestion> TimelineSmartEditAnalyzer::fillerSuggestion(
    const TimelineTranscriptWord& word, const std::set<std::string, std::less<>>& lexicon) {
    const std::string normalized = normalizedFillerText(word.text);
    // The whole normalised word must match, so "Um," is found but "umbrella" is not.
    if (!lexicon.count(normalized)) return std::nullopt;
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.kind = TimelineAutoEditSuggestionKind::cut;
    // Takes the word's own times, so the silence around it stays in the recording.
    s.start = word.start;
    s.end = word.end;
    s.summary = "Remove filler word '" + normalized + "'";
    s.reasons = {"Transcript matched a filler-word lexicon entry"};
    s.confidence = 0.78;
    return s;
}

// Keeps transcript order and gives one cut per match, so two fillers in a row yield two
// suggestions.
std::vector<TimelineAutoEditSuggestion> TimelineSmartEditAnalyzer::fillerWordSuggestions(
    const std::vector<TimelineTranscriptWord>& words) {
    std::vector<TimelineAutoEditSuggestion> suggestions;
    for (const TimelineTranscriptWord& word : words)
        if (auto s = fillerSuggestion(word, fillerLexicon())) suggestions.push_back(std::move(*s));
    return suggestions;
}

}  // namespace vexelo
