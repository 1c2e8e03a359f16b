/*
 * Stores a sequence of project versions so that neighbours with the same settings hold them once.
 * Adding a version takes the project apart: the lists and the fields named in the two .def files
 * go into the version itself, and what remains becomes a constant object that the next version may
 * point to as well. Reading or taking back a version copies that remainder and puts the separate
 * members back, so callers receive a whole project by value. Sharing is decided only against the
 * newest version at the time of adding.
 */
#include "Vexelo/TimelineEditor/Store/TimelineProjectHistory.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

namespace {

// The places of the -0 among the doubles of every field a version shares with its neighbours.
// Those fields of two projects that compare equal differ in bits only where one holds -0 and the
// other 0, so with equal lists here they are the same bit for bit. A field added to the project
// belongs here too; left out, only the sign of a zero in it could be lost.
std::vector<std::uint32_t> negativeZerosOfSharedFields(const TimelineProject& p) {
    std::vector<std::uint32_t> zeros;
    // The hasher runs for the list it fills through this pointer; the hash itself is not used.
    // Both projects go through the same sequence of calls, which is what makes their lists
    // comparable.
    Hasher h(&zeros);
    h.combine(p.packageURL.native());
    h.combine(p.mediaURL.native());
    h.combine(p.sidecarURL.native());
    h.combine(p.introTransition);
    h.combine(p.outroTransition);
    h.combine(p.webcamLayoutEnabled);
    h.combine(p.agentClockOffset);
    h.combine(p.masterVolume);
    h.combine(p.audioSettings);
    h.combine(p.trackAudioSettings);
    h.combine(p.backgroundMusicSelection);
    h.combine(p.soundEffectsSettings);
    h.combine(p.sourceAspectRatio);
    h.combine(p.outputAspectPreset);
    h.combine(p.customOutputAspectWidth);
    h.combine(p.customOutputAspectHeight);
    h.combine(p.exportSettings);
    h.combine(p.backgroundSettings);
    h.combine(p.redactionSettings);
    h.combine(p.webcamPipSizeOverride);
    h.combine(p.webcamPipShapeOverride);
    h.combine(p.webcamPipCornerRadiusOverride);
    h.combine(p.webcamPipPositionX);
    h.combine(p.webcamPipPositionY);
    h.combine(p.webcamPipStrokeEnabled);
    h.combine(p.webcamPipStrokeWidth);
    h.combine(p.webcamPipStrokeOpacity);
    h.combine(p.webcamPipStrokeColor);
    h.combine(p.webcamPipShadowEnabled);
    h.combine(p.webcamPipShadowRadius);
    h.combine(p.webcamPipShadowOpacity);
    h.combine(p.webcamPipShadowOffsetX);
    h.combine(p.webcamPipShadowOffsetY);
    h.combine(p.webcamBackgroundMode);
    h.combine(p.webcamMatteMethod);
    h.combine(p.greenScreenSettings);
    h.combine(p.webcamColorCorrectionSettings);
    h.combine(p.webcamCrop);
    h.combine(p.sourceVideoHasBakedCursor);
    h.combine(p.cursorSettings);
    h.combine(p.zoomSettings);
    h.combine(p.annotationDefaultPresets);
    h.combine(p.subtitleSettings);
    h.combine(p.keyboardOverlaySettings);
    h.combine(p.watermarkSettings);
    h.combine(p.selectedClipID);
    h.combine(p.selectedClipTransitionID);
    h.combine(p.selectedZoomKeyframeID);
    h.combine(p.selectedZoomSegmentID);
    h.combine(p.selectedPunch3DSegmentID);
    h.combine(p.selectedAnnotationID);
    h.combine(p.selectedVisualAssetID);
    h.combine(p.selectedSubtitleSegmentID);
    h.combine(p.selectedAutoEditSuggestionID);
    h.combine(p.selectedRedactionDetectionID);
    h.combine(p.selectedTextReplacementOverlayID);
    h.combine(p.selectedWebcamLayoutSegmentID);
    h.combine(p.selectedCursorVisibilitySegmentID);
    h.combine(p.selectedIDEEventSignature);
    h.combine(p.selectedTimelineItems);
    h.combine(p.redactionsLaneCollapsed);
    h.combine(p.overlaysLaneCollapsed);
    h.combine(p.rippleOnSpeedChange);
    return zeros;
}

}  // namespace

