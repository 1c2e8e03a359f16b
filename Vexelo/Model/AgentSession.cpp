/*
 * Codes agent sessions as JSON, merges their events and stores them as one file in a package.
 * Writing puts the events in time order, encodes the whole envelope to text and only then replaces
 * the file; reading takes the text back through the parser and the key tables. Failures of the
 * JSON library are turned into the EncodingError and DecodingError types. Reading comes in two
 * forms, one that lets errors through and one that answers with nothing for the expected kinds.
 */
#include "Vexelo/Model/AgentSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/RecordedLane.h"

namespace vexelo {

// The strings in these tables are the keys of stored documents: a member can be renamed freely,
// but a changed string no longer matches files already written.
template <class Visit>
void PointPayload::codingFields(Visit&& visit) {
    visit(required("x", &PointPayload::x), required("y", &PointPayload::y));
}

PointPayload PointPayload::fromJSON(const JSONReader& r) {
    return decodeFields<PointPayload>(r);
}
JSON PointPayload::toJSON() const {
    return encodeFields(*this);
}
void PointPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void PointPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool PointPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool PointPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void AgentSessionEvent::codingFields(Visit&& visit) {
    using E = AgentSessionEvent;
    visit(required("id", &E::id), required("t", &E::t), optional("endT", &E::endT),
          required("kind", &E::kind), required("label", &E::label), optional("detail", &E::detail),
          optional("toolName", &E::toolName), optional("filePath", &E::filePath),
          optional("exitCode", &E::exitCode), required("isError", &E::isError),
          required("isSidechain", &E::isSidechain), required("depth", &E::depth),
          optional("tokensIn", &E::tokensIn), optional("tokensOut", &E::tokensOut),
          required("sourceUUID", &E::sourceUUID), optional("parentUUID", &E::parentUUID),
          optional("point", &E::point), optional("region", &E::region),
          optional("cursorKind", &E::cursorKind), optional("action", &E::action),
          optional("windowKey", &E::windowKey), optional("scriptBeatID", &E::scriptBeatID),
          optional("targetDurationSeconds", &E::targetDurationSeconds));
}

AgentSessionEvent AgentSessionEvent::fromJSON(const JSONReader& r) {
    return decodeFields<AgentSessionEvent>(r);
}
JSON AgentSessionEvent::toJSON() const {
    return encodeFields(*this);
}
void AgentSessionEvent::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void AgentSessionEvent::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool AgentSessionEvent::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool AgentSessionEvent::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void AgentSessionEnvelope::codingFields(Visit&& visit) {
    using E = AgentSessionEnvelope;
    visit(required("schemaVersion", &E::schemaVersion), required("tool", &E::tool),
          optional("toolVersion", &E::toolVersion), required("sessionID", &E::sessionID),
          optional("sessionTitle", &E::sessionTitle), optional("cwd", &E::cwd),
          optional("gitBranch", &E::gitBranch),
          required("recordingStartedAt", &E::recordingStartedAt),
          required("clockOffset", &E::clockOffset), required("events", &E::events));
}

AgentSessionEnvelope AgentSessionEnvelope::fromJSON(const JSONReader& r) {
    return decodeFields<AgentSessionEnvelope>(r);
}
JSON AgentSessionEnvelope::toJSON() const {
    return encodeFields(*this);
}
void AgentSessionEnvelope::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void AgentSessionEnvelope::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool AgentSessionEnvelope::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool AgentSessionEnvelope::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

namespace {

// Compares the time alone, so simultaneous events count as equal and a stable sort leaves them in
// their given order.
bool earlier(const AgentSessionEvent& a, const AgentSessionEvent& b) {
    return a.t < b.t;
}

// A NaN time orders nothing: such a list is left as it is, and encoding it is refused anyway.
bool needsTimeSort(const std::vector<AgentSessionEvent>& events) {
    // Only NaN is ruled out; infinite times still compare properly and can be sorted.
    const bool comparable = std::none_of(
        events.begin(), events.end(), [](const AgentSessionEvent& e) { return std::isnan(e.t); });
    return comparable && !std::is_sorted(events.begin(), events.end(), earlier);
}

void sortByTime(std::vector<AgentSessionEvent>& events) {
    if (needsTimeSort(events)) stableSortByOrder(events.begin(), events.end(), earlier);
}

// Division rounding towards negative infinity, where the built-in one rounds towards zero. For -1
// ms and 86400000 ms a day, q is 0 with a remainder, so it drops to -1: the last day before 1970,
// with 86399999 ms of it elapsed.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::string AgentSessionEnvelope::recordingStartedAtText(Date date) {
    // 0000-01-01T00:00:00.000Z and 9999-12-31T23:59:59.999Z in Unix milliseconds.
    constexpr double firstMillisecond = -62167219200000.0;
    constexpr double lastMillisecond = 253402300799999.0;
    // Rounded before the range test, so a time 0.4 ms short of the year 10000 becomes that year
    // and is refused instead of being printed with five digits.
    const double unixMilliseconds = std::round(date.timeIntervalSince1970() * 1000.0);
    // NaN needs the explicit test, since both comparisons are false for it. The range also
    // guarantees that the conversion to an integer below is defined.
    if (!std::isfinite(unixMilliseconds) || unixMilliseconds < firstMillisecond ||
        unixMilliseconds > lastMillisecond)
        throw EncodingError("The recording start date cannot be written as an internet date-time.");
    const auto ms = static_cast<std::int64_t>(unixMilliseconds);
    const std::int64_t days = floorDiv(ms, 86400000);
    const std::int64_t msOfDay = ms - days * 86400000;
    const CivilDate civil = civilFromDays(days);
    // For msOfDay 45296789 the divisions give 12 hours, 754 % 60 = 34 minutes, 45296 % 60 = 56
    // seconds and 789 milliseconds.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", civil.year, civil.month,
                       civil.day, msOfDay / 3600000, msOfDay / 60000 % 60, msOfDay / 1000 % 60,
                       msOfDay % 1000);
}

