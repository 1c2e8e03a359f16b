// Every edit case, each with a payload that does real work on a richly edited project, through
// the real store: the reducer's flag says whether it changed the project, the lanes stay in
// order, no number stored is infinite or NaN, and undo and redo give back exactly the projects
// on either side of the edit, and a lane the edit leaves as it was stays shared with the step
// before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "EditCaseTable.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using C = TimelineEditOperationCase;
using editcases::EditCase;

// Enough recorded events for the ripple cases to move many of them, few enough to run every case
// in seconds.
constexpr double recordedDensity = 0.05;

// The cases that report a change whenever they get past their guards, without comparing what
// they write with what was there; with these payloads they leave the project as it was.
const std::set<C>& unconditionalCases() {
    static const std::set<C> cases = {};
    return cases;
}

// The cases that add recorded items (a movie's telemetry comes with it) or move a recorded lane
// against the picture themselves.
const std::set<C>& casesThatRetimeRecordings() {
    static const std::set<C> cases = {C::appendMediaItemToTimeline, C::insertMediaItemAtPlayhead,
                                      C::setAgentClockOffset};
    return cases;
}

// The ranged lanes whose items start before 0.
std::vector<std::string> lanesStartingBeforeZero(const TimelineProject& p) {
    std::vector<std::string> out;
    forEachRangeLane([&](const auto& lane) {
        for (const auto& item : lane.items(p))
            if (item.*lane.start < 0) {
                out.push_back(std::to_string(item.*lane.start) + " in a lane of kind " +
                              std::to_string(int(lane.kind)));
                return;
            }
    });
    return out;
}

// The editable lanes an edit left equal but stopped sharing with the step before: each is a
// needless copy of the whole lane held by the undo history.
std::vector<std::string> needlesslyCopiedLanes(const TimelineProject& before,
                                               const TimelineProject& after) {
    using Check = bool (*)(const TimelineProject&, const TimelineProject&);
#define VEXELO_EDITABLE_LANE(lane)                                                   \
    std::pair<const char*, Check> {                                                  \
#lane, [](const TimelineProject& a, const TimelineProject& b) {                    \
            return a.lane == b.lane && !a.lane.empty() && !a.lane.sharesStorageWith(b.lane); \
        } \
    }
    static const std::pair<const char*, Check> lanes[] = {
#define VEXELO_PROJECT_LIST(lane) VEXELO_EDITABLE_LANE(lane),
#include "Vexelo/Model/TimelineProjectLists.def"
#undef VEXELO_PROJECT_LIST
    };
#undef VEXELO_EDITABLE_LANE
    std::vector<std::string> copied;
    for (const auto& [name, check] : lanes)
        if (check(before, after)) copied.emplace_back(name);
    return copied;
}

// The project without its view state (the playhead and the selections), which a case may change
// while reporting no edit of the document.
TimelineProject documentOnly(TimelineProject p) {
    p.playhead = 0;
    for (auto field :
         {&TimelineProject::selectedClipID, &TimelineProject::selectedClipTransitionID,
          &TimelineProject::selectedZoomKeyframeID, &TimelineProject::selectedZoomSegmentID,
          &TimelineProject::selectedPunch3DSegmentID, &TimelineProject::selectedAnnotationID,
          &TimelineProject::selectedVisualAssetID, &TimelineProject::selectedSubtitleSegmentID,
          &TimelineProject::selectedAutoEditSuggestionID,
          &TimelineProject::selectedRedactionDetectionID,
          &TimelineProject::selectedTextReplacementOverlayID,
          &TimelineProject::selectedWebcamLayoutSegmentID,
          &TimelineProject::selectedCursorVisibilitySegmentID})
        (p.*field).reset();
    p.selectedIDEEventSignature.reset();
    p.selectedTimelineItems = {};
    return p;
}

// Where a walk through the document stands: a member's key or an element's index under its
// parent. A path is spelled out only for a number that is not finite; spelling every node's path
// cost the sweep more than its edits.
struct JSONPlace {
    const JSONPlace* parent = nullptr;
    // A member's key, or else an element's index.
    std::optional<std::string_view> key;
    std::size_t index = 0;

    std::string path() const {
        if (!parent) return std::string(key.value_or(""));
        if (key) return parent->path() + "." + std::string(*key);
        return parent->path() + "[" + std::to_string(index) + "]";
    }
};

// Paths of the numbers in `json` that are not finite.
void collectNonFinite(const JSON& json, const JSONPlace& place, std::vector<std::string>& out) {
    if (json.is_number_float()) {
        if (!std::isfinite(json.get<double>())) out.push_back(place.path());
    } else if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it)
            collectNonFinite(*it, JSONPlace{&place, it.key()}, out);
    } else if (json.is_array()) {
        std::size_t i = 0;
        for (const JSON& element : json) collectNonFinite(element, JSONPlace{&place, {}, i++}, out);
    }
}

