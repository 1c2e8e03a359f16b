/*
 * Converts the timeline's model records into the flat snapshots agents read, and lists the JSON
 * keys of each. Every `from` takes one model record, except the webcam one, which gathers its
 * values from the whole project. Enums become strings, and rectangles and colours become plain
 * payloads, partly through the small helpers in the unnamed namespace. Most values are copied as
 * they are; the ones worked out here are an annotation's texts, a replacement's masked source and
 * its length, a zoom's pinned flag and magnification, and the end of an agent event.
 */
#include "Vexelo/Protocol/Agent/VexelTimelineItemSnapshots.h"

#include <algorithm>
#include <variant>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/Model/TimelineSuggestions.h"
#include "Vexelo/Model/TimelineTextReplacement.h"
#include "Vexelo/Model/TimelineTrackClip.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

template <class Visit>
void VexelTimelineClipSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineClipSnapshot;
    visit(required("id", &T::id), required("trackID", &T::trackID), required("start", &T::start),
          required("end", &T::end), required("sourceStart", &T::sourceStart),
          required("sourceEnd", &T::sourceEnd), required("speed", &T::speed),
          optional("sourceIdentifier", &T::sourceIdentifier),
          optional("sourceLabel", &T::sourceLabel));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineClipSnapshot)

template <class Visit>
void VexelTimelineClipTransitionSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineClipTransitionSnapshot;
    visit(required("id", &T::id), required("trackID", &T::trackID),
          required("leadingClipID", &T::leadingClipID),
          required("trailingClipID", &T::trailingClipID), required("kind", &T::kind),
          required("duration", &T::duration), required("easing", &T::easing),
          required("direction", &T::direction), required("color", &T::color),
          required("intensity", &T::intensity));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineClipTransitionSnapshot)

template <class Visit>
void VexelTimelineAnnotationSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineAnnotationSnapshot;
    // The three text keys are optional because the annotation's kind decides which of them are
    // filled; a spotlight fills none.
    visit(required("id", &T::id), required("kind", &T::kind), required("start", &T::start),
          required("end", &T::end), optional("text", &T::text), optional("title", &T::title),
          optional("subtitle", &T::subtitle), required("position", &T::position),
          required("entranceAnimation", &T::entranceAnimation),
          required("exitAnimation", &T::exitAnimation), required("zOrder", &T::zOrder));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineAnnotationSnapshot)

template <class Visit>
void VexelTimelineVisualAssetSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineVisualAssetSnapshot;
    visit(required("id", &T::id), required("assetID", &T::assetID), required("start", &T::start),
          required("end", &T::end), required("frame", &T::frame), required("zOrder", &T::zOrder));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineVisualAssetSnapshot)

template <class Visit>
void VexelTimelineVisualAssetLibrarySnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineVisualAssetLibrarySnapshot;
    visit(required("id", &T::id), required("originalFilename", &T::originalFilename),
          required("relativePath", &T::relativePath),
          required("contentTypeIdentifier", &T::contentTypeIdentifier),
          optional("pixelWidth", &T::pixelWidth), optional("pixelHeight", &T::pixelHeight));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineVisualAssetLibrarySnapshot)

template <class Visit>
void VexelTimelineSubtitleSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineSubtitleSnapshot;
    visit(required("id", &T::id), required("start", &T::start), required("end", &T::end),
          required("text", &T::text));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineSubtitleSnapshot)

template <class Visit>
void VexelTimelineRedactionSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineRedactionSnapshot;
    visit(required("id", &T::id), required("kind", &T::kind), required("start", &T::start),
          required("end", &T::end), required("summary", &T::summary),
          required("region", &T::region), required("confidence", &T::confidence),
          required("origin", &T::origin));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineRedactionSnapshot)

template <class Visit>
void VexelTimelineTextReplacementSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineTextReplacementSnapshot;
    // `sourceText` and `sourceTextLength` belong together: `from` sets both or neither.
    visit(required("id", &T::id), required("start", &T::start), required("end", &T::end),
          optional("sourceText", &T::sourceText),
          optional("sourceTextLength", &T::sourceTextLength),
          required("replacementText", &T::replacementText), required("region", &T::region),
          required("confidence", &T::confidence));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineTextReplacementSnapshot)

