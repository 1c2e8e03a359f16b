#pragma once

// How an agent sees the displays and windows it may record, and how it arranges windows
// before or during a recording: one window at a preset size, two windows in a swap or split
// layout on one display, or an existing window brought to the front. The checks here run
// before any window is touched.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Protocol/Agent/VexelAgentValuePayloads.h"

namespace vexelo {

#define VEXELO_AGENT_STAGING_CODING(Type)         \
    bool operator==(const Type&) const = default; \
    template <class Visit>                        \
    static void codingFields(Visit&& visit);      \
    static Type fromJSON(const JSONReader& r);    \
    JSON toJSON() const;                          \
    void writeJSON(JSONTextWriter& w) const;      \
    void hashInto(Hasher& h) const;

// Kept apart from VexelRectPayload though it has the same keys.
struct VexelCaptureSourceFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    VEXELO_AGENT_STAGING_CODING(VexelCaptureSourceFrame)
};

struct VexelCaptureSourceSnapshot {
    std::string kind;
    // The display or window number in decimal.
    std::string id;
    std::string title;
    VexelCaptureSourceFrame frame;
    bool isOnScreen = false;
    std::optional<std::string> appName;
    std::optional<std::string> appBundleID;
    std::optional<std::int32_t> owningApplicationPID;
    // A window's number is valid only while that window stays open.
    bool isEphemeral = false;

    VEXELO_AGENT_STAGING_CODING(VexelCaptureSourceSnapshot)
};

struct VexelWindowResizeSnapshot {
    double requestedWidth = 0;
    double requestedHeight = 0;
    double appliedWidth = 0;
    double appliedHeight = 0;
    // Within 2 points of the request each way.
    bool isExact = false;

    VEXELO_AGENT_STAGING_CODING(VexelWindowResizeSnapshot)
};

// Which window, the preset and the time-out are the recording window's to check.
struct VexelStageWindowPayload {
    std::optional<std::string> windowID;
    std::optional<std::string> appBundleID;
    std::optional<std::int32_t> owningApplicationPID;
    std::optional<std::string> windowTitle;
    std::optional<std::string> preset;
    std::optional<double> timeoutSeconds;

    VEXELO_AGENT_STAGING_CODING(VexelStageWindowPayload)
};

struct VexelStageWindowResult {
    VexelCaptureSourceSnapshot source;
    std::optional<std::string> preset;
    // Present exactly when a preset resize was carried out.
    std::optional<VexelWindowResizeSnapshot> resize;

    VEXELO_AGENT_STAGING_CODING(VexelStageWindowResult)
};

struct VexelActivateWindowPayload {
    std::optional<std::string> windowID;
    std::optional<std::int32_t> owningApplicationPID;
    std::optional<std::string> windowTitle;
    // Desktop points from the top-left corner, y downwards, as the source listing gives frames.
    VexelRectPayload expectedFrame;
    std::optional<double> timeoutSeconds;

    // One of the window and the process, and a finite frame of positive size; else
    // VexelAgentError::invalidRequest.
    void validate() const;

    VEXELO_AGENT_STAGING_CODING(VexelActivateWindowPayload)
};

struct VexelActivateWindowResult {
    VexelCaptureSourceSnapshot source;
    VexelRectPayload verifiedFrame;

    VEXELO_AGENT_STAGING_CODING(VexelActivateWindowResult)
};

// Swap: both windows take the whole region, one in front. Splits: left and right, or upper
// and lower halves.
enum class VexelStageLayout { swap, splitHorizontal, splitVertical };

template <>
struct EnumTraits<VexelStageLayout> {
    static constexpr std::string_view name = "VexelStageLayout";
    static constexpr EnumCase<VexelStageLayout> cases[] = {
        {VexelStageLayout::swap, "swap"},
        {VexelStageLayout::splitHorizontal, "splitHorizontal"},
        {VexelStageLayout::splitVertical, "splitVertical"},
    };
};

// The frames of slot 0 and slot 1 inside `region` (bottom-left origin, y upwards). A split of
// an odd size gives the extra point to the right or the lower slot.
std::array<VexelRectPayload, 2> slotFrames(VexelStageLayout layout, const VexelRectPayload& region);

struct VexelStageLayoutSlotPayload {
    std::optional<std::string> windowID;
    std::optional<std::int32_t> owningApplicationPID;
    std::optional<std::string> windowTitle;

    void validate() const;

    VEXELO_AGENT_STAGING_CODING(VexelStageLayoutSlotPayload)
};

struct VexelStageLayoutPayload {
    VexelStageLayout layout = VexelStageLayout::swap;
    std::optional<std::string> preset;
    std::optional<double> width;
    std::optional<double> height;
    // Slot 0 first; the region is placed on slot 0's display.
    std::vector<VexelStageLayoutSlotPayload> slots;
    std::optional<std::int64_t> frontSlot;
    std::optional<double> timeoutSeconds;

    // Two slots, each naming one window; a preset or a size; a front slot only for a swap.
    // The preset's name and the time-out are the recording window's to check.
    void validate() const;

    VEXELO_AGENT_STAGING_CODING(VexelStageLayoutPayload)
};

struct VexelStageLayoutSlotResult {
    std::int64_t index = 0;
    VexelCaptureSourceSnapshot source;
    // From the region's left edge and down from its top edge.
    VexelRectPayload regionRelativeFrame;
    // Desktop points from the top-left corner, as the source listing gives frames.
    VexelRectPayload verifiedGlobalFrame;

    VEXELO_AGENT_STAGING_CODING(VexelStageLayoutSlotResult)
};

struct VexelStageLayoutResult {
    VexelStageLayout layout = VexelStageLayout::swap;
    std::string displayID;
    // Desktop points from the top-left corner, y downwards.
    VexelRectPayload globalRegion;
    // From the display's top-left corner, y downwards.
    VexelRectPayload displayLocalRegion;
    std::vector<VexelStageLayoutSlotResult> slots;

    VEXELO_AGENT_STAGING_CODING(VexelStageLayoutResult)
};

#undef VEXELO_AGENT_STAGING_CODING

}  // namespace vexelo
