/*
 * Checks how a recording's telemetry sidecar turns into JSON and back, how strictly it reads, what
 * its writers derive from live events, and how it behaves on disk. Most tests edit one small valid
 * document or a fully populated value, decode or write the result, and compare it with an expected
 * value or an expected error. Two decoding routes, streaming and whole-tree, are held to the same
 * answers. Many tests are tables of cases run in a loop, with the case name put into the failure
 * message. Titles depend on the process-wide locale and time zone, which are set before the first
 * test runs.
 */
#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "../../Support/DecodingExpectations.h"
#include "../../Support/TestMedia.h"
#include "Vexelo/Capture/Telemetry/KeyEvent.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Capture/Telemetry/ScrollEvent.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using testmedia::readBytes;
using testmedia::TemporaryFolder;
using testmedia::writeBytes;

// The creation time in titles is the user's; these tests are the user of a 24-hour clock in UTC.
class FixedLocaleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_GB"), status);
        // adoptDefault takes ownership of the zone that createTimeZone allocated, so it must not
        // be deleted here.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    }
};
// The initialiser runs before main, so the environment is registered before the tests start. gtest
// takes ownership of the pointer and deletes it; the variable is never read, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const fixedLocale =
    ::testing::AddGlobalTestEnvironment(new FixedLocaleEnvironment);

// Holds the required keys and no optional ones, with every list empty. Other tests parse it and
// change one thing, so it has to stay decodable, and a new required key must be added here too.
const char* minimal = R"({
    "schemaVersion": 9, "createdAt": "2024-03-05T14:07:09.123Z", "appVersion": "",
    "sessionID": "6F1C1E52-8C6B-4C55-9F39-0E1B9B3A1D10", "recordingFileName": "recording.mov",
    "recordingRelativePath": "./recording.mov", "frameRate": 60,
    "captureSize": {"width": 2880, "height": 1800},
    "cursorSamples": [], "clickEvents": [], "keyEvents": [], "contextEvents": [],
    "suggestedZoomEvents": [], "webcamPresentationEvents": [], "webcamStyleEvents": [],
    "tracks": []})";

// Every record and every optional key present.
RecordingTelemetrySidecar fullSidecar() {
    // Starting from the decoded minimal document fills the required scalars, such as the session
    // id and createdAt, so the lines below set only what that document leaves empty or absent.
    RecordingTelemetrySidecar s = RecordingTelemetrySidecar::decode(minimal);
    s.recordingDuration = 12.5;
    s.captureSourceType = "window";
    s.captureSourceTitle = "Terminal";
    // The negative x describes a screen to the left of the origin: it starts at -1440 and, being
    // 1440 wide, ends at 0.
    s.captureScreenFrame = RectPayload{-1440, 25, 1440, 900};
    s.cursorCaptureMode = CursorCaptureMode::syntheticOverlay;
    s.cursorEnabled = true;
    // 1.0 / 60 has no short decimal form, so the round trip works only if enough digits are
    // written to get the same double back. The second sample has no kind, which covers an absent
    // optional inside a list. Other tests index cursorSamples[1], so both entries are needed.
    s.cursorSamples = {{0.0, {0.5, 0.25}, 0, SyntheticCursorKind::pointingHand},
                       {1.0 / 60, {1, 0}, 1, std::nullopt}};
    s.clickEvents = {{0.75, {0.1, 0.9}}};
    // 65535 is the largest key code the decoder takes; 65536 is among the refused values in
    // FailsAsAWhole.
    s.keyEvents = {{1.5, 65535, "\u2318S", true}};
    s.scrollEvents = std::vector<ScrollEventPayload>{{2, -1, 3, -0.5, 12, true, 1, 0}};
    s.contextEvents = {{0, "com.example.term", "Terminal", "terminal", "zsh"}};
    IDERecordedEventPayload ide;
    ide.t = 3;
    ide.type = "selectionChanged";
    ide.cursorLine = 12;
    s.ideEvents = std::vector{ide};
    BrowserRecordedEventPayload browser;
    browser.schemaVersion = 2;
    browser.source = "vexel.chrome";
    browser.type = "interaction";
    browser.eventType = "click";
    browser.t = 4;
    browser.tab = BrowserTabPayload{7, std::nullopt, "Docs"};
    s.browserEvents = std::vector{browser};
    s.autoZoomEnabled = true;
    s.autoSpotlightEnabled = false;
    // The float 0.9f is chosen because its text differs from that of the same value widened to
    // double, which the round-trip test looks for.
    s.suggestedZoomEvents = {{5, "cursor", 0.9f, {0.25, 0.25, 0.5, 0.5}}};
    s.typingFocusEvents = std::vector<TypingFocusEventPayload>{{5.5, {0.01, 0.02, 0.1, 0.03}}};
    s.webcamPresentationEvents = {{6, true, false}};
    s.webcamStyle = WebcamStylePayload{"circle", "topLeft", 0.1, 0.2, 0.25, 0.8f, 12};
    // Built from the style set just above, so that assignment must come first: the optional is
    // dereferenced here.
    s.webcamStyleEvents = {WebcamStyleEventPayload::from(*s.webcamStyle, 7)};
    CursorCaptureDebugPayload debug;
    debug.selectedSourceFrame = RectPayload{0, 0, 1440, 900};
    debug.latestFrameContentRect = RectPayload{0, 0, 2880, 1800};
    debug.firstSamples = {
        {0, {720, 450}, {0.5, 0.5}, PointPayload{0.5, 0.5}, std::nullopt, {0, 0, 1440, 900}}};
    s.cursorDebug = debug;
    // TextThatIsNotUTF8 overwrites the source of tracks[1], so the audio track has to stay second.
    s.tracks = {{"zoom", "zoom", std::nullopt, true, true},
                {"system_audio", "audio", "Computer Audio", false, true}};
    return s;
}