template <class Visit>
void VexelTimelineZoomSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineZoomSnapshot;
    // The centre coordinates are optional one by one, while `pinned` is always given, so a reader
    // need not work out for itself whether the pair is complete.
    visit(required("id", &T::id), required("start", &T::start), required("end", &T::end),
          required("source", &T::source), required("confidence", &T::confidence),
          required("region", &T::region), required("pinned", &T::pinned),
          optional("manualCenterX", &T::manualCenterX),
          optional("manualCenterY", &T::manualCenterY),
          required("magnification", &T::magnification));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineZoomSnapshot)

template <class Visit>
void VexelTimelineWebcamSettingsSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineWebcamSettingsSnapshot;
    // The size, shape, corner radius and position are optional since the project may hold no value
    // of its own for them; the remaining settings always have one.
    visit(required("layoutEnabled", &T::layoutEnabled), optional("size", &T::size),
          optional("shape", &T::shape), optional("cornerRadius", &T::cornerRadius),
          optional("positionX", &T::positionX), optional("positionY", &T::positionY),
          required("strokeEnabled", &T::strokeEnabled), required("strokeWidth", &T::strokeWidth),
          required("strokeOpacity", &T::strokeOpacity), required("strokeColor", &T::strokeColor),
          required("shadowEnabled", &T::shadowEnabled), required("shadowRadius", &T::shadowRadius),
          required("shadowOpacity", &T::shadowOpacity),
          required("shadowOffsetX", &T::shadowOffsetX),
          required("shadowOffsetY", &T::shadowOffsetY),
          required("backgroundMode", &T::backgroundMode), required("matteMethod", &T::matteMethod),
          required("greenScreen", &T::greenScreen),
          required("colorCorrection", &T::colorCorrection), required("crop", &T::crop));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineWebcamSettingsSnapshot)

template <class Visit>
void VexelTimelineChapterSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineChapterSnapshot;
    visit(required("id", &T::id), required("start", &T::start), required("title", &T::title));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineChapterSnapshot)

template <class Visit>
void VexelTimelineAgentEventSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineAgentEventSnapshot;
    visit(required("id", &T::id), required("start", &T::start), required("end", &T::end),
          required("kind", &T::kind), required("label", &T::label),
          optional("toolName", &T::toolName), required("isError", &T::isError),
          optional("region", &T::region));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineAgentEventSnapshot)

