#pragma once

// The small value records that recur inside agent payloads, results and snapshots: a
// rectangle, an anchored position, a named position, a colour, and an animation as an agent asks
// for it and as it is shown one. They carry what they are given; the edit plans check values.

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineAnnotation.h"

namespace vexelo {

// The unit is the holder's: fractions of the frame in snapshots and plans, points in staging.
struct VexelRectPayload {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const VexelRectPayload&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelRectPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

// A point in fractions of the frame and the anchor name that lands on it; an anchor that names
// no anchor is carried as it is.
struct VexelPositionPayload {
    double x = 0;
    double y = 0;
    std::string anchor;

    bool operator==(const VexelPositionPayload&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelPositionPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct VexelWebcamPipPoint {
    double x = 0;
    double y = 0;

    bool operator==(const VexelWebcamPipPoint&) const = default;
};

// Seven places, not nine: there is no middle-left or middle-right preset.
enum class VexelAgentPositionPreset {
    topLeft,
    topCenter,
    topRight,
    center,
    bottomLeft,
    bottomCenter,
    bottomRight,
};

template <>
struct EnumTraits<VexelAgentPositionPreset> {
    static constexpr std::string_view name = "VexelAgentPositionPreset";
    static constexpr EnumCase<VexelAgentPositionPreset> cases[] = {
        {VexelAgentPositionPreset::topLeft, "topLeft"},
        {VexelAgentPositionPreset::topCenter, "topCenter"},
        {VexelAgentPositionPreset::topRight, "topRight"},
        {VexelAgentPositionPreset::center, "center"},
        {VexelAgentPositionPreset::bottomLeft, "bottomLeft"},
        {VexelAgentPositionPreset::bottomCenter, "bottomCenter"},
        {VexelAgentPositionPreset::bottomRight, "bottomRight"},
    };
};

// Where an annotation placed by the preset stands; the bottom row sits at 0.85, not 0.90.
TimelineAnnotationPosition annotationPosition(VexelAgentPositionPreset preset);
// Where the webcam picture-in-picture placed by the preset stands.
VexelWebcamPipPoint webcamPipPosition(VexelAgentPositionPreset preset);

struct VexelRGBAColorPayload {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    bool operator==(const VexelRGBAColorPayload&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelRGBAColorPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

// Names, not enumerations: which names count, and how an absent field is filled, is decided
// where the animation is applied.
struct VexelAgentAnimationPayload {
    std::string kind;
    std::optional<double> duration;
    std::optional<std::string> easing;
    std::optional<std::string> slideDirection;
    std::optional<double> bezierX1;
    std::optional<double> bezierY1;
    std::optional<double> bezierX2;
    std::optional<double> bezierY2;
    std::optional<double> slideOffset;

    bool operator==(const VexelAgentAnimationPayload&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelAgentAnimationPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct VexelAnimationSnapshot {
    std::string kind;
    double duration = 0;
    std::string easing;
    std::string slideDirection;

    bool operator==(const VexelAnimationSnapshot&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelAnimationSnapshot fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

}  // namespace vexelo
