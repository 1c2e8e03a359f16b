/*
 * Converts edit suggestions, transcript words and chapters to and from JSON, and hashes and checks
 * them. Each type names its keys in one codingFields table, and the methods after it pass the
 * object to the shared field functions. Nothing here compares a start with an end or one item with
 * another.
 */
#include "Vexelo/Model/TimelineSuggestions.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

// The four optional keys are exactly the std::optional members; the others are required,
// confidence and reasons included. Making a member optional in the header therefore calls for a
// change of its entry here as well.
template <class Visit>
void TimelineAutoEditSuggestion::codingFields(Visit&& visit) {
    using S = TimelineAutoEditSuggestion;
    visit(required("id", &S::id), required("kind", &S::kind), required("start", &S::start),
          required("end", &S::end), optional("suggestedSpeed", &S::suggestedSpeed),
          required("summary", &S::summary), required("reasons", &S::reasons),
          required("confidence", &S::confidence), optional("source", &S::source),
          optional("suggestedRegion", &S::suggestedRegion), optional("zoomTarget", &S::zoomTarget));
}

TimelineAutoEditSuggestion TimelineAutoEditSuggestion::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineAutoEditSuggestion>(r);
}
JSON TimelineAutoEditSuggestion::toJSON() const {
    return encodeFields(*this);
}
void TimelineAutoEditSuggestion::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineAutoEditSuggestion::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
// Covers what the const check can report without changing the suggestion; replaceNonFiniteNumbers
// is the variant that may modify it.
bool TimelineAutoEditSuggestion::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineAutoEditSuggestion::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// All four keys are required, and they are the same ones a subtitle cue uses: id, start, end and
// text.
template <class Visit>
void TimelineTranscriptWord::codingFields(Visit&& visit) {
    using W = TimelineTranscriptWord;
    visit(required("id", &W::id), required("start", &W::start), required("end", &W::end),
          required("text", &W::text));
}

TimelineTranscriptWord TimelineTranscriptWord::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineTranscriptWord>(r);
}
JSON TimelineTranscriptWord::toJSON() const {
    return encodeFields(*this);
}
void TimelineTranscriptWord::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineTranscriptWord::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineTranscriptWord::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineTranscriptWord::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// There is no end key, since a chapter's length follows from the start of the next one. Moving a
// chapter's start thus also changes where the one before it stops.
template <class Visit>
void TimelineChapter::codingFields(Visit&& visit) {
    using C = TimelineChapter;
    visit(required("id", &C::id), required("start", &C::start), required("title", &C::title));
}

TimelineChapter TimelineChapter::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineChapter>(r);
}
JSON TimelineChapter::toJSON() const {
    return encodeFields(*this);
}
void TimelineChapter::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineChapter::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineChapter::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineChapter::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

}  // namespace vexelo
