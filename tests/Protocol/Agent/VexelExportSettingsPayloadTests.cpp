/*
 * Follows export settings through the agent payload: out as JSON, back in, and into
 * TimelineExportSettings. Decoding checks only presence and types, so a wrong name or frame rate
 * passes it; resolvedSettings then matches the choices against the accepted values and fills
 * missing optionals from the current settings. The static requested takes partial JSON instead and
 * lays the given keys over the current settings. Both refuse with a VexelAgentError of case
 * invalidRequest, whose whole message is pinned here.
 */
#include <gtest/gtest.h>

#include "AgentWireTesting.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelExportSettingsPayload.h"

namespace vexelo {
namespace agent_export_settings_tests {
namespace {

using test::decodingFailure;
using test::expectWireGolden;

// A payload that resolves as it stands. Tests take a fresh copy and change what they are about;
// the optional members stay unset until a test sets them.
VexelExportSettingsPayload mp4At30() {
    return {.container = "mp4",
            .codec = "hevc",
            .fps = 30,
            .quality = "high",
            .resolutionPreset = "fixed720x1280"};
}

TEST(VexelExportSettingsPayload, GoldenWireTexts) {
    expectWireGolden(mp4At30(), R"({"container":"mp4","codec":"hevc","fps":30,"quality":"high",)"
                                R"("resolutionPreset":"fixed720x1280"})");
    VexelExportSettingsPayload full = mp4At30();
    full.customWidth = 1920;
    // Carried as given: the record does not check that a size is positive.
    full.customHeight = -4;
    // A flag set to false is written as false; only an unset one is dropped, so the reader can
    // tell off from not asked.
    full.burnsInSubtitles = false;
    full.writesSubtitleSidecar = true;
    expectWireGolden(full, R"({"container":"mp4","codec":"hevc","fps":30,"quality":"high",)"
                           R"("resolutionPreset":"fixed720x1280","customWidth":1920,)"
                           R"("customHeight":-4,"burnsInSubtitles":false,)"
                           R"("writesSubtitleSidecar":true})");
    EXPECT_NE(full, mp4At30());
}

TEST(VexelExportSettingsPayload, DecodingWantsTheFiveChoicesAndWholeNumbers) {
    using Kind = DecodingError::Kind;
    // A number with a fraction, 30.5, is corrupt data, while text in a number's place is a type
    // mismatch; 30.0 has no fraction and decodes. The last row also shows that the preset name x
    // passes here, because names are only checked when the payload is resolved.
    const std::pair<const char*, std::optional<Kind>> rows[] = {
        {R"({"container":"mov","codec":"h264","fps":30.5,"quality":"low","resolutionPreset":"source"})",
         Kind::dataCorrupted},
        {R"({"container":"mov","codec":"h264","fps":"30","quality":"low","resolutionPreset":"source"})",
         Kind::typeMismatch},
        {R"({"container":"mov","codec":"h264","fps":30,"quality":"low"})", Kind::keyNotFound},
        {R"({"container":"mov","codec":"h264","fps":30,"quality":"low","resolutionPreset":"source",)"
         R"("customWidth":1.5})",
         Kind::dataCorrupted},
        {R"({"container":"mov","codec":"h264","fps":30.0,"quality":"low","resolutionPreset":"x",)"
         R"("customWidth":null,"burnsInSubtitles":null})",
         std::nullopt},
    };
    for (const auto& [text, failure] : rows)
        EXPECT_EQ(decodingFailure<VexelExportSettingsPayload>(text), failure) << text;
}

TEST(VexelExportSettingsPayload, ReportsTheSettingsByName) {
    // Container and codec are not set below, so mov and h264 are the defaults of the settings. The
    // unset customWidth drops out of the text, but both subtitle flags appear with their defaults,
    // true and false.
    TimelineExportSettings settings;
    settings.fps = TimelineExportFPS::fps30;
    settings.quality = TimelineExportQuality::medium;
    settings.resolutionPreset = TimelineExportResolutionPreset::fixed720x1280;
    settings.customHeight = 900;
    EXPECT_EQ(wireJSONText(VexelExportSettingsPayload::from(settings)),
              R"({"container":"mov","codec":"h264","fps":30,"quality":"medium",)"
              R"("resolutionPreset":"fixed720x1280","customHeight":900,"burnsInSubtitles":true,)"
              R"("writesSubtitleSidecar":false})");
}

TEST(VexelExportSettingsPayload, ResolvingRefusesTheFirstUnsupportedChoice) {
    struct Row {
        const char* name;
        void (*spoil)(VexelExportSettingsPayload&);
        const char* message;
    };
    // The first two rows carry two faults each and expect the message for the earlier one, which
    // fixes the order container, codec, frame rate. The frame rate 4294967326 is 2^32 + 30: cut to
    // 32 bits it would become 30 and be accepted, so it must be compared at full width. Names are
    // matched with case, as MP4 shows, and the list of accepted values is part of the message.
    const Row rows[] = {
        {"container in capitals, codec bad too",
         [](VexelExportSettingsPayload& p) { p.container = "MP4", p.codec = "vp9"; },
         "Unsupported export container 'MP4'. Accepted values: mov, mp4."},
        {"codec before frame rate",
         [](VexelExportSettingsPayload& p) { p.codec = "vp9", p.fps = 25; },
         "Unsupported export codec 'vp9'. Accepted values: h264, hevc."},
        {"frame rate 25", [](VexelExportSettingsPayload& p) { p.fps = 25; },
         "Unsupported export FPS '25'. Accepted values: 24, 30, 60."},
        {"negative frame rate", [](VexelExportSettingsPayload& p) { p.fps = -30; },
         "Unsupported export FPS '-30'. Accepted values: 24, 30, 60."},
        {"frame rate past 32 bits", [](VexelExportSettingsPayload& p) { p.fps = 4294967326; },
         "Unsupported export FPS '4294967326'. Accepted values: 24, 30, 60."},
        {"quality", [](VexelExportSettingsPayload& p) { p.quality = "best"; },
         "Unsupported export quality 'best'. Accepted values: low, medium, high."},
        {"resolution 4k", [](VexelExportSettingsPayload& p) { p.resolutionPreset = "4k"; },
         "Unsupported export resolution preset '4k'. Accepted values: source, "
         "aspect720p, aspect1080p, aspect1440p, aspect2160p, fixed1920x1080, fixed1280x720, "
         "fixed1080x1920, fixed720x1280, fixed1440x1080, fixed1080x1080, custom."},
    };
    const TimelineExportSettings current;
    for (const Row& row : rows) {
        // A new copy for each row, so that one row's damage does not reach the next.
        VexelExportSettingsPayload payload = mp4At30();
        row.spoil(payload);
        try {
            payload.resolvedSettings(current);
            ADD_FAILURE() << row.name << " resolved";
        } catch (const VexelAgentError& e) {
            EXPECT_EQ(e.kind(), VexelAgentError::Case::invalidRequest) << row.name;
            EXPECT_EQ(e.errorDescription(), row.message) << row.name;
        }
    }
}

TEST(VexelExportSettingsPayload, ResolvingTakesWhatIsLeftOutFromTheCurrentSettings) {
    TimelineExportSettings current;
    current.customWidth = 1280;
    current.customHeight = 720;
    current.burnsInSubtitles = true;
    current.writesSubtitleSidecar = true;

    // This payload sets none of the four optionals, so the sizes and subtitle flags must come from
    // current, while the five choices come from the payload.
    VexelExportSettingsPayload payload = mp4At30();
    TimelineExportSettings resolved = payload.resolvedSettings(current);
    EXPECT_EQ(resolved.container, TimelineExportContainer::mp4);
    EXPECT_EQ(resolved.codec, TimelineExportCodec::hevc);
    EXPECT_EQ(resolved.fps, TimelineExportFPS::fps30);
    EXPECT_EQ(resolved.quality, TimelineExportQuality::high);
    EXPECT_EQ(resolved.resolutionPreset, TimelineExportResolutionPreset::fixed720x1280);
    EXPECT_EQ(resolved.customWidth, 1280);
    EXPECT_EQ(resolved.customHeight, 720);
    EXPECT_TRUE(resolved.burnsInSubtitles);
    EXPECT_TRUE(resolved.writesSubtitleSidecar);

    // A custom size is taken with any preset; false turns burning in off.
    payload.resolutionPreset = "source";
    payload.customWidth = 1920;
    payload.burnsInSubtitles = false;
    resolved = payload.resolvedSettings(current);
    EXPECT_EQ(resolved.resolutionPreset, TimelineExportResolutionPreset::source);
    EXPECT_EQ(resolved.customWidth, 1920);
    EXPECT_FALSE(resolved.burnsInSubtitles);

    // The settings hold 32-bit sizes: a larger one stops at the end of that range, never wraps.
    payload.customWidth = 5'000'000'000;
    // Wrapping would turn 5,000,000,000 into 705,032,704, a believable size; the checks below want
    // 2,147,483,647 and -2,147,483,648 instead.
    payload.customHeight = -5'000'000'000;
    resolved = payload.resolvedSettings(current);
    EXPECT_EQ(resolved.customWidth, std::numeric_limits<int>::max());
    EXPECT_EQ(resolved.customHeight, std::numeric_limits<int>::min());
}

// An agent names only what it wants changed; the rest comes from the project's settings.
TEST(VexelExportSettingsPayload, RequestedKeysGoOverTheCurrentSettings) {
    TimelineExportSettings current;
    current.container = TimelineExportContainer::mp4;
    current.fps = TimelineExportFPS::fps30;
    current.customWidth = 1280;
    current.burnsInSubtitles = false;
    // Null counts as not asked, so customWidth stays 1280 rather than being cleared, and a key
    // that is no setting is skipped without an error.
    const VexelExportSettingsPayload asked = VexelExportSettingsPayload::requested(
        JSON::parse(R"({"fps":24,"quality":"high","customWidth":null,"extra":"ignored"})"),
        current);
    VexelExportSettingsPayload expected = VexelExportSettingsPayload::from(current);
    expected.fps = 24;
    expected.quality = "high";
    EXPECT_EQ(asked, expected);
    // An empty object asks for nothing and gives back the current settings unchanged.
    EXPECT_EQ(VexelExportSettingsPayload::requested(JSON::object(), current),
              VexelExportSettingsPayload::from(current));
    // A whole number written with a point is still whole.
    EXPECT_EQ(VexelExportSettingsPayload::requested(JSON::parse(R"({"fps":60.0})"), current).fps,
              60);

    // A wrong type is refused with a message that names the key, not with a DecodingError. The
    // last row is refused as a whole, because its top level is an array.
    const std::pair<const char*, const char*> refusals[] = {
        {R"({"codec":5})", "Export setting 'codec' must be text."},
        {R"({"fps":"30"})", "Export setting 'fps' must be a whole number."},
        {R"({"customHeight":720.5})", "Export setting 'customHeight' must be a whole number."},
        {R"({"writesSubtitleSidecar":"yes"})",
         "Export setting 'writesSubtitleSidecar' must be true or false."},
        {R"([30])", "settings must be an object of export settings, such as {\"fps\": 30}."},
    };
    for (const auto& [given, message] : refusals) {
        try {
            VexelExportSettingsPayload::requested(JSON::parse(given), current);
            ADD_FAILURE() << given << " was taken";
        } catch (const VexelAgentError& e) {
            EXPECT_EQ(e.kind(), VexelAgentError::Case::invalidRequest) << given;
            EXPECT_EQ(e.errorDescription(), message) << given;
        }
    }
}

}  // namespace
}  // namespace agent_export_settings_tests
}  // namespace vexelo