// Some recorded events may lack a time.
bool finiteTime(double t) {
    return std::isfinite(t);
}
bool finiteTime(const std::optional<double>& t) {
    return !t || std::isfinite(*t);
}

template <class Lane>
void collectNonFiniteTimes(const Lane& lane, const char* name, std::vector<std::string>& out) {
    for (const auto& item : lane)
        if (!finiteTime(item.t)) out.push_back(name);
}

// The document as the package stores it, plus the recorded lanes and times it leaves to the
// recording.
std::vector<std::string> nonFiniteNumbers(const TimelineProject& p) {
    std::vector<std::string> out;
    collectNonFinite(encodeJSON(timelineSessionDocument(p)), JSONPlace{nullptr, "document"}, out);
    for (double value : {p.duration, p.sourceDuration, p.inPoint, p.outPoint, p.playhead})
        if (!std::isfinite(value)) out.push_back("a time of the project");
    collectNonFiniteTimes(p.cursorSamples, "cursorSamples", out);
    collectNonFiniteTimes(p.clickEvents, "clickEvents", out);
    collectNonFiniteTimes(p.scrollEvents, "scrollEvents", out);
    collectNonFiniteTimes(p.keystrokeEvents, "keystrokeEvents", out);
    collectNonFiniteTimes(p.activityPoints, "activityPoints", out);
    collectNonFiniteTimes(p.contextEvents, "contextEvents", out);
    collectNonFiniteTimes(p.ideEvents, "ideEvents", out);
    collectNonFiniteTimes(p.browserEvents, "browserEvents", out);
    collectNonFiniteTimes(p.agentEvents, "agentEvents", out);
    return out;
}

template <class Lane>
bool sortedByTime(const Lane& lane) {
    return std::is_sorted(lane.begin(), lane.end(),
                          [](const auto& a, const auto& b) { return a.t < b.t; });
}

// The lanes whose order the editor keeps: each order helper finds nothing to move, and the
// recorded lanes run in time order.
std::vector<std::string> unsortedLanes(const TimelineProject& project) {
    std::vector<std::string> out;
    TimelineProject p = project;
    auto check = [&](const char* name, bool (*sort)(TimelineProject&)) {
        if (sort(p)) out.push_back(name);
    };
    check("zoomSegments", sortZoomSegments);
    check("zoomKeyframes", sortZoomKeyframes);
    check("punch3DSegments", sortPunch3DSegments);
    check("subtitleSegments", sortSubtitleSegments);
    check("transcriptWords", sortTranscriptWords);
    check("webcamLayoutSegments", sortWebcamLayoutSegments);
    check("cursorVisibilitySegments", sortCursorVisibilitySegments);
    check("annotations", sortAnnotations);
    check("visualAssets", sortVisualAssets);
    check("chapters", sortChapters);
    check("annotationPresets", sortAnnotationPresets);
    check("visualAssetLibrary", sortVisualAssetLibrary);
    auto checkTimes = [&](const char* name, bool sorted) {
        if (!sorted) out.push_back(name);
    };
    checkTimes("cursorSamples", sortedByTime(project.cursorSamples));
    checkTimes("clickEvents", sortedByTime(project.clickEvents));
    checkTimes("scrollEvents", sortedByTime(project.scrollEvents));
    checkTimes("keystrokeEvents", sortedByTime(project.keystrokeEvents));
    checkTimes("activityPoints", sortedByTime(project.activityPoints));
    checkTimes("contextEvents", sortedByTime(project.contextEvents));
    checkTimes("ideEvents", sortedByTime(project.ideEvents));
    checkTimes("browserEvents", sortedByTime(project.browserEvents));
    checkTimes("agentEvents", sortedByTime(project.agentEvents));
    return out;
}

// Where the screen recording's frames lie on the timeline, clip by clip. A frame shown by more
// than one clip (a copy) has no one place to follow it to.
class FramePlacement {
public:
    explicit FramePlacement(const TimelineProject& p) {
        std::set<std::string> screens;
        for (const TimelineTrack& track : p.tracks)
            if (track.kind == TimelineTrackKind::screencast) screens.insert(track.id);
        for (const TimelineTrackClip& clip : p.trackClips)
            if (screens.contains(clip.trackID) && !clip.isHold && clip.end > clip.start &&
                clip.sourceEnd > clip.sourceStart)
                m_clips.push_back(&clip);
    }

    // The source time shown at timeline time `t`, when exactly one clip shows it.
    std::optional<double> sourceAt(double t) const {
        std::optional<double> found;
        for (const TimelineTrackClip* clip : m_clips) {
            if (!(t >= clip->start && t < clip->end)) continue;
            if (found) return std::nullopt;
            found = clip->sourceStart + (t - clip->start) / (clip->end - clip->start) *
                                            (clip->sourceEnd - clip->sourceStart);
        }
        return found;
    }

