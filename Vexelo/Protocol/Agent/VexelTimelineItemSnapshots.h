#pragma once

// The flat records through which an agent sees the items of a timeline: times in timeline
// seconds and frame fractions copied unchanged, enumerations by name, and nothing of styles,
// samples, sounds or bookkeeping.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineWebcam.h"
#include "Vexelo/Protocol/Agent/VexelAgentValuePayloads.h"

namespace vexelo {

struct TimelineTrackClip;
struct TimelineClipTransition;
struct TimelineAnnotation;
struct TimelineVisualAsset;
struct TimelineVisualAssetLibraryItem;
struct TimelineSubtitleSegment;
struct TimelineRedactionDetection;
struct TimelineTextReplacementOverlay;
struct TimelineZoomSegment;
struct TimelineChapter;
struct AgentSessionEvent;
struct TimelineProject;

// Declares the coding of one snapshot record.
#define VEXELO_AGENT_SNAPSHOT_CODING(Type)        \
    bool operator==(const Type&) const = default; \
    template <class Visit>                        \
    static void codingFields(Visit&& visit);      \
    static Type fromJSON(const JSONReader& r);    \
    JSON toJSON() const;                          \
    void writeJSON(JSONTextWriter& w) const;      \
    void hashInto(Hasher& h) const;

struct VexelTimelineClipSnapshot {
    Uuid id;
    std::string trackID;
    double start = 0;
    double end = 0;
    double sourceStart = 0;
    double sourceEnd = 0;
    double speed = 1;
    std::optional<std::string> sourceIdentifier;
    std::optional<std::string> sourceLabel;

    static VexelTimelineClipSnapshot from(const TimelineTrackClip& clip);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineClipSnapshot)
};

struct VexelTimelineClipTransitionSnapshot {
    Uuid id;
    std::string trackID;
    Uuid leadingClipID;
    Uuid trailingClipID;
    std::string kind;
    double duration = 0;
    std::string easing;
    std::string direction;
    VexelRGBAColorPayload color;
    double intensity = 0;

    static VexelTimelineClipTransitionSnapshot from(const TimelineClipTransition& transition);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineClipTransitionSnapshot)
};

struct VexelTimelineAnnotationSnapshot {
    Uuid id;
    std::string kind;
    double start = 0;
    double end = 0;
    // The kind's main text; a lower third has a title and a subtitle instead, a spotlight none.
    std::optional<std::string> text;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    VexelPositionPayload position;
    VexelAnimationSnapshot entranceAnimation;
    VexelAnimationSnapshot exitAnimation;
    std::int64_t zOrder = 0;

    static VexelTimelineAnnotationSnapshot from(const TimelineAnnotation& annotation);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineAnnotationSnapshot)
};

struct VexelTimelineVisualAssetSnapshot {
    Uuid id;
    Uuid assetID;
    double start = 0;
    double end = 0;
    VexelRectPayload frame;
    std::int64_t zOrder = 0;

    static VexelTimelineVisualAssetSnapshot from(const TimelineVisualAsset& asset);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineVisualAssetSnapshot)
};

struct VexelTimelineVisualAssetLibrarySnapshot {
    Uuid id;
    std::string originalFilename;
    std::string relativePath;
    std::string contentTypeIdentifier;
    std::optional<std::int64_t> pixelWidth;
    std::optional<std::int64_t> pixelHeight;

    static VexelTimelineVisualAssetLibrarySnapshot from(const TimelineVisualAssetLibraryItem& item);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineVisualAssetLibrarySnapshot)
};

struct VexelTimelineSubtitleSnapshot {
    Uuid id;
    double start = 0;
    double end = 0;
    std::string text;

    static VexelTimelineSubtitleSnapshot from(const TimelineSubtitleSegment& segment);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineSubtitleSnapshot)
};

struct VexelTimelineRedactionSnapshot {
    Uuid id;
    std::string kind;
    double start = 0;
    double end = 0;
    std::string summary;
    VexelRectPayload region;
    double confidence = 0;
    std::string origin;

    static VexelTimelineRedactionSnapshot from(const TimelineRedactionDetection& detection);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineRedactionSnapshot)
};

// What a text found on screen is shown as to an agent. The text itself never leaves the
// application: it is what the replacement hides. The bridge passes the privacy lane's masked
// preview of a drawn value (maskedRedactionPreview with the custom kind).
using VexelSourceTextMasking = std::string (*)(std::string_view sourceText);

struct VexelTimelineTextReplacementSnapshot {
    Uuid id;
    double start = 0;
    double end = 0;
    // The masked form of the text found on screen, and its length in characters.
    std::optional<std::string> sourceText;
    std::optional<std::int64_t> sourceTextLength;
    std::string replacementText;
    VexelRectPayload region;
    double confidence = 0;

    static VexelTimelineTextReplacementSnapshot from(const TimelineTextReplacementOverlay& overlay,
                                                     VexelSourceTextMasking masking);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineTextReplacementSnapshot)
};

struct VexelTimelineZoomSnapshot {
    Uuid id;
    double start = 0;
    double end = 0;
    std::string source;
    float confidence = 0;
    VexelRectPayload region;
    // True when the camera holds the manual centre; false when it follows recorded activity.
    bool pinned = false;
    std::optional<double> manualCenterX;
    std::optional<double> manualCenterY;
    // The zoom level the region makes: 2 frames half the width.
    double magnification = 1;

    static VexelTimelineZoomSnapshot from(const TimelineZoomSegment& segment);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineZoomSnapshot)
};

struct VexelTimelineChapterSnapshot {
    Uuid id;
    double start = 0;
    std::string title;

    static VexelTimelineChapterSnapshot from(const TimelineChapter& chapter);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineChapterSnapshot)
};

struct VexelTimelineAgentEventSnapshot {
    Uuid id;
    double start = 0;
    // Never before the start: an end time earlier than the event's time reads as that time.
    double end = 0;
    std::string kind;
    std::string label;
    std::optional<std::string> toolName;
    bool isError = false;
    std::optional<VexelRectPayload> region;

    static VexelTimelineAgentEventSnapshot from(const AgentSessionEvent& event);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineAgentEventSnapshot)
};

// The project-wide webcam picture-in-picture settings, as the webcam operations set them; a size,
// shape, corner radius or position left out follows the recording.
struct VexelTimelineWebcamSettingsSnapshot {
    bool layoutEnabled = false;
    std::optional<double> size;
    std::optional<std::string> shape;
    std::optional<double> cornerRadius;
    std::optional<double> positionX;
    std::optional<double> positionY;
    bool strokeEnabled = false;
    double strokeWidth = 0;
    double strokeOpacity = 0;
    VexelRGBAColorPayload strokeColor;
    bool shadowEnabled = false;
    double shadowRadius = 0;
    double shadowOpacity = 0;
    double shadowOffsetX = 0;
    double shadowOffsetY = 0;
    std::string backgroundMode;
    std::string matteMethod;
    TimelineGreenScreenSettings greenScreen;
    TimelineWebcamColorCorrectionSettings colorCorrection;
    TimelineWebcamCropInsets crop;

    static VexelTimelineWebcamSettingsSnapshot from(const TimelineProject& project);
    VEXELO_AGENT_SNAPSHOT_CODING(VexelTimelineWebcamSettingsSnapshot)
};

#undef VEXELO_AGENT_SNAPSHOT_CODING

// The effective end of an agent event: the larger of its time and its end time, if any.
double agentEventEffectiveEnd(const AgentSessionEvent& event);

}  // namespace vexelo
