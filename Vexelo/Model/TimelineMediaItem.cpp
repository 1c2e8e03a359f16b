/*
 * Maps a media library entry, with its capture details and recorded input events, to and from
 * JSON, hashes it and deals with its non-finite numbers. In each of the three types one key table,
 * codingFields, pairs JSON keys with members, and the other functions hand the object to a shared
 * field helper. The tables are templates defined here, so other source files reach the coding
 * through the plain member functions.
 */
#include "Vexelo/Model/TimelineMediaItem.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

template <class Visit>
void TimelineMediaCaptureMetadata::codingFields(Visit&& visit) {
    using P = TimelineMediaCaptureMetadata;
    // The defaulted operator== compares every member without looking at this table. A new member
    // therefore needs an entry here as well, or two values could differ and still be written and
    // hashed alike.
    visit(required("width", &P::width), required("height", &P::height),
          optional("frameRate", &P::frameRate), optional("sourceType", &P::sourceType));
}

TimelineMediaCaptureMetadata TimelineMediaCaptureMetadata::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineMediaCaptureMetadata>(r);
}
JSON TimelineMediaCaptureMetadata::toJSON() const {
    return encodeFields(*this);
}
void TimelineMediaCaptureMetadata::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineMediaCaptureMetadata::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
// frameRate is the only floating-point member, so a NaN or infinity can come only from there.
bool TimelineMediaCaptureMetadata::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineMediaCaptureMetadata::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineMediaTelemetry::codingFields(Visit&& visit) {
    using P = TimelineMediaTelemetry;
    // All seven lists are required. What may be missing is the telemetry as a whole, through the
    // optional member of TimelineMediaItem.
    visit(required("cursorSamples", &P::cursorSamples), required("clickEvents", &P::clickEvents),
          required("scrollEvents", &P::scrollEvents),
          required("keystrokeEvents", &P::keystrokeEvents),
          required("contextEvents", &P::contextEvents), required("ideEvents", &P::ideEvents),
          required("browserEvents", &P::browserEvents));
}

TimelineMediaTelemetry TimelineMediaTelemetry::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineMediaTelemetry>(r);
}
JSON TimelineMediaTelemetry::toJSON() const {
    return encodeFields(*this);
}
void TimelineMediaTelemetry::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineMediaTelemetry::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineMediaTelemetry::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineMediaTelemetry::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineMediaItem::codingFields(Visit&& visit) {
    using P = TimelineMediaItem;
    // captureMetadata and telemetry have tables of their own, so a key changed there changes the
    // JSON of an item too.
    visit(required("id", &P::id), optional("relativePath", &P::relativePath),
          required("kind", &P::kind), required("displayName", &P::displayName),
          optional("originalFilename", &P::originalFilename), required("duration", &P::duration),
          optional("naturalWidth", &P::naturalWidth), optional("naturalHeight", &P::naturalHeight),
          optional("captureMetadata", &P::captureMetadata), optional("telemetry", &P::telemetry),
          required("importedAt", &P::importedAt));
}

TimelineMediaItem TimelineMediaItem::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineMediaItem>(r);
}
JSON TimelineMediaItem::toJSON() const {
    return encodeFields(*this);
}
void TimelineMediaItem::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineMediaItem::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineMediaItem::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineMediaItem::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

}  // namespace vexelo