TimelineProjectHistory::TimelineProjectHistory() = default;
// A copied history points to the same remainders as its source; they are const, so neither history
// can change the other through them.
TimelineProjectHistory::TimelineProjectHistory(const TimelineProjectHistory&) = default;
TimelineProjectHistory::TimelineProjectHistory(TimelineProjectHistory&&) noexcept = default;
TimelineProjectHistory& TimelineProjectHistory::operator=(const TimelineProjectHistory&) = default;
TimelineProjectHistory& TimelineProjectHistory::operator=(TimelineProjectHistory&&) noexcept =
    default;
TimelineProjectHistory::~TimelineProjectHistory() = default;

// Goes through push_back so that equal neighbours share here too.
TimelineProjectHistory::TimelineProjectHistory(std::initializer_list<TimelineProject> versions) {
    for (const TimelineProject& version : versions) push_back(version);
}

// `i` must be below size(). The lists are copied, so the stored version stays as it is.
TimelineProject TimelineProjectHistory::operator[](std::size_t i) const {
    const Version& v = m_versions[i];
    TimelineProject p = *v.rest;
// The same .def files drive the split in push_back and the rebuilding here and in takeBack, so an
// entry added to one of them takes part in all three.
#define VEXELO_PROJECT_LIST(member) p.member = v.member;
#include "Vexelo/Model/TimelineProjectLists.def"
#undef VEXELO_PROJECT_LIST
#define VEXELO_HISTORY_FIELD(member) p.member = v.member;
#include "Vexelo/TimelineEditor/Store/TimelineProjectHistoryFields.def"
#undef VEXELO_HISTORY_FIELD
    return p;
}

void TimelineProjectHistory::push_back(TimelineProject project) {
    project.releaseUnpackedLists();
    Version v;
// The reset to {} matters because a moved-from member has no dependable value: the comparison with
// the newest remainder below counts on these members being equally empty on both sides.
#define VEXELO_PROJECT_LIST(member)       \
    v.member = std::move(project.member); \
    project.member = {};
#include "Vexelo/Model/TimelineProjectLists.def"
#undef VEXELO_PROJECT_LIST
#define VEXELO_HISTORY_FIELD(member)      \
    v.member = std::move(project.member); \
    project.member = {};
#include "Vexelo/TimelineEditor/Store/TimelineProjectHistoryFields.def"
#undef VEXELO_HISTORY_FIELD
    // Edits mostly leave the settings as they were: the newest version's are shared then.
    if (!m_versions.empty()) {
        const std::shared_ptr<const TimelineProject>& newest = m_versions.back().rest;
        const std::vector<std::uint32_t> zeros = negativeZerosOfSharedFields(project);
        // A -0 whose place is unknown is listed as a marker, and equal lists would then prove
        // nothing, so such a project keeps its own remainder.
        const bool placed =
            std::find(zeros.begin(), zeros.end(), Hasher::unorderedNegativeZero) == zeros.end();
        // Equality alone is not enough, since 0 == -0: if the newest holds 0 where this project
        // holds -0, the projects compare equal but their lists differ, and sharing would lose the
        // sign on undo. The newest needs no marker check, as its list must equal one without
        // markers.
        if (placed && *newest == project && negativeZerosOfSharedFields(*newest) == zeros)
            v.rest = newest;
    }
    // Reached by the first version and by those that differ from the newest.
    if (!v.rest) v.rest = std::make_shared<const TimelineProject>(std::move(project));
    m_versions.push_back(std::move(v));
}

// The history must not be empty. The lists are moved out, but the remainder is copied because an
// older version may still point to it.
TimelineProject TimelineProjectHistory::takeBack() {
    Version v = std::move(m_versions.back());
    m_versions.pop_back();
    TimelineProject p = *v.rest;
#define VEXELO_PROJECT_LIST(member) p.member = std::move(v.member);
#include "Vexelo/Model/TimelineProjectLists.def"
#undef VEXELO_PROJECT_LIST
#define VEXELO_HISTORY_FIELD(member) p.member = std::move(v.member);
#include "Vexelo/TimelineEditor/Store/TimelineProjectHistoryFields.def"
#undef VEXELO_HISTORY_FIELD
    return p;
}

// The history must not be empty. A remainder shared with the next version lives on through that
// version's pointer.
void TimelineProjectHistory::pop_front() {
    m_versions.pop_front();
}

// Compares rebuilt projects, so how versions share remainders has no influence, and 0 equals -0
// here. Each step rebuilds two whole projects; differing sizes return before that.
bool TimelineProjectHistory::operator==(const TimelineProjectHistory& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (!((*this)[i] == other[i])) return false;
    return true;
}

}  // namespace vexelo