TEST(RecordingTelemetrySidecar, MinimalDocumentDecodesAndKeepsItsKeys) {
    const auto s = RecordingTelemetrySidecar::decode(minimal);
    EXPECT_EQ(s.sessionID.uuidString(), "6F1C1E52-8C6B-4C55-9F39-0E1B9B3A1D10");
    EXPECT_EQ(s.captureSize, (SizePayload{2880, 1800}));
    // The optionals are tested for presence, not value: a cursorEnabled that had been defaulted to
    // false would still count as set and fail here.
    EXPECT_FALSE(s.recordingDuration || s.captureSourceType || s.captureSourceTitle ||
                 s.captureScreenFrame || s.cursorCaptureMode || s.cursorEnabled || s.scrollEvents ||
                 s.ideEvents || s.browserEvents || s.autoZoomEnabled || s.autoSpotlightEnabled ||
                 s.typingFocusEvents || s.webcamStyle || s.cursorDebug);
    // Comparing parsed trees ignores spacing and key order. It still fails if the encoder drops an
    // empty list or writes an absent optional as null.
    EXPECT_EQ(JSON::parse(s.encodedText()), JSON::parse(minimal));
}

TEST(RecordingTelemetrySidecar, FullDocumentRoundTripsWithSortedKeys) {
    const auto s = fullSidecar();
    const std::string text = s.encodedText();
    EXPECT_EQ(RecordingTelemetrySidecar::decode(text), s);
    // The writer's text is the tree's, pretty-printed with sorted keys.
    EXPECT_TRUE(text == packageJSONText(s.toJSON()));
    std::vector<std::string> keys;
    const JSON tree = JSON::parse(text);
    for (const auto& [key, value] : tree.items()) keys.push_back(key);
    // These are the 30 top-level keys of a document with every optional present. A new field needs
    // an entry here at its sorted place, and a value in fullSidecar so that it is written at all.
    const std::vector<std::string> sorted = {"appVersion",
                                             "autoSpotlightEnabled",
                                             "autoZoomEnabled",
                                             "browserEvents",
                                             "captureScreenFrame",
                                             "captureSize",
                                             "captureSourceTitle",
                                             "captureSourceType",
                                             "clickEvents",
                                             "contextEvents",
                                             "createdAt",
                                             "cursorCaptureMode",
                                             "cursorDebug",
                                             "cursorEnabled",
                                             "cursorSamples",
                                             "frameRate",
                                             "ideEvents",
                                             "keyEvents",
                                             "recordingDuration",
                                             "recordingFileName",
                                             "recordingRelativePath",
                                             "schemaVersion",
                                             "scrollEvents",
                                             "sessionID",
                                             "suggestedZoomEvents",
                                             "tracks",
                                             "typingFocusEvents",
                                             "webcamPresentationEvents",
                                             "webcamStyle",
                                             "webcamStyleEvents"};
    EXPECT_EQ(keys, sorted);
    // Sorting holds inside nested records too, with activity before kind. The enumerator
    // pointingHand is written in snake case, while cursorCaptureMode refuses a snake-case value in
    // FailsAsAWhole.
    EXPECT_LT(text.find("\"activity\""), text.find("\"kind\": \"pointing_hand\""));
    // Widened to double, 0.9f would print as 0.8999999761581421, so the encoder has to format it
    // as a float.
    EXPECT_NE(text.find("\"confidence\": 0.9,"), std::string::npos);  // the float's own text
    // An absent optional leaves its key out instead of writing null. The search covers the whole
    // text, so no string in fullSidecar may contain those four letters.
    EXPECT_EQ(text.find("null"), std::string::npos);
}

TEST(RecordingTelemetrySidecar, ReadsLeniently) {
    JSON doc = JSON::parse(minimal);
    // Null in an optional key reads the same as a missing key. In a required key it is an error,
    // as the null clickEvents case in FailsAsAWhole shows.
    doc["scrollEvents"] = nullptr;
    doc["cursorEnabled"] = nullptr;
    // Unknown keys are ignored at the root, and also deeper down, as with the extra z in the
    // position below.
    doc["futureKey"] = {{"a", 1}};
    // The outer braces make a list and the next pair makes its single object, which is why the
    // size is checked to be 1.
    doc["cursorSamples"] = {{{"t", 0},
                             {"position", {{"x", 0}, {"y", 1}, {"z", 2}}},
                             {"activity", 0},
                             {"kind", nullptr}}};
    // One version below and one above the 9 in the minimal document: the number is kept as read
    // and does not decide whether the document decodes.
    for (int version : {3, 12}) {
        doc["schemaVersion"] = version;
        const auto s = decodeJSON<RecordingTelemetrySidecar>(doc);
        EXPECT_EQ(s.schemaVersion, version);
        EXPECT_FALSE(s.scrollEvents);
        EXPECT_FALSE(s.cursorEnabled);
        ASSERT_EQ(s.cursorSamples.size(), 1u);
        EXPECT_FALSE(s.cursorSamples[0].kind);
    }
    // A date that does not parse is only text to the reader.
    doc["createdAt"] = "yesterday";
    EXPECT_NO_THROW(decodeJSON<RecordingTelemetrySidecar>(doc));
}

