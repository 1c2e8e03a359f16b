/*
 * Builds the template's settings as plain values and writes them over a project in place. Export
 * settings, subtitle style and webcam segment come from functions that leave the project alone,
 * and the segment reads only its duration; the hook title function edits the project itself.
 * applyShortsTemplate ties them together: it replaces most settings outright, raises shadow values
 * only up to a floor, lays out the webcam when there is material for it, and ends with the title
 * and the selections.
 */
#include "Vexelo/TimelineEditor/Lanes/TimelineShortsTemplate.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo {

namespace {

// The longest span the hook title covers, and the shortest project that gets one.
constexpr double hookTitleLongestEnd = 3;
constexpr double hookTitleShortestEnd = 0.5;
// Keeps the webcam layout segment from having no length when the project's duration is zero or not
// finite.
constexpr double shortestLayoutSegment = 0.5;

// The larger of the floor and the current value; a current value that is not finite gives way.
double atLeast(double floor, double current) {
    // Without the finiteness test, positive infinity would win the std::max and stay in the
    // settings. With a floor of 0.45, a current 0.2 becomes 0.45 and a current 0.6 stays.
    return std::isfinite(current) ? std::max(floor, current) : floor;
}

}  // namespace

TimelineExportSettings shortsExportSettings() {
    TimelineExportSettings settings;
    settings.container = TimelineExportContainer::mp4;
    settings.codec = TimelineExportCodec::h264;
    settings.fps = TimelineExportFPS::fps30;
    settings.quality = TimelineExportQuality::high;
    settings.resolutionPreset = TimelineExportResolutionPreset::fixed1080x1920;
    settings.customWidth.reset();
    settings.customHeight.reset();
    settings.burnsInSubtitles = true;
    settings.writesSubtitleSidecar = false;
    return settings;
}

SubtitleStyleSettings shortsSubtitleSettings() {
    SubtitleStyleSettings style;
    style.fontFamily = TimelineTextReplacementFontFamily::system;
    style.fontSize = 46;
    style.fontWeight = "bold";
    style.textColor = {1, 1, 1, 1};
    style.backgroundEnabled = true;
    // The plate colour itself is opaque; its translucency is held apart in backgroundOpacity.
    style.backgroundColor = {0, 0, 0, 1};
    style.backgroundOpacity = 0.72;
    style.position = SubtitlePosition::bottom;
    style.verticalOffset = 0;
    style.backgroundPadding = 12;
    style.cornerRadius = 12;
    style.maxWidth = 0.86;
    style.strokeEnabled = false;
    style.strokeColor = {0, 0, 0, 1};
    style.strokeWidth = 0;
    style.shadowEnabled = false;
    style.shadowColor = {0, 0, 0, 1};
    style.shadowRadius = 6;
    style.shadowOpacity = 0.55;
    style.shadowOffsetX = 0;
    style.shadowOffsetY = 3;
    return style;
}

bool hasWebcamMaterial(const TimelineProject& project) {
    // Only the kind is tested, so a hidden or empty webcam track counts as well. Existing layout
    // segments do not count as material.
    const bool hasWebcamTrack =
        std::any_of(project.tracks.begin(), project.tracks.end(),
                    [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::webcam; });
    return hasWebcamTrack || !project.webcamPresentationSegments.empty() ||
           !project.webcamStyleKeyframes.empty();
}

TimelineWebcamLayoutSegment shortsWebcamLayoutSegment(const TimelineProject& project) {
    TimelineWebcamLayoutSegment segment;
    segment.id = Uuid::random();
    segment.start = 0;
    // A duration of 12 ends the segment at 12, while 0.2 ends it at 0.5, past the project's end.
    // An infinite duration also gives 0.5.
    segment.end = std::isfinite(project.duration)
                      ? std::max(shortestLayoutSegment, project.duration)
                      : shortestLayoutSegment;
    segment.positionX = 0.6427777777777777;
    segment.positionY = 0.1265625;
    // Size, shape and corner radius repeat the picture-in-picture overrides set in
    // applyShortsTemplate; change both places together.
    segment.size = 0.34;
    segment.shape = "roundedRect";
    segment.opacity = 1;
    segment.cornerRadius = 18;
    segment.isVisible = true;
    segment.isFullFrame = false;
    segment.transitionIn = TimelineWebcamLayoutTransition::fade;
    segment.transitionInDirection = TimelineWebcamLayoutSlideDirection::right;
    segment.transitionInDuration = 0.3;
    segment.transitionOut = TimelineWebcamLayoutTransition::fade;
    segment.transitionOutDirection = TimelineWebcamLayoutSlideDirection::left;
    segment.transitionOutDuration = 0.3;
    return segment;
}

