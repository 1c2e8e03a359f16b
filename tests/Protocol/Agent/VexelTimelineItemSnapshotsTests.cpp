/*
 * Builds timeline items with known values, converts each one through its snapshot type's `from`,
 * and compares the JSON text with a golden string written out by hand. Fields that are set on a
 * model but have no key in the golden pin what stays off the wire. A few tests go the other way
 * and decode JSON text, to show which keys may be null and how a missing or malformed one fails.
 * The fixtures share three fixed ids, and several tests change one model step by step, so later
 * goldens depend on the values set earlier in the same test.
 */
#include <gtest/gtest.h>

#include "AgentWireTesting.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/Model/TimelineSuggestions.h"
#include "Vexelo/Model/TimelineTextReplacement.h"
#include "Vexelo/Model/TimelineTrackClip.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/Model/TimelineZoom.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Protocol/Agent/VexelTimelineItemSnapshots.h"

namespace vexelo {
namespace agent_item_snapshots_tests {
namespace {

using test::expectWireGolden;

// Dereferenced when the constants are initialised, so each literal has to parse as a UUID. The
// goldens spell the same ids out as text with upper-case hex digits, and must change together with
// these.
const Uuid uuidA = *Uuid::fromString("00000000-0000-4000-8000-00000000000A");
const Uuid uuidB = *Uuid::fromString("00000000-0000-4000-8000-00000000000B");
const Uuid uuidC = *Uuid::fromString("00000000-0000-4000-8000-00000000000C");

// Fills in what the annotation kinds share, with entrance and exit animations that differ in kind,
// duration, easing and direction, so that mixing up the two would show in the golden.
TimelineAnnotation annotationOf(TimelineAnnotationKind kind) {
    TimelineAnnotation a;
    a.id = uuidA;
    a.kind = std::move(kind);
    a.startTime = 2;
    a.endTime = 5.5;
    a.position = {0.5, 0.85, TimelineAnnotationAnchor::bottom};
    a.entranceAnimation.kind = TimelineAnnotationAnimationKind::slideFade;
    a.entranceAnimation.duration = 0.4;
    a.entranceAnimation.easing = TimelineAnnotationEasing::easeOut;
    a.entranceAnimation.slideDirection = TimelineAnimationSlideDirection::up;
    // Set, but the shared animations text below has no key for it: the direction of a slide is on
    // the wire and its offset is not.
    a.entranceAnimation.slideOffset = 0.3;
    a.exitAnimation.kind = TimelineAnnotationAnimationKind::fade;
    a.exitAnimation.duration = 0.25;
    a.exitAnimation.easing = TimelineAnnotationEasing::linear;
    a.exitAnimation.slideDirection = TimelineAnimationSlideDirection::left;
    a.zOrder = 3;
    return a;
}

// The tail of each annotation golden: it follows the position and its last brace closes the whole
// object, so nothing can be appended after it.
constexpr const char* animations =
    R"("entranceAnimation":{"kind":"slideFade","duration":0.4,"easing":"easeOut",)"
    R"("slideDirection":"up"},"exitAnimation":{"kind":"fade","duration":0.25,)"
    R"("easing":"linear","slideDirection":"left"},"zOrder":3})";

// The argument must end with a comma, since the position key is joined straight onto it. It holds
// the kind, start, end and whatever texts the kind has.
std::string annotationGolden(const std::string& kindAndTexts) {
    return R"({"id":"00000000-0000-4000-8000-00000000000A",)" + kindAndTexts +
           R"("position":{"x":0.5,"y":0.85,"anchor":"bottom"},)" + animations;
}

// Different style members end up under one wire key: the snippet's code and the step's label both
// travel as "text". The lower third has "title" and "subtitle" instead, and the spotlight has no
// text key at all.
TEST(VexelTimelineAnnotationSnapshot, CarriesTheTextsOfItsKind) {
    TitleCardStyle titleCard;  // an empty text still travels
    LowerThirdStyle lowerThird;
    lowerThird.title = "Ada";
    lowerThird.subtitle = "Engineer";
    CalloutStyle callout;
    callout.text = "Click here";
    CodeSnippetStyle code;
    code.code = "let x = 1";
    StepCounterStyle step;
    step.label = "Install";
    // The golden row for this kind has no key for the number; the label is what travels.
    step.stepNumber = 4;
    const std::pair<TimelineAnnotationKind, std::string> rows[] = {
        {{titleCard}, R"("kind":"titleCard","start":2.0,"end":5.5,"text":"",)"},
        {{lowerThird},
         R"("kind":"lowerThird","start":2.0,"end":5.5,"title":"Ada","subtitle":"Engineer",)"},
        {{callout}, R"("kind":"callout","start":2.0,"end":5.5,"text":"Click here",)"},
        {{code}, R"("kind":"codeSnippet","start":2.0,"end":5.5,"text":"let x = 1",)"},
        {{step}, R"("kind":"stepCounter","start":2.0,"end":5.5,"text":"Install",)"},
        {{SpotlightStyle{}}, R"("kind":"spotlight","start":2.0,"end":5.5,)"},
    };
    // `annotationOf` takes the kind by value and moves from its own copy, so the table rows stay
    // intact.
    for (const auto& [kind, golden] : rows)
        expectWireGolden(VexelTimelineAnnotationSnapshot::from(annotationOf(kind)),
                         annotationGolden(golden));
    // A null text reads as none.
    const auto decoded = decodeJSONText<VexelTimelineAnnotationSnapshot>(
        annotationGolden(R"("kind":"callout","start":2.0,"end":5.5,"text":null,)"));
    // A null and a missing key both mean no text, which is not the same as the title card's empty
    // string, written as "".
    EXPECT_EQ(decoded.text, std::nullopt);
}

// One golden per item type, with the key order written out. Times such as 1 must appear as 1.0,
// while integers such as the z-order stay without a fraction.
TEST(VexelTimelineItemSnapshots, GoldenWireTexts) {
    TimelineTrackClip clip;
    clip.id = uuidA;
    clip.trackID = "screen";
    clip.start = 1;
    clip.end = 4.5;
    clip.sourceStart = 10;
    // The numbers agree with each other: 7 seconds of source at speed 2 fill 3.5 seconds of
    // timeline, from 1 to 4.5.
    clip.sourceEnd = 17;
    clip.speed = 2;
    // Neither the hold flag nor the media path below appears in the two clip goldens, so both are
    // left off the wire.
    clip.isHold = true;
    clip.mediaRelativePath = "assets/recording.mov";
    // The source identifier and label are still unset here, and their keys are left out rather
    // than written as null.
    expectWireGolden(VexelTimelineClipSnapshot::from(clip),
                     R"({"id":"00000000-0000-4000-8000-00000000000A","trackID":"screen",)"
                     R"("start":1.0,"end":4.5,"sourceStart":10.0,"sourceEnd":17.0,"speed":2.0})");
    // The same clip again, now with both optional texts; their keys come after the speed and the
    // rest of the text is unchanged.
    clip.sourceIdentifier = "primary";
    clip.sourceLabel = "Recording";
    expectWireGolden(VexelTimelineClipSnapshot::from(clip),
                     R"({"id":"00000000-0000-4000-8000-00000000000A","trackID":"screen",)"
                     R"("start":1.0,"end":4.5,"sourceStart":10.0,"sourceEnd":17.0,"speed":2.0,)"
                     R"("sourceIdentifier":"primary","sourceLabel":"Recording"})");

    TimelineClipTransition transition;
    transition.id = uuidC;
    transition.trackID = "screen";
    transition.leadingClipID = uuidA;
    transition.trailingClipID = uuidB;
    transition.kind = TimelineClipTransitionKind::dipColor;
    transition.duration = 0.5;
    transition.easing = TimelineAnnotationEasing::easeInOut;
    transition.direction = TimelineClipTransitionDirection::up;
    transition.color = {0, 0, 0, 1};
    transition.intensity = 0.75;
    // Has no key in the golden, which ends with the intensity.
    transition.soundID = "whoosh";
    expectWireGolden(VexelTimelineClipTransitionSnapshot::from(transition),
                     R"({"id":"00000000-0000-4000-8000-00000000000C","trackID":"screen",)"
                     R"("leadingClipID":"00000000-0000-4000-8000-00000000000A",)"
                     R"("trailingClipID":"00000000-0000-4000-8000-00000000000B","kind":"dipColor",)"
                     R"("duration":0.5,"easing":"easeInOut","direction":"up",)"
                     R"("color":{"r":0.0,"g":0.0,"b":0.0,"a":1.0},"intensity":0.75})");

    TimelineVisualAsset asset;
    asset.id = uuidA;
    asset.assetID = uuidB;
    asset.startTime = 3;
    asset.endTime = 8;
    asset.frame = {0.1, 0.2, 0.3, 0.25};
    // A negative order keeps its sign on the wire.
    asset.zOrder = -2;
    expectWireGolden(VexelTimelineVisualAssetSnapshot::from(asset),
                     R"({"id":"00000000-0000-4000-8000-00000000000A",)"
                     R"("assetID":"00000000-0000-4000-8000-00000000000B","start":3.0,"end":8.0,)"
                     R"("frame":{"x":0.1,"y":0.2,"width":0.3,"height":0.25},"zOrder":-2})");

    TimelineVisualAssetLibraryItem item;
    item.id = uuidB;
    item.originalFilename = "logo.svg";
    item.relativePath = "assets/visuals/logo.svg";
    item.contentTypeIdentifier = "public.svg-image";
    // The import date is set but is in neither of the library item's goldens.
    item.importedAt = Date{700000000};
    expectWireGolden(
        VexelTimelineVisualAssetLibrarySnapshot::from(item),
        R"({"id":"00000000-0000-4000-8000-00000000000B","originalFilename":"logo.svg",)"
        R"("relativePath":"assets/visuals/logo.svg",)"
        R"("contentTypeIdentifier":"public.svg-image"})");
    // Until now the item had no pixel size, so the first golden has neither key. Once set, both
    // are written as integers at the end of the object.
    item.pixelWidth = 640;
    item.pixelHeight = 480;
    EXPECT_EQ(wireJSONText(VexelTimelineVisualAssetLibrarySnapshot::from(item)),
              R"({"id":"00000000-0000-4000-8000-00000000000B","originalFilename":"logo.svg",)"
              R"("relativePath":"assets/visuals/logo.svg",)"
              R"("contentTypeIdentifier":"public.svg-image","pixelWidth":640,"pixelHeight":480})");

    // The quotes inside the text must come out escaped. The raw string literal shows the
    // backslashes exactly as they stand on the wire.
    expectWireGolden(VexelTimelineSubtitleSnapshot::from(
                         TimelineSubtitleSegment{uuidA, 1.25, 3, "Hi \"there\""}),
                     R"({"id":"00000000-0000-4000-8000-00000000000A","start":1.25,"end":3.0,)"
                     R"("text":"Hi \"there\""})");

