/*
 * Checks that normalising a project replaces NaN and infinities in fields that no range rule
 * covers, and that the session text can then be written. A table pairs a function that sets such a
 * field with one that reads it back. Three tests run over that table: one bad value at a time, an
 * ordinary value, and the rows applied together to one project. A field added as a new row is
 * therefore covered by all three.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineSessionWriter.h"

namespace vexelo {
namespace timeline_project_finite_numbers_tests {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// Whether every number anywhere in `json` is finite.
bool everyNumberFinite(const JSON& json) {
    // Integers need no test, because only floating-point numbers can be NaN or infinite.
    if (json.is_number_float()) return std::isfinite(json.get<double>());
    // Arrays and objects are walked recursively, an object yielding its values; an empty one
    // counts as finite.
    if (json.is_structured())
        for (const auto& element : json)
            if (!everyNumberFinite(element)) return false;
    return true;
}

// Duration, source duration and out point agree, so the times the rows use, from 1 to 3 seconds,
// lie inside the project.
TimelineProject tenSecondProject() {
    TimelineProject p;
    p.duration = p.sourceDuration = p.outPoint = 10;
    p.backgroundSettings = TimelineBackgroundSettings::defaultValue();
    return p;
}

// Wraps a style in an annotation that runs from second 1 to second 3. The style is taken by value,
// so moving it into the variant leaves the caller's own object alone.
TimelineAnnotation titleCard(TitleCardStyle style) {
    TimelineAnnotation a;
    a.id = Uuid::random();
    a.kind.value = std::move(style);
    a.startTime = 1;
    a.endTime = 3;
    return a;
}

TimelineAnnotationPreset titleCardPreset(TimelineTitleCardPresetStyle style) {
    TimelineAnnotationPreset preset;
    preset.id = Uuid::random();
    preset.name = "Look";
    preset.kind.value = std::move(style);
    return preset;
}

// A field the range rules never clamped, set to a value that is not finite, and where to read
// it back after normalisation.
struct NonFiniteFieldRow {
    const char* name;
    // Setters that fill a list assign the whole list instead of appending, so the row's record
    // sits at index 0, where its reader looks.
    std::function<void(TimelineProject&, double)> set;
    std::function<double(const TimelineProject&)> read;
};

std::vector<NonFiniteFieldRow> nonFiniteFieldRows() {
    return {
        {"chapter start",
         [](TimelineProject& p, double v) {
             p.chapters = {{Uuid::random(), v, "Intro"}};
         },
         [](const TimelineProject& p) { return p.chapters[0].start; }},
        {"zoom transition duration",
         [](TimelineProject& p, double v) { p.zoomSettings.transitionDuration = v; },
         [](const TimelineProject& p) { return p.zoomSettings.transitionDuration; }},
        {"media duration",
         [](TimelineProject& p, double v) {
             TimelineMediaItem item;
             item.id = Uuid::random();
             item.relativePath = "assets/media/take.mov";
             item.duration = v;
             p.mediaLibrary = {item};
         },
         [](const TimelineProject& p) { return p.mediaLibrary.at(0).duration; }},
        {"media import date",
         [](TimelineProject& p, double v) {
             TimelineMediaItem item;
             item.id = Uuid::random();
             item.relativePath = "assets/media/take.mov";
             item.importedAt.timeIntervalSinceReferenceDate = v;
             p.mediaLibrary = {item};
         },
         [](const TimelineProject& p) {
             return p.mediaLibrary.at(0).importedAt.timeIntervalSinceReferenceDate;
         }},
        {"sound-effect master volume",
         [](TimelineProject& p, double v) { p.soundEffectsSettings.masterVolume = v; },
         [](const TimelineProject& p) { return p.soundEffectsSettings.masterVolume; }},
        {"sound-effect category volume",
         [](TimelineProject& p, double v) {
             // Indexing creates the category's entry if it is missing. The reader gets a const
             // project and so uses at, which throws if normalising dropped the entry.
             p.soundEffectsSettings.categorySettings[SoundEffectCategory::click].volume = v;
         },
         [](const TimelineProject& p) {
             return p.soundEffectsSettings.categorySettings.at(SoundEffectCategory::click).volume;
         }},
        {"preset style font size",
         [](TimelineProject& p, double v) {
             TimelineTitleCardPresetStyle style;
             style.fontSize = v;
             p.annotationPresets = {titleCardPreset(style)};
         },
         [](const TimelineProject& p) {
             // std::get throws if the preset no longer holds a title card style, so a changed kind
             // fails the test as well.
             return std::get<TimelineTitleCardPresetStyle>(p.annotationPresets.at(0).kind.value)
                 .fontSize;
         }},
        {"annotation style corner radius",
         [](TimelineProject& p, double v) {
             TitleCardStyle style;
             style.text = "Hello";
             style.cornerRadius = v;
             p.annotations = {titleCard(style)};
         },
         [](const TimelineProject& p) {
             return std::get<TitleCardStyle>(p.annotations[0].kind.value).cornerRadius;
         }},
        {"annotation style colour",
         [](TimelineProject& p, double v) {
             TitleCardStyle style;
             style.text = "Hello";
             // One bad channel is enough here: the repair has to reach into the colour nested in
             // the style, not just the style's plain numbers.
             style.textColor.g = v;
             p.annotations = {titleCard(style)};
         },
         [](const TimelineProject& p) {
             return std::get<TitleCardStyle>(p.annotations[0].kind.value).textColor.g;
         }},
        {"agent clock offset", [](TimelineProject& p, double v) { p.agentClockOffset = v; },
         [](const TimelineProject& p) { return p.agentClockOffset; }},
        {"pointer sample position",
         [](TimelineProject& p, double v) {
             TimelineCursorSample sample;
             sample.t = 1;
             sample.x = v;
             p.cursorSamples = RecordedLane<TimelineCursorSample>({sample});
         },
         [](const TimelineProject& p) { return p.cursorSamples[0].x; }},
    };
}

TEST(TimelineProjectFiniteNumbers, EveryUnclampedFieldBecomesFiniteAndSaves) {
    for (const NonFiniteFieldRow& row : nonFiniteFieldRows()) {
        // NaN compares false against any bound, so a plain range comparison can let it through,
        // while the infinities fall outside on opposite sides. That is why all three are tried.
        for (double bad : {notANumber, infinite, -infinite}) {
            SCOPED_TRACE(std::string(row.name) + " = " + std::to_string(bad));
            TimelineProject p = tenSecondProject();
            row.set(p, bad);
            const TimelineProject n = p.normalized(nullptr);
            EXPECT_TRUE(std::isfinite(row.read(n)));
            std::string text;
            // Fatal on a throw, because text would stay empty and the parse below would then fail
            // on it.
            ASSERT_NO_THROW(text = timelineSessionFileText(n));
            EXPECT_TRUE(everyNumberFinite(JSON::parse(text)));
            // A NaN that survived in a compared field would show here too, since NaN is unequal
            // even to itself.
            EXPECT_EQ(n.normalized(nullptr), n) << "a second pass changes nothing";
        }
    }
}

TEST(TimelineProjectFiniteNumbers, FiniteValuesAreKeptAsTheyAre) {
    for (const NonFiniteFieldRow& row : nonFiniteFieldRows()) {
        TimelineProject p = tenSecondProject();
        // 0.25 is exact in binary and acceptable to all the rows, so strict equality shows that an
        // ordinary value passes through neither rounded nor replaced.
        row.set(p, 0.25);
        EXPECT_EQ(row.read(p.normalized(nullptr)), 0.25) << row.name;
    }
}

TEST(TimelineProjectFiniteNumbers, AFieldThatIsNotFiniteTakesAFreshRecordsValue) {
    TimelineProject p = tenSecondProject();
    p.zoomSettings.transitionDuration = notANumber;
    p.soundEffectsSettings.masterVolume = infinite;
    const TimelineProject n = p.normalized(nullptr);
    // Compared with a newly built record rather than a literal, so the expectation follows the
    // default if that changes. An infinity is replaced by the default just as NaN is.
    EXPECT_EQ(n.zoomSettings.transitionDuration, TimelineZoomSettings{}.transitionDuration);
    EXPECT_EQ(n.soundEffectsSettings.masterVolume, SoundEffectsSettings{}.masterVolume);
}

TEST(TimelineProjectFiniteNumbers, PointerSamplesKeepTheirStorageWhenAllAreFinite) {
    TimelineProject p = tenSecondProject();
    TimelineCursorSample sample;
    sample.t = 1;
    p.cursorSamples = RecordedLane<TimelineCursorSample>({sample, sample});
    const TimelineProject n = p.normalized(nullptr);
    // With nothing to repair, the result must point at the same storage, which spares a copy of a
    // long recording. Rewriting the lane unconditionally would still give equal samples but fail
    // here.
    EXPECT_TRUE(n.cursorSamples.sharesStorageWith(p.cursorSamples));
}

// Every listed field not finite at once, in a project that also has lanes: the whole file the
// normalised project writes holds finite numbers only.
TEST(TimelineProjectFiniteNumbers, RichProjectWritesOnlyFiniteNumbers) {
    TimelineProject p = tenSecondProject();
    const auto rows = nonFiniteFieldRows();
    // Rows at even positions get minus infinity and those at odd positions NaN: the chapter start
    // at 0 becomes -infinity, the transition duration at 1 NaN.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].set(p, i % 2 ? notANumber : -infinite);
    TimelineZoomSegment zoom;
    zoom.id = Uuid::random();
    // Neither end of the segment is usable. The test leaves open what becomes of the segment and
    // asks only that no bad number reaches the text.
    zoom.start = notANumber;
    zoom.end = infinite;
    p.zoomSegments = {zoom};
    // The master volume and playhead are not in the table, so they are set by hand to have them in
    // the written file too.
    p.masterVolume = notANumber;
    p.playhead = infinite;
    const TimelineProject n = p.normalized(nullptr);
    std::string text;
    ASSERT_NO_THROW(text = timelineSessionFileText(n));
    EXPECT_TRUE(everyNumberFinite(JSON::parse(text)));
}

}  // namespace
}  // namespace timeline_project_finite_numbers_tests
}  // namespace vexelo
