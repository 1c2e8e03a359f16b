/*
 * Checks how a browser event is read from JSON, written back, compared, and turned into display
 * text. Most cases splice a fragment into a minimal valid event or alter one field of a fully
 * populated one, so a failure points at a single field. Reading is strict about presence and type
 * and fails as a whole, but otherwise takes values as they come. The last tests cover what is
 * derived from a decoded event: whether its privacy flags count as sensitive, its title and
 * summary, and the kind its type text stands for.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Vexelo/Model/BrowserRecordedEventPayload.h"

namespace vexelo {
namespace {

// Holds the four required keys without braces, so further members can be appended before the
// object is closed.
const std::string required =
    R"("schemaVersion":2,"source":"vexel.chrome","type":"interaction","eventType":"scrollStop")";

// Extra members come without a leading comma. It is added here only if there are any, because JSON
// does not allow a trailing comma.
std::string event(const std::string& extra = "") {
    return "{" + required + (extra.empty() ? "" : ",") + extra + "}";
}

BrowserRecordedEventPayload decodeEvent(const std::string& extra = "") {
    return decodeJSONText<BrowserRecordedEventPayload>(event(extra));
}

// Tests reach into viewport, element, selection, scroll and tab of this event without checking
// them first, so those objects have to stay. The selection deliberately has no visibleBounds, and
// the outer privacyFlags list is empty, not absent.
const char* full = R"({
    "schemaVersion": 3, "source": "vexel.safari", "type": "interaction", "eventType": "click",
    "occurredAt": 1712345678901.5, "t": 12.25,
    "page": {"origin": "https://example.com", "path": "/docs", "title": "Docs"},
    "viewport": {"width": 1280, "height": 720, "devicePixelRatio": 2, "scrollX": 0,
                 "scrollY": 350.5, "screenX": -1440, "screenY": 25, "outerWidth": 1280,
                 "outerHeight": 800},
    "element": {"tagName": "BUTTON", "semanticRole": "button", "inputType": "submit",
                "labelHint": "Save", "bounds": {"x": 1, "y": 2, "width": 3, "height": 4},
                "visibleBounds": {"x": 1, "y": 2, "width": 3, "height": 2},
                "contextBounds": {"x": 0, "y": 0, "width": 100, "height": 50},
                "contextVisibleBounds": {"x": 0, "y": 0, "width": 100, "height": 25},
                "privacyFlags": ["formField"], "stateChange": "pressed"},
    "selection": {"bounds": {"x": 5, "y": 6, "width": 7, "height": 8}, "lineCountEstimate": 3},
    "scroll": {"deltaX": 0, "deltaY": -120},
    "interactionWeight": 0.8, "privacyFlags": [],
    "tab": {"id": 4242, "urlOrigin": "https://example.com", "title": "Docs"}})";

TEST(BrowserRecordedEventPayload, FullEventRoundTrips) {
    auto e = decodeJSONText<BrowserRecordedEventPayload>(full);
    EXPECT_EQ(e.schemaVersion, 3);
    EXPECT_EQ(e.viewport->screenX, -1440);
    EXPECT_EQ(e.element->contextVisibleBounds, (RectPayload{0, 0, 100, 25}));
    EXPECT_EQ(e.selection->lineCountEstimate, 3);
    EXPECT_FALSE(e.selection->visibleBounds);
    EXPECT_EQ(e.tab->id, 4242);
    ASSERT_TRUE(e.privacyFlags);
    EXPECT_TRUE(e.privacyFlags->empty());  // present and empty, not absent
    // Compares parsed trees, so key order and spacing do not matter. It fails if a field is lost
    // or if an absent one, such as the selection's visibleBounds, is written as null.
    EXPECT_EQ(encodeJSON(e), JSON::parse(full));
    EXPECT_EQ(decodeJSON<BrowserRecordedEventPayload>(encodeJSON(e)), e);
}

TEST(BrowserRecordedEventPayload, OnlyRequiredKeys) {
    // A null optional reads as absent and an unknown key is ignored, so encoding gives back just
    // the required keys.
    auto e = decodeEvent(R"("t":null,"unknownKey":{"a":1})");
    EXPECT_EQ(e.source, "vexel.chrome");
    EXPECT_FALSE(e.occurredAt || e.t || e.page || e.viewport || e.element || e.selection ||
                 e.scroll || e.interactionWeight || e.privacyFlags || e.tab);
    EXPECT_EQ(encodeJSON(e), JSON::parse(event()));

    // An empty object is not the same as no object: the page is present with no fields, and is
    // written as {} again.
    auto emptyPage = decodeEvent(R"("page":{})");
    ASSERT_TRUE(emptyPage.page);
    EXPECT_EQ(*emptyPage.page, BrowserPagePayload{});
    EXPECT_EQ(encodeJSON(emptyPage)["page"], JSON::object());

    auto tab = decodeEvent(R"("tab":{"id":7})");
    EXPECT_EQ(tab.tab, (BrowserTabPayload{7, std::nullopt, std::nullopt}));

    // Values are taken as sent, never checked beyond their kind.
    auto odd = decodeJSONText<BrowserRecordedEventPayload>(
        R"({"schemaVersion":-4,"source":"","type":"","eventType":"whatever","t":-3})");
    EXPECT_EQ(odd.t, -3);
    EXPECT_EQ(odd.schemaVersion, -4);
}

// Pins where an error is reported as well as its kind. A missing key is reported at the object
// that lacks it, so bounds without height gives "element.bounds". A bad value is reported at its
// own key, with list positions written as "Index 1".
TEST(BrowserRecordedEventPayload, FailsAsAWhole) {
    struct Case {
        const char* name;
        std::string json;
        DecodingError::Kind kind;
        const char* path;
    };
    // 18446744073709551615 is the largest unsigned value of 64 bits and does not fit a signed one.
    // It is a number, so the error is dataCorrupted and not typeMismatch, the same as for 1.5.
    const Case cases[] = {
        {"no type", R"({"schemaVersion":2,"source":"vexel.chrome","eventType":"click"})",
         DecodingError::Kind::keyNotFound, ""},
        {"no eventType", R"({"schemaVersion":2,"source":"s","type":"t"})",
         DecodingError::Kind::keyNotFound, ""},
        {"text schemaVersion",
         R"({"schemaVersion":"2","source":"s","type":"t","eventType":"click"})",
         DecodingError::Kind::typeMismatch, "schemaVersion"},
        {"null source", R"({"schemaVersion":2,"source":null,"type":"t","eventType":"click"})",
         DecodingError::Kind::valueNotFound, "source"},
        {"number in flags", event(R"("privacyFlags":["formField",1])"),
         DecodingError::Kind::typeMismatch, "privacyFlags.Index 1"},
        {"bounds without height", event(R"("element":{"bounds":{"x":0,"y":0,"width":1}})"),
         DecodingError::Kind::keyNotFound, "element.bounds"},
        {"fractional tab id", event(R"("tab":{"id":1.5})"), DecodingError::Kind::dataCorrupted,
         "tab.id"},
        {"text page", event(R"("page":"https://example.com")"), DecodingError::Kind::typeMismatch,
         "page"},
        {"text delta", event(R"("scroll":{"deltaY":"3"})"), DecodingError::Kind::typeMismatch,
         "scroll.deltaY"},
        {"fractional line count", event(R"("selection":{"lineCountEstimate":2.5})"),
         DecodingError::Kind::dataCorrupted, "selection.lineCountEstimate"},
        {"integer beyond 64 bits", event(R"("tab":{"id":18446744073709551615})"),
         DecodingError::Kind::dataCorrupted, "tab.id"},
    };
    for (const auto& c : cases) {
        try {
            decodeJSONText<BrowserRecordedEventPayload>(c.json);
            ADD_FAILURE() << "decoded: " << c.name;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, c.kind) << c.name;
            // The whole path must match, not just its start. It is empty when the top-level object
            // itself lacks the key.
            EXPECT_EQ(codingPathText(e.codingPath), c.path) << c.name;
        }
    }
    // An integral number written with a fraction part is still an integer.
    EXPECT_EQ(decodeEvent(R"("tab":{"id":3.0})").tab->id, 3);
}

TEST(BrowserRecordedEventPayload, NumbersThatAreNotFiniteNeverPass) {
    // A number beyond a double's range is refused when read, not turned into infinity.
    for (const char* extra : {R"("t":1e400)", R"("viewport":{"scrollY":-1e999})",
                              R"("element":{"bounds":{"x":0,"y":0,"width":1e309,"height":1}})"})
        EXPECT_THROW(decodeEvent(extra), DecodingError) << extra;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using P = BrowserRecordedEventPayload;
    // Decodes the full event afresh for each change, so every entry has one bad number and the
    // rest is encodable.
    auto changed = [](auto change) {
        P e = decodeJSONText<P>(full);
        change(e);
        return e;
    };
    // Reaches numbers at the top level and inside nested objects, because a check of the outer
    // fields alone would let the inner ones through.
    const P bad[] = {
        changed([&](P& e) { e.t = nan; }),
        changed([&](P& e) { e.occurredAt = inf; }),
        changed([&](P& e) { e.interactionWeight = -inf; }),
        changed([&](P& e) { e.viewport->devicePixelRatio = nan; }),
        changed([&](P& e) { e.element->contextBounds->width = inf; }),
        changed([&](P& e) { e.selection->bounds->y = nan; }),
        changed([&](P& e) { e.scroll->deltaY = -inf; }),
    };
    for (std::size_t i = 0; i < std::size(bad); ++i)
        EXPECT_THROW(encodeJSON(bad[i]), EncodingError) << i;

    // Text cannot hold one, but a tree built in code can: refused when read all the same.
    for (auto tree : {JSON::parse(event()), JSON::parse(full)}) {
        // Sets the value in the tree directly, which bypasses the text parser and its own range
        // check. The decoder therefore has to test for it itself.
        tree["t"] = nan;
        EXPECT_THROW(decodeJSON<BrowserRecordedEventPayload>(tree), DecodingError);
    }
    JSON nested = JSON::parse(full);
    nested["element"]["bounds"]["width"] = inf;
    EXPECT_THROW(decodeJSON<BrowserRecordedEventPayload>(nested), DecodingError);
}

// Each variant differs from the base in one field, some of them two objects deep, so a field left
// out of the comparison or the hash shows up by its index.
TEST(BrowserRecordedEventPayload, EqualityAndHashReachNestedFields) {
    const auto base = decodeJSONText<BrowserRecordedEventPayload>(full);
    using P = BrowserRecordedEventPayload;
    auto changed = [&](auto change) {
        P e = base;
        change(e);
        return e;
    };
    const P variants[] = {
        changed([](P& e) { e.schemaVersion = 4; }),
        changed([](P& e) { e.occurredAt.reset(); }),
        changed([](P& e) { e.viewport->outerHeight = 801; }),
        changed([](P& e) { e.element->visibleBounds->height = 3; }),
        changed([](P& e) { e.element->privacyFlags->push_back("password"); }),
        changed([](P& e) { e.selection->lineCountEstimate = 4; }),
        changed([](P& e) { e.scroll->deltaX.reset(); }),
        changed([](P& e) { e.privacyFlags.reset(); }),
        changed([](P& e) { e.tab->title = "Other"; }),
    };
    for (std::size_t i = 0; i < std::size(variants); ++i) {
        EXPECT_NE(variants[i], base) << i;
        // Unequal values may share a hash in general. For these fixed values a difference is
        // expected, and it shows that the changed field goes into the hash.
        EXPECT_NE(hashValue(variants[i]), hashValue(base)) << i;
    }
    // An unchanged copy must hash the same, so the hash depends on the content and not on the
    // object's address.
    EXPECT_EQ(hashValue(changed([](P&) {})), hashValue(base));
}

// Flags on the element and on the event both count, and one sensitive flag in either list is
// enough.
TEST(BrowserRecordedEventPayload, SensitivePrivacyFlags) {
    struct Case {
        const char* extra;
        bool sensitive;
    };
    // Only the exact text "formField" passes as harmless in these cases. Other texts count as
    // sensitive, including "FormField" in another letter case and an empty string, so an
    // unfamiliar flag errs towards privacy.
    const Case cases[] = {
        {"", false},
        {R"("privacyFlags":[])", false},
        {R"("element":{"privacyFlags":["formField"]},"privacyFlags":["formField"])", false},
        {R"("element":{"privacyFlags":["formField","password"]},"privacyFlags":["formField"])",
         true},
        {R"("element":{"privacyFlags":["formField"]},"privacyFlags":["formField","email"])", true},
        {R"("element":{},"privacyFlags":["FormField"])", true},
        {R"("element":{"privacyFlags":[""]})", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeEvent(c.extra).hasSensitivePrivacyFlags(), c.sensitive) << c.extra;
}

// The title is a non-empty page title if there is one. Otherwise the element label, the origin
// without its scheme or the capitalised event type steps in, and "Browser event" when that is
// empty too. The summary joins role, label and path with a middle dot, leaves out a label that
// already is the title, and falls back to the origin and then to the raw event type.
TEST(BrowserRecordedEventPayload, DisplayTitleAndDetailSummary) {
    struct Case {
        const char* name;
        std::string json;
        const char* title;
        const char* summary;
    };
    // The event type is passed as JSON source, quotes included, so \t and \n in the raw strings
    // become a tab and a newline only when the JSON is parsed.
    auto withType = [](const std::string& eventType, const std::string& extra = "") {
        return R"({"schemaVersion":1,"source":"s","type":"t","eventType":)" + eventType +
               (extra.empty() ? "" : ",") + extra + "}";
    };
    const Case cases[] = {
        {"required keys only", event(), "Scrollstop", "scrollStop"},
        {"words capitalised", withType(R"("route change\tnow\nDONE")"), "Route Change\tNow\nDone",
         "route change\tnow\nDONE"},
        {"first letter of a word, not first character", withType(R"("3rd  step")"), "3Rd  Step",
         "3rd  step"},
        {"non-ASCII letters", withType(R"("élan ÉCOLE")"), "Élan École", "élan ÉCOLE"},
        {"nothing at all", withType(R"("")"), "Browser event", ""},
        {"whitespace counts as text", withType(R"(" ")"), " ", " "},
        {"label equals the title",
         event(R"("page":{"title":""},"element":{"labelHint":"Save","semanticRole":"button"})"),
         "Save", "button"},
        {"label differs from the title",
         event(
             R"("page":{"title":"Docs","path":"/a"},"element":{"labelHint":"Save","tagName":"A"})"),
         "Docs", "a \u00B7 Save \u00B7 /a"},
        {"https origin with a path",
         event(R"("page":{"origin":"https://example.com","path":"/docs/intro"})"), "example.com",
         "/docs/intro"},
        {"http origin only", event(R"("page":{"origin":"http://example.com"})"), "example.com",
         "example.com"},
        {"every scheme occurrence removed",
         event(R"("page":{"origin":"https://http://x.test/https://"})"), "x.test/", "x.test/"},
        {"upper-case tag without a role", event(R"("element":{"tagName":"TEXTAREA"})"),
         "Scrollstop", "textarea"},
        {"empty role falls back to the tag",
         event(R"("element":{"semanticRole":"","tagName":"Input"})"), "Scrollstop", "input"},
        {"element without role or label", event(R"("element":{},"page":{"origin":"https://a.b"})"),
         "a.b", "a.b"},
    };
    for (const auto& c : cases) {
        auto e = decodeJSONText<BrowserRecordedEventPayload>(c.json);
        EXPECT_EQ(e.displayTitle(), c.title) << c.name;
        EXPECT_EQ(e.detailSummary(), c.summary) << c.name;
    }
}

// The texts are the ones a payload carries in eventType. A payload decodes with any text there, so
// a kind is found only when this lookup is made.
TEST(BrowserEventKind, ParsesExactTextOnly) {
    const std::pair<const char*, BrowserEventKind> known[] = {
        {"pageReady", BrowserEventKind::pageReady},
        {"click", BrowserEventKind::click},
        {"focus", BrowserEventKind::focus},
        {"input", BrowserEventKind::input},
        {"selection", BrowserEventKind::selection},
        {"routeChange", BrowserEventKind::routeChange},
        {"scrollStop", BrowserEventKind::scrollStop},
        {"modalOpen", BrowserEventKind::modalOpen},
    };
    for (const auto& [text, kind] : known) EXPECT_EQ(parseBrowserEventType(text), kind) << text;
    // No trimming, no change of letter case and no other separators: a near miss gives no kind
    // instead of a guess.
    for (const char* text : {"Click", "scrollstop", "scroll_stop", "page-ready", " click", ""})
        EXPECT_FALSE(parseBrowserEventType(text)) << text;
}

}  // namespace
}  // namespace vexelo