TEST(RecordingTelemetrySidecar, FailsAsAWhole) {
    struct Case {
        const char* name;
        std::function<void(JSON&)> change;
        DecodingError::Kind kind;
        // The path leads to the value at fault, with list positions written as "Index n". A
        // missing key has no value to point at, so its path stops at the object that should hold
        // it: without tracks that is the root, an empty path, and a position without y gives
        // "cursorSamples.Index 0.position". A null in a required key does exist, so its path
        // includes the key and the kind is valueNotFound.
        const char* path;
    };
    using K = DecodingError::Kind;
    // Valid without a kind, so a case built on it fails only for the change it makes.
    const JSON sample = {{"t", 0}, {"position", {{"x", 0.5}, {"y", 0.5}}}, {"activity", 1}};
    const JSON key = {{"t", 0}, {"keyCode", 0}, {"combo", "A"}, {"hasModifiers", false}};
    const Case cases[] = {
        {"no tracks", [](JSON& d) { d.erase("tracks"); }, K::keyNotFound, ""},
        {"no zoom suggestions", [](JSON& d) { d.erase("suggestedZoomEvents"); }, K::keyNotFound,
         ""},
        {"no presentation events", [](JSON& d) { d.erase("webcamPresentationEvents"); },
         K::keyNotFound, ""},
        {"no style events", [](JSON& d) { d.erase("webcamStyleEvents"); }, K::keyNotFound, ""},
        {"null required list", [](JSON& d) { d["clickEvents"] = nullptr; }, K::valueNotFound,
         "clickEvents"},
        {"pointer kind not a raw value",
         [&](JSON& d) {
             // The good sample goes first, so the expected path has to say Index 1; a decoder that
             // always reported the first element would be caught.
             JSON s = sample;
             s["kind"] = "hand";
             d["cursorSamples"] = {sample, s};
         },
         K::dataCorrupted, "cursorSamples.Index 1.kind"},
        {"capture mode in snake case",
         [](JSON& d) { d["cursorCaptureMode"] = "synthetic_overlay"; }, K::dataCorrupted,
         "cursorCaptureMode"},
        {"nested position without y",
         [&](JSON& d) {
             JSON s = sample;
             s["position"].erase("y");
             d["cursorSamples"] = {s};
         },
         K::keyNotFound, "cursorSamples.Index 0.position"},
        {"key code above 16 bits",
         [&](JSON& d) {
             JSON k = key;
             // One more than a 16-bit code can hold. Narrowing without a check would turn 65536
             // into 0, a valid code.
             k["keyCode"] = 65536;
             d["keyEvents"] = {k};
         },
         K::dataCorrupted, "keyEvents.Index 0.keyCode"},
        {"negative key code",
         [&](JSON& d) {
             JSON k = key;
             k["keyCode"] = -1;
             d["keyEvents"] = {k};
         },
         K::dataCorrupted, "keyEvents.Index 0.keyCode"},
        {"fractional key code",
         [&](JSON& d) {
             JSON k = key;
             // A fraction is refused and not truncated to 1. The value is a number of the right
             // JSON type, so the kind is dataCorrupted, not typeMismatch.
             k["keyCode"] = 1.5;
             d["keyEvents"] = {k};
         },
         K::dataCorrupted, "keyEvents.Index 0.keyCode"},
        {"huge key code",
         [&](JSON& d) {
             JSON k = key;
             // 1e30 is larger than any 64-bit integer. Converting such a double to an integer is
             // undefined in C++, so the range has to be checked before the conversion.
             k["keyCode"] = 1e30;
             d["keyEvents"] = {k};
         },
         K::dataCorrupted, "keyEvents.Index 0.keyCode"},
        {"text key code",
         [&](JSON& d) {
             JSON k = key;
             // Digits inside a string are not parsed as a number. The JSON type itself is wrong,
             // so this is a typeMismatch.
             k["keyCode"] = "12";
             d["keyEvents"] = {k};
         },
         K::typeMismatch, "keyEvents.Index 0.keyCode"},
        {"session id not a UUID", [](JSON& d) { d["sessionID"] = "not-a-uuid"; }, K::dataCorrupted,
         "sessionID"},
        {"fractional frame rate", [](JSON& d) { d["frameRate"] = 29.97; }, K::dataCorrupted,
         "frameRate"},
        {"bool for a number", [](JSON& d) { d["recordingDuration"] = true; }, K::typeMismatch,
         "recordingDuration"},
        {"browser event without eventType",
         [](JSON& d) {
             d["browserEvents"] = {{{"schemaVersion", 1}, {"source", "s"}, {"type", "t"}}};
         },
         K::keyNotFound, "browserEvents.Index 0"},
        {"confidence beyond a float",
         [](JSON& d) {
             // 1e300 is a valid double but far above the largest float, about 3.4e38. It is
             // reported as an error and does not become infinity.
             d["suggestedZoomEvents"] = {
                 {{"t", 0},
                  {"source", "cursor"},
                  {"confidence", 1e300},
                  {"region", {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}}}}};
         },
         K::dataCorrupted, "suggestedZoomEvents.Index 0.confidence"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case parses a fresh copy, so changes do not pile up from one case to the next.
        JSON doc = JSON::parse(minimal);
        c.change(doc);
        expectDecodingError<RecordingTelemetrySidecar>(doc, c.kind, c.path);
    }
    // Malformed JSON must surface as a DecodingError too, so callers need to catch only one type
    // for bad text and bad values.
    EXPECT_THROW(RecordingTelemetrySidecar::decode("{\"schemaVersion\": 9,"), DecodingError);
}

