/*
 * Exercises the JSON form of media items, their capture metadata and their telemetry, then their
 * equality, hashing and copying. Several tests start from the one minimal JSON text built by
 * mediaItem, so changing that text shifts what they expect. Full telemetry comes from
 * sampleTelemetry, which draws random ids; comparisons therefore work on one sample and its
 * copies, never on the results of two separate calls.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineMediaItem.h"

namespace vexelo {
namespace {

constexpr const char* idText = "6A1F2B3C-4D5E-4F60-8172-8394A5B6C7D8";

// Builds the JSON text of an item with five base keys. Further members go in extra without a
// leading comma; the comma is added only when extra is not empty, since a trailing one would not
// parse.
std::string mediaItem(const std::string& extra) {
    return std::string(R"({"id":")") + idText +
           R"(","kind":"imported","displayName":"Demo","duration":12.5,"importedAt":700000000.25)" +
           (extra.empty() ? "" : ",") + extra + "}";
}

// The minimal item with one key's JSON text replaced.
std::string withKey(const std::string& key, const std::string& valueText) {
    // Going through the parsed object replaces the key's value, where appending text would leave
    // the key in twice. valueText must itself be JSON, so a string has to bring its own quotes.
    JSON j = JSON::parse(mediaItem(""));
    j[key] = JSON::parse(valueText);
    return j.dump();
}

// Returns the kind of the DecodingError that the text raises. Any other exception passes through
// to the calling test.
DecodingError::Kind errorKindOf(const std::string& text) {
    try {
        decodeJSONText<TimelineMediaItem>(text);
    } catch (const DecodingError& e) {
        return e.kind;
    }
    // The recorded failure is what marks the test. The kind returned below only completes the
    // function, and could even match a case that expects dataCorrupted.
    ADD_FAILURE() << "decoded without error: " << text;
    return DecodingError::Kind::dataCorrupted;
}

const char* emptyTelemetry =
    R"({"cursorSamples":[],"clickEvents":[],"scrollEvents":[],"keystrokeEvents":[],"contextEvents":[],"ideEvents":[],"browserEvents":[]})";

// Gives each of the seven arrays an entry, so that a round trip or a copy has something to lose in
// all of them.
TimelineMediaTelemetry sampleTelemetry() {
    TimelineMediaTelemetry t;
    // The second sample leaves out its cursor kind and gets the default, which the round-trip test
    // expects to see written as "arrow".
    t.cursorSamples = {{0.5, 0.1, 0.2, 1, SyntheticCursorKind::ibeam}, {0.6, 0.1, 0.2, 0.5}};
    t.clickEvents = {{0.55, 0.1, 0.2}};
    t.scrollEvents = {{Uuid::random(), 1, 0, -3, 0, -42.5, true, 2, 0}};
    t.keystrokeEvents = {{Uuid::random(), 2, 1, "\u2318S", true}};
    t.contextEvents = {{Uuid::random(), 0, std::nullopt, "Editor", "ide", "main.cpp"}};
    IDERecordedEventPayload ide;
    ide.t = 3;
    ide.type = "cursorMove";
    ide.cursorLine = 12;
    ide.isFocused = true;
    t.ideEvents = {ide};
    BrowserRecordedEventPayload browser;
    browser.schemaVersion = 1;
    browser.source = "vexel.chrome";
    browser.type = "event";
    browser.eventType = "click";
    browser.t = 4;
    t.browserEvents = {browser};
    return t;
}

TEST(TimelineMediaItem, MinimalItemReadsAndWritesOnlyItsRequiredKeys) {
    auto item = decodeJSONText<TimelineMediaItem>(mediaItem(""));
    EXPECT_EQ(item.id.uuidString(), idText);
    EXPECT_EQ(item.kind, TimelineMediaItemKind::imported);
    EXPECT_EQ(item.importedAt, Date{700000000.25});
    EXPECT_FALSE(item.relativePath);
    EXPECT_FALSE(item.originalFilename);
    EXPECT_FALSE(item.naturalWidth);
    EXPECT_FALSE(item.naturalHeight);
    EXPECT_FALSE(item.captureMetadata);
    EXPECT_FALSE(item.telemetry);
    // Unset optionals leave no key behind, so the output equals the input.
    EXPECT_EQ(encodeJSON(item), JSON::parse(mediaItem("")));

    // For these optional fields an explicit null reads the same as a missing key.
    auto nulls = decodeJSONText<TimelineMediaItem>(
        mediaItem(R"("naturalWidth":null,"telemetry":null,"relativePath":null)"));
    EXPECT_EQ(nulls, item);

    auto epoch = decodeJSONText<TimelineMediaItem>(
        R"({"id":"6A1F2B3C-4D5E-4F60-8172-8394A5B6C7D8","kind":"primary","displayName":"","duration":-1,"importedAt":0})");
    // The stored number counts seconds from the start of 2001 in UTC, so 0 lies 978307200 seconds
    // after the 1970 epoch.
    EXPECT_EQ(epoch.importedAt.timeIntervalSince1970(), 978307200.0);
    EXPECT_EQ(epoch.duration, -1);  // read as it stands
}

TEST(TimelineMediaItem, FullItemRoundTrips) {
    std::string text = mediaItem(
        R"("relativePath":"assets/media/demo.mov","originalFilename":"demo.mov","naturalWidth":5120,"naturalHeight":2880,"captureMetadata":{"width":5000000000,"height":1440,"frameRate":59.94,"sourceType":"display"})");
    auto item = decodeJSONText<TimelineMediaItem>(text);
    EXPECT_EQ(item.relativePath, "assets/media/demo.mov");
    EXPECT_EQ(item.captureMetadata->width, 5000000000);  // 64-bit pixel counts
    EXPECT_EQ(encodeJSON(item), JSON::parse(text));

    item.telemetry = sampleTelemetry();
    JSON written = encodeJSON(item);
    // Compares a fresh decode with the item in memory, so a field dropped by either direction
    // shows up as a difference.
    EXPECT_EQ(decodeJSON<TimelineMediaItem>(written), item);
    EXPECT_EQ(written["telemetry"]["cursorSamples"][1]["kind"], "arrow");
}

TEST(TimelineMediaItem, PathsAreKeptAsRead) {
    // Opening a file resolves the path inside the package; the record does not judge it.
    auto item = decodeJSONText<TimelineMediaItem>(mediaItem(R"("relativePath":"../outside.mov")"));
    EXPECT_EQ(item.relativePath, "../outside.mov");
    EXPECT_EQ(encodeJSON(item)["relativePath"], "../outside.mov");
}

TEST(TimelineMediaItem, RejectsBadRecords) {
    struct Case {
        const char* name;
        std::string json;
        DecodingError::Kind kind;
    };
    // A missing key gives keyNotFound, whereas a key holding null where an array is required gives
    // valueNotFound. An error inside a nested record keeps its own kind: the browser event with
    // only a schemaVersion makes the whole item fail with keyNotFound. Raw values are matched with
    // regard to case, so "Primary" is as unknown as "movie".
    const Case cases[] = {
        {"unknown kind", withKey("kind", R"("movie")"), DecodingError::Kind::dataCorrupted},
        {"kind with a capital", withKey("kind", R"("Primary")"),
         DecodingError::Kind::dataCorrupted},
        {"no importedAt",
         std::string(R"({"id":")") + idText +
             R"(","kind":"primary","displayName":"a","duration":1})",
         DecodingError::Kind::keyNotFound},
        {"text duration", withKey("duration", R"("12")"), DecodingError::Kind::typeMismatch},
        {"malformed id", withKey("id", R"("not-a-uuid")"), DecodingError::Kind::dataCorrupted},
        {"fractional width", mediaItem(R"("naturalWidth":1.5)"),
         DecodingError::Kind::dataCorrupted},
        {"metadata without height", mediaItem(R"("captureMetadata":{"width":1})"),
         DecodingError::Kind::keyNotFound},
        {"telemetry without ideEvents",
         mediaItem(
             R"("telemetry":{"cursorSamples":[],"clickEvents":[],"scrollEvents":[],"keystrokeEvents":[],"contextEvents":[],"browserEvents":[]})"),
         DecodingError::Kind::keyNotFound},
        {"telemetry with a null array",
         mediaItem(
             R"("telemetry":{"cursorSamples":null,"clickEvents":[],"scrollEvents":[],"keystrokeEvents":[],"contextEvents":[],"ideEvents":[],"browserEvents":[]})"),
         DecodingError::Kind::valueNotFound},
        {"bad browser event in telemetry",
         mediaItem(
             R"("telemetry":{"cursorSamples":[],"clickEvents":[],"scrollEvents":[],"keystrokeEvents":[],"contextEvents":[],"ideEvents":[],"browserEvents":[{"schemaVersion":1}]})"),
         DecodingError::Kind::keyNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(errorKindOf(c.json), c.kind) << c.name;
}

TEST(TimelineMediaTelemetry, EmptyArraysAreAlwaysWritten) {
    auto t = decodeJSONText<TimelineMediaTelemetry>(emptyTelemetry);
    // Unlike the optional item fields, these arrays have no absent state: an empty one is still
    // written as a key, and reading demands that key.
    EXPECT_EQ(t, TimelineMediaTelemetry{});
    EXPECT_EQ(encodeJSON(TimelineMediaTelemetry{}), JSON::parse(emptyTelemetry));
}

TEST(TimelineMediaCaptureMetadata, OptionalsStayAbsent) {
    auto m = decodeJSONText<TimelineMediaCaptureMetadata>(R"({"width":1920,"height":1080})");
    EXPECT_EQ(m, (TimelineMediaCaptureMetadata{1920, 1080, std::nullopt, std::nullopt}));
    EXPECT_EQ(encodeJSON(m), JSON::parse(R"({"width":1920,"height":1080})"));
}

TEST(TimelineMediaItem, EqualityAndHash) {
    auto item = decodeJSONText<TimelineMediaItem>(mediaItem(""));
    auto withTelemetry = item;
    // Telemetry that is present but empty differs from no telemetry at all, in equality and in the
    // hash.
    withTelemetry.telemetry = TimelineMediaTelemetry{};
    EXPECT_NE(item, withTelemetry);
    EXPECT_NE(hashValue(item), hashValue(withTelemetry));

    withTelemetry.telemetry = sampleTelemetry();
    auto copy = withTelemetry;
    EXPECT_EQ(copy, withTelemetry);
    EXPECT_EQ(hashValue(copy), hashValue(withTelemetry));

    // Changing one recorded value deep inside the telemetry makes the items differ.
    copy.telemetry->cursorSamples.mutableElements()[1].activity = 0.4;
    EXPECT_NE(copy, withTelemetry);
    EXPECT_NE(hashValue(copy), hashValue(withTelemetry));
    // Restoring the copy first leaves the cleared browser time below as the only difference.
    copy = withTelemetry;
    copy.telemetry->browserEvents.mutableElements()[0].t.reset();
    EXPECT_NE(copy, withTelemetry);
}

TEST(TimelineMediaItemKind, CasesAndRawValues) {
    EXPECT_EQ(allCases<TimelineMediaItemKind>(),
              (std::vector{TimelineMediaItemKind::primary, TimelineMediaItemKind::imported,
                           TimelineMediaItemKind::segment}));
    EXPECT_EQ(rawValue(TimelineMediaItemKind::segment), "segment");
    EXPECT_EQ(enumFromRawValue<TimelineMediaItemKind>("segment"), TimelineMediaItemKind::segment);
    EXPECT_FALSE(enumFromRawValue<TimelineMediaItemKind>("Segment"));
}

TEST(TimelineMediaItem, CopiesShareRecordedArrays) {
    // Copies share one buffer for each recorded array, so copying an item does not duplicate its
    // recordings. Each check below covers a single array, which means a newly added array needs a
    // line of its own.
    TimelineMediaItem item;
    item.telemetry = sampleTelemetry();
    TimelineMediaItem copy = item;
    const auto& a = *item.telemetry;
    const auto& b = *copy.telemetry;
    EXPECT_TRUE(a.cursorSamples.sharesStorageWith(b.cursorSamples));
    EXPECT_TRUE(a.clickEvents.sharesStorageWith(b.clickEvents));
    EXPECT_TRUE(a.scrollEvents.sharesStorageWith(b.scrollEvents));
    EXPECT_TRUE(a.keystrokeEvents.sharesStorageWith(b.keystrokeEvents));
    EXPECT_TRUE(a.contextEvents.sharesStorageWith(b.contextEvents));
    EXPECT_TRUE(a.ideEvents.sharesStorageWith(b.ideEvents));
    EXPECT_TRUE(a.browserEvents.sharesStorageWith(b.browserEvents));

    // A change to the copy leaves the original untouched.
    copy.telemetry->clickEvents.push_back({9, 0.5, 0.5});
    // The copy must get its own buffer before push_back writes; writing into the shared one would
    // raise both counts to 2.
    EXPECT_EQ(item.telemetry->clickEvents.size(), 1u);
    EXPECT_EQ(copy.telemetry->clickEvents.size(), 2u);
}

}  // namespace
}  // namespace vexelo
