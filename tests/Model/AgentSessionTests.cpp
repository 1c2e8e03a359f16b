/*
 * Checks how agent session events and their envelope travel between C++ values, JSON text and a
 * file in a package directory. The builders at the top give two starting points: JSON text reduced
 * to what the decoder demands, and C++ values with their optional fields filled in. Most tests
 * take one of these, change a single thing, and expect either an equal value back or a
 * DecodingError on reading and an EncodingError on writing. The merge test compares plain event
 * lists in memory. The fixture tests near the end write to a real temporary directory, so they
 * also check what is left on disk after a failure.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/AgentSession.h"

namespace vexelo {
namespace {

// The letters are upper case because ids are written that way: the letter-case test compares
// encoder output with this exact text.
constexpr const char* eventID = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// The extra text goes in just before the closing brace, so it must bring its own leading comma:
// passing ,"endT":null ends the object with "sourceUUID":"vexelo-beat:ABC","endT":null}.
std::string minimalEventJSON(const std::string& extra = "") {
    return std::string(R"({"id":")") + eventID +
           R"(","t":1.5,"kind":"beat","label":"Open file","isError":false,"isSidechain":false,)"
           R"("depth":0,"sourceUUID":"vexelo-beat:ABC")" +
           extra + "}";
}

// The events argument is the inside of the array without brackets: empty text gives [], and
// several events must be joined by commas. As with the event builder, extra text starts with a
// comma.
std::string envelopeJSON(const std::string& events, const std::string& extra = "") {
    return R"({"schemaVersion":1,"tool":"vexelo-performer","sessionID":"S1",)"
           R"("recordingStartedAt":"2025-03-14T09:26:53.589Z","clockOffset":0,"events":[)" +
           events + "]" + extra + "}";
}

// Each call returns the same id, time and sourceUUID, so a test that needs distinct events has to
// reassign them.
AgentSessionEvent fullEvent() {
    AgentSessionEvent e;
    e.id = *Uuid::fromString(eventID);
    e.t = 2.25;
    e.endT = 4.5;
    e.kind = AgentSessionEventKind::fileEdit;
    e.label = "Edit main.cpp";
    e.detail = "int main() {}";
    e.toolName = "Edit";
    e.filePath = "/src/main.cpp";
    e.exitCode = 1;
    e.isError = true;
    e.isSidechain = true;
    e.depth = 2;
    // Larger than 32 bits can hold, so a count narrowed on its way through JSON would come back
    // different and fail the round trip.
    e.tokensIn = 5'000'000'000;
    e.tokensOut = 12;
    e.sourceUUID = "entry-1";
    e.parentUUID = "entry-0";
    e.point = PointPayload{0.25, 0.75};
    e.region = RectPayload{0.1, 0.2, 0.3, 0.4};
    e.cursorKind = SyntheticCursorKind::ibeam;
    e.action = "type";
    e.windowKey = "com.example.editor#1";
    e.scriptBeatID = "beat-3";
    e.targetDurationSeconds = 3;
    return e;
}

// Gives two events that still share the sourceUUID "entry-1". Since the file test reads back an
// equal envelope, writing does not merge events by source.
AgentSessionEnvelope fullEnvelope() {
    AgentSessionEnvelope env;
    env.tool = "claude-code";
    env.toolVersion = "1.2.3";
    env.sessionID = "session-42";
    env.sessionTitle = "Fix the parser";
    env.cwd = "/home/me/project";
    env.gitBranch = "main";
    env.recordingStartedAt = "2025-03-14T09:26:53.589Z";
    env.clockOffset = -1.25;
    env.events = {fullEvent(), fullEvent()};
    env.events[1].id = Uuid::random();
    // The first event keeps 2.25, so the list is already in time order. The file tests depend on
    // that: writing sorts by time, and an unsorted list would not read back equal.
    env.events[1].t = 3;
    return env;
}

// The top-level keys in the order the pretty-printed text holds them.
std::vector<std::string> keysInWrittenOrder(const std::string& text) {
    // Relies on an indent of two spaces. Only a top-level key has its quote right after a newline
    // and two spaces; deeper lines have more spaces there and do not match.
    std::vector<std::string> keys;
    std::size_t at = 0;
    while ((at = text.find("\n  \"", at)) != std::string::npos) {
        // Skips the newline, both spaces and the quote. For a text starting {, newline, two
        // spaces, "depth", the match is at 1, the key starts at 5 and runs up to the next quote.
        at += 4;
        keys.push_back(text.substr(at, text.find('"', at) - at));
    }
    return keys;
}

// Pins the spelling and the order of the kinds. The spelling is what JSON documents hold, so
// renaming a value would make existing documents undecodable.
TEST(AgentSessionEventKind, FifteenRawValuesInOrder) {
    const std::vector<std::string_view> expected = {
        "sessionStart",  "prompt",      "assistantTurn", "toolUse",    "fileEdit",
        "subagentStart", "subagentEnd", "decision",      "modeChange", "todoUpdate",
        "error",         "hookBlock",   "beat",          "windowTake", "sessionEnd"};
    std::vector<std::string_view> raw;
    for (auto k : allCases<AgentSessionEventKind>()) {
        raw.push_back(rawValue(k));
        // Looking up the text of a kind must lead back to that kind, which also rules out two
        // kinds sharing one text.
        EXPECT_EQ(enumFromRawValue<AgentSessionEventKind>(rawValue(k)), k);
    }
    EXPECT_EQ(raw, expected);
    // Lookup is exact about letter case: "beat" and "windowTake" are known, these spellings give
    // no value.
    EXPECT_FALSE(enumFromRawValue<AgentSessionEventKind>("Beat"));
    EXPECT_FALSE(enumFromRawValue<AgentSessionEventKind>("windowtake"));
}

// An absent optional has to stay absent when written: its key is left out, not written as null.
TEST(AgentSessionEvent, MinimalEventWritesOnlyRequiredKeysSorted) {
    auto e = decodeJSONText<AgentSessionEvent>(minimalEventJSON());
    EXPECT_FALSE(e.endT || e.detail || e.exitCode || e.point || e.region || e.cursorKind ||
                 e.targetDurationSeconds);
    std::string text = packageJSONText(encodeJSON(e));
    EXPECT_EQ(keysInWrittenOrder(text),
              (std::vector<std::string>{"depth", "id", "isError", "isSidechain", "kind", "label",
                                        "sourceUUID", "t"}));
    // A plain text search is enough here because no key or value of the minimal event contains
    // these letters.
    EXPECT_EQ(text.find("null"), std::string::npos);
}

// The checks on single keys pin the JSON shape itself. A round trip alone would also pass if
// encoder and decoder agreed on a wrong shape.
TEST(AgentSessionEvent, EveryFieldSurvivesARoundTrip) {
    AgentSessionEvent e = fullEvent();
    JSON j = encodeJSON(e);
    EXPECT_EQ(j["point"], JSON::parse(R"({"x":0.25,"y":0.75})"));
    EXPECT_EQ(j["region"], JSON::parse(R"({"x":0.1,"y":0.2,"width":0.3,"height":0.4})"));
    EXPECT_EQ(j["cursorKind"], "ibeam");
    EXPECT_EQ(j["kind"], "fileEdit");
    EXPECT_EQ(j["tokensIn"], 5'000'000'000);
    EXPECT_EQ(decodeJSON<AgentSessionEvent>(j), e);
    // Equal events must hash equally, otherwise hashed containers would treat a decoded copy as a
    // different event.
    EXPECT_EQ(hashValue(decodeJSON<AgentSessionEvent>(j)), hashValue(e));
}

TEST(AgentSessionEvent, LowerCaseIDReadsAndIsWrittenUpperCase) {
    std::string json = minimalEventJSON();
    std::string lower = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // Both spellings have 36 characters, so the length of the new text is also the length of the
    // text it replaces.
    json.replace(json.find(eventID), lower.size(), lower);
    auto e = decodeJSONText<AgentSessionEvent>(json);
    EXPECT_EQ(encodeJSON(e)["id"], eventID);
}

// For an optional key, null means the same as leaving the key out. A required key is stricter: the
// rejection cases below expect a null label to fail.
TEST(AgentSessionEvent, NullOptionalsReadAsAbsent) {
    auto e = decodeJSONText<AgentSessionEvent>(
        minimalEventJSON(R"(,"endT":null,"point":null,"cursorKind":null,"exitCode":null)"));
    EXPECT_FALSE(e.endT);
    EXPECT_FALSE(e.point);
    EXPECT_FALSE(e.cursorKind);
    EXPECT_FALSE(e.exitCode);
}

// Each kind of error has its own meaning: keyNotFound for a missing key, valueNotFound for null in
// a required one, typeMismatch for the wrong JSON type, and dataCorrupted for the right type with
// an unusable value. So exitCode 1.5 is dataCorrupted, being a number but not a whole one, while
// depth true is a typeMismatch.
TEST(AgentSessionEvent, StrictReadingRejects) {
    struct Case {
        const char* name;
        std::string json;
        DecodingError::Kind kind;
    };
    // Working on the parsed tree keeps the rest of the event valid, so the missing key is the only
    // possible reason for the failure.
    auto without = [](const std::string& key) {
        JSON j = JSON::parse(minimalEventJSON());
        j.erase(key);
        return j.dump();
    };
    // Replaces the key if the minimal event has it and adds it otherwise, so the same helper
    // serves required keys such as "label" and optional ones such as "exitCode".
    auto with = [](const std::string& key, JSON value) {
        JSON j = JSON::parse(minimalEventJSON());
        j[key] = std::move(value);
        return j.dump();
    };
    const std::vector<Case> cases = {
        {"missing depth", without("depth"), DecodingError::Kind::keyNotFound},
        {"missing sourceUUID", without("sourceUUID"), DecodingError::Kind::keyNotFound},
        {"null label", with("label", nullptr), DecodingError::Kind::valueNotFound},
        {"unknown kind", with("kind", "thinking"), DecodingError::Kind::dataCorrupted},
        {"kind in other letter case", with("kind", "Beat"), DecodingError::Kind::dataCorrupted},
        {"id not UUID text", with("id", "not-a-uuid"), DecodingError::Kind::dataCorrupted},
        {"t as text", with("t", "1.5"), DecodingError::Kind::typeMismatch},
        {"isError as number", with("isError", 0), DecodingError::Kind::typeMismatch},
        {"fractional exitCode", with("exitCode", 1.5), DecodingError::Kind::dataCorrupted},
        {"depth as bool", with("depth", true), DecodingError::Kind::typeMismatch},
        {"point without y", with("point", JSON::parse(R"({"x":0.5})")),
         DecodingError::Kind::keyNotFound},
        {"region without height", with("region", JSON::parse(R"({"x":0,"y":0,"width":1})")),
         DecodingError::Kind::keyNotFound},
        {"unknown cursorKind", with("cursorKind", "pointingHand"),
         DecodingError::Kind::dataCorrupted},
        {"action as number", with("action", 3), DecodingError::Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        try {
            decodeJSONText<AgentSessionEvent>(c.json);
            // Reached only when decoding did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, c.kind) << c.name << ": " << e.what();
        }
    }
}

// The optional keys, such as toolVersion and cwd, are absent from the input and must not appear in
// the output either.
TEST(AgentSessionEnvelope, MinimalEnvelopeWritesOnlyRequiredKeysSorted) {
    auto env = AgentSessionEnvelope::decodeDocument(envelopeJSON(""));
    EXPECT_TRUE(env.events.empty());
    std::string text = env.encodedDocument();
    EXPECT_EQ(keysInWrittenOrder(text),
              (std::vector<std::string>{"clockOffset", "events", "recordingStartedAt",
                                        "schemaVersion", "sessionID", "tool"}));
    // An empty list is still written as [], because "events" is required and a document without it
    // could not be read again.
    EXPECT_EQ(JSON::parse(text)["events"], JSON::array());
    EXPECT_NE(text.find('\n'), std::string::npos);  // pretty-printed
}

TEST(AgentSessionEnvelope, FullEnvelopeRoundTripsThroughTheDocumentBytes) {
    AgentSessionEnvelope env = fullEnvelope();
    auto back = AgentSessionEnvelope::decodeDocument(env.encodedDocument());
    EXPECT_EQ(back, env);
    EXPECT_EQ(hashValue(back), hashValue(env));
    // Shows that equality looks at the events: without this, the comparison above would also pass
    // if they were ignored.
    back.events.pop_back();
    EXPECT_NE(back, env);
}

// Events are not skipped one by one: a single bad entry fails the document even though the entry
// before it is valid.
TEST(AgentSessionEnvelope, OneBadEventFailsTheWholeDocument) {
    JSON noDepth = JSON::parse(minimalEventJSON());
    noDepth.erase("depth");
    JSON badKind = JSON::parse(minimalEventJSON());
    badKind["kind"] = "compaction";
    // The three ways to be bad are a missing key, an unknown kind and an entry that is null
    // instead of an object.
    for (const JSON& bad : {noDepth, badKind, JSON(nullptr)}) {
        std::string doc = envelopeJSON(minimalEventJSON() + "," + bad.dump());
        try {
            AgentSessionEnvelope::decodeDocument(doc);
            ADD_FAILURE() << "decoded with " << bad.dump();
        } catch (const DecodingError& e) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. The bad entry is second, hence index 1, and the path may go on with a key
            // inside that event.
            EXPECT_EQ(codingPathText(e.codingPath).rfind("events.Index 1", 0), 0u) << e.what();
        }
    }
}

// Missing and null are tried separately for each required key, since a decoder could easily refuse
// one and let the other through.
TEST(AgentSessionEnvelope, EnvelopeKeysAreStrictToo) {
    JSON base = JSON::parse(envelopeJSON(""));
    for (const char* key :
         {"schemaVersion", "tool", "sessionID", "recordingStartedAt", "clockOffset", "events"}) {
        JSON missing = base;
        missing.erase(key);
        EXPECT_THROW(AgentSessionEnvelope::decodeDocument(missing.dump()), DecodingError) << key;
        JSON null = base;
        null[key] = nullptr;
        EXPECT_THROW(AgentSessionEnvelope::decodeDocument(null.dump()), DecodingError) << key;
    }
    // The version must be a whole number: 1.5 is refused, not cut down to 1.
    JSON fractionalVersion = base;
    fractionalVersion["schemaVersion"] = 1.5;
    EXPECT_THROW(AgentSessionEnvelope::decodeDocument(fractionalVersion.dump()), DecodingError);
    // Text that breaks off halfway must also surface as DecodingError, so a caller needs to catch
    // only one type for any undecodable document.
    EXPECT_THROW(AgentSessionEnvelope::decodeDocument("{\"schemaVersion\":"), DecodingError);
}

// Includes keys that may be left out, such as toolVersion and gitBranch: once present, a wrong
// type there fails the document instead of reading as absent.
TEST(AgentSessionEnvelope, EnvelopeValuesOfTheWrongTypeFailTheDocument) {
    struct Case {
        const char* key;
        JSON value;
        DecodingError::Kind kind;
    };
    const std::vector<Case> cases = {
        {"schemaVersion", "1", DecodingError::Kind::typeMismatch},
        {"tool", 7, DecodingError::Kind::typeMismatch},
        {"toolVersion", 2, DecodingError::Kind::typeMismatch},
        {"sessionID", JSON::array(), DecodingError::Kind::typeMismatch},
        {"sessionTitle", false, DecodingError::Kind::typeMismatch},
        {"cwd", JSON::object(), DecodingError::Kind::typeMismatch},
        {"gitBranch", 1.5, DecodingError::Kind::typeMismatch},
        {"recordingStartedAt", 1741944413.589, DecodingError::Kind::typeMismatch},
        {"clockOffset", "0", DecodingError::Kind::typeMismatch},
        {"clockOffset", true, DecodingError::Kind::typeMismatch},
        {"events", JSON::object(), DecodingError::Kind::typeMismatch},
        {"events", JSON::array({"not an event"}), DecodingError::Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        JSON doc = JSON::parse(envelopeJSON(minimalEventJSON()));
        // The document starts valid, with one good event, so the replaced value alone causes the
        // error.
        doc[c.key] = c.value;
        try {
            AgentSessionEnvelope::decodeDocument(doc.dump());
            ADD_FAILURE() << c.key << " = " << c.value.dump() << ": decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, c.kind) << c.key << ": " << e.what();
            // The path must start with the offending key. It may be longer, as when the fault is
            // in an element of "events".
            EXPECT_EQ(codingPathText(e.codingPath).rfind(c.key, 0), 0u) << e.what();
        }
    }
    // The top level must be an object: an array, null, a string, a number and empty input are all
    // refused with the same exception type.
    for (const char* notAnObject : {"[]", "null", "\"envelope\"", "1", ""})
        EXPECT_THROW(AgentSessionEnvelope::decodeDocument(notAnObject), DecodingError)
            << notAnObject;
}

// Reading does not check the version number: 2 is accepted, kept and written back as 2. Unknown
// keys, in the envelope or in an event, are ignored on reading, so reading and rewriting a
// document loses them.
TEST(AgentSessionEnvelope, OtherVersionsAndUnknownKeysAreAcceptedAndUnknownKeysDropped) {
    JSON doc = JSON::parse(
        envelopeJSON(minimalEventJSON(R"(,"future":{"a":1})"), R"(,"producerExtras":[1,2])"));
    doc["schemaVersion"] = 2;
    auto env = AgentSessionEnvelope::decodeDocument(doc.dump());
    EXPECT_EQ(env.schemaVersion, 2);
    JSON rewritten = JSON::parse(env.encodedDocument());
    EXPECT_FALSE(rewritten.contains("producerExtras"));
    EXPECT_FALSE(rewritten["events"][0].contains("future"));
    EXPECT_EQ(rewritten["schemaVersion"], 2);
}

// Pins the default member value, because code that builds an envelope by hand, like the builder
// above, does not set the version.
TEST(AgentSessionEnvelope, NewDocumentsCarrySchemaVersionOne) {
    EXPECT_EQ(AgentSessionEnvelope{}.schemaVersion, 1);
}

TEST(AgentSessionEnvelope, NonFiniteNumbersRefuseToEncode) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The change is applied to a fresh envelope each time, so every entry below differs from a
    // valid one in a single number.
    auto withEvent = [](auto change) {
        AgentSessionEnvelope env = fullEnvelope();
        change(env);
        return env;
    };
    // Covers the envelope, required and optional event times, and a number nested in a payload.
    // JSON has no notation for NaN or infinity, so encoding has to refuse them wherever they sit.
    const std::vector<AgentSessionEnvelope> bad = {
        withEvent([&](AgentSessionEnvelope& e) { e.clockOffset = nan; }),
        withEvent([&](AgentSessionEnvelope& e) { e.events[0].t = inf; }),
        withEvent([&](AgentSessionEnvelope& e) { e.events[1].endT = -inf; }),
        withEvent([&](AgentSessionEnvelope& e) { e.events[0].point->y = nan; }),
        withEvent([&](AgentSessionEnvelope& e) { e.events[1].targetDurationSeconds = inf; }),
    };
    for (const auto& env : bad) EXPECT_THROW(env.encodedDocument(), EncodingError);
}

TEST(AgentSessionEnvelope, TextThatIsNotUTF8RefusesToEncode) {
    AgentSessionEnvelope env = fullEnvelope();
    // In UTF-8 the byte E9 opens a sequence of three bytes, and here nothing follows it.
    env.events[1].label = "Open caf\xE9";  // Latin-1, not UTF-8
    EXPECT_THROW(env.encodedDocument(), EncodingError);
    // The same letter given as a code point is encodable, so it was the bytes that were refused
    // and not the character.
    env.events[1].label = "Open caf\u00E9";
    EXPECT_NO_THROW(env.encodedDocument());
}

// The text is UTC with exactly three digits of milliseconds, even when they are zero.
TEST(AgentSessionEnvelope, RecordingStartedAtText) {
    // 2025-03-14T09:26:53.589Z is Unix time 1741944413.589.
    EXPECT_EQ(AgentSessionEnvelope::recordingStartedAtText(Date::fromUnixTime(1741944413.589)),
              "2025-03-14T09:26:53.589Z");
    // Zero on the Date scale is the start of 2001, not of 1970, so Unix times have to go through
    // the conversion function.
    EXPECT_EQ(AgentSessionEnvelope::recordingStartedAtText(Date{0}), "2001-01-01T00:00:00.000Z");
    // Rounding to the millisecond carries into the next day and year.
    EXPECT_EQ(AgentSessionEnvelope::recordingStartedAtText(Date::fromUnixTime(1735689599.9996)),
              "2025-01-01T00:00:00.000Z");
    // A leap day in a century year: 2000 is divisible by 400, so it has a 29 February.
    EXPECT_EQ(AgentSessionEnvelope::recordingStartedAtText(Date::fromUnixTime(951782400)),
              "2000-02-29T00:00:00.000Z");
    // Half a second before the epoch must round down to second 59 with 500 ms. Cutting towards
    // zero would give second 0 of 1970 and a negative fraction.
    EXPECT_EQ(AgentSessionEnvelope::recordingStartedAtText(Date::fromUnixTime(-0.5)),
              "1969-12-31T23:59:59.500Z");
    // The last value is the first second of the year 10000, which no longer fits a year of four
    // digits.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), 1e300, 253402300800.0})
        EXPECT_THROW(AgentSessionEnvelope::recordingStartedAtText(Date::fromUnixTime(bad)),
                     EncodingError)
            << bad;
}

// Events are matched by sourceUUID. The one that comes last wins, reading the existing list first
// and the added list after it, and the survivors are sorted by time with ties left in that order.
TEST(MergedAgentSessionEvents, OneEventPerSourceTheLastAddedWinningInTimeOrder) {
    auto event = [](std::string source, double t, std::string label) {
        AgentSessionEvent e;
        e.id = Uuid::random();
        e.t = t;
        e.kind = AgentSessionEventKind::toolUse;
        e.label = std::move(label);
        e.sourceUUID = std::move(source);
        return e;
    };
    using Events = std::vector<AgentSessionEvent>;
    // Each name gives source and time, so a1 and a5 share a source. Ids are random but the cases
    // reuse these same objects, so comparing whole events also tells which of two rivals survived.
    const AgentSessionEvent a1 = event("a", 1, "a first"), a5 = event("a", 5, "a moved");
    const AgentSessionEvent b2 = event("b", 2, "b"), c2 = event("c", 2, "c");
    const AgentSessionEvent d0 = event("d", 0, "d"), d3 = event("d", 3, "d again");
    struct Case {
        const char* name;
        Events existing;
        Events added;
        Events merged;
    };
    // "Later" means position in the list, not time: adding {d3, d0} keeps d0 although its time is
    // smaller. With {a1, b2} and a5 added, a1 is dropped and a5 sorts behind b2, because its time
    // 5 replaces 1.
    const std::vector<Case> cases = {
        {"both empty", {}, {}, {}},
        {"nothing added", {a1, b2}, {}, {a1, b2}},
        {"into an empty file", {}, {b2, a1}, {a1, b2}},
        {"disjoint lists interleave by time", {a1, d3}, {b2}, {a1, b2, d3}},
        {"an added event replaces the file's and takes its time", {a1, b2}, {a5}, {b2, a5}},
        {"repeats within the file keep the later", {d0, a1, d3}, {}, {a1, d3}},
        {"repeats within the added list keep the later", {b2}, {d3, d0}, {d0, b2}},
        {"equal times keep the file's event first", {b2}, {c2}, {b2, c2}},
        {"equal times keep the added event second", {c2}, {b2}, {c2, b2}},
    };
    for (const auto& c : cases) {
        const Events merged = mergedAgentSessionEvents(c.existing, c.added);
        // Must be fatal: the loop below indexes both lists by the size of the first.
        ASSERT_EQ(merged.size(), c.merged.size()) << c.name;
        for (std::size_t i = 0; i < merged.size(); ++i)
            EXPECT_EQ(merged[i].label, c.merged[i].label) << c.name << " at " << i;
        // The label check above gives a readable message with a position. This one covers the
        // remaining fields.
        EXPECT_EQ(merged, c.merged) << c.name;
    }
}

// Gives each test an empty directory of its own to act as the package, so tests cannot see each
// other's files and may count directory entries.
class AgentSessionFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "agentsession.XXXXXX").string();
        // The call replaces the six X characters in place, so the string must be writable and
        // holds the real name afterwards. If it fails, the fatal assertion keeps the test body
        // from running with an empty root.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

TEST_F(AgentSessionFile, WritesAtTheTopOfThePackageAndReadsBack) {
    AgentSessionEnvelope env = fullEnvelope();
    writeAgentSessionFile(root, env);
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "agent-session.json"));
    EXPECT_EQ(readAgentSessionFile(root), env);
    // On a good file the lenient loader must agree with the throwing reader.
    EXPECT_EQ(loadAgentSessionIfValid(root), env);
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1);
}

TEST_F(AgentSessionFile, EventsAreWrittenInTimeOrder) {
    AgentSessionEnvelope env = fullEnvelope();
    env.events = {fullEvent(), fullEvent(), fullEvent(), fullEvent()};
    // Out of order, with a tie at 7 and a negative time. Sorted, the indexes are 3 (-1), 1 (2),
    // then 0 and 2 (both 7).
    const double times[] = {7, 2, 7, -1};
    for (std::size_t i = 0; i < env.events.size(); ++i) {
        env.events[i].id = Uuid::random();
        env.events[i].t = times[i];
        // Distinct sources make the order readable after the round trip.
        env.events[i].sourceUUID = fmt::format("entry-{}", i);
    }
    writeAgentSessionFile(root, env);
    const AgentSessionEnvelope read = readAgentSessionFile(root);
    std::vector<std::string> order;
    for (const auto& e : read.events) order.push_back(e.sourceUUID);
    // Equal times stay in the order the envelope held them.
    EXPECT_EQ(order, (std::vector<std::string>{"entry-3", "entry-1", "entry-0", "entry-2"}));
    // Everything but the order is written as given.
    AgentSessionEnvelope expected = env;
    // Picks from the original positions, so this also needs the write to leave the caller's
    // envelope unsorted.
    expected.events = {env.events[3], env.events[1], env.events[0], env.events[2]};
    EXPECT_EQ(read, expected);
}

TEST_F(AgentSessionFile, AnEnvelopeThatCannotBeEncodedWritesNothing) {
    AgentSessionEnvelope env = fullEnvelope();
    // Unsorted and holding NaN: refused as a whole, not sorted into some order.
    env.events[0].t = 9;
    // Comparisons with NaN are false both ways, so it has no place in an order and a sort could
    // not handle it properly.
    env.events[1].t = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(writeAgentSessionFile(root, env), EncodingError);
    // With the time valid again, only the label is left to cause the next refusal. FF never occurs
    // in UTF-8.
    env.events[1].t = 1;
    env.events[1].label = "\xFF";
    EXPECT_THROW(writeAgentSessionFile(root, env), EncodingError);
    EXPECT_FALSE(std::filesystem::exists(root / "agent-session.json"));
    // An empty directory means no partial or temporary file was left behind either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 0);
}

// The two readers report the same trouble differently: the loader returns no value in every case,
// while the reader throws FileError when the file is missing and DecodingError when its content is
// unusable.
TEST_F(AgentSessionFile, MissingOrUndecodableFileMeansNoSession) {
    EXPECT_FALSE(loadAgentSessionIfValid(root));
    EXPECT_THROW(readAgentSessionFile(root), FileError);
    // Well-formed JSON and a valid envelope, but its event lacks most required keys.
    writeFileAtomically(root / "agent-session.json", envelopeJSON(R"({"id":"x"})"));
    EXPECT_FALSE(loadAgentSessionIfValid(root));
    EXPECT_THROW(readAgentSessionFile(root), DecodingError);
    writeFileAtomically(root / "agent-session.json", "not json");
    EXPECT_FALSE(loadAgentSessionIfValid(root));
    // A number beyond a double's range is no document either, not a crash of the reader.
    writeFileAtomically(root / "agent-session.json",
                        envelopeJSON(minimalEventJSON(R"(,"endT":1e400)")));
    EXPECT_FALSE(loadAgentSessionIfValid(root));
    EXPECT_THROW(readAgentSessionFile(root), DecodingError);
}

// A failed write must not cost the user the session already stored, whether encoding or the file
// system is at fault.
TEST_F(AgentSessionFile, AFailedWriteLeavesThePreviousFile) {
    AgentSessionEnvelope env = fullEnvelope();
    writeAgentSessionFile(root, env);
    std::string before = readFileText(root / "agent-session.json");

    AgentSessionEnvelope bad = env;
    bad.events[0].t = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(writeAgentSessionFile(root, bad), EncodingError);
    EXPECT_EQ(readFileText(root / "agent-session.json"), before);

    // The package directory has to exist already. The count below shows that the failed write did
    // not create it.
    EXPECT_THROW(writeAgentSessionFile(root / "no-such-package", env), FileError);
    EXPECT_EQ(readFileText(root / "agent-session.json"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1);
}

}  // namespace
}  // namespace vexelo