// The reader decodes the recorded lists element by element; whatever the text, it must give
// what decoding the whole tree gives: the same value, or the same error.
void expectReadAsTheTreeReads(const std::string& text) {
    // Exactly one of these two is set by the first try block, because the decoder either returns a
    // value or throws. Another exception type would leave the function and fail the test.
    std::optional<RecordingTelemetrySidecar> tree;
    std::optional<DecodingError> treeError;
    try {
        tree = decodeJSONText<RecordingTelemetrySidecar>(text);
    } catch (const DecodingError& e) {
        treeError = e;
    }
    try {
        const RecordingTelemetrySidecar streamed = RecordingTelemetrySidecar::decode(text);
        // A failed ASSERT returns from this function, which is why it returns void and why *tree
        // below is reached only when it holds a value. The message reads treeError only on
        // failure, when that is the one that is set.
        ASSERT_TRUE(tree) << "the tree decoder fails: " << treeError->what();
        EXPECT_EQ(streamed, *tree);
    } catch (const DecodingError& e) {
        ASSERT_TRUE(treeError) << "only the streaming reader fails: " << e.what();
        // Kind, path, message and expected type must all agree, so the streaming reader cannot
        // report a different problem in a document that has several.
        EXPECT_EQ(e.kind, treeError->kind) << e.what();
        EXPECT_EQ(codingPathText(e.codingPath), codingPathText(treeError->codingPath));
        EXPECT_STREQ(e.what(), treeError->what());
        EXPECT_EQ(e.expectedType, treeError->expectedType);
    }
}

TEST(RecordingTelemetrySidecar, ReadsAsTheWholeTreeDecodes) {
    const std::string full = fullSidecar().encodedText();
    const JSON sample = {{"t", 0}, {"position", {{"x", 0.5}, {"y", 0.5}}}, {"activity", 1}};
    const JSON key = {{"t", 0}, {"keyCode", 0}, {"combo", "A"}, {"hasModifiers", false}};
    const JSON click = {{"t", 0}, {"position", {{"x", 0.5}, {"y", 0.5}}}};
    auto edited = [](const std::string& base, const std::function<void(JSON&)>& change) {
        // Going through a parsed tree gives one-line text in which a key cannot appear twice.
        // Cases with repeated keys are therefore put together as text, by prefixed.
        JSON doc = JSON::parse(base);
        change(doc);
        return doc.dump();
    };
    // Members placed before the document's own, so a key given twice comes first here.
    auto prefixed = [](const std::string& base, const std::string& members) {
        // Inserts right after the first opening brace and adds a comma, so the base must be an
        // object with at least one member of its own.
        const std::size_t brace = base.find('{');
        return base.substr(0, brace + 1) + members + "," + base.substr(brace + 1);
    };
    auto replaced = [](std::string text, std::string_view from, std::string_view to) {
        // Replaces the first match only. The searched text must be present: otherwise find returns
        // npos and replace throws std::out_of_range.
        return text.replace(text.find(from), from.size(), to);
    };
    JSON badSample = sample;
    badSample["position"]["x"] = "left";
    // One sample in the first list and two in the second. Decoding gives 2, which tells "the last
    // one counts" apart from "the first one counts" (1) and from appending (3).
    const std::string listTwice = prefixed(edited(minimal,
                                                  [&](JSON& d) {
                                                      d["cursorSamples"] = {sample, sample};
                                                  }),
                                           "\"cursorSamples\": [" + sample.dump() + "]");
    // Null comes first and an empty list last, so the result must be a present but empty list, not
    // an absent one.
    const std::string optionalListTwice =
        prefixed(edited(minimal, [](JSON& d) { d["scrollEvents"] = JSON::array(); }),
                 R"("scrollEvents": null)");
    struct Case {
        const char* name;
        std::string text;
    };
    // The expected outcome is not listed, because the tree decoder supplies it. With repeated
    // lists, a streaming reader must drop what it collected from the earlier one, including an
    // error found there: a bad first list followed by a good one has to give the same outcome as
    // the tree. The 1e400 case is past the largest double, about 1.8e308.
    const Case cases[] = {
        {"every record and optional key", full},
        {"on one line, recorded lists last",
         prefixed(edited(full, [](JSON& d) { d.erase("cursorSamples"); }),
                  "\"tracks\": [], \"frameRate\": 30")},
        {"wrong type deep in a pointer sample",
         edited(minimal,
                [&](JSON& d) {
                    // Two good samples come first, so the reader has already stored elements when
                    // it meets the bad one and must report index 2.
                    d["cursorSamples"] = {sample, sample, badSample};
                })},
        {"null pointer sample", edited(minimal,
                                       [&](JSON& d) {
                                           d["cursorSamples"] = {sample, {}};
                                       })},
        {"key press without its combo", edited(minimal,
                                               [&](JSON& d) {
                                                   JSON k = key;
                                                   k.erase("combo");
                                                   d["keyEvents"] = {key, k};
                                               })},
        {"bad click before a bad sample in the text, after it in the table",
         edited(minimal,
                [&](JSON& d) {
                    // Both lists are bad, so the decoders must agree on which error to report. A
                    // reader that threw at the first bad element in the text could name the click
                    // where the tree decoder names the sample.
                    JSON c = click;
                    c["t"] = "soon";
                    d["clickEvents"] = {c};
                    d["cursorSamples"] = {badSample};
                })},
        {"bad sample and no tracks", edited(minimal,
                                            [&](JSON& d) {
                                                // Two faults again: a bad list element and a missing
                                                // key that can only be noticed once the whole root
                                                // has been read.
                                                d["cursorSamples"] = {badSample};
                                                d.erase("tracks");
                                            })},
        {"no session id, lists fine", edited(minimal,
                                             [&](JSON& d) {
                                                 // The list reads without trouble, so the failure
                                                 // comes from a key outside the streamed lists and
                                                 // must still match the tree's.
                                                 d["cursorSamples"] = {sample};
                                                 d.erase("sessionID");
                                             })},
        {"truncated inside the pointer samples", full.substr(0, full.find("\"position\"") + 20)},
        {"truncated after the root", full.substr(0, full.size() - 1)},
        {"text after the root", full + " {}"},
        {"not UTF-8 in a key press",
         replaced(edited(minimal, [&](JSON& d) { d["keyEvents"] = {key}; }), "\"A\"", "\"\xFF\"")},
        {"escapes and non-ASCII text in a context",
         edited(minimal,
                [&](JSON& d) {
                    // Covers characters that JSON must escape (quote, newline, tab, backslash)
                    // along with characters that take two, three and four bytes in UTF-8.
                    d["contextEvents"] = {{{"t", 1},
                                           {"appName", "Caf\u00E9 \"\u2318\"\n\t\\"},
                                           {"appCategory", "other"},
                                           {"windowTitle", "\U0001F600"}}};
                })},
        {"a number beyond a double in a scroll",
         prefixed(minimal, R"("scrollEvents": [{"t": 1e400}])")},
        {"list given twice: the last one counts", listTwice},
        {"list given twice, the first one bad",
         prefixed(edited(minimal, [&](JSON& d) { d["cursorSamples"] = {sample}; }),
                  "\"cursorSamples\": [" + badSample.dump() + "]")},
        {"list given twice, the last one null",
         prefixed(edited(minimal, [](JSON& d) { d["clickEvents"] = nullptr; }),
                  "\"clickEvents\": [" + click.dump() + "]")},
        {"optional list given twice, the last one null",
         prefixed(edited(minimal, [](JSON& d) { d["scrollEvents"] = nullptr; }),
                  R"("scrollEvents": [{"t": 0}])")},
        {"optional list given twice, the last one a list", optionalListTwice},
        {"optional list as an object", prefixed(minimal, R"("scrollEvents": {"t": 0})")},
        {"key given twice inside a sample",
         prefixed(edited(minimal, [](JSON& d) { d.erase("cursorSamples"); }),
                  R"("cursorSamples": [{"t": 1, "position": {"x": 0, "y": 0}, "activity": 1,
                                        "t": 2}])")},
        {"root is a list", "[" + std::string(minimal) + "]"},
        {"root is a number", "5"},
        {"empty text", ""},
    };
    for (const auto& c : cases) {
        // The checks sit in a helper, so without the trace a failure would not say which case it
        // came from.
        SCOPED_TRACE(c.name);
        expectReadAsTheTreeReads(c.text);
    }
    // The cases above that should decode do.
    EXPECT_EQ(RecordingTelemetrySidecar::decode(full), fullSidecar());
    EXPECT_EQ(RecordingTelemetrySidecar::decode(listTwice).cursorSamples.size(), 2u);
    // An absent list would not equal an empty vector, so this also proves that the optional is
    // set.
    EXPECT_EQ(RecordingTelemetrySidecar::decode(optionalListTwice).scrollEvents,
              std::vector<ScrollEventPayload>{});
}

