#pragma once

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowPacking.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

enum class TimelinePunch3DStyle { tiltLeft, tiltRight, tiltTop, tiltBottom, parallax };

template <>
struct EnumTraits<TimelinePunch3DStyle> {
    static constexpr std::string_view name = "TimelinePunch3DStyle";
    static constexpr EnumCase<TimelinePunch3DStyle> cases[] = {
        {TimelinePunch3DStyle::tiltLeft, "tiltLeft"},
        {TimelinePunch3DStyle::tiltRight, "tiltRight"},
        {TimelinePunch3DStyle::tiltTop, "tiltTop"},
        {TimelinePunch3DStyle::tiltBottom, "tiltBottom"},
        {TimelinePunch3DStyle::parallax, "parallax"},
    };
};

// A span during which the recording tilts in perspective: it ramps up over the entry, holds and
// ramps down over the exit. Ranges are taken as stored; the punch evaluation limits them.
struct TimelinePunch3DSegment {
    Uuid id;
    double start = 0;
    double end = 0;
    TimelinePunch3DStyle style = TimelinePunch3DStyle::tiltLeft;
    double intensity = 0;
    double entryDuration = 0;
    double exitDuration = 0;
    double perspective = 0;
    double lateralOffset = 0;
    TimelineInterpolation interpolation = TimelineInterpolation::easeInOut;

    bool operator==(const TimelinePunch3DSegment&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelinePunch3DSegment fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
