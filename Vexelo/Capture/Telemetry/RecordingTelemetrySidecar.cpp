/*
 * Turns what a recording observed besides picture and sound into JSON text and back, and answers
 * questions about the result, such as its title and where its movie lies. Each record names its
 * JSON keys and members in one codingFields table; the coding, the finite-number walks and the
 * UTF-8 repair below work from those tables. Writers fill the document, build its tracks from the
 * filled lists, replace non-finite numbers and broken text, and then call write. Readers go from
 * file to text to decode, with file trouble reported as TelemetrySidecarError. Records are plain
 * values; the one thing shared between calls is the time formatter, used under a lock.
 */
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"

#include <fmt/format.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <type_traits>

#include "Vexelo/Capture/Telemetry/KeyEvent.h"
#include "Vexelo/Capture/Telemetry/ScrollEvent.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/InternetDateTime.h"
#include "Vexelo/Foundation/JSONArrayStreaming.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

// Key codes are unsigned 16-bit: a whole number outside 0…65535 is refused, never narrowed.
template <>
struct CodingTypeName<std::uint16_t> {
    static constexpr std::string_view value = "UInt16";
};

template <>
struct JSONCoder<std::uint16_t> {
    // Reads at 64 bits first and narrows last: 65535 passes, while 65536 and -1 are still
    // recognisable as out of range. Cast at once, 65536 would become key code 0.
    static std::uint16_t decode(const JSONReader& r) {
        const JSON& j = r.json();
        // Tested before the 64-bit coder runs, so that the mismatch names UInt16, the type the
        // field really has.
        if (!j.is_number()) r.failTypeMismatch("UInt16");
        const std::int64_t v = JSONCoder<std::int64_t>::decode(r);
        if (v < 0 || v > std::numeric_limits<std::uint16_t>::max())
            r.failDataCorrupted(fmt::format("Parsed JSON number <{}> does not fit in UInt16.", v));
        return static_cast<std::uint16_t>(v);
    }
    static JSON encode(std::uint16_t v) { return v; }
    static void write(JSONTextWriter& w, std::uint16_t v) { w.value(v); }
};

namespace {

// The single-precision members that the shared walk does not look at.
bool nonFinite(float v) {
    // True for NaN and for both infinities.
    return !std::isfinite(v);
}

// Returns whether the value was changed, so callers can report if a record needed repair. Any
// non-finite value becomes 0, not the nearest finite number.
bool replaceNonFinite(float& v) {
    if (std::isfinite(v)) return false;
    v = 0;
    return true;
}

}  // namespace

// The two finite-number walks of a record, from its field table.
#define VEXELO_DEFINE_FINITE_WALK(Type)          \
    bool Type::hasNonFiniteNumber() const {      \
        return fieldsHaveNonFiniteNumber(*this); \
    }                                            \
    bool Type::replaceNonFiniteNumbers() {       \
        return replaceNonFiniteFields(*this);    \
    }

// ---- SizePayload -------------------------------------------------------------------------

template <class Visit>
void SizePayload::codingFields(Visit&& visit) {
    // The strings are the keys in the file, so changing one changes the format, while a member can
    // be renamed freely. Throughout these tables optional() goes with std::optional members and
    // required() with the rest. The template has its body only in this source file, so code that
    // walks a table has to live here too.
    visit(required("width", &SizePayload::width), required("height", &SizePayload::height));
}
VEXELO_CODED_BY_FIELDS(SizePayload)
VEXELO_DEFINE_FINITE_WALK(SizePayload)

// ---- Pointer, clicks, keys, scrolls, context ---------------------------------------------

template <class Visit>
void KeyEventPayload::codingFields(Visit&& visit) {
    using P = KeyEventPayload;
    visit(required("t", &P::t), required("keyCode", &P::keyCode), required("combo", &P::combo),
          required("hasModifiers", &P::hasModifiers));
}
VEXELO_CODED_BY_FIELDS(KeyEventPayload)
VEXELO_DEFINE_FINITE_WALK(KeyEventPayload)

KeyEventPayload KeyEventPayload::from(const KeyEvent& event, double t) {
    // One of these four bits is enough. Other bits of event.modifiers are masked away: shift with
    // caps lock gives true, caps lock alone gives false.
    constexpr std::uint64_t heldModifiers =
        keyModifierShift | keyModifierControl | keyModifierOption | keyModifierCommand;
    // Filled by position, in the order the members are declared in the header.
    return {t, event.keyCode, event.shortcutLabel(), (event.modifiers & heldModifiers) != 0};
}