TEST(RecordingTelemetrySidecar, CreatedAtWritingAndReading) {
    const Date instant = Date::fromUnixTime(1709647629.1239);  // 2024-03-05 14:07:09.1239 UTC
    // The fraction is cut to milliseconds, not rounded: .1239 becomes .123, where rounding would
    // give .124.
    EXPECT_EQ(RecordingTelemetrySidecar::createdAtText(instant), "2024-03-05T14:07:09.123Z");
    EXPECT_EQ(RecordingTelemetrySidecar::createdAtTextWithoutFraction(instant),
              "2024-03-05T14:07:09Z");
    // Out-of-range instants are written as the nearest writable one.
    EXPECT_EQ(RecordingTelemetrySidecar::createdAtText(Date{1e300}), "9999-12-31T23:59:59.999Z");
    // The writable range runs from year 1 to year 9999, which keeps the year at four digits.
    EXPECT_EQ(RecordingTelemetrySidecar::createdAtText(Date{-1e300}), "0001-01-01T00:00:00.000Z");
    // NaN has no nearest instant, so it gets a fixed one, the start of 2001.
    EXPECT_EQ(
        RecordingTelemetrySidecar::createdAtText(Date{std::numeric_limits<double>::quiet_NaN()}),
        "2001-01-01T00:00:00.000Z");

    struct Case {
        const char* text;
        std::optional<double> unixTime;
    };
    // An empty unixTime means the text must be refused. Offsets are subtracted to reach UTC:
    // 16:07:09+02:00 and 14:07:09Z are both 1709647629. Refused are a space in place of the T, a
    // missing zone, 29 February in a common year, hour 24, a point without digits after it, and
    // trailing text.
    const Case cases[] = {
        {"2024-03-05T14:07:09.123Z", 1709647629.123},
        {"2024-03-05T14:07:09Z", 1709647629},
        {"2024-03-05T16:07:09+02:00", 1709647629},
        {"2024-03-05T09:07:09.5-05:00", 1709647629.5},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"1969-12-31T23:59:59Z", -1},
        {"2024-03-05 14:07:09", std::nullopt},
        {"2024-03-05T14:07:09", std::nullopt},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-03-05T24:00:00Z", std::nullopt},
        {"2024-03-05T14:07:09.Z", std::nullopt},
        {"2024-03-05T14:07:09Zjunk", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        RecordingTelemetrySidecar s;
        s.createdAt = c.text;
        const auto date = s.createdAtDate();
        // The test stops here on a mismatch, because the comparison below dereferences unixTime.
        ASSERT_EQ(date.has_value(), c.unixTime.has_value()) << c.text;
        if (date) {
            // Near 1.7e9 adjacent doubles are about 2.4e-7 apart, so 1e-6 allows a few steps of
            // rounding yet still catches an error of one millisecond.
            EXPECT_NEAR(date->timeIntervalSince1970(), *c.unixTime, 1e-6) << c.text;
        }
    }
    RecordingTelemetrySidecar s;
    s.createdAt = RecordingTelemetrySidecar::createdAtText(instant);
    // The expected value ends in .123 and not .1239, since writing dropped the rest of the
    // fraction.
    EXPECT_NEAR(s.createdAtDate()->timeIntervalSince1970(), 1709647629.123, 1e-6);
}