namespace {

// The numbers are copied without scaling, so the payload stays in the units of the model's
// rectangle.
VexelRectPayload agentRect(const TimelineNormalizedRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// The duration, easing and slide direction are filled for every kind of animation, so a reader has
// to look at the kind before giving the direction a meaning.
VexelAnimationSnapshot agentAnimation(const TimelineAnnotationAnimation& a) {
    return {std::string(animationKindName(a.kind)), a.duration, std::string(rawValue(a.easing)),
            std::string(rawValue(a.slideDirection))};
}

// Case names in the kind's case order.
constexpr std::string_view snapshotAnnotationKindNames[] = {
    "titleCard", "lowerThird", "callout", "codeSnippet", "stepCounter", "spotlight",
};

// Flattens the style held by an annotation into the snapshot's three text members. std::visit
// needs an overload for each style, so a new style without one does not compile. The name table
// above has no such check and must be extended by hand at the same position. The visitor writes
// through a reference, so the snapshot has to outlive it.
struct AnnotationSnapshotTexts {
    VexelTimelineAnnotationSnapshot& out;
    void operator()(const TitleCardStyle& s) const { out.text = s.text; }
    // The one style with two lines of wording: it uses `title` and `subtitle` and leaves `text`
    // absent.
    void operator()(const LowerThirdStyle& s) const {
        out.title = s.title;
        out.subtitle = s.subtitle;
    }
    void operator()(const CalloutStyle& s) const { out.text = s.text; }
    void operator()(const CodeSnippetStyle& s) const { out.text = s.code; }
    void operator()(const StepCounterStyle& s) const { out.text = s.label; }
    // Has no wording to give, yet the empty overload must stay for the visit to compile.
    void operator()(const SpotlightStyle&) const {}
};

}  // namespace

VexelTimelineClipSnapshot VexelTimelineClipSnapshot::from(const TimelineTrackClip& c) {
    // Filled by position, so the order here must match the snapshot's members. Start, end and the
    // two source times lie side by side, and swapping them would go unnoticed by the compiler.
    return {c.id,    c.trackID,          c.start,      c.end, c.sourceStart, c.sourceEnd,
            c.speed, c.sourceIdentifier, c.sourceLabel};
}

VexelTimelineClipTransitionSnapshot VexelTimelineClipTransitionSnapshot::from(
    const TimelineClipTransition& t) {
    // Also by position; the inner braces build the colour from its red, green, blue and alpha
    // parts.
    return {t.id,
            t.trackID,
            t.leadingClipID,
            t.trailingClipID,
            std::string(rawValue(t.kind)),
            t.duration,
            std::string(rawValue(t.easing)),
            std::string(rawValue(t.direction)),
            {t.color.r, t.color.g, t.color.b, t.color.a},
            t.intensity};
}

VexelTimelineAnnotationSnapshot VexelTimelineAnnotationSnapshot::from(const TimelineAnnotation& a) {
    VexelTimelineAnnotationSnapshot out;
    out.id = a.id;
    // The variant's zero-based index picks the name, so a style at index 2 is called "callout".
    // Reordering the variant's alternatives without the table would give annotations the wrong
    // kind.
    out.kind = std::string(snapshotAnnotationKindNames[a.kind.value.index()]);
    out.start = a.startTime;
    out.end = a.endTime;
    // Sets only the texts the style has; the others stay absent from when `out` was created, so an
    // agent can tell a missing text from an empty one.
    std::visit(AnnotationSnapshotTexts{out}, a.kind.value);
    out.position = {a.position.x, a.position.y, std::string(rawValue(a.position.anchor))};
    out.entranceAnimation = agentAnimation(a.entranceAnimation);
    out.exitAnimation = agentAnimation(a.exitAnimation);
    out.zOrder = a.zOrder;
    return out;
}

VexelTimelineVisualAssetSnapshot VexelTimelineVisualAssetSnapshot::from(
    const TimelineVisualAsset& a) {
    return {a.id, a.assetID, a.startTime, a.endTime, agentRect(a.frame), a.zOrder};
}

VexelTimelineVisualAssetLibrarySnapshot VexelTimelineVisualAssetLibrarySnapshot::from(
    const TimelineVisualAssetLibraryItem& i) {
    return {i.id,         i.originalFilename, i.relativePath, i.contentTypeIdentifier,
            i.pixelWidth, i.pixelHeight};
}

VexelTimelineSubtitleSnapshot VexelTimelineSubtitleSnapshot::from(
    const TimelineSubtitleSegment& s) {
    return {s.id, s.start, s.end, s.text};
}

VexelTimelineRedactionSnapshot VexelTimelineRedactionSnapshot::from(
    const TimelineRedactionDetection& d) {
    return {
        d.id,      std::string(rawValue(d.kind)), d.start,      d.end,
        d.summary, agentRect(d.region),           d.confidence, std::string(rawValue(d.origin))};
}

// The caller chooses how the covered text is shown by passing `masking`, which is called without a
// check and so must be callable. The replacement text is not masked.
VexelTimelineTextReplacementSnapshot VexelTimelineTextReplacementSnapshot::from(
    const TimelineTextReplacementOverlay& o, VexelSourceTextMasking masking) {
    VexelTimelineTextReplacementSnapshot out;
    out.id = o.id;
    out.start = o.start;
    out.end = o.end;
    // An overlay with no source text gets neither the text nor a length. One that is present but
    // empty still gets both.
    if (o.sourceText) {
        out.sourceText = masking(*o.sourceText);
        // Measured on the original text and not on the masked one, so the length stays right
        // whatever the masking returns. The string's own size would count UTF-8 bytes, five for
        // the four letters of "café".
        out.sourceTextLength = static_cast<std::int64_t>(userPerceivedLength(*o.sourceText));
    }
    out.replacementText = o.replacementText;
    out.region = agentRect(o.region);
    out.confidence = o.confidence;
    return out;
}

VexelTimelineZoomSnapshot VexelTimelineZoomSnapshot::from(const TimelineZoomSegment& z) {
    // The first six members are given by position; the rest start at their defaults and are set
    // below.
    VexelTimelineZoomSnapshot out{z.id,     z.start,      z.end,
                                  z.source, z.confidence, agentRect(z.region)};
    // The camera holds a centre only with both coordinates (see zoomSegmentCameraRegion).
    out.pinned = z.manualCenterX.has_value() && z.manualCenterY.has_value();
    // Each coordinate is copied even when the other is missing, so a zoom with only an x reports
    // that x together with `pinned` false.
    out.manualCenterX = z.manualCenterX;
    out.manualCenterY = z.manualCenterY;
    // The narrower the region, the closer the zoom: a width of 0.5 gives 2 and a width of 0.25
    // gives 4. The height plays no part. A width of zero or less gives 1, which avoids a division
    // by zero and a negative factor.
    out.magnification = z.region.width > 0 ? 1 / z.region.width : 1;
    return out;
}

VexelTimelineWebcamSettingsSnapshot VexelTimelineWebcamSettingsSnapshot::from(
    const TimelineProject& p) {
    VexelTimelineWebcamSettingsSnapshot out;
    out.layoutEnabled = p.webcamLayoutEnabled;
    // Copied as optionals, with no default put in, so an agent can see that the project sets no
    // override.
    out.size = p.webcamPipSizeOverride;
    out.shape = p.webcamPipShapeOverride;
    out.cornerRadius = p.webcamPipCornerRadiusOverride;
    out.positionX = p.webcamPipPositionX;
    out.positionY = p.webcamPipPositionY;
    out.strokeEnabled = p.webcamPipStrokeEnabled;
    out.strokeWidth = p.webcamPipStrokeWidth;
    out.strokeOpacity = p.webcamPipStrokeOpacity;
    const TimelineRGBAColor& c = p.webcamPipStrokeColor;
    // Built part by part because the snapshot's colour is its own payload type; the order is red,
    // green, blue, alpha.
    out.strokeColor = {c.r, c.g, c.b, c.a};
    out.shadowEnabled = p.webcamPipShadowEnabled;
    out.shadowRadius = p.webcamPipShadowRadius;
    out.shadowOpacity = p.webcamPipShadowOpacity;
    out.shadowOffsetX = p.webcamPipShadowOffsetX;
    out.shadowOffsetY = p.webcamPipShadowOffsetY;
    out.backgroundMode = std::string(rawValue(p.webcamBackgroundMode));
    out.matteMethod = std::string(rawValue(p.webcamMatteMethod));
    // These three are assigned whole with no fields named here, so their JSON shape is decided by
    // their own types.
    out.greenScreen = p.greenScreenSettings;
    out.colorCorrection = p.webcamColorCorrectionSettings;
    out.crop = p.webcamCrop;
    return out;
}

VexelTimelineChapterSnapshot VexelTimelineChapterSnapshot::from(const TimelineChapter& c) {
    // A chapter has a start but no end, so a reader who needs its length has to look at the
    // chapter that follows.
    return {c.id, c.start, c.title};
}

// Gives an event an end that is not before its start. With t at 5, no end gives 5, an end of 8
// gives 8, and an end of 3 is raised to 5.
double agentEventEffectiveEnd(const AgentSessionEvent& e) {
    return std::max(e.t, e.endT.value_or(e.t));
}

VexelTimelineAgentEventSnapshot VexelTimelineAgentEventSnapshot::from(const AgentSessionEvent& e) {
    VexelTimelineAgentEventSnapshot out;
    out.id = e.id;
    out.start = e.t;
    // Takes the adjusted end and not the stored one, which may be missing, while the snapshot's
    // `end` is required.
    out.end = agentEventEffectiveEnd(e);
    out.kind = std::string(rawValue(e.kind));
    out.label = e.label;
    out.toolName = e.toolName;
    out.isError = e.isError;
    // The region is read only when the event has one; otherwise the key stays absent, where a
    // rectangle of zeros would suggest a real place in the corner.
    if (e.region)
        out.region = VexelRectPayload{e.region->x, e.region->y, e.region->width, e.region->height};
    return out;
}

}  // namespace vexelo