template <class Visit>
void ScrollEventPayload::codingFields(Visit&& visit) {
    using P = ScrollEventPayload;
    // The phases are carried as plain integers, with no check that a value is a known one.
    visit(required("t", &P::t), required("deltaXLines", &P::deltaXLines),
          required("deltaYLines", &P::deltaYLines), required("deltaXPoints", &P::deltaXPoints),
          required("deltaYPoints", &P::deltaYPoints), required("isContinuous", &P::isContinuous),
          required("phaseRaw", &P::phaseRaw), required("momentumPhaseRaw", &P::momentumPhaseRaw));
}
VEXELO_CODED_BY_FIELDS(ScrollEventPayload)
VEXELO_DEFINE_FINITE_WALK(ScrollEventPayload)

ScrollEventPayload ScrollEventPayload::from(const ScrollEvent& event, double t) {
    // Filled by position. The line deltas share one type and so do the point deltas, so swapping x
    // and y here, or reordering the struct, would still compile and quietly mix up the axes.
    return {t,
            event.deltaXLines,
            event.deltaYLines,
            event.deltaXPoints,
            event.deltaYPoints,
            event.isContinuous,
            event.phaseRaw,
            event.momentumPhaseRaw};
}

template <class Visit>
void ContextEventPayload::codingFields(Visit&& visit) {
    using P = ContextEventPayload;
    // An application may come without a bundle identifier or a window title, but a name and a
    // category are part of each event.
    visit(required("t", &P::t), optional("appBundleID", &P::appBundleID),
          required("appName", &P::appName), required("appCategory", &P::appCategory),
          optional("windowTitle", &P::windowTitle));
}
VEXELO_CODED_BY_FIELDS(ContextEventPayload)
VEXELO_DEFINE_FINITE_WALK(ContextEventPayload)

// ---- Zoom suggestions and the webcam -----------------------------------------------------

template <class Visit>
void ZoomSuggestionPayload::codingFields(Visit&& visit) {
    using P = ZoomSuggestionPayload;
    visit(required("t", &P::t), required("source", &P::source),
          required("confidence", &P::confidence), required("region", &P::region));
}
VEXELO_CODED_BY_FIELDS(ZoomSuggestionPayload)

bool ZoomSuggestionPayload::hasNonFiniteNumber() const {
    // confidence is a float, which the field walk passes over, so it needs its own test. A float
    // member added to a record needs the same here and in the replacing walk.
    return fieldsHaveNonFiniteNumber(*this) || nonFinite(confidence);
}
bool ZoomSuggestionPayload::replaceNonFiniteNumbers() {
    // Runs first and keeps its answer, because both repairs must happen. With NaN in region and in
    // confidence, returning "fields || replaceNonFinite(confidence)" would stop at the first true
    // and leave confidence as NaN.
    const bool fields = replaceNonFiniteFields(*this);
    return replaceNonFinite(confidence) || fields;
}

template <class Visit>
void TypingFocusEventPayload::codingFields(Visit&& visit) {
    using P = TypingFocusEventPayload;
    visit(required("t", &P::t), required("region", &P::region));
}
VEXELO_CODED_BY_FIELDS(TypingFocusEventPayload)
VEXELO_DEFINE_FINITE_WALK(TypingFocusEventPayload)

template <class Visit>
void WebcamPresentationEventPayload::codingFields(Visit&& visit) {
    using P = WebcamPresentationEventPayload;
    visit(required("t", &P::t), required("isVisible", &P::isVisible),
          required("isFullFrame", &P::isFullFrame));
}
VEXELO_CODED_BY_FIELDS(WebcamPresentationEventPayload)
VEXELO_DEFINE_FINITE_WALK(WebcamPresentationEventPayload)

template <class Visit>
void WebcamStylePayload::codingFields(Visit&& visit) {
    using P = WebcamStylePayload;
    // positionX and positionY are optional one by one; this table does not tie them together.
    visit(required("shape", &P::shape), required("position", &P::position),
          optional("positionX", &P::positionX), optional("positionY", &P::positionY),
          required("size", &P::size), required("opacity", &P::opacity),
          required("cornerRadius", &P::cornerRadius));
}
VEXELO_CODED_BY_FIELDS(WebcamStylePayload)

