/*
 * Gives the browser event payloads their JSON coding and derives display text and a sensitivity
 * test from an event. Each payload names its keys once, in codingFields, and its other coding
 * members hand the whole object to shared field templates. The event nests the other payloads, and
 * its decoder adds a check for numbers that are not finite. The helpers in the unnamed namespace
 * work on UTF-8 one scalar at a time and feed displayTitle and detailSummary, the second of which
 * calls the first to avoid showing the same label twice.
 */
#include "Vexelo/Model/BrowserRecordedEventPayload.h"

#include <locale.h>
#include <wctype.h>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

// The header only declares this template, so other source files cannot instantiate it and have to
// go through the plain members below.
template <class Visit>
void RectPayload::codingFields(Visit&& visit) {
    // The strings are the stored format. Renaming a member is harmless, but changing a string
    // changes which documents can be read.
    visit(required("x", &RectPayload::x), required("y", &RectPayload::y),
          required("width", &RectPayload::width), required("height", &RectPayload::height));
}

RectPayload RectPayload::fromJSON(const JSONReader& r) {
    return decodeFields<RectPayload>(r);
}
JSON RectPayload::toJSON() const {
    return encodeFields(*this);
}
void RectPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void RectPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool RectPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool RectPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void BrowserPagePayload::codingFields(Visit&& visit) {
    using P = BrowserPagePayload;
    // Every key is optional, so a page with nothing set is a valid value. Code that reads one has
    // to test both the page and the member.
    visit(optional("origin", &P::origin), optional("path", &P::path), optional("title", &P::title));
}

BrowserPagePayload BrowserPagePayload::fromJSON(const JSONReader& r) {
    return decodeFields<BrowserPagePayload>(r);
}
JSON BrowserPagePayload::toJSON() const {
    return encodeFields(*this);
}
void BrowserPagePayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void BrowserPagePayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool BrowserPagePayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool BrowserPagePayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void BrowserViewportPayload::codingFields(Visit&& visit) {
    using P = BrowserViewportPayload;
    // An absent number stays distinct from 0: a scrollY of 0 is a reported position, an empty one
    // is no report.
    visit(optional("width", &P::width), optional("height", &P::height),
          optional("devicePixelRatio", &P::devicePixelRatio), optional("scrollX", &P::scrollX),
          optional("scrollY", &P::scrollY), optional("screenX", &P::screenX),
          optional("screenY", &P::screenY), optional("outerWidth", &P::outerWidth),
          optional("outerHeight", &P::outerHeight));
}

BrowserViewportPayload BrowserViewportPayload::fromJSON(const JSONReader& r) {
    return decodeFields<BrowserViewportPayload>(r);
}
JSON BrowserViewportPayload::toJSON() const {
    return encodeFields(*this);
}
void BrowserViewportPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void BrowserViewportPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool BrowserViewportPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool BrowserViewportPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void BrowserElementSnapshotPayload::codingFields(Visit&& visit) {
    using P = BrowserElementSnapshotPayload;
    // A rectangle may be missing as a whole, but one that is present needs all four of its
    // numbers. The privacy flags here are separate from the event's own list, and
    // hasSensitivePrivacyFlags reads both.
    visit(optional("tagName", &P::tagName), optional("semanticRole", &P::semanticRole),
          optional("inputType", &P::inputType), optional("labelHint", &P::labelHint),
          optional("bounds", &P::bounds), optional("visibleBounds", &P::visibleBounds),
          optional("contextBounds", &P::contextBounds),
          optional("contextVisibleBounds", &P::contextVisibleBounds),
          optional("privacyFlags", &P::privacyFlags), optional("stateChange", &P::stateChange));
}

BrowserElementSnapshotPayload BrowserElementSnapshotPayload::fromJSON(const JSONReader& r) {
    return decodeFields<BrowserElementSnapshotPayload>(r);
}
JSON BrowserElementSnapshotPayload::toJSON() const {
    return encodeFields(*this);
}
void BrowserElementSnapshotPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void BrowserElementSnapshotPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool BrowserElementSnapshotPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool BrowserElementSnapshotPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void BrowserSelectionPayload::codingFields(Visit&& visit) {
    using P = BrowserSelectionPayload;
    // The four rectangle keys are spelled as in the element payload, but they belong to the
    // selection and are coded independently of it.
    visit(optional("bounds", &P::bounds), optional("visibleBounds", &P::visibleBounds),
          optional("contextBounds", &P::contextBounds),
          optional("contextVisibleBounds", &P::contextVisibleBounds),
          optional("lineCountEstimate", &P::lineCountEstimate));
}

BrowserSelectionPayload BrowserSelectionPayload::fromJSON(const JSONReader& r) {
    return decodeFields<BrowserSelectionPayload>(r);
}
JSON BrowserSelectionPayload::toJSON() const {
    return encodeFields(*this);
}
void BrowserSelectionPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void BrowserSelectionPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool BrowserSelectionPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool BrowserSelectionPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void BrowserScrollPayload::codingFields(Visit&& visit) {
    using P = BrowserScrollPayload;
    // The two axes are independent, so a scroll may carry just one of them.
    visit(optional("deltaX", &P::deltaX), optional("deltaY", &P::deltaY));
}

