/*
 * Reads, writes, hashes and checks the export settings from a single key table. codingFields hands
 * a visitor the members with their JSON keys, and the short methods below pass the settings to the
 * shared field helpers. The frame rate has its own coder, as it is stored as a number and not as a
 * name.
 */
#include "Vexelo/Model/TimelineExportSettings.h"

#include <string>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

// A member missing from this table is neither saved nor hashed, though operator== still compares
// it. The keys are the stored form, so renaming one cuts off values already written.
template <class Visit>
void TimelineExportSettings::codingFields(Visit&& visit) {
    using T = TimelineExportSettings;
    visit(lenient("container", &T::container), lenient("codec", &T::codec), lenient("fps", &T::fps),
          lenient("quality", &T::quality), lenient("resolutionPreset", &T::resolutionPreset),
          optional("customWidth", &T::customWidth), optional("customHeight", &T::customHeight),
          lenient("burnsInSubtitles", &T::burnsInSubtitles),
          lenient("writesSubtitleSidecar", &T::writesSubtitleSidecar));
}

TimelineExportSettings TimelineExportSettings::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineExportSettings>(r);
}
JSON TimelineExportSettings::toJSON() const {
    return encodeFields(*this);
}
void TimelineExportSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineExportSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineExportSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineExportSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

JSON JSONCoder<TimelineExportFPS>::encode(TimelineExportFPS v) {
    return rawValue(v);
}

TimelineExportFPS JSONCoder<TimelineExportFPS>::decode(const JSONReader& r) {
    int raw = JSONCoder<int>::decode(r);
    // A rate of 25 matches no case and ends in failDataCorrupted with 25 in the message. That call
    // must not return, as no value follows it.
    if (auto fps = exportFPSFromRawValue(raw)) return *fps;
    r.failDataCorrupted("Cannot initialize TimelineExportFPS from invalid Int value " +
                        std::to_string(raw));
}

const TimelineExportSettings& TimelineExportSettings::defaultValue() {
    // Built on the first call and shared by later ones, from the member initializers in the
    // header.
    static const TimelineExportSettings value{};
    return value;
}

}  // namespace vexelo