    // How many clips show source time `s`, and where the last of them shows it.
    std::size_t timesShowing(double s, double& at) const {
        std::size_t count = 0;
        for (const TimelineTrackClip* clip : m_clips) {
            if (!(s >= clip->sourceStart - 1e-9 && s < clip->sourceEnd - 1e-9)) continue;
            ++count;
            at = clip->start + std::max(0.0, s - clip->sourceStart) /
                                   (clip->sourceEnd - clip->sourceStart) *
                                   (clip->end - clip->start);
        }
        return count;
    }

private:
    std::vector<const TimelineTrackClip*> m_clips;
};

double eventTime(double t) {
    return t;
}
double eventTime(const std::optional<double>& t) {
    return t.value_or(0);
}

template <class Lane>
std::vector<double> laneTimes(const Lane& lane) {
    std::vector<double> times;
    times.reserve(lane.size());
    for (const auto& item : lane) times.push_back(eventTime(item.t));
    std::sort(times.begin(), times.end());
    return times;
}

// The lanes recorded beside the picture, whose items belong to the frames they were recorded
// with: an item whose frame the edit keeps must be found where that frame now plays. The first
// item that is not is described.
std::vector<std::string> lanesLeftBehindTheirFrames(const TimelineProject& before,
                                                    const TimelineProject& after) {
    const FramePlacement was(before), is(after);
    std::vector<std::string> out;
    auto check = [&](const char* name, const std::vector<double>& from,
                     const std::vector<double>& to) {
        // Items whose frames the edit removed go with them; the others stay.
        std::size_t gone = 0;
        for (double t : from) {
            const auto source = was.sourceAt(t);
            if (!source) continue;
            double expected = 0;
            const std::size_t showings = is.timesShowing(*source, expected);
            if (showings == 0) ++gone;
            if (showings != 1) continue;
            auto near = std::lower_bound(to.begin(), to.end(), expected - 1e-6);
            if (near != to.end() && *near <= expected + 1e-6) continue;
            out.push_back(std::string(name) + ": the item at " + std::to_string(t) + " is not at " +
                          std::to_string(expected));
            return;
        }
        if (to.size() != from.size() - gone)
            out.push_back(std::string(name) + ": " + std::to_string(to.size()) + " items, not " +
                          std::to_string(from.size() - gone));
    };
#define VEXELO_CHECK_FOLLOWS(lane) check(#lane, laneTimes(before.lane), laneTimes(after.lane))
    VEXELO_CHECK_FOLLOWS(activityPoints);
    VEXELO_CHECK_FOLLOWS(cursorSamples);
    VEXELO_CHECK_FOLLOWS(clickEvents);
    VEXELO_CHECK_FOLLOWS(scrollEvents);
    VEXELO_CHECK_FOLLOWS(keystrokeEvents);
    VEXELO_CHECK_FOLLOWS(contextEvents);
    VEXELO_CHECK_FOLLOWS(ideEvents);
    VEXELO_CHECK_FOLLOWS(browserEvents);
    VEXELO_CHECK_FOLLOWS(agentEvents);
    VEXELO_CHECK_FOLLOWS(webcamPresentationSegments);
    VEXELO_CHECK_FOLLOWS(webcamStyleKeyframes);
#undef VEXELO_CHECK_FOLLOWS
    return out;
}

// A zoom segment's camera targets are times within the segment: a segment that moves whole
// takes them along, each at its offset from the segment's start.
std::vector<std::string> zoomTargetsLeftBehind(const TimelineProject& before,
                                               const TimelineProject& after) {
    // The lane gives its items re-timed, as values.
    std::map<Uuid, TimelineZoomSegment> was;
    for (const TimelineZoomSegment& segment : before.zoomSegments) was.emplace(segment.id, segment);
    std::vector<std::string> out;
    for (const TimelineZoomSegment& segment : after.zoomSegments) {
        auto found = was.find(segment.id);
        if (found == was.end()) continue;
        const TimelineZoomSegment& old = found->second;
        // The camera-target cases edit the targets of a segment that stays.
        if (segment.start == old.start) continue;
        if (std::abs((segment.end - segment.start) - (old.end - old.start)) > 1e-9) continue;
        if (segment.cameraPath.size() != old.cameraPath.size()) {
            out.push_back("the segment moved from " + std::to_string(old.start) + " to " +
                          std::to_string(segment.start) + " lost camera targets");
            return out;
        }
        for (const auto& target : segment.cameraPath)
            for (const auto& oldTarget : old.cameraPath)
                if (oldTarget.id == target.id &&
                    std::abs((target.t - segment.start) - (oldTarget.t - old.start)) > 1e-6) {
                    out.push_back("the segment moved from " + std::to_string(old.start) + " to " +
                                  std::to_string(segment.start) + " left a target at " +
                                  std::to_string(target.t));
                    return out;
                }
    }
    return out;
}