TEST(RecordingTelemetrySidecar, DisplayTitle) {
    struct Case {
        const char* name;
        std::optional<std::string> title, type;
        const char* createdAt;
        const char* expected;
    };
    // The name is the trimmed source title, else the type with a capital first letter, else the
    // fallback passed in. A title of blanks trims to nothing and so counts as missing, as does an
    // empty type. The time is added only if createdAt parses: "2024-03-05 14:07:09" has no T and
    // no zone, so that title is the fallback alone.
    const Case cases[] = {
        {"trimmed source title", "  Terminal \n", "window", "2024-03-05T14:07:09.123Z",
         "Terminal \u00B7 14:07"},
        {"blank title: capitalised type", "   ", "window", "2024-03-05T14:07:09Z",
         "Window \u00B7 14:07"},
        {"display type", std::nullopt, "display", "2024-03-05T09:30:00Z", "Display \u00B7 09:30"},
        {"neither, unparsable date: the fallback", std::nullopt, std::nullopt,
         "2024-03-05 14:07:09", "Demo recording"},
        {"empty type: the fallback with the time", std::nullopt, "", "2024-03-05T14:07:09Z",
         "Demo recording \u00B7 14:07"},
        {"non-breaking spaces trimmed too", "\u00A0Safari\u2003", std::nullopt, "", "Safari"},
    };
    for (const auto& c : cases) {
        RecordingTelemetrySidecar s;
        s.captureSourceTitle = c.title;
        s.captureSourceType = c.type;
        s.createdAt = c.createdAt;
        EXPECT_EQ(s.displayTitle("Demo recording"), c.expected) << c.name;
    }
}