BrowserScrollPayload BrowserScrollPayload::fromJSON(const JSONReader& r) {
    return decodeFields<BrowserScrollPayload>(r);
}
JSON BrowserScrollPayload::toJSON() const {
    return encodeFields(*this);
}
void BrowserScrollPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void BrowserScrollPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool BrowserScrollPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool BrowserScrollPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void BrowserTabPayload::codingFields(Visit&& visit) {
    using P = BrowserTabPayload;
    // The key is "urlOrigin" here but "origin" in the page payload. The title and summary
    // functions below read only the page, not the tab.
    visit(optional("id", &P::id), optional("urlOrigin", &P::urlOrigin),
          optional("title", &P::title));
}

BrowserTabPayload BrowserTabPayload::fromJSON(const JSONReader& r) {
    return decodeFields<BrowserTabPayload>(r);
}
JSON BrowserTabPayload::toJSON() const {
    return encodeFields(*this);
}
void BrowserTabPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void BrowserTabPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool BrowserTabPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool BrowserTabPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void BrowserRecordedEventPayload::codingFields(Visit&& visit) {
    using P = BrowserRecordedEventPayload;
    // Only the first four keys are required. "type" and "eventType" are two different values, and
    // the display text below is built from "eventType".
    visit(required("schemaVersion", &P::schemaVersion), required("source", &P::source),
          required("type", &P::type), required("eventType", &P::eventType),
          optional("occurredAt", &P::occurredAt), optional("t", &P::t), optional("page", &P::page),
          optional("viewport", &P::viewport), optional("element", &P::element),
          optional("selection", &P::selection), optional("scroll", &P::scroll),
          optional("interactionWeight", &P::interactionWeight),
          optional("privacyFlags", &P::privacyFlags), optional("tab", &P::tab));
}

BrowserRecordedEventPayload BrowserRecordedEventPayload::fromJSON(const JSONReader& r) {
    // The check has to follow the decoding because it inspects the finished object.
    auto event = decodeFields<BrowserRecordedEventPayload>(r);
    // Text cannot carry one, but a tree built by other means can; refused here, it can never
    // make a sidecar that holds the event unwritable.
    if (event.hasNonFiniteNumber())
        r.failDataCorrupted("The browser event holds a number that is not finite.");
    return event;
}
JSON BrowserRecordedEventPayload::toJSON() const {
    return encodeFields(*this);
}
void BrowserRecordedEventPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void BrowserRecordedEventPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool BrowserRecordedEventPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool BrowserRecordedEventPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