// Equal but for the revision, which undo and redo renew.
bool sameDocument(const TimelineProject& a, TimelineProject b) {
    b.revision = a.revision;
    return a == b;
}

class EditCaseSweep : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The stores here have no preset library folder; its load failure is expected.
        Logger::setMinimumLevel(LogLevel::fault);
        project = std::make_unique<TimelineProject>(editcases::editedHourProject(recordedDensity));
        cases = std::make_unique<std::vector<EditCase>>(
            editcases::makeEditCases(*project, recordedDensity));
    }
    static void TearDownTestSuite() {
        Logger::setMinimumLevel(LogLevel::notice);
        project.reset();
        cases.reset();
    }

    static std::unique_ptr<TimelineProject> project;
    static std::unique_ptr<std::vector<EditCase>> cases;
};

std::unique_ptr<TimelineProject> EditCaseSweep::project;
std::unique_ptr<std::vector<EditCase>> EditCaseSweep::cases;

TEST_F(EditCaseSweep, TheProjectStartsSoundAndTheTableHoldsEveryCaseInOrder) {
    EXPECT_EQ(unsortedLanes(*project), std::vector<std::string>{});
    EXPECT_EQ(nonFiniteNumbers(*project), std::vector<std::string>{});
    ASSERT_EQ(cases->size(), Op::caseCount);
    for (std::size_t n = 0; n < cases->size(); ++n)
        EXPECT_EQ((*cases)[n].operation.caseNumber(), n) << "row " << n;
}

TEST_F(EditCaseSweep, EveryCaseKeepsTheProjectSoundAndUndoesExactly) {
    // What the reducer itself did, seen from inside the store's apply.
    struct Probe {
        bool reported = false;
        bool changed = false;
        bool documentChanged = false;
    } probe;
    TimelineEditorStoreEnvironment environment;
    environment.reducer = [&probe](TimelineEditContext& context, const Op& operation) {
        const TimelineProject before = context.project;
        probe.reported = reduceTimelineEdit(context, operation);
        probe.changed = context.project != before;
        probe.documentChanged = documentOnly(context.project) != documentOnly(before);
        return probe.reported;
    };

    int changedCount = 0;
    for (const EditCase& c : *cases) {
        const Op& operation = c.operation;
        SCOPED_TRACE(::testing::Message() << operation.caseNumber() << " " << operation.caseName());
        TimelineEditorStore store(*project, environment);
        for (const Op& step : c.setup) store.apply(step);
        const TimelineProject before = store.project();
        const std::size_t undoDepth = store.undoStack().size();

        store.apply(operation);
        const TimelineProject after = store.project();
        if (probe.documentChanged) ++changedCount;
        EXPECT_EQ(needlesslyCopiedLanes(before, after), std::vector<std::string>{});

        // No flag, no edit of the document; a flag, an edit, but for the unconditional cases.
        if (!probe.reported)
            EXPECT_FALSE(probe.documentChanged) << "an edit reported as none";
        else if (!unconditionalCases().contains(operation.operationCase()))
            EXPECT_TRUE(probe.documentChanged) << "a change reported but none made";
        else
            EXPECT_FALSE(probe.changed) << "an unconditional case that now edits: take its row out";

        EXPECT_EQ(unsortedLanes(after), std::vector<std::string>{});
        EXPECT_EQ(nonFiniteNumbers(after), std::vector<std::string>{});
        if (!casesThatRetimeRecordings().contains(operation.operationCase()))
            EXPECT_EQ(lanesLeftBehindTheirFrames(before, after), std::vector<std::string>{});
        EXPECT_EQ(lanesStartingBeforeZero(after), std::vector<std::string>{});
        EXPECT_EQ(zoomTargetsLeftBehind(before, after), std::vector<std::string>{});

        // A step exactly when a change is to be remembered; a store may also keep one for a
        // reported change that left the project equal.
        const bool recorded = operation.isRecordedInHistory();
        if (!recorded || !probe.reported) {
            EXPECT_EQ(store.undoStack().size(), undoDepth);
            continue;
        }
        if (probe.changed) {
            EXPECT_EQ(store.undoStack().size(), undoDepth + 1);
        }
        if (store.undoStack().size() == undoDepth) continue;
        store.undo();
        EXPECT_TRUE(sameDocument(before, store.project())) << "undo did not restore the project";
        store.redo();
        EXPECT_TRUE(sameDocument(after, store.project())) << "redo did not restore the edit";
    }
    // A payload that silently does nothing would hollow the sweep out.
    EXPECT_GE(changedCount, 230);
}

}  // namespace
}  // namespace vexelo