bool addShortsHookTitle(TimelineProject& project) {
    // A duration of 10 gives a title end of 3, 1.2 gives 1.2, and 0.3 adds no title.
    double hookEnd = project.duration;
    if (hookEnd <= 0) hookEnd = 0;
    if (hookEnd > hookTitleLongestEnd) hookEnd = hookTitleLongestEnd;
    // Written so that a duration that is not a number stops here too.
    if (!(hookEnd >= hookTitleShortestEnd)) return false;

    bool titleCovers = false;
    // Stored times count only after the lane's time map, so both ends go through `at` before they
    // are compared.
    project.annotations.forEachStored([&](const TimelineAnnotation& a, const LaneTimeMap& at) {
        // Touching is not covering: for a title over 0 to 3, a card at 2 to 5 blocks it and a card
        // at 3 to 6 does not.
        titleCovers = titleCovers || (std::holds_alternative<TitleCardStyle>(a.kind.value) &&
                                      at(a.startTime) < hookEnd && at(a.endTime) > 0);
    });
    if (titleCovers) return false;

    TitleCardStyle style;
    style.text = "Add your hook";
    style.fontFamily = annotationTextFontFamily;
    style.fontSize = 44;
    style.fontWeight = TimelineAnnotationFontWeight::heavy;
    style.textColor = {1, 1, 1, 1};
    style.backgroundColor = {0, 0, 0, 0.7};
    style.backgroundOpacity = 0.58;
    style.cornerRadius = 16;
    style.paddingH = 28;
    style.paddingV = 14;

    TimelineAnnotation title;
    title.id = Uuid::random();
    title.kind.value = style;
    title.startTime = 0;
    title.endTime = hookEnd;
    title.position = {0.5, 0.08, TimelineAnnotationAnchor::top};
    title.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
    title.exitAnimation = TimelineAnnotationAnimation::defaultFade();
    title.zOrder = 120;
    title.generationProvenance.reset();

    // Inserted as a copy, because the title's id is still needed for the selection.
    project.annotations.insertByTime(title);
    project.selectedAnnotationID = title.id;
    revealTrack(project, TimelineTrackKind::overlays);
    sortAnnotations(project);
    return true;
}

// Applying the template again adds no second title while the first one is still in place, since
// that card covers the span. The webcam layout segment, however, is built anew and gets another id
// each time.
void applyShortsTemplate(TimelineProject& project) {
    project.outputAspectPreset = TimelineOutputAspectPreset::ratio9x16;
    project.exportSettings = shortsExportSettings();

    TimelineBackgroundSettings& background = project.backgroundSettings;
    background.padding = 0.1;
    background.cornerRadius = 0.045;
    // Stronger shadow values chosen earlier survive, unlike the padding and corner radius above,
    // which are overwritten.
    background.shadow = atLeast(0.45, background.shadow);
    background.shadowBlur = atLeast(0.5, background.shadowBlur);
    background.shadowDistance = atLeast(0.22, background.shadowDistance);

    project.subtitleSettings = shortsSubtitleSettings();
    revealTrack(project, TimelineTrackKind::subtitles);

    if (hasWebcamMaterial(project)) {
        project.webcamBackgroundMode = TimelineWebcamBackgroundMode::removed;
        project.webcamPipSizeOverride = 0.34;
        project.webcamPipShapeOverride = "roundedRect";
        project.webcamPipCornerRadiusOverride = 18;
        project.webcamPipStrokeEnabled = false;
        project.webcamPipShadowEnabled = true;
        project.webcamPipShadowRadius = atLeast(20, project.webcamPipShadowRadius);
        project.webcamPipShadowOpacity = atLeast(0.35, project.webcamPipShadowOpacity);
        project.webcamPipShadowOffsetX = 0;
        project.webcamPipShadowOffsetY = 0.018;
        project.webcamLayoutEnabled = true;
        // The whole list is replaced, so earlier layout segments are lost. This has to come before
        // the selection, which takes its id from the new front segment.
        project.webcamLayoutSegments = {shortsWebcamLayoutSegment(project)};
        project.selectedWebcamLayoutSegmentID = project.webcamLayoutSegments.front().id;
        // A project without a layout track keeps none: the template does not create one.
        revealTrack(project, TimelineTrackKind::webcam);
        revealTrack(project, TimelineTrackKind::webcamLayout);
    }

    // The result is ignored on purpose: a project that gets no title still keeps the rest of the
    // template.
    addShortsHookTitle(project);
    // The annotation and webcam layout selections made above are left standing.
    project.selectedClipID.reset();
    project.selectedSubtitleSegmentID.reset();
}

}  // namespace vexelo