bool WebcamStylePayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this) || nonFinite(opacity);
}
bool WebcamStylePayload::replaceNonFiniteNumbers() {
    // Same order as for zoom suggestions: the field walk is finished before the || below, so
    // opacity and the double members are both repaired.
    const bool fields = replaceNonFiniteFields(*this);
    return replaceNonFinite(opacity) || fields;
}

WebcamStylePayload WebcamStylePayload::from(const RecordingConfig& config) {
    // Filled by position. The two enum values are stored as their raw text, which makes those
    // texts part of the file format.
    return {std::string(rawValue(config.webcamShape)),
            std::string(rawValue(config.webcamPosition)),
            config.webcamPositionX,
            config.webcamPositionY,
            config.webcamSize,
            config.webcamOpacity,
            config.webcamCornerRadius};
}

template <class Visit>
void WebcamStyleEventPayload::codingFields(Visit&& visit) {
    using P = WebcamStyleEventPayload;
    // The style's keys lie flat beside "t", not in a nested object. A new look field therefore has
    // to be added to both webcam structs, both tables and both from functions.
    visit(required("t", &P::t), required("shape", &P::shape), required("position", &P::position),
          optional("positionX", &P::positionX), optional("positionY", &P::positionY),
          required("size", &P::size), required("opacity", &P::opacity),
          required("cornerRadius", &P::cornerRadius));
}
VEXELO_CODED_BY_FIELDS(WebcamStyleEventPayload)

bool WebcamStyleEventPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this) || nonFinite(opacity);
}
bool WebcamStyleEventPayload::replaceNonFiniteNumbers() {
    const bool fields = replaceNonFiniteFields(*this);
    return replaceNonFinite(opacity) || fields;
}

WebcamStyleEventPayload WebcamStyleEventPayload::from(const WebcamStylePayload& style, double t) {
    // Copies the whole style, not only what changed, so one event is enough to know the full look
    // from time t on.
    return {t,          style.shape,   style.position,    style.positionX, style.positionY,
            style.size, style.opacity, style.cornerRadius};
}

// ---- Pointer calibration and tracks ------------------------------------------------------

template <class Visit>
void CursorCaptureDebugSamplePayload::codingFields(Visit&& visit) {
    using P = CursorCaptureDebugSamplePayload;
    visit(required("t", &P::t), required("rawMouse", &P::rawMouse),
          required("normalized", &P::normalized),
          optional("displayNormalized", &P::displayNormalized),
          optional("windowNormalized", &P::windowNormalized),
          required("sourceFrame", &P::sourceFrame));
}
VEXELO_CODED_BY_FIELDS(CursorCaptureDebugSamplePayload)
VEXELO_DEFINE_FINITE_WALK(CursorCaptureDebugSamplePayload)

template <class Visit>
void CursorCaptureDebugPayload::codingFields(Visit&& visit) {
    using P = CursorCaptureDebugPayload;
    // The limit on firstSamples is the writer's to keep; this table codes as many as the list
    // holds.
    visit(optional("selectedSourceFrame", &P::selectedSourceFrame),
          optional("baseSourceFrame", &P::baseSourceFrame),
          optional("initialFilterContentRect", &P::initialFilterContentRect),
          optional("latestFrameContentRect", &P::latestFrameContentRect),
          required("firstSamples", &P::firstSamples));
}
VEXELO_CODED_BY_FIELDS(CursorCaptureDebugPayload)
VEXELO_DEFINE_FINITE_WALK(CursorCaptureDebugPayload)

template <class Visit>
void TimelineTrackPayload::codingFields(Visit&& visit) {
    using P = TimelineTrackPayload;
    // id tells tracks apart while kind groups them: "system_audio" and "microphone" are two ids of
    // the kind "audio".
    visit(required("id", &P::id), required("kind", &P::kind), optional("source", &P::source),
          required("hasContent", &P::hasContent), required("editable", &P::editable));
}
VEXELO_CODED_BY_FIELDS(TimelineTrackPayload)
VEXELO_DEFINE_FINITE_WALK(TimelineTrackPayload)

// ---- The document ------------------------------------------------------------------------