namespace {

constexpr std::string_view formFieldFlag = "formField";
constexpr std::string_view summarySeparator = " \u00B7 ";

// Case mapping needs Unicode tables; the C.UTF-8 character type gives them without touching
// the process locale. Without it only ASCII letters change case.
locale_t unicodeCharacterTypes() {
    // Created on the first call and kept for the life of the process; initialisation of a local
    // static is thread-safe. A failed newlocale leaves a null handle that is not retried, which is
    // why every caller tests the result before using it.
    static const locale_t types = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return types;
}

// One scalar of UTF-8 text; a malformed byte stands for itself.
struct Scalar {
    char32_t value;
    std::size_t length;
    // Tells a raw byte from a real character of the same value: a stray byte 0xE9 and a
    // well-formed U+00E9 both have the value 0xE9.
    bool valid;
};

// `i` must be below the size of `s`. A malformed byte has length 1, so a loop that advances by the
// length still moves on. The cast to unsigned char keeps a byte above 0x7F from being
// sign-extended into a huge value.
Scalar decodeScalar(std::string_view s, std::size_t i) {
    if (const auto scalar = decodeUTF8Scalar(s, i)) return {scalar->value, scalar->length, true};
    return {static_cast<unsigned char>(s[i]), 1, false};
}

// Maps one character to one character, so a letter whose upper case takes two, such as "ß", cannot
// expand. In the ASCII fallback 'c' becomes 99 - 97 + 65 = 67, which is 'C'.
char32_t toUpper(char32_t c) {
    if (locale_t l = unicodeCharacterTypes()) return static_cast<char32_t>(towupper_l(c, l));
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

char32_t toLower(char32_t c) {
    if (locale_t l = unicodeCharacterTypes()) return static_cast<char32_t>(towlower_l(c, l));
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Used to find where a word's first letter is; ASCII digits and punctuation do not count, so they
// are passed over.
bool isLetter(char32_t c) {
    if (locale_t l = unicodeCharacterTypes()) return iswalpha_l(c, l);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Spaces, tabs and line breaks separate words.
bool isWordSeparator(char32_t c) {
    // These are spelled out so that line breaks, including next line (U+0085) and the line and
    // paragraph separators, count even without the locale. Other Unicode spaces are recognised
    // only through it.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 ||
        c == 0x2028 || c == 0x2029)
        return true;
    if (locale_t l = unicodeCharacterTypes()) return iswspace_l(c, l);
    return false;
}

// Calls `map(scalar, isFirstLetterOfWord)` for every scalar and collects the results.
template <class F>
std::string mapScalars(std::string_view text, F&& map) {
    std::string out;
    // Only an estimate: a case mapping can change how many bytes a character takes.
    out.reserve(text.size());
    bool awaitingFirstLetter = true;
    for (std::size_t i = 0; i < text.size();) {
        Scalar s = decodeScalar(text, i);
        if (!s.valid) {
            // Malformed bytes are copied as they are, and they neither start nor end a word.
            out.append(text.substr(i, s.length));
        } else if (isWordSeparator(s.value)) {
            awaitingFirstLetter = true;
            // Separators bypass `map`, so the original spacing survives.
            appendUTF8(out, s.value);
        } else {
            // The flag stays raised over characters that are not letters, so "3d view" capitalises
            // to "3D View". An apostrophe or hyphen is no separator, so "page-ready" gives
            // "Page-ready".
            bool first = awaitingFirstLetter && isLetter(s.value);
            if (first) awaitingFirstLetter = false;
            appendUTF8(out, map(s.value, first));
        }
        i += s.length;
    }
    return out;
}

std::string lowercased(std::string_view text) {
    return mapScalars(text, [](char32_t c, bool) { return toLower(c); });
}

// The first letter of each word upper case, every other letter lower case.
std::string capitalized(std::string_view text) {
    // Capitals inside a word are lost: "routeChange" becomes "Routechange", since nothing
    // separates its two parts.
    return mapScalars(text, [](char32_t c, bool first) { return first ? toUpper(c) : toLower(c); });
}

// `what` must not be empty, because an empty text is found at every position and the loop would
// not end. The search resumes at the point of removal, so directly repeated matches go too.
void removeAll(std::string& text, std::string_view what) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

std::string originWithoutScheme(std::string origin) {
    removeAll(origin, "https://");
    removeAll(origin, "http://");
    return origin;
}

// Treats a missing text and an empty one alike, so the fallbacks below skip both. Text made only
// of spaces still counts as present.
bool nonEmpty(const std::optional<std::string>& s) {
    return s && !s->empty();
}

// A missing or empty list is not sensitive. The comparison is exact, so "FormField" counts as
// sensitive, and one such flag is enough even beside "formField".
bool anySensitive(const std::optional<std::vector<std::string>>& flags) {
    if (!flags) return false;
    for (const auto& flag : *flags)
        if (flag != formFieldFlag) return true;
    return false;
}

}  // namespace

// The event's own list is tested even when there is no element.
bool BrowserRecordedEventPayload::hasSensitivePrivacyFlags() const {
    return (element && anySensitive(element->privacyFlags)) || anySensitive(privacyFlags);
}

// Titles and labels are returned as stored; only the event type is recased, so "pageReady" shows
// as "Pageready".
std::string BrowserRecordedEventPayload::displayTitle() const {
    if (page && nonEmpty(page->title)) return *page->title;
    if (element && nonEmpty(element->labelHint)) return *element->labelHint;
    if (page && nonEmpty(page->origin)) return originWithoutScheme(*page->origin);
    if (!eventType.empty()) return capitalized(eventType);
    return "Browser event";
}

// With role "button", label "Save", path "/edit" and page title "Editor" this gives "button · Save
// · /edit". Without the page title the label becomes the display title and drops out, leaving
// "button · /edit".
std::string BrowserRecordedEventPayload::detailSummary() const {
    std::vector<std::string> parts;
    if (element) {
        if (nonEmpty(element->semanticRole))
            parts.push_back(*element->semanticRole);
        else if (nonEmpty(element->tagName))
            parts.push_back(lowercased(*element->tagName));
        // Compared with the computed title, so the label is also dropped when the page title
        // happens to be the same text.
        if (nonEmpty(element->labelHint) && *element->labelHint != displayTitle())
            parts.push_back(*element->labelHint);
    }
    if (page && nonEmpty(page->path)) parts.push_back(*page->path);
    // Reached even with a label: an element holding only the label "Save", on an event without a
    // page, adds no part because "Save" is already the title. The event type then comes back
    // uncapitalised, and empty if it was empty.
    if (parts.empty()) {
        if (page && nonEmpty(page->origin))
            parts.push_back(originWithoutScheme(*page->origin));
        else
            return eventType;
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += summarySeparator;
        out += parts[i];
    }
    return out;
}

std::optional<BrowserEventKind> parseBrowserEventType(std::string_view eventType) {
    // The spellings come from the EnumTraits table in the header, so a new kind needs a row there
    // as well as an enumerator.
    return enumFromRawValue<BrowserEventKind>(eventType);
}

}  // namespace vexelo