std::string AgentSessionEnvelope::encodedDocument() const {
    // Outside the try block, so whatever this step throws reaches the caller unchanged; only
    // turning the document into text has its type errors translated.
    const JSON document = encodeJSON(*this);
    try {
        return packageJSONText(document);
    } catch (const JSON::type_error& e) {
        // Text that is not UTF-8 has no JSON form; it must fail like any other unwritable value.
        throw EncodingError(
            fmt::format("The agent session holds text that is not valid UTF-8. {}", e.what()));
    }
}

AgentSessionEnvelope AgentSessionEnvelope::decodeDocument(std::string_view bytes) {
    JSON document;
    try {
        document = parseJSONText(bytes);
    } catch (const JSON::exception& e) {
        // The parser reports numbers beyond a double's range ("1e400") apart from syntax
        // errors; both mean the bytes are no document.
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                            fmt::format("The given data was not valid JSON. {}", e.what()));
    }
    // Also outside the try block: a document that parses but does not fit the envelope keeps the
    // error raised here, without the "not valid JSON" wording.
    return decodeJSON<AgentSessionEnvelope>(document);
}

// One event is kept for each sourceUUID, the last one seen. Merging A, B with a newer B and C
// gives A, the newer B and C, before sorting. Duplicates within either list collapse in the same
// way.
std::vector<AgentSessionEvent> mergedAgentSessionEvents(
    std::vector<AgentSessionEvent> existing, const std::vector<AgentSessionEvent>& added) {
    std::vector<AgentSessionEvent> merged;
    merged.reserve(existing.size() + added.size());
    std::unordered_map<std::string, std::size_t> indexBySource;
    auto add = [&](AgentSessionEvent event) {
        // The current size is the slot push_back is about to fill. For a known key try_emplace
        // changes nothing and returns the old slot, which the new event then overwrites.
        auto [at, isNew] = indexBySource.try_emplace(event.sourceUUID, merged.size());
        if (isNew)
            merged.push_back(std::move(event));
        else
            merged[at->second] = std::move(event);
    };
    // The existing events go first, so that an added event with the same source wins.
    for (AgentSessionEvent& event : existing) add(std::move(event));
    for (const AgentSessionEvent& event : added) add(event);
    // Sorting has to wait until here, because indexBySource holds positions in merged that a sort
    // would make wrong.
    sortByTime(merged);
    return merged;
}

std::filesystem::path agentSessionFilePath(const std::filesystem::path& packageRoot) {
    return packageRoot / AgentSessionEnvelope::fileName;
}

void writeAgentSessionFile(const std::filesystem::path& packageRoot,
                           const AgentSessionEnvelope& envelope) {
    // Encode first so that a document that cannot be written leaves the old file untouched.
    std::string bytes;
    // The envelope is copied only when its events are out of order; the caller's own copy stays
    // unsorted.
    if (needsTimeSort(envelope.events)) {
        AgentSessionEnvelope sorted = envelope;
        sortByTime(sorted.events);
        bytes = sorted.encodedDocument();
    } else {
        bytes = envelope.encodedDocument();
    }
    writeFileAtomically(agentSessionFilePath(packageRoot), bytes);
}

// Lets read and decode errors through, for callers that need the reason; loadAgentSessionIfValid
// wraps it for those that do not.
AgentSessionEnvelope readAgentSessionFile(const std::filesystem::path& packageRoot) {
    return AgentSessionEnvelope::decodeDocument(
        readPackageFileText(packageRoot, AgentSessionEnvelope::fileName));
}

// A missing file and a damaged one give the same empty result. Only the three error types below
// are absorbed; any other exception still reaches the caller.
std::optional<AgentSessionEnvelope> loadAgentSessionIfValid(
    const std::filesystem::path& packageRoot) {
    // With an error code the check reports a failed lookup as false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(agentSessionFilePath(packageRoot), ec))
        return std::nullopt;
    try {
        return readAgentSessionFile(packageRoot);
    } catch (const FileError&) {
        return std::nullopt;
    } catch (const PackagePathError&) {
        return std::nullopt;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace vexelo