RecordingTelemetrySidecar::RecordingTelemetrySidecar() = default;
// Having declared constructors, this type is not an aggregate: it is made empty and filled member
// by member, unlike the payloads above, which take a positional list.
RecordingTelemetrySidecar::RecordingTelemetrySidecar(const RecordingTelemetrySidecar&) = default;
RecordingTelemetrySidecar::RecordingTelemetrySidecar(RecordingTelemetrySidecar&&) noexcept =
    default;
RecordingTelemetrySidecar& RecordingTelemetrySidecar::operator=(const RecordingTelemetrySidecar&) =
    default;
RecordingTelemetrySidecar& RecordingTelemetrySidecar::operator=(
    RecordingTelemetrySidecar&&) noexcept = default;
RecordingTelemetrySidecar::~RecordingTelemetrySidecar() = default;
// Compares member by member. A NaN anywhere makes a document unequal even to its own copy, since
// NaN equals nothing.
bool RecordingTelemetrySidecar::operator==(const RecordingTelemetrySidecar&) const = default;

template <class Visit>
void RecordingTelemetrySidecar::codingFields(Visit&& visit) {
    using S = RecordingTelemetrySidecar;
    // Reading is all or nothing, so a key that existing files may lack has to be optional, as
    // typingFocusEvents is. A member left out of this table is also passed over by the
    // finite-number walks and the text repair.
    visit(
        required("schemaVersion", &S::schemaVersion), required("createdAt", &S::createdAt),
        required("appVersion", &S::appVersion), required("sessionID", &S::sessionID),
        required("recordingFileName", &S::recordingFileName),
        required("recordingRelativePath", &S::recordingRelativePath),
        required("frameRate", &S::frameRate), optional("recordingDuration", &S::recordingDuration),
        required("captureSize", &S::captureSize),
        optional("captureSourceType", &S::captureSourceType),
        optional("captureSourceTitle", &S::captureSourceTitle),
        optional("captureScreenFrame", &S::captureScreenFrame),
        optional("cursorCaptureMode", &S::cursorCaptureMode),
        optional("cursorEnabled", &S::cursorEnabled), required("cursorSamples", &S::cursorSamples),
        required("clickEvents", &S::clickEvents), required("keyEvents", &S::keyEvents),
        optional("scrollEvents", &S::scrollEvents), required("contextEvents", &S::contextEvents),
        optional("ideEvents", &S::ideEvents), optional("browserEvents", &S::browserEvents),
        optional("autoZoomEnabled", &S::autoZoomEnabled),
        optional("autoSpotlightEnabled", &S::autoSpotlightEnabled),
        required("suggestedZoomEvents", &S::suggestedZoomEvents),
        optional("typingFocusEvents", &S::typingFocusEvents),
        required("webcamPresentationEvents", &S::webcamPresentationEvents),
        required("webcamStyleEvents", &S::webcamStyleEvents),
        optional("webcamStyle", &S::webcamStyle), optional("cursorDebug", &S::cursorDebug),
        required("tracks", &S::tracks));
}
VEXELO_CODED_BY_FIELDS(RecordingTelemetrySidecar)
VEXELO_DEFINE_FINITE_WALK(RecordingTelemetrySidecar)

#undef VEXELO_DEFINE_FINITE_WALK

std::string RecordingTelemetrySidecar::createdAtText(Date date) {
    return internetDateTimeText(date, InternetDateTimeFraction::milliseconds);
}

std::string RecordingTelemetrySidecar::createdAtTextWithoutFraction(Date date) {
    return internetDateTimeText(date, InternetDateTimeFraction::none);
}

std::optional<Date> RecordingTelemetrySidecar::createdAtDate() const {
    // Each attempt accepts one form. A time ending in "10:00:00.250Z" is meant for the first, one
    // ending in "10:00:00Z" for the second. An empty result is no error: displayTitle then just
    // leaves the time out.
    if (auto date = parseInternetDateTime(createdAt, InternetDateTimeFraction::milliseconds))
        return date;
    return parseInternetDateTime(createdAt, InternetDateTimeFraction::none);
}