TEST(RecordingTelemetrySidecar, WriterValues) {
    struct KeyCase {
        const char* name;
        std::uint64_t modifiers;
        std::string combo;
        bool hasModifiers;
    };
    // Caps lock and the bit 0x800000 neither add a symbol to the combo nor count as modifiers.
    // Combined with command, caps lock still leaves only the command symbol.
    const KeyCase keys[] = {
        {"caps lock alone is no modifier", keyModifierCapsLock, "A", false},
        {"shift", keyModifierShift, "\u21E7A", true},
        {"command with caps lock", keyModifierCommand | keyModifierCapsLock, "\u2318A", true},
        {"function key bit alone", 0x800000, "A", false},
    };
    for (const auto& c : keys) {
        // The key arrives as a lower-case "a" and is upper-cased in the combo, even without shift.
        const KeyEvent event{Date{}, 0, "a", c.modifiers, false};
        // The payload's t is the second argument, not something taken from the event's own date.
        const auto payload = KeyEventPayload::from(event, 2.5);
        EXPECT_EQ(payload.combo, c.combo) << c.name;
        EXPECT_EQ(payload.hasModifiers, c.hasModifiers) << c.name;
        EXPECT_EQ(payload.t, 2.5);
    }

    const ScrollEvent scroll{Date{}, -2, 3, -1.5, 40, true, 4, 1};
    EXPECT_EQ(ScrollEventPayload::from(scroll, 1.25),
              (ScrollEventPayload{1.25, -2, 3, -1.5, 40, true, 4, 1}));

    // Only the shape and the x position are set, so the other expected values are the defaults of
    // RecordingConfig and change with them. An unset y stays empty even though x has a value.
    RecordingConfig config;
    config.webcamShape = RecordingConfig::WebcamShape::roundedRect;
    config.webcamPositionX = 0.3;
    EXPECT_EQ(WebcamStylePayload::from(config),
              (WebcamStylePayload{"roundedRect", "bottomRight", 0.3, std::nullopt, 0.2, 1.0f, 10}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const RectPayload frame{100, 50, 200, 100};
    struct PointCase {
        const char* name;
        PointPayload global;
        RectPayload frame;
        PointPayload expected;
    };
    // The position is (global - origin) / size, held within 0 to 1. For 150,75 that is 50/200 and
    // 25/100, so 0.25 each; -10 and 1000 give -0.55 and 9.5, which become 0 and 1. Non-finite
    // input gives 0, so infinity does not end up at the far edge, and an empty frame gives 0 where
    // the division would be 0/0.
    const PointCase points[] = {
        {"inside", {150, 75}, frame, {0.25, 0.25}},
        {"right and bottom edges", {300, 150}, frame, {1, 1}},
        {"outside both ways", {-10, 1000}, frame, {0, 1}},
        {"not a number", {nan, inf}, frame, {0, 0}},
        {"empty frame", {100, 50}, {100, 50, 0, 0}, {0, 0}},
    };
    for (const auto& c : points)
        EXPECT_EQ(normalizedPosition(c.global, c.frame), c.expected) << c.name;
}

TEST(RecordingTelemetrySidecar, Tracks) {
    RecordingTelemetrySidecar s;
    s.cursorSamples = {{0, {0, 0}, 0, std::nullopt}};
    s.webcamStyleEvents = {WebcamStyleEventPayload{}};
    RecordingTrackFacts facts;
    facts.browserEventsRecorded = true;
    facts.audioMode = RecordingAudioInputMode::both;
    facts.systemAudioReachedRecording = true;
    facts.cameraRecorded = true;
    facts.cameraDisplayName = "FaceTime HD";
    // The fourth value tells whether the track has something recorded: cursor has one sample and
    // is true, context has no events and is false. For browser it follows the fact flag, as the
    // sidecar's own browser list is unset here. Microphone is listed because the audio mode
    // includes it, yet stays false since only system audio is marked as having reached the
    // recording. The order is part of the comparison.
    const std::vector<TimelineTrackPayload> expected = {
        {"zoom", "zoom", std::nullopt, false, true},
        {"cursor", "cursor", std::nullopt, true, true},
        {"context", "context", std::nullopt, false, true},
        {"ide", "ide", "editor", false, false},
        {"browser", "browser", "chrome", true, false},
        {"system_audio", "audio", "Computer Audio", true, true},
        {"microphone", "audio", "Microphone", false, true},
        {"webcam", "webcam", "FaceTime HD", false, true},
        {"webcam_presentation", "webcam_presentation", "FaceTime HD", false, true},
        {"webcam_style", "webcam_style", "FaceTime HD", true, true},
    };
    EXPECT_EQ(recordingTimelineTracks(s, facts), expected);

    facts.audioMode = RecordingAudioInputMode::microphone;
    facts.microphoneDisplayName = "USB Mic";
    facts.cameraRecorded = false;
    const auto micOnly = recordingTimelineTracks(s, facts);
    // Ten tracks lose system audio and the three webcam ones, leaving six. The webcam style track
    // goes although its event is still in the sidecar, because cameraRecorded decides. The size
    // check stops the test before back() could be called on an empty list.
    ASSERT_EQ(micOnly.size(), 6u);
    EXPECT_EQ(micOnly.back(),
              (TimelineTrackPayload{"microphone", "audio", "USB Mic", false, true}));
    facts.audioMode = RecordingAudioInputMode::off;
    // With audio off the microphone goes too, leaving zoom, cursor, context, ide and browser.
    EXPECT_EQ(recordingTimelineTracks(s, facts).size(), 5u);

    EXPECT_EQ(importedMediaTimelineTracks(true),
              (std::vector<TimelineTrackPayload>{
                  {"zoom", "zoom", std::nullopt, false, true},
                  {"system_audio", "audio", "Imported audio", true, true}}));
    EXPECT_EQ(importedMediaTimelineTracks(false).size(), 1u);
}

TEST(RecordingTelemetrySidecar, NumbersThatAreNotFinite) {
    TemporaryFolder package;
    const fs::path url = package / "session.vexelo.json";
    auto s = fullSidecar();
    // Puts a good file in place, so the failing writes below have something they must leave alone.
    s.write(url);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    using S = RecordingTelemetrySidecar;
    // Each change plants one bad number in a different kind of place: an optional scalar, a list
    // element, an optional record, a nested debug record and an optional list, with both doubles
    // and floats, and one infinity. A new numeric field needs handling in both the check and the
    // replacement.
    const std::function<void(S&)> changes[] = {
        [&](S& x) { x.recordingDuration = nan; },
        [&](S& x) { x.cursorSamples[1].position.x = nan; },
        [&](S& x) { x.suggestedZoomEvents[0].confidence = fnan; },
        [&](S& x) { x.webcamStyle->opacity = fnan; },
        [&](S& x) { x.webcamStyleEvents[0].opacity = -std::numeric_limits<float>::infinity(); },
        [&](S& x) { x.cursorDebug->firstSamples[0].sourceFrame.width = nan; },
        [&](S& x) { (*x.scrollEvents)[0].deltaYPoints = nan; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        S bad = s;
        changes[i](bad);
        EXPECT_TRUE(bad.hasNonFiniteNumber()) << i;
        // Encoding fails and the file on disk stays as it was.
        const std::string before = readBytes(url);
        EXPECT_THROW(bad.write(url), EncodingError) << i;
        EXPECT_TRUE(readBytes(url) == before) << i;
        // What writers do first makes it writable, touching nothing else.
        EXPECT_TRUE(bad.replaceNonFiniteNumbers()) << i;
        EXPECT_FALSE(bad.hasNonFiniteNumber()) << i;
        EXPECT_NO_THROW(bad.write(url)) << i;
        // NaN never equals itself, so this comparison can hold only once the bad number has been
        // replaced.
        EXPECT_EQ(S::read(url), bad) << i;
    }
    // The return value says whether something was changed; the untouched sidecar gives false.
    EXPECT_FALSE(s.replaceNonFiniteNumbers());
}

TEST(RecordingTelemetrySidecar, TextThatIsNotUTF8) {
    TemporaryFolder package;
    const fs::path url = package / "session.vexelo.json";
    auto s = fullSidecar();
    // Three ways of not being UTF-8: 0xFF never occurs in it, 0xC3 begins a two-byte sequence that
    // is cut off, and 0xE9 begins a three-byte one that never follows.
    s.contextEvents[0].windowTitle = "build \xFF log";
    s.tracks[1].source = std::string("USB \xC3");
    s.captureSourceTitle = "caf\xE9";
    EXPECT_THROW(s.write(url), EncodingError);
    // The write fails without leaving an empty or partial file behind.
    EXPECT_FALSE(fs::exists(url));
    EXPECT_TRUE(s.replaceTextThatIsNotUTF8());
    // Each stray byte becomes one U+FFFD, and the text around it is kept.
    EXPECT_EQ(s.contextEvents[0].windowTitle, "build \uFFFD log");
    EXPECT_EQ(s.tracks[1].source, "USB \uFFFD");
    EXPECT_EQ(s.captureSourceTitle, "caf\uFFFD");
    s.write(url);
    EXPECT_EQ(RecordingTelemetrySidecar::read(url), s);
    // A second pass finds nothing to do, since the replacement character is itself valid UTF-8.
    EXPECT_FALSE(s.replaceTextThatIsNotUTF8());
}

TEST(RecordingTelemetrySidecar, FilesOnDisk) {
    TemporaryFolder package;
    const auto s = fullSidecar();
    const fs::path url = RecordingTelemetrySidecar::resolveURL(package.path());
    s.write(url);
    EXPECT_EQ(RecordingTelemetrySidecar::read(url), s);
    EXPECT_TRUE(readBytes(url) == s.encodedText());

    // A folder where the sidecar belongs: no sidecar to read, and the write says why.
    TemporaryFolder other;
    // The folder takes the very name the sidecar would have, so the write cannot succeed.
    fs::create_directory(other / "session.vexelo.json");
    const fs::path folderURL = RecordingTelemetrySidecar::resolveURL(other.path());
    // A try block stands in for EXPECT_THROW because the message is checked as well: it has to
    // mention the folder.
    try {
        s.write(folderURL);
        ADD_FAILURE() << "wrote over a folder";
    } catch (const TelemetrySidecarError& e) {
        EXPECT_NE(std::string(e.what()).find("folder"), std::string::npos) << e.what();
    }
    EXPECT_THROW(RecordingTelemetrySidecar::read(folderURL), TelemetrySidecarError);
    EXPECT_THROW(RecordingTelemetrySidecar::read(other / "missing.json"), TelemetrySidecarError);

    // A package with only a legacy sidecar is written back under that name.
    TemporaryFolder legacy;
    // The file must exist before resolveURL is called, because the name it returns depends on what
    // the package holds.
    writeBytes(legacy / "session.kelvar.json", minimal);
    const fs::path legacyURL = RecordingTelemetrySidecar::resolveURL(legacy.path());
    EXPECT_EQ(legacyURL.filename(), "session.kelvar.json");
    s.write(legacyURL);
    // Writing must not leave a second sidecar under the current name, or the package would hold
    // two.
    EXPECT_FALSE(fs::exists(legacy / "session.vexelo.json"));
    EXPECT_EQ(RecordingTelemetrySidecar::read(legacyURL), s);
}

TEST(RecordingTelemetrySidecar, RecordingURLStaysInsideThePackage) {
    TemporaryFolder package;
    writeBytes(package / "recording.mov", "movie");
    writeBytes(package / "assets/media/clip.mov", "movie");
    writeBytes(package / "assets/media/segment-1.mov", "movie");
    // This movie really exists, next to the package folder. The cases that aim at it are therefore
    // refused for where it lies and not because it is missing.
    writeBytes(package.path().parent_path() / (package.path().filename().string() + "-outside.mov"),
               "movie");
    fs::create_directory(package / "folder.mov");
    // Through this link, "up/..." looks like a path within the package but ends in its parent, so
    // checking the text of the path alone would accept it.
    fs::create_symlink(package.path().parent_path(), package / "up");
    const fs::path sidecar = package / "session.vexelo.json";
    // A segment's sidecar lies beside its movie in assets/media, so its "./segment-1.mov" is
    // resolved from that folder and not from the package root.
    const fs::path segmentSidecar = package / "assets/media/segment-1.session.json";

    struct Case {
        const char* name;
        fs::path sidecar;
        std::string relative;
        std::optional<fs::path> expected;
    };
    // An empty expected path means the call must throw. Relative paths start from the sidecar's
    // folder, and backslashes count as separators. There is no search elsewhere: "./clip.mov"
    // fails although assets/media holds a clip.mov. An absolute path is refused even when it names
    // a movie inside the package, and "./" names only the folder itself.
    const Case cases[] = {
        {"new recording beside the sidecar", sidecar, "./recording.mov", package / "recording.mov"},
        {"backslash form", sidecar, ".\\recording.mov", package / "recording.mov"},
        {"plain name", sidecar, "recording.mov", package / "recording.mov"},
        {"imported media", sidecar, "assets/media/clip.mov", package / "assets/media/clip.mov"},
        {"dot segments inside", sidecar, "./assets/./media/clip.mov",
         package / "assets/media/clip.mov"},
        {"segment beside its own sidecar", segmentSidecar, "./segment-1.mov",
         package / "assets/media/segment-1.mov"},
        {"movie in assets is not where the sidecar says", sidecar, "./clip.mov", std::nullopt},
        {"climbing out", sidecar, "../" + package.path().filename().string() + "-outside.mov",
         std::nullopt},
        {"absolute path", sidecar, (package / "recording.mov").string(), std::nullopt},
        {"through a link that leads out", sidecar,
         "up/" + package.path().filename().string() + "-outside.mov", std::nullopt},
        {"a folder is no movie", sidecar, "./folder.mov", std::nullopt},
        {"nothing at all", sidecar, "./", std::nullopt},
    };
    for (const auto& c : cases) {
        RecordingTelemetrySidecar s;
        s.recordingRelativePath = c.relative;
        if (c.expected) {
            // Catching the exception here ties it to the case name and lets the remaining cases
            // run.
            try {
                EXPECT_EQ(s.recordingURL(c.sidecar), *c.expected) << c.name;
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.name << ": " << e.what();
            }
        } else {
            EXPECT_THROW(s.recordingURL(c.sidecar), TelemetrySidecarError) << c.name;
        }
    }
    // The file lies outside the temporary folder, so it is removed by hand.
    fs::remove(package.path().parent_path() /
               (package.path().filename().string() + "-outside.mov"));
}

}  // namespace
}  // namespace vexelo
