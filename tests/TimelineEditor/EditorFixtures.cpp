/*
 * Builds one fixed, fully populated timeline project and reports how projects differ or lose their
 * order. A test normally makes the fixture, keeps a copy of its project, applies an edit, then
 * passes both to the field comparison and the edited one to the order check. The builder takes its
 * named ids from the fixture object itself, so a test can look items up by those members. Both
 * checks return lists of names, and an empty list means nothing was found.
 */
#include "EditorFixtures.h"

// The fixture and the field comparisons are built once here: inline, every test batch that
// includes the header generated the whole project and the comparison of every lane again.

namespace vexelo::fixtures {

// Returns a new fixture by value on each call, so a test can edit its project freely without
// affecting another. Fields not assigned here keep their defaults.
EditorFixture makeEditorFixture() {
    EditorFixture f;
    TimelineProject& p = f.project;

    p.packageURL = "/tmp/fixture.vexelo";
    p.mediaURL = "/tmp/fixture.vexelo/recording.mov";
    p.sourceDuration = 20;
    p.duration = 20;
    p.inPoint = 0;
    p.outPoint = 20;
    // Time 6 is also where the music clip and the first zoom segment end and the cursor visibility
    // segment starts, so edits at the playhead meet those boundaries exactly.
    p.playhead = 6;

    TimelineMediaItem primary;
    primary.id = f.primaryMedia;
    primary.kind = TimelineMediaItemKind::primary;
    primary.displayName = "Recording";
    primary.duration = 20;
    p.mediaLibrary = {primary};

    // Only the webcam and the two audio tracks are given a source; the others leave it empty. The
    // helper marks each track as visible, editable and having content.
    p.tracks = {
        fixtureTrack("screen", TimelineTrackKind::screencast),
        fixtureTrack("zoom", TimelineTrackKind::zoom),
        fixtureTrack("overlays", TimelineTrackKind::overlays),
        fixtureTrack("redactions", TimelineTrackKind::redactions),
        fixtureTrack("webcam", TimelineTrackKind::webcam, "Camera"),
        fixtureTrack("webcam_layout", TimelineTrackKind::webcamLayout),
        fixtureTrack("microphone", TimelineTrackKind::audio, "Microphone"),
        fixtureTrack("music", TimelineTrackKind::audio, "Music"),
        fixtureTrack("subtitles", TimelineTrackKind::subtitles),
        fixtureTrack("agent", TimelineTrackKind::agent),
        fixtureTrack("cursor", TimelineTrackKind::cursor),
    };

    // Clip order: by track id, then start.
    TimelineTrackClip music = fixtureClip(f.musicClip, "music", 2, 6, 0, 4);
    // The helper has no parameter for a media path, so it is set afterwards. The other clips are
    // left without one.
    music.mediaRelativePath = "assets/media/music.m4a";
    p.trackClips = {
        fixtureClip(f.micClip, "microphone", 0, 20, 0, 20),
        music,
        fixtureClip(f.screenClipA, "screen", 0, 8, 0, 8),
        fixtureClip(f.screenClipB, "screen", 10, 20, 10, 20),
        fixtureClip(f.webcamClip, "webcam", 0, 20, 0, 20),
    };
    // Only the intro is set, which leaves the outro transition at its default.
    TimelineBoundaryTransition intro;
    intro.edge = TimelineBoundaryTransitionEdge::intro;
    intro.duration = 0.5;
    p.introTransition = intro;

    // The keyframe lies inside the first zoom segment and has the same region, but it is a
    // separate item with its own id.
    TimelineZoomKeyframe keyframe;
    keyframe.id = f.zoomKeyframe;
    keyframe.t = 3;
    keyframe.source = "auto";
    keyframe.region = {0.25, 0.25, 0.5, 0.5};
    p.zoomKeyframes = {keyframe};

    TimelineZoomSegment zoomA;
    zoomA.id = f.zoomSegmentA;
    zoomA.start = 2;
    zoomA.end = 6;
    zoomA.source = "manual";
    zoomA.region = {0.25, 0.25, 0.5, 0.5};
    // Both targets lie strictly inside 2…6, and their regions differ, so a test can tell which one
    // survived a trim or split.
    zoomA.cameraPath = {TimelineZoomCameraPathTarget{f.cameraTarget3, 3, {0.1, 0.1, 0.5, 0.5}},
                        TimelineZoomCameraPathTarget{f.cameraTarget5, 5, {0.4, 0.4, 0.5, 0.5}}};
    // This segment gets no camera path, which covers the case of a zoom without targets.
    TimelineZoomSegment zoomB;
    zoomB.id = f.zoomSegmentB;
    zoomB.start = 12;
    zoomB.end = 16;
    zoomB.source = "auto";
    zoomB.region = {0, 0, 0.5, 0.5};
    p.zoomSegments = {zoomA, zoomB};

    // The punch at 13…15 lies wholly inside the second zoom segment, so one cut there can touch
    // both lanes.
    TimelinePunch3DSegment punch;
    punch.id = f.punch;
    punch.start = 13;
    punch.end = 15;
    punch.intensity = 0.5;
    p.punch3DSegments = {punch};

    TimelineAnnotation annotation;
    annotation.id = f.annotation;
    // The type of style assigned here decides what kind of annotation this is: a title card.
    annotation.kind.value = TitleCardStyle{.text = "Welcome"};
    // The range 4…9 runs past the end of the first screen clip at 8 and ends inside the gap.
    annotation.startTime = 4;
    annotation.endTime = 9;
    annotation.position = {0.5, 0.5, TimelineAnnotationAnchor::center};
    p.annotations = {annotation};

    TimelineVisualAssetLibraryItem libraryItem;
    libraryItem.id = f.visualAssetLibraryItem;
    libraryItem.originalFilename = "logo.png";
    libraryItem.relativePath = "assets/visual-asset-logo.png";
    libraryItem.contentTypeIdentifier = "public.png";
    p.visualAssetLibrary = {libraryItem};
    TimelineVisualAsset asset;
    asset.id = f.visualAsset;
    // Two ids are in play: the asset's own, and assetID, which must equal the id of the library
    // item above for the reference to resolve.
    asset.assetID = f.visualAssetLibraryItem;
    asset.startTime = 11;
    asset.endTime = 15;
    asset.frame = {0.7, 0.05, 0.2, 0.2};
    p.visualAssets = {asset};

    // Chapters have a start but no end. One sits at 0, the very beginning of the timeline.
    p.chapters = {TimelineChapter{f.chapterIntro, 0, "Intro"},
                  TimelineChapter{f.chapterDemo, 12, "Demo"}};

    // The middle subtitle, 9…11, spans the start of the second screen clip at 10, so a cut of the
    // gap trims it instead of removing it.
    p.subtitleSegments = {TimelineSubtitleSegment{f.subtitleHello, 1, 3, "Hello"},
                          TimelineSubtitleSegment{f.subtitleMiddle, 9, 11, "Middle"},
                          TimelineSubtitleSegment{f.subtitleEnd, 15, 17, "End"}};
    // The words "Hel" and "lo" meet at 2 and together fill the first subtitle, 1…3; the other two
    // words match their subtitles exactly. Ids 33 to 36 have no named member in the fixture.
    p.transcriptWords = {TimelineTranscriptWord{fixtureID(33), 1, 2, "Hel"},
                         TimelineTranscriptWord{fixtureID(34), 2, 3, "lo"},
                         TimelineTranscriptWord{fixtureID(35), 9, 11, "Middle"},
                         TimelineTranscriptWord{fixtureID(36), 15, 17, "End"}};

    TimelineAutoEditSuggestion cut;
    cut.id = f.cutSuggestion;
    cut.kind = TimelineAutoEditSuggestionKind::cut;
    // The suggested cut covers exactly the gap between the two screen clips.
    cut.start = 8;
    cut.end = 10;
    cut.summary = "Idle";
    TimelineAutoEditSuggestion speedUp;
    speedUp.id = f.speedUpSuggestion;
    speedUp.kind = TimelineAutoEditSuggestionKind::speedUp;
    speedUp.start = 16;
    speedUp.end = 18;
    // Only the speed-up sets a suggested speed. At 2, its 2 seconds would play in 1.
    speedUp.suggestedSpeed = 2;
    speedUp.summary = "Typing";
    p.autoEditSuggestions = {cut, speedUp};

    TimelineRedactionDetection manual;
    manual.id = f.manualRedaction;
    manual.start = 5;
    manual.end = 7;
    manual.representativeTime = 6;
    manual.region = {0.1, 0.2, 0.3, 0.1};
    manual.origin = TimelineRedactionOrigin::manual;
    // Samples sit at the start, the representative time and the end, so trimming either side
    // should affect a sample. This region equals the one the sample helper uses.
    manual.samples = {fixtureSample(5), fixtureSample(6), fixtureSample(7)};
    TimelineRedactionDetection ocr;
    ocr.id = f.ocrRedaction;
    ocr.start = 13;
    ocr.end = 16;
    ocr.representativeTime = 14.5;
    ocr.region = {0.5, 0.5, 0.3, 0.05};
    ocr.summary = "API key";
    ocr.origin = TimelineRedactionOrigin::ocr;
    // The middle sample is at 14.5, halfway through 13…16. Samples carry the helper's fixed
    // region, not the region set on this detection.
    ocr.samples = {fixtureSample(13), fixtureSample(14.5), fixtureSample(16)};
    p.redactionDetections = {manual, ocr};

    TimelineTextReplacementOverlay replacement;
    replacement.id = f.textReplacement;
    replacement.start = 10;
    replacement.end = 12;
    replacement.representativeTime = 11;
    replacement.region = {0.2, 0.6, 0.3, 0.05};
    replacement.replacementText = "user@example.com";
    // As with the redactions, the first and last samples lie exactly on the range's bounds.
    replacement.samples = {fixtureSample(10), fixtureSample(11), fixtureSample(12)};
    p.textReplacementOverlays = {replacement};

    // Only the id and the time vary between these points, so a difference after an edit comes from
    // one of those two.
    auto activity = [](std::uint8_t n, double t) {
        return TimelineActivityPoint{fixtureID(n), t, 0.5, 0.5, 1, "click"};
    };
    p.activityPoints = {activity(90, 1), activity(91, 6), activity(92, 11), activity(93, 16)};
    std::vector<TimelineCursorSample> samples;
    // The second value grows with time as t / 20: 5 gives 0.25 and 19.5 gives 0.975. Each sample
    // can thus be recognised by it even after its time has been shifted.
    for (double t : {0.0, 5.0, 10.0, 15.0, 19.5})
        samples.push_back(TimelineCursorSample{t, t / 20, 0.5});
    p.cursorSamples = samples;
    // Both clicks fall between two cursor samples, 5.5 between 5 and 10 and 12.5 between 10 and
    // 15, so no sample shares their time.
    p.clickEvents = {TimelineClickEvent{5.5, 0.3, 0.3}, TimelineClickEvent{12.5, 0.6, 0.6}};
    TimelineScrollEvent scroll1;
    scroll1.id = fixtureID(94);
    scroll1.t = 7;
    scroll1.deltaYLines = 3;
    // Copying keeps the scroll amount the same. The id must be replaced after such a copy, because
    // a lookup by id returns the first match and would never reach the second item.
    TimelineScrollEvent scroll2 = scroll1;
    scroll2.id = fixtureID(95);
    scroll2.t = 14;
    p.scrollEvents = {scroll1, scroll2};
    TimelineKeystrokeEvent key1;
    key1.id = fixtureID(96);
    key1.t = 3;
    key1.combo = "⌘S";
    TimelineKeystrokeEvent key2 = key1;
    key2.id = fixtureID(97);
    key2.t = 13;
    key2.combo = "A";
    p.keystrokeEvents = {key1, key2};
    TimelineContextEvent context1;
    context1.id = fixtureID(98);
    context1.t = 0;
    context1.appName = "Terminal";
    context1.appCategory = "terminal";
    // Here everything that identifies the context is overwritten: id, time, application name and
    // category.
    TimelineContextEvent context2 = context1;
    context2.id = fixtureID(99);
    context2.t = 10;
    context2.appName = "Editor";
    context2.appCategory = "editor";
    p.contextEvents = {context1, context2};
    IDERecordedEventPayload ide1;
    ide1.t = 2;
    ide1.type = "cursorMove";
    ide1.file = "/src/main.cpp";
    // These events are given no id, so the two differ by time and type while sharing the file.
    IDERecordedEventPayload ide2 = ide1;
    ide2.t = 12;
    ide2.type = "selection";
    p.ideEvents = {ide1, ide2};
    BrowserRecordedEventPayload browser1;
    browser1.source = "vexel.chrome";
    browser1.type = "event";
    browser1.eventType = "click";
    browser1.t = 4;
    // The copy differs from the first event by time alone.
    BrowserRecordedEventPayload browser2 = browser1;
    browser2.t = 14;
    p.browserEvents = {browser1, browser2};
    AgentSessionEvent prompt;
    prompt.id = fixtureID(71);
    prompt.t = 1;
    prompt.kind = AgentSessionEventKind::prompt;
    prompt.label = "Add a test";
    prompt.sourceUUID = "prompt-1";
    AgentSessionEvent toolUse;
    toolUse.id = f.agentToolUse;
    toolUse.t = 10;
    // Only the tool use has an end time, so its span is 10…14. The prompt and the beat count as
    // points: the beat's span is (16, 16).
    toolUse.endT = 14;
    toolUse.kind = AgentSessionEventKind::toolUse;
    toolUse.label = "Bash";
    toolUse.sourceUUID = "tool-1";
    AgentSessionEvent beat;
    beat.id = fixtureID(72);
    beat.t = 16;
    beat.kind = AgentSessionEventKind::beat;
    beat.label = "Show the result";
    beat.sourceUUID = "beat-1";
    p.agentEvents = {prompt, toolUse, beat};
    p.cursorVisibilitySegments = {TimelineCursorVisibilitySegment{f.cursorVisibility, 6, 8, true}};

    // Each entry has a single time and no end. The two differ in id, time and the last flag, which
    // turns true at 10.
    p.webcamPresentationSegments = {
        TimelineWebcamPresentationSegment{fixtureID(53), 0, true, false},
        TimelineWebcamPresentationSegment{fixtureID(54), 10, true, true}};
    TimelineWebcamStyleKeyframe style1;
    style1.id = fixtureID(55);
    style1.t = 0;
    style1.shape = "circle";
    style1.position = "bottomRight";
    style1.size = 0.2;
    style1.opacity = 1;
    // From 12 on only the position changes; shape, size and opacity are carried over by the copy.
    TimelineWebcamStyleKeyframe style2 = style1;
    style2.id = fixtureID(56);
    style2.t = 12;
    style2.position = "topLeft";
    p.webcamStyleKeyframes = {style1, style2};
    TimelineWebcamLayoutSegment layoutA;
    layoutA.id = f.webcamLayoutA;
    layoutA.start = 2;
    layoutA.end = 5;
    layoutA.positionX = 0.8;
    layoutA.positionY = 0.8;
    layoutA.size = 0.25;
    layoutA.shape = "circle";
    // The copy keeps the position, size and shape of the first segment, so full frame is the one
    // layout property that sets them apart.
    TimelineWebcamLayoutSegment layoutB = layoutA;
    layoutB.id = f.webcamLayoutB;
    layoutB.start = 14;
    layoutB.end = 18;
    layoutB.isFullFrame = true;
    p.webcamLayoutEnabled = true;
    p.webcamLayoutSegments = {layoutA, layoutB};
    return f;
}

// The names of the project's fields that differ between two projects, in declaration order;
// "another field" when the projects differ in a field this list does not know.
std::vector<std::string> changedFields(const TimelineProject& a, const TimelineProject& b) {
    // Compares the listed fields one at a time. If only the playhead and the revision differ, the
    // result is "playhead", "revision"; equal projects give an empty list.
    std::vector<std::string> out;
// The macro uses its argument twice, as a member and, through #, as the text to report, so the two
// cannot drift apart. It brings its own semicolon and relies on a, b and out being in scope.
// Negating == means a field type needs no separate != operator.
#define VEXELO_FIXTURE_FIELD(name) \
    if (!(a.name == b.name)) out.push_back(#name);
    // The order of these lines is the order of the result, so moving one changes what a test
    // comparing the whole list sees. A new project field needs its own line here to be reported by
    // name.
    VEXELO_FIXTURE_FIELD(packageURL)
    VEXELO_FIXTURE_FIELD(mediaURL)
    VEXELO_FIXTURE_FIELD(sidecarURL)
    VEXELO_FIXTURE_FIELD(mediaLibrary)
    VEXELO_FIXTURE_FIELD(sourceDuration)
    VEXELO_FIXTURE_FIELD(duration)
    VEXELO_FIXTURE_FIELD(inPoint)
    VEXELO_FIXTURE_FIELD(outPoint)
    VEXELO_FIXTURE_FIELD(playhead)
    VEXELO_FIXTURE_FIELD(tracks)
    VEXELO_FIXTURE_FIELD(trackClips)
    VEXELO_FIXTURE_FIELD(clipTransitions)
    VEXELO_FIXTURE_FIELD(introTransition)
    VEXELO_FIXTURE_FIELD(outroTransition)
    VEXELO_FIXTURE_FIELD(zoomKeyframes)
    VEXELO_FIXTURE_FIELD(zoomSegments)
    VEXELO_FIXTURE_FIELD(punch3DSegments)
    VEXELO_FIXTURE_FIELD(activityPoints)
    VEXELO_FIXTURE_FIELD(webcamPresentationSegments)
    VEXELO_FIXTURE_FIELD(webcamStyleKeyframes)
    VEXELO_FIXTURE_FIELD(webcamLayoutEnabled)
    VEXELO_FIXTURE_FIELD(webcamLayoutSegments)
    VEXELO_FIXTURE_FIELD(keystrokeEvents)
    VEXELO_FIXTURE_FIELD(contextEvents)
    VEXELO_FIXTURE_FIELD(ideEvents)
    VEXELO_FIXTURE_FIELD(browserEvents)
    VEXELO_FIXTURE_FIELD(agentEvents)
    VEXELO_FIXTURE_FIELD(agentClockOffset)
    VEXELO_FIXTURE_FIELD(chapters)
    VEXELO_FIXTURE_FIELD(masterVolume)
    VEXELO_FIXTURE_FIELD(audioSettings)
    VEXELO_FIXTURE_FIELD(trackAudioSettings)
    VEXELO_FIXTURE_FIELD(backgroundMusicSelection)
    VEXELO_FIXTURE_FIELD(soundEffectsSettings)
    VEXELO_FIXTURE_FIELD(sourceAspectRatio)
    VEXELO_FIXTURE_FIELD(outputAspectPreset)
    VEXELO_FIXTURE_FIELD(customOutputAspectWidth)
    VEXELO_FIXTURE_FIELD(customOutputAspectHeight)
    VEXELO_FIXTURE_FIELD(exportSettings)
    VEXELO_FIXTURE_FIELD(backgroundSettings)
    VEXELO_FIXTURE_FIELD(redactionSettings)
    VEXELO_FIXTURE_FIELD(webcamPipSizeOverride)
    VEXELO_FIXTURE_FIELD(webcamPipShapeOverride)
    VEXELO_FIXTURE_FIELD(webcamPipCornerRadiusOverride)
    VEXELO_FIXTURE_FIELD(webcamPipPositionX)
    VEXELO_FIXTURE_FIELD(webcamPipPositionY)
    VEXELO_FIXTURE_FIELD(webcamPipStrokeEnabled)
    VEXELO_FIXTURE_FIELD(webcamPipStrokeWidth)
    VEXELO_FIXTURE_FIELD(webcamPipStrokeOpacity)
    VEXELO_FIXTURE_FIELD(webcamPipStrokeColor)
    VEXELO_FIXTURE_FIELD(webcamPipShadowEnabled)
    VEXELO_FIXTURE_FIELD(webcamPipShadowRadius)
    VEXELO_FIXTURE_FIELD(webcamPipShadowOpacity)
    VEXELO_FIXTURE_FIELD(webcamPipShadowOffsetX)
    VEXELO_FIXTURE_FIELD(webcamPipShadowOffsetY)
    VEXELO_FIXTURE_FIELD(webcamBackgroundMode)
    VEXELO_FIXTURE_FIELD(webcamMatteMethod)
    VEXELO_FIXTURE_FIELD(greenScreenSettings)
    VEXELO_FIXTURE_FIELD(webcamColorCorrectionSettings)
    VEXELO_FIXTURE_FIELD(webcamCrop)
    VEXELO_FIXTURE_FIELD(sourceVideoHasBakedCursor)
    VEXELO_FIXTURE_FIELD(cursorSettings)
    VEXELO_FIXTURE_FIELD(zoomSettings)
    VEXELO_FIXTURE_FIELD(cursorSamples)
    VEXELO_FIXTURE_FIELD(clickEvents)
    VEXELO_FIXTURE_FIELD(scrollEvents)
    VEXELO_FIXTURE_FIELD(cursorVisibilitySegments)
    VEXELO_FIXTURE_FIELD(annotations)
    VEXELO_FIXTURE_FIELD(annotationPresets)
    VEXELO_FIXTURE_FIELD(annotationDefaultPresets)
    VEXELO_FIXTURE_FIELD(visualAssetLibrary)
    VEXELO_FIXTURE_FIELD(visualAssets)
    VEXELO_FIXTURE_FIELD(subtitleSegments)
    VEXELO_FIXTURE_FIELD(transcriptWords)
    VEXELO_FIXTURE_FIELD(autoEditSuggestions)
    VEXELO_FIXTURE_FIELD(redactionDetections)
    VEXELO_FIXTURE_FIELD(textReplacementOverlays)
    VEXELO_FIXTURE_FIELD(subtitleSettings)
    VEXELO_FIXTURE_FIELD(keyboardOverlaySettings)
    VEXELO_FIXTURE_FIELD(watermarkSettings)
    VEXELO_FIXTURE_FIELD(selectedClipID)
    VEXELO_FIXTURE_FIELD(selectedClipTransitionID)
    VEXELO_FIXTURE_FIELD(selectedZoomKeyframeID)
    VEXELO_FIXTURE_FIELD(selectedZoomSegmentID)
    VEXELO_FIXTURE_FIELD(selectedPunch3DSegmentID)
    VEXELO_FIXTURE_FIELD(selectedAnnotationID)
    VEXELO_FIXTURE_FIELD(selectedVisualAssetID)
    VEXELO_FIXTURE_FIELD(selectedSubtitleSegmentID)
    VEXELO_FIXTURE_FIELD(selectedAutoEditSuggestionID)
    VEXELO_FIXTURE_FIELD(selectedRedactionDetectionID)
    VEXELO_FIXTURE_FIELD(selectedTextReplacementOverlayID)
    VEXELO_FIXTURE_FIELD(selectedWebcamLayoutSegmentID)
    VEXELO_FIXTURE_FIELD(selectedCursorVisibilitySegmentID)
    VEXELO_FIXTURE_FIELD(selectedIDEEventSignature)
    VEXELO_FIXTURE_FIELD(selectedTimelineItems)
    VEXELO_FIXTURE_FIELD(redactionsLaneCollapsed)
    VEXELO_FIXTURE_FIELD(overlaysLaneCollapsed)
    VEXELO_FIXTURE_FIELD(rippleOnSpeedChange)
    VEXELO_FIXTURE_FIELD(revision)
#undef VEXELO_FIXTURE_FIELD
    if (out.empty() && !(a == b)) out.push_back("another field");
    // The comparison of whole projects above adds its entry only while the list is empty, so it
    // never accompanies a field's own name.
    return out;
}

// The names of the time-ordered lanes whose items are not in ascending start order.
std::vector<std::string> unsortedLanes(const TimelineProject& p) {
    std::vector<std::string> out;
    // The lambda is generic because each lane has its own item type; the time to read is chosen
    // per type when compiled. Times are first copied to a vector, so lanes that yield items by
    // value work too.
    auto check = [&](const char* name, const auto& lane) {
        auto starts = times(lane);
        // Equal neighbours count as sorted, as do lanes with no item or one. Starts of 2, 12 pass,
        // while 12, 2 add the lane's name once, however many items are out of place.
        if (!std::is_sorted(starts.begin(), starts.end())) out.push_back(name);
    };
    // Track clips have no line here: they are ordered by track id first, so the fixture's starts
    // run 0, 2, 0, 10, 0. Browser events are not listed either; one without a time reads as NaN,
    // which has no place in an ascending order.
    check("zoomKeyframes", p.zoomKeyframes);
    check("zoomSegments", p.zoomSegments);
    check("punch3DSegments", p.punch3DSegments);
    check("activityPoints", p.activityPoints);
    check("webcamPresentationSegments", p.webcamPresentationSegments);
    check("webcamStyleKeyframes", p.webcamStyleKeyframes);
    check("webcamLayoutSegments", p.webcamLayoutSegments);
    check("keystrokeEvents", p.keystrokeEvents);
    check("contextEvents", p.contextEvents);
    check("ideEvents", p.ideEvents);
    // Agent events are compared by their start alone, so the tool use counts as 10 and its end at
    // 14 plays no part.
    check("agentEvents", p.agentEvents);
    check("chapters", p.chapters);
    check("cursorSamples", p.cursorSamples);
    check("clickEvents", p.clickEvents);
    check("scrollEvents", p.scrollEvents);
    check("cursorVisibilitySegments", p.cursorVisibilitySegments);
    check("annotations", p.annotations);
    check("visualAssets", p.visualAssets);
    check("subtitleSegments", p.subtitleSegments);
    check("transcriptWords", p.transcriptWords);
    check("autoEditSuggestions", p.autoEditSuggestions);
    check("redactionDetections", p.redactionDetections);
    check("textReplacementOverlays", p.textReplacementOverlays);
    // Names come out in the order of the checks above, and an empty list means each lane checked
    // is in order.
    return out;
}

}  // namespace vexelo::fixtures