    TimelineRedactionDetection redaction;
    redaction.id = uuidA;
    redaction.kind = TimelineRedactionKind::apiKey;
    redaction.start = 4;
    redaction.end = 9;
    redaction.region = {0.4, 0.5, 0.2, 0.05};
    redaction.summary = "API key";
    // The preview stays behind: the golden goes from the summary straight to the region.
    redaction.preview = "sk-l...5e9f";
    redaction.confidence = 0.875;
    redaction.origin = TimelineRedactionOrigin::manual;
    expectWireGolden(VexelTimelineRedactionSnapshot::from(redaction),
                     R"({"id":"00000000-0000-4000-8000-00000000000A","kind":"apiKey","start":4.0,)"
                     R"("end":9.0,"summary":"API key",)"
                     R"("region":{"x":0.4,"y":0.5,"width":0.2,"height":0.05},)"
                     R"("confidence":0.875,"origin":"manual"})");

    TimelineZoomSegment zoom;
    zoom.id = uuidB;
    zoom.start = 10;
    zoom.end = 14;
    zoom.source = "agentBeat";
    // A float is not exact here: 0.9f widened to double is about 0.8999999761581421. The golden
    // wants 0.9, so a plain widening on the way to the wire would break it.
    zoom.confidence = 0.9f;
    // The magnification is derived from this region: a view half as wide and high as the frame is
    // enlarged 1 / 0.5 = 2.0 times. With no manual centre set, the zoom is reported as not pinned.
    zoom.region = {0.25, 0.25, 0.5, 0.5};
    expectWireGolden(VexelTimelineZoomSnapshot::from(zoom),
                     R"({"id":"00000000-0000-4000-8000-00000000000B","start":10.0,"end":14.0,)"
                     R"("source":"agentBeat","confidence":0.9,)"
                     R"("region":{"x":0.25,"y":0.25,"width":0.5,"height":0.5},)"
                     R"("pinned":false,"magnification":2.0})");

