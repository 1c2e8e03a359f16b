/*
 * Stores the sound-effect switches and volumes as JSON and works out the volume a category plays
 * at. Both structs name their fields once in codingFields, and the coding, hashing and
 * finite-number methods hand the object to shared field helpers. The category map has its own
 * JSONCoder because it is written as an array of pairs. Lookups fall back to defaultVolume when
 * the map has no entry for a category.
 */
#include "Vexelo/Model/SoundEffectsSettings.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/NumericClamp.h"

namespace vexelo {

// A field added to the struct needs an entry here too, as the methods below pass no field list of
// their own.
template <class Visit>
void SoundEffectCategorySettings::codingFields(Visit&& visit) {
    visit(required("enabled", &SoundEffectCategorySettings::enabled),
          required("volume", &SoundEffectCategorySettings::volume));
}

SoundEffectCategorySettings SoundEffectCategorySettings::fromJSON(const JSONReader& r) {
    return decodeFields<SoundEffectCategorySettings>(r);
}
JSON SoundEffectCategorySettings::toJSON() const {
    return encodeFields(*this);
}
void SoundEffectCategorySettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void SoundEffectCategorySettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool SoundEffectCategorySettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool SoundEffectCategorySettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void SoundEffectsSettings::codingFields(Visit&& visit) {
    using S = SoundEffectsSettings;
    visit(required("enabled", &S::enabled), required("masterVolume", &S::masterVolume),
          required("categorySettings", &S::categorySettings));
}

SoundEffectsSettings SoundEffectsSettings::fromJSON(const JSONReader& r) {
    return decodeFields<SoundEffectsSettings>(r);
}
JSON SoundEffectsSettings::toJSON() const {
    return encodeFields(*this);
}
void SoundEffectsSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void SoundEffectsSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool SoundEffectsSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool SoundEffectsSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

double defaultVolume(SoundEffectCategory category) {
    switch (category) {
        case SoundEffectCategory::transition:
            return 0.55;
        case SoundEffectCategory::zoom:
            return 0.45;
        case SoundEffectCategory::click:
            return 0.6;
        case SoundEffectCategory::animation:
            return 0.4;
    }
    // Reached only by a value outside the four enumerators, since each case returns.
    return 0;
}

SoundEffectCategorySettingsMap JSONCoder<SoundEffectCategorySettingsMap>::decode(
    const JSONReader& r) {
    r.requireArray();
    const JSON& array = r.json();
    // An even length guarantees that array[i + 1] exists for each key in the loop.
    if (array.size() % 2 != 0)
        r.failDataCorrupted(
            "Expected collection of key-value pairs; encountered odd-length array instead.");
    SoundEffectCategorySettingsMap out;
    for (std::size_t i = 0; i < array.size(); i += 2) {
        JSONReader keyReader = r.element(array[i], static_cast<int>(i));
        // Null is turned away before decoding, for the key here and for the value below, so that
        // it is reported as a missing value.
        if (keyReader.isNull()) keyReader.failValueNotFound("String");
        auto category = keyReader.decode<SoundEffectCategory>();
        JSONReader valueReader = r.element(array[i + 1], static_cast<int>(i + 1));
        if (valueReader.isNull()) valueReader.failValueNotFound("Dictionary<String, Any>");
        out.insert_or_assign(category, valueReader.decode<SoundEffectCategorySettings>());
    }
    return out;
}

// The map iterates in enumerator order, so the pairs come out as transition, zoom, click,
// animation whatever order they were read in.
JSON JSONCoder<SoundEffectCategorySettingsMap>::encode(const SoundEffectCategorySettingsMap& v) {
    JSON out = JSON::array();
    for (const auto& [category, settings] : v) {
        out.push_back(JSONCoder<SoundEffectCategory>::encode(category));
        out.push_back(encodeJSON(settings));
    }
    return out;
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const SoundEffectsSettings& SoundEffectsSettings::defaultValue() {
    static const SoundEffectsSettings value{};
    return value;
}

// Returns a copy with the stored volume as it is; only effectiveVolume limits the range.
SoundEffectCategorySettings SoundEffectsSettings::settings(SoundEffectCategory category) const {
    if (auto it = categorySettings.find(category); it != categorySettings.end()) return it->second;
    return {true, defaultVolume(category)};
}

// The master switch is tested before the category's. With the default settings click gives 0.65 *
// 0.6 = 0.39 and zoom gives 0 because its entry is off; with zoom's entry removed it would give
// 0.65 * 0.45 = 0.2925.
double SoundEffectsSettings::effectiveVolume(SoundEffectCategory category) const {
    if (!enabled) return 0;
    double volume = defaultVolume(category);
    if (auto it = categorySettings.find(category); it != categorySettings.end()) {
        if (!it->second.enabled) return 0;
        volume = clampedNaNTo(it->second.volume, 0, 1, 0);
    }
    return clampedNaNTo(masterVolume, 0, 1, 0) * volume;
}

}  // namespace vexelo
