#pragma once

// The project's sound-effect switches and volumes: one master pair and one pair per category.

#include <map>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

enum class SoundEffectCategory { transition, zoom, click, animation };

template <>
struct EnumTraits<SoundEffectCategory> {
    static constexpr std::string_view name = "SoundEffectCategory";
    static constexpr EnumCase<SoundEffectCategory> cases[] = {
        {SoundEffectCategory::transition, "transition"},
        {SoundEffectCategory::zoom, "zoom"},
        {SoundEffectCategory::click, "click"},
        {SoundEffectCategory::animation, "animation"},
    };
};

// The volume a category plays at when the settings hold no entry for it.
double defaultVolume(SoundEffectCategory category);

struct SoundEffectCategorySettings {
    bool enabled = false;
    double volume = 0;

    bool operator==(const SoundEffectCategorySettings&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static SoundEffectCategorySettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

using SoundEffectCategorySettingsMap = std::map<SoundEffectCategory, SoundEffectCategorySettings>;

// A dictionary keyed by an enumeration is written as one flat array alternating the category's
// raw string and its settings object; a later pair for a category replaces an earlier one.
template <>
struct JSONCoder<SoundEffectCategorySettingsMap> {
    static SoundEffectCategorySettingsMap decode(const JSONReader& r);
    static JSON encode(const SoundEffectCategorySettingsMap& v);
};

// Default-constructed, it is the value a new project starts with.
struct SoundEffectsSettings {
    bool enabled = true;
    double masterVolume = 0.65;
    // A category may be missing; see settings().
    SoundEffectCategorySettingsMap categorySettings = {
        {SoundEffectCategory::transition, {false, 0.55}},
        {SoundEffectCategory::zoom, {false, 0.45}},
        {SoundEffectCategory::click, {true, 0.6}},
        {SoundEffectCategory::animation, {false, 0.4}},
    };

    bool operator==(const SoundEffectsSettings&) const = default;

    static const SoundEffectsSettings& defaultValue();

    // The stored entry, or switched on at the category's default volume when there is none
    // (unlike the default table, where only click is on).
    SoundEffectCategorySettings settings(SoundEffectCategory category) const;

    // The linear gain the category's sounds play at: 0 when switched off, otherwise the
    // master volume times the category volume, each limited to 0…1.
    double effectiveVolume(SoundEffectCategory category) const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static SoundEffectsSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