namespace {

// Unicode white space and line breaks at both ends.
std::string trimmed(std::string_view text) {
    // begin and end are byte offsets of a half-open range that only shrinks; text itself stays
    // whole while scalars are decoded from it.
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Moves by whole scalars, since white space such as U+00A0 takes two bytes. A byte that does
    // not decode ends the trimming and is kept.
    while (begin < end) {
        const auto scalar = decodeUTF8Scalar(text, begin);
        if (!scalar || !u_isUWhiteSpace(static_cast<UChar32>(scalar->value))) break;
        begin += scalar->length;
    }
    // Stopping at begin keeps an all-blank text from being walked twice; it comes out empty, which
    // displayTitle relies on.
    while (end > begin) {
        // Step back to the start of the last scalar.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        // The length test makes sure the scalar reaches exactly to end. For "x", a space and a
        // stray 0x80 byte, start steps back to the space, but 1 + 1 is not 3, so nothing is cut.
        // For "ab" and U+2003, start goes from 4 to 2, 2 + 3 is 5, and end becomes 2.
        const auto scalar = decodeUTF8Scalar(text, start);
        if (!scalar || start + scalar->length != end ||
            !u_isUWhiteSpace(static_cast<UChar32>(scalar->value)))
            break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

// The first letter of every word upper case, the others lower case.
std::string capitalized(std::string_view text) {
    std::string out;
    // The root locale keeps the result the same for every user; Turkish rules, for one, would give
    // "import" a dotted capital. With no break iterator passed, ICU finds the words itself.
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toTitle(nullptr, icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

// Hours and minutes in the user's locale and time zone, from one shared formatter.
std::string shortTimeText(Date date) {
    static std::mutex lock;
    // Built on the first call and kept for the life of the process, so the locale and time zone
    // are those in force at that moment.
    static const std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort));
    // ICU can fail to make a formatter. The empty text tells displayTitle to leave out the
    // separator as well.
    if (!formatter) return {};
    icu::UnicodeString text;
    {
        std::lock_guard guard(lock);
        // ICU counts time in milliseconds since 1970, Date in seconds: 1.5 becomes 1500.
        formatter->format(date.timeIntervalSince1970() * 1000.0, text);
    }
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

bool RecordingTelemetrySidecar::isFirstOfTake() const {
    // An absent duration does not equal 0.0, so a sidecar that states no length is never taken for
    // the first one.
    return recordingDuration == 0.0 && cursorSamples.empty() && clickEvents.empty() &&
           keyEvents.empty();
}

std::string RecordingTelemetrySidecar::displayTitle(std::string_view fallback) const {
    std::string title;
    if (captureSourceTitle) title = trimmed(*captureSourceTitle);
    // A title of blanks only counts as none. With the title "  " and the type "display", the
    // result is "Display" followed by the time. An empty type counts as absent too, and fallback
    // is used exactly as given.
    if (title.empty()) {
        if (captureSourceType && !captureSourceType->empty())
            title = capitalized(*captureSourceType);
        else
            title = std::string(fallback);
    }
    if (const auto date = createdAtDate()) {
        const std::string time = shortTimeText(*date);
        if (!time.empty()) title += " \u00B7 " + time;
    }
    return title;
}

std::filesystem::path RecordingTelemetrySidecar::recordingURL(
    const std::filesystem::path& sidecarURL) const {
    // "./recording.mov" and ".\recording.mov" name the file beside the sidecar; "." segments
    // anywhere else say nothing either.
    std::string relative;
    std::string_view rest = recordingRelativePath;
    // Only the leading ".\" is handled, because the loop below splits at "/" alone and would take
    // the backslash for part of a name.
    if (rest.substr(0, 2) == ".\\") rest.remove_prefix(2);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // Empty segments go as well, so "./media//a.mov" becomes "media/a.mov". ".." is kept on
        // purpose of the next step: resolvePackagePath has to see it to judge whether the path
        // leaves the folder.
        if (!segment.empty() && segment != ".") {
            if (!relative.empty()) relative += '/';
            relative += segment;
        }
        // Must come before the step forward: npos + 1 wraps round to 0, so nothing would be
        // removed and the loop would never end.
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    const std::filesystem::path folder = sidecarURL.parent_path();
    std::filesystem::path movie;
    try {
        movie = resolvePackagePath(folder, relative);
    } catch (const PackagePathError& error) {
        throw TelemetrySidecarError(fmt::format("The recording \"{}\" lies outside its package: {}",
                                                recordingRelativePath, error.what()));
    }
    std::error_code code;
    // The error_code form answers false where the other would throw, so a missing file, a folder
    // and a failed lookup all end in the same TelemetrySidecarError.
    if (!std::filesystem::is_regular_file(movie, code))
        throw TelemetrySidecarError(
            fmt::format("The recording \"{}\" was not found.", recordingRelativePath));
    return movie;
}

namespace {

// Picks out the containers repairText looks inside. std::string is neither, so it is treated as
// text and not as a list of characters.
template <class T>
struct IsVectorOrOptional : std::false_type {};
template <class T>
struct IsVectorOrOptional<std::vector<T>> : std::true_type {};
template <class T>
struct IsVectorOrOptional<std::optional<T>> : std::true_type {};

// Walks a value by its type at compile time: text is repaired, containers are opened, records are
// followed through their tables. Returns whether anything changed.
template <class T>
bool repairText(T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        // Valid text is left untouched, so true means that some bytes really were replaced.
        if (isValidUTF8(value)) return false;
        value = validUTF8(value);
        return true;
    } else if constexpr (IsVectorOrOptional<T>::value) {
        bool changed = false;
        // Both containers have a value_type, so rebuilding the optional from it tells them apart:
        // for a vector of strings, T is not optional<string>, and the loop is taken.
        if constexpr (std::is_same_v<T, std::optional<typename T::value_type>>) {
            if (value) changed = repairText(*value);
        } else {
            for (auto& element : value) changed |= repairText(element);
        }
        return changed;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, Uuid> ||
                         std::is_same_v<T, PointPayload> || std::is_same_v<T, RectPayload> ||
                         std::is_same_v<T, CursorSamplePayload> ||
                         std::is_same_v<T, ClickEventPayload> ||
                         std::is_same_v<T, BrowserRecordedEventPayload> ||
                         std::is_same_v<T, IDERecordedEventPayload>) {
        // No text, or read from JSON, which holds nothing else.
        return false;
    } else {
        // |= calls repairText for each field whatever came before; with || the walk would stop
        // after the first repair. A type that reaches this branch without a codingFields table
        // does not compile. Put a type in the list above only if it can hold no outside text, as
        // its contents are then skipped.
        bool changed = false;
        T::codingFields(
            [&](const auto&... field) { ((changed |= repairText(value.*field.member)), ...); });
        return changed;
    }
}

}  // namespace

bool RecordingTelemetrySidecar::replaceTextThatIsNotUTF8() {
    return repairText(*this);
}

std::string RecordingTelemetrySidecar::encodedText() const {
    return packageJSONTextOf(*this);
}

RecordingTelemetrySidecar RecordingTelemetrySidecar::decode(std::string_view text) {
    // The recorded lists are nearly all of an hour's text; decoded element by element, their
    // tree is never built whole.
    using S = RecordingTelemetrySidecar;
    // Three of the seven lists are optional members: scrollEvents, ideEvents and browserEvents.
    // Lists not named, such as tracks and suggestedZoomEvents, are left to the ordinary decoding,
    // so a new list that grows with the length of the recording belongs here.
    return decodeJSONTextStreamingArrays<S>(text, &S::cursorSamples, &S::clickEvents, &S::keyEvents,
                                            &S::scrollEvents, &S::contextEvents, &S::ideEvents,
                                            &S::browserEvents);
}

void RecordingTelemetrySidecar::write(const std::filesystem::path& url) const {
    std::error_code code;
    // Asked first to give a message that names the folder. When nothing exists at url, the answer
    // is false and writing goes on.
    if (std::filesystem::is_directory(url, code))
        throw TelemetrySidecarError(fmt::format(
            "Cannot write the telemetry sidecar: a folder named \"{}\" is in its place.",
            url.filename().string()));
    // Written as it is made; a failure part-way removes the temporary and leaves the old file.
    try {
        // write is const and repairs nothing, so numbers and text must have been put right before
        // this call.
        writePackageJSONOf(url, *this);
    } catch (const FileError& error) {
        // Only FileError is translated. Other exceptions, such as one about a value that cannot be
        // encoded, reach the caller with their own type.
        throw TelemetrySidecarError(
            fmt::format("Cannot write the telemetry sidecar: {}", error.what()));
    }
}

RecordingTelemetrySidecar RecordingTelemetrySidecar::read(const std::filesystem::path& url) {
    std::string text;
    // The sidecar sits at the top of its package: a link out of that folder is not followed.
    try {
        // Folder and name go in separately, which makes the sidecar's own folder the limit the
        // name is resolved against.
        text = readPackageFileText(url.parent_path(), url.filename().string());
    } catch (const FileError& error) {
        throw TelemetrySidecarError(
            fmt::format("Cannot read the telemetry sidecar: {}", error.what()));
    } catch (const PackagePathError& error) {
        throw TelemetrySidecarError(
            fmt::format("Cannot read the telemetry sidecar: {}", error.what()));
    }
    // Outside the try, so a decoding failure keeps its type, and callers can tell an unreadable
    // file from one that holds something else.
    return decode(text);
}

// ---- Helpers of the writers --------------------------------------------------------------

PointPayload normalizedPosition(const PointPayload& globalPoint, const RectPayload& sourceFrame) {
    // With origin 100 and length 200, the value 150 gives 0.25, 50 gives -0.25 and so 0, and 350
    // gives 1.25 and so 1. A length of 0 divides to infinity or NaN, for which the last argument,
    // 0, is the answer. Negative origins need no special care: -960 in a frame from -1920 of
    // length 1920 gives 0.5.
    auto fraction = [](double value, double origin, double length) {
        return clampedOr((value - origin) / length, 0.0, 1.0, 0.0);
    };
    return {fraction(globalPoint.x, sourceFrame.x, sourceFrame.width),
            fraction(globalPoint.y, sourceFrame.y, sourceFrame.height)};
}

std::vector<TimelineTrackPayload> recordingTimelineTracks(const RecordingTelemetrySidecar& sidecar,
                                                          const RecordingTrackFacts& facts) {
    // These five are listed even when empty; hasContent tells the difference. It is worked out
    // now, so the sidecar's lists must be filled before the call. For the editor and browser
    // tracks, facts decide and not the sidecar's lists, and these two cannot be edited.
    std::vector<TimelineTrackPayload> tracks = {
        {"zoom", "zoom", std::nullopt, !sidecar.suggestedZoomEvents.empty(), true},
        {"cursor", "cursor", std::nullopt, !sidecar.cursorSamples.empty(), true},
        {"context", "context", std::nullopt, !sidecar.contextEvents.empty(), true},
        {"ide", "ide", "editor", facts.ideEventsRecorded, false},
        {"browser", "browser", "chrome", facts.browserEventsRecorded, false},
    };
    using Mode = RecordingAudioInputMode;
    // The chosen mode decides whether a track is listed, and the sound that arrived decides
    // hasContent. With both inputs chosen and a microphone that delivered nothing, the microphone
    // track is there with hasContent false.
    if (facts.audioMode == Mode::system || facts.audioMode == Mode::both)
        tracks.push_back(
            {"system_audio", "audio", "Computer Audio", facts.systemAudioReachedRecording, true});
    if (facts.audioMode == Mode::microphone || facts.audioMode == Mode::both)
        tracks.push_back({"microphone", "audio", facts.microphoneDisplayName.value_or("Microphone"),
                          facts.microphoneAudioReachedRecording, true});
    // The three webcam tracks come together or not at all and share one name. Without a recorded
    // camera, presentation or style events in the sidecar add no track.
    if (facts.cameraRecorded) {
        const std::string camera = facts.cameraDisplayName.value_or("Camera");
        tracks.push_back({"webcam", "webcam", camera, facts.cameraFramesReachedRecording, true});
        tracks.push_back({"webcam_presentation", "webcam_presentation", camera,
                          !sidecar.webcamPresentationEvents.empty(), true});
        tracks.push_back(
            {"webcam_style", "webcam_style", camera, !sidecar.webcamStyleEvents.empty(), true});
    }
    return tracks;
}

std::vector<TimelineTrackPayload> importedMediaTimelineTracks(bool hasSound) {
    // The zoom track starts without content but can be edited. Imported sound reuses the id
    // "system_audio", so it is found under the same id as a recording's computer sound.
    std::vector<TimelineTrackPayload> tracks = {{"zoom", "zoom", std::nullopt, false, true}};
    if (hasSound) tracks.push_back({"system_audio", "audio", "Imported audio", true, true});
    return tracks;
}

}  // namespace vexelo
