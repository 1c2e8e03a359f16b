/*
 * Codes, hashes and checks the two settings structs through one key table each. A table lists the
 * JSON keys with their members, and the methods below hand the struct to generic helpers that work
 * from it. A new field therefore needs a table entry, or it is left out of all these operations,
 * although the defaulted equality still compares it.
 */
#include "Vexelo/Model/TimelineCursorSettings.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

// The visitor receives all entries in a single call. The strings are the keys of the saved JSON,
// so a member can be renamed freely but a changed key no longer matches existing data. The
// template is defined ahead of its users because it is visible only in this .cpp.
template <class Visit>
void TimelineCursorSettings::codingFields(Visit&& visit) {
    using S = TimelineCursorSettings;
    visit(lenient("syntheticCursorEnabled", &S::syntheticCursorEnabled),
          lenient("cursorScale", &S::cursorScale),
          lenient("cursorSmoothingEnabled", &S::cursorSmoothingEnabled),
          lenient("cursorSmoothingAmount", &S::cursorSmoothingAmount),
          lenient("ringEnabled", &S::ringEnabled), lenient("ringRadius", &S::ringRadius),
          lenient("ringWidth", &S::ringWidth), lenient("ringColor", &S::ringColor),
          lenient("clickPulseEnabled", &S::clickPulseEnabled),
          lenient("clickPulseMaxRadius", &S::clickPulseMaxRadius),
          lenient("clickPulseColor", &S::clickPulseColor),
          lenient("clickPressEnabled", &S::clickPressEnabled),
          lenient("clickPressScale", &S::clickPressScale),
          lenient("clickSoundID", &S::clickSoundID), lenient("hideWhenIdle", &S::hideWhenIdle),
          lenient("idleTimeout", &S::idleTimeout));
}

TimelineCursorSettings TimelineCursorSettings::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineCursorSettings>(r);
}
JSON TimelineCursorSettings::toJSON() const {
    return encodeFields(*this);
}
void TimelineCursorSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineCursorSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineCursorSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineCursorSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// Works like the cursor table above. The position and display mode are enums whose case names
// stand in EnumTraits in the header, so those names matter to saved data as well.
template <class Visit>
void TimelineKeyboardOverlaySettings::codingFields(Visit&& visit) {
    using S = TimelineKeyboardOverlaySettings;
    visit(lenient("isEnabled", &S::isEnabled), lenient("position", &S::position),
          lenient("displayMode", &S::displayMode), lenient("displayDuration", &S::displayDuration),
          lenient("scale", &S::scale), lenient("opacity", &S::opacity));
}

TimelineKeyboardOverlaySettings TimelineKeyboardOverlaySettings::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineKeyboardOverlaySettings>(r);
}
JSON TimelineKeyboardOverlaySettings::toJSON() const {
    return encodeFields(*this);
}
void TimelineKeyboardOverlaySettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineKeyboardOverlaySettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineKeyboardOverlaySettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineKeyboardOverlaySettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// Built on the first call from the member initializers in the header, and shared from then on. The
// reference stays valid until program exit; a caller that wants to change values needs its own
// copy.
const TimelineCursorSettings& TimelineCursorSettings::defaultValue() {
    static const TimelineCursorSettings value{};
    return value;
}

const TimelineKeyboardOverlaySettings& TimelineKeyboardOverlaySettings::defaultValue() {
    static const TimelineKeyboardOverlaySettings value{};
    return value;
}

}  // namespace vexelo