    expectWireGolden(VexelTimelineChapterSnapshot::from(TimelineChapter{uuidC, 30, "Set-up"}),
                     R"({"id":"00000000-0000-4000-8000-00000000000C","start":30.0,)"
                     R"("title":"Set-up"})");
}

TEST(VexelTimelineItemSnapshots, DecodingWantsEveryRequiredKey) {
    using Kind = DecodingError::Kind;
    // Has all of a clip's keys except the speed and the two optional source texts, so the missing
    // speed is what makes it fail.
    EXPECT_EQ(test::decodingFailure<VexelTimelineClipSnapshot>(
                  R"({"id":"00000000-0000-4000-8000-00000000000A","trackID":"s","start":0,)"
                  R"("end":1,"sourceStart":0,"sourceEnd":1})"),
              Kind::keyNotFound);
    // Here the key exists but its value cannot be read as an id, which is reported as a different
    // kind of failure from a missing key.
    EXPECT_EQ(test::decodingFailure<VexelTimelineChapterSnapshot>(
                  R"({"id":"not a uuid","start":0,"title":"t"})"),
              Kind::dataCorrupted);
    // The two optional members may be given as null. Whole numbers such as 1 are accepted for
    // times, although encoding writes them as 1.0.
    const auto event = decodeJSONText<VexelTimelineAgentEventSnapshot>(
        R"({"id":"00000000-0000-4000-8000-00000000000A","start":1,"end":2,"kind":"beat",)"
        R"("label":"l","toolName":null,"isError":false,"region":null})");
    EXPECT_EQ(event.toolName, std::nullopt);
    EXPECT_EQ(event.region, std::nullopt);
}

// The end on the wire is the later of the start and the stored end, and the start itself when no
// end is stored.
TEST(VexelTimelineAgentEventSnapshot, EndsNeverBeforeItsStart) {
    AgentSessionEvent event;
    event.id = uuidA;
    event.t = 12;
    event.kind = AgentSessionEventKind::toolUse;
    event.label = "Edit file";
    // The detail and the side-chain flag have no key in either golden below.
    event.detail = "not carried";
    event.isSidechain = true;
    // With the start at 12: no end gives 12, an end of 9 is raised to 12, and an end of 15 is
    // kept.
    const std::pair<std::optional<double>, double> ends[] = {{std::nullopt, 12}, {9, 12}, {15, 15}};
    for (const auto& [endT, end] : ends) {
        event.endT = endT;
        EXPECT_EQ(VexelTimelineAgentEventSnapshot::from(event).end, end);
    }
    // The loop leaves the end at 15, its last row, and both goldens rely on that; reordering the
    // rows would change them.
    expectWireGolden(VexelTimelineAgentEventSnapshot::from(event),
                     R"({"id":"00000000-0000-4000-8000-00000000000A","start":12.0,"end":15.0,)"
                     R"("kind":"toolUse","label":"Edit file","isError":false})");
    // The same event with its optional members filled in: the tool name goes before the error flag
    // and the region after it.
    event.kind = AgentSessionEventKind::beat;
    event.toolName = "Bash";
    event.isError = true;
    event.region = RectPayload{0.1, 0.2, 0.3, 0.4};
    expectWireGolden(VexelTimelineAgentEventSnapshot::from(event),
                     R"({"id":"00000000-0000-4000-8000-00000000000A","start":12.0,"end":15.0,)"
                     R"("kind":"beat","label":"Edit file","toolName":"Bash","isError":true,)"
                     R"("region":{"x":0.1,"y":0.2,"width":0.3,"height":0.4}})");
}

// Handed to `from` as the masking function, so the snapshot does not choose by itself how the
// source text is hidden.
std::string privacyMask(std::string_view text) {
    return maskedRedactionPreview(text, TimelineRedactionKind::custom);
}

TEST(VexelTimelineTextReplacementSnapshot, SourceTextTravelsMaskedWithItsLength) {
    TimelineTextReplacementOverlay overlay;
    overlay.id = uuidA;
    overlay.start = 2;
    overlay.end = 6;
    overlay.region = {0.1, 0.1, 0.4, 0.05};
    // A second region on the overlay that the golden leaves out; the one called "region" there is
    // the overlay's own.
    overlay.lockedRegion = TimelineNormalizedRect{0, 0, 1, 1};
    overlay.replacementText = "demo@example.com";
    overlay.confidence = 0.5;
    // No source text has been set yet, so both the masked text and its length are missing from the
    // wire.
    expectWireGolden(VexelTimelineTextReplacementSnapshot::from(overlay, privacyMask),
                     R"({"id":"00000000-0000-4000-8000-00000000000A","start":2.0,"end":6.0,)"
                     R"("replacementText":"demo@example.com",)"
                     R"("region":{"x":0.1,"y":0.1,"width":0.4,"height":0.05},"confidence":0.5})");

    overlay.sourceText = "ada.lovelace@corp.example";
    const std::string wire =
        wireJSONText(VexelTimelineTextReplacementSnapshot::from(overlay, privacyMask));
    // Checked before the full golden, so that a leak of the hidden middle is reported as such,
    // with the whole wire text printed.
    EXPECT_EQ(wire.find("lovelace"), std::string::npos) << wire;
    // The mask keeps the first six and the last six characters around three dots. The length
    // counts the original 25 characters, not the 15 of the masked form.
    EXPECT_EQ(wire, R"({"id":"00000000-0000-4000-8000-00000000000A","start":2.0,"end":6.0,)"
                    R"("sourceText":"ada.lo...xample","sourceTextLength":25,)"
                    R"("replacementText":"demo@example.com",)"
                    R"("region":{"x":0.1,"y":0.1,"width":0.4,"height":0.05},"confidence":0.5})");

    // Too short to show any of it.
    overlay.sourceText = "hunter";
    const auto masked = VexelTimelineTextReplacementSnapshot::from(overlay, privacyMask);
    // Six characters at each end would reveal all of a six-letter word, so the fixed mask replaces
    // it entirely. The true length, 6, is still reported.
    EXPECT_EQ(masked.sourceText, std::string(redactionBulletMask));
    EXPECT_EQ(masked.sourceTextLength, 6);
}

}  // namespace
}  // namespace agent_item_snapshots_tests
}  // namespace vexelo
