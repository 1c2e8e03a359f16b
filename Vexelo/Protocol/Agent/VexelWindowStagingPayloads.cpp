/*
 * Gives the JSON keys of the window staging requests and results, checks two of the requests, and
 * divides a region between two windows. Decoding and checking are separate steps: the key lists
 * settle only which keys may be missing, while validate applies the rules between fields and
 * throws at the first one broken. The layout request's check runs each slot's check as part of its
 * own. slotFrames is plain arithmetic that checks nothing about the region it is given.
 */
#include "Vexelo/Protocol/Agent/VexelWindowStagingPayloads.h"

#include <cmath>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

// Each codingFields here pairs a JSON key with a member, and optional marks the keys that may be
// missing. Keys are part of the protocol, so renaming a member must leave its string alone.
template <class Visit>
void VexelCaptureSourceFrame::codingFields(Visit&& visit) {
    using T = VexelCaptureSourceFrame;
    visit(required("x", &T::x), required("y", &T::y), required("width", &T::width),
          required("height", &T::height));
}
VEXELO_CODED_BY_FIELDS(VexelCaptureSourceFrame)

template <class Visit>
void VexelCaptureSourceSnapshot::codingFields(Visit&& visit) {
    using T = VexelCaptureSourceSnapshot;
    visit(required("kind", &T::kind), required("id", &T::id), required("title", &T::title),
          required("frame", &T::frame), required("isOnScreen", &T::isOnScreen),
          optional("appName", &T::appName), optional("appBundleID", &T::appBundleID),
          optional("owningApplicationPID", &T::owningApplicationPID),
          required("isEphemeral", &T::isEphemeral));
}
VEXELO_CODED_BY_FIELDS(VexelCaptureSourceSnapshot)

template <class Visit>
void VexelWindowResizeSnapshot::codingFields(Visit&& visit) {
    using T = VexelWindowResizeSnapshot;
    visit(required("requestedWidth", &T::requestedWidth),
          required("requestedHeight", &T::requestedHeight),
          required("appliedWidth", &T::appliedWidth), required("appliedHeight", &T::appliedHeight),
          required("isExact", &T::isExact));
}
VEXELO_CODED_BY_FIELDS(VexelWindowResizeSnapshot)

template <class Visit>
void VexelStageWindowPayload::codingFields(Visit&& visit) {
    using T = VexelStageWindowPayload;
    // Every key is optional, so an empty object is a well-formed request at this level; the choice
    // of window is settled elsewhere.
    visit(optional("windowID", &T::windowID), optional("appBundleID", &T::appBundleID),
          optional("owningApplicationPID", &T::owningApplicationPID),
          optional("windowTitle", &T::windowTitle), optional("preset", &T::preset),
          optional("timeoutSeconds", &T::timeoutSeconds));
}
VEXELO_CODED_BY_FIELDS(VexelStageWindowPayload)

template <class Visit>
void VexelStageWindowResult::codingFields(Visit&& visit) {
    using T = VexelStageWindowResult;
    visit(required("source", &T::source), optional("preset", &T::preset),
          optional("resize", &T::resize));
}
VEXELO_CODED_BY_FIELDS(VexelStageWindowResult)

template <class Visit>
void VexelActivateWindowPayload::codingFields(Visit&& visit) {
    using T = VexelActivateWindowPayload;
    // expectedFrame is required here, while the choice between windowID and owningApplicationPID
    // can't be expressed by a key list and is left to validate.
    visit(optional("windowID", &T::windowID),
          optional("owningApplicationPID", &T::owningApplicationPID),
          optional("windowTitle", &T::windowTitle), required("expectedFrame", &T::expectedFrame),
          optional("timeoutSeconds", &T::timeoutSeconds));
}
VEXELO_CODED_BY_FIELDS(VexelActivateWindowPayload)

template <class Visit>
void VexelActivateWindowResult::codingFields(Visit&& visit) {
    using T = VexelActivateWindowResult;
    visit(required("source", &T::source), required("verifiedFrame", &T::verifiedFrame));
}
VEXELO_CODED_BY_FIELDS(VexelActivateWindowResult)

template <class Visit>
void VexelStageLayoutSlotPayload::codingFields(Visit&& visit) {
    using T = VexelStageLayoutSlotPayload;
    visit(optional("windowID", &T::windowID),
          optional("owningApplicationPID", &T::owningApplicationPID),
          optional("windowTitle", &T::windowTitle));
}
VEXELO_CODED_BY_FIELDS(VexelStageLayoutSlotPayload)

template <class Visit>
void VexelStageLayoutPayload::codingFields(Visit&& visit) {
    using T = VexelStageLayoutPayload;
    // The list says that slots must be present but not how many; validate holds the count to two.
    visit(required("layout", &T::layout), optional("preset", &T::preset),
          optional("width", &T::width), optional("height", &T::height),
          required("slots", &T::slots), optional("frontSlot", &T::frontSlot),
          optional("timeoutSeconds", &T::timeoutSeconds));
}
VEXELO_CODED_BY_FIELDS(VexelStageLayoutPayload)

template <class Visit>
void VexelStageLayoutSlotResult::codingFields(Visit&& visit) {
    using T = VexelStageLayoutSlotResult;
    visit(required("index", &T::index), required("source", &T::source),
          required("regionRelativeFrame", &T::regionRelativeFrame),
          required("verifiedGlobalFrame", &T::verifiedGlobalFrame));
}
VEXELO_CODED_BY_FIELDS(VexelStageLayoutSlotResult)

template <class Visit>
void VexelStageLayoutResult::codingFields(Visit&& visit) {
    using T = VexelStageLayoutResult;
    visit(required("layout", &T::layout), required("displayID", &T::displayID),
          required("globalRegion", &T::globalRegion),
          required("displayLocalRegion", &T::displayLocalRegion), required("slots", &T::slots));
}
VEXELO_CODED_BY_FIELDS(VexelStageLayoutResult)

void VexelActivateWindowPayload::validate() const {
    // Equal presence means both or neither, so this one comparison rejects both cases. Only
    // presence counts: an empty windowID is still a given one, and windowTitle can't stand in for
    // either.
    if (windowID.has_value() == owningApplicationPID.has_value())
        throw VexelAgentError::invalidRequest(
            "Provide exactly one of windowID or owningApplicationPID.");
    const VexelRectPayload& f = expectedFrame;
    // Infinity would pass the test for a positive size, so finiteness is tested as well. x and y
    // may be negative. A payload left at its defaults fails here, as its width and height are 0.
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.width) ||
        !std::isfinite(f.height) || !(f.width > 0) || !(f.height > 0))
        throw VexelAgentError::invalidRequest(
            "expectedFrame must contain finite x/y values and finite positive width/height "
            "values.");
}

void VexelStageLayoutSlotPayload::validate() const {
    if (windowID.has_value() == owningApplicationPID.has_value())
        throw VexelAgentError::invalidRequest(
            "Each stage layout slot must provide exactly one of windowID or "
            "owningApplicationPID.");
}

void VexelStageLayoutPayload::validate() const {
    // Checked first, so that the later test of frontSlot against 0 and 1 covers exactly the slots
    // there are.
    if (slots.size() != 2)
        throw VexelAgentError::invalidRequest("Stage layout v1 requires exactly 2 slots.");
    // A bad slot throws from inside the loop, so its message comes before any about the size or
    // frontSlot.
    for (const VexelStageLayoutSlotPayload& slot : slots) slot.validate();
    const bool hasSize = width.has_value() && height.has_value();
    const bool halfSize = width.has_value() != height.has_value();
    // With neither preset nor size, false equals false and the request is refused; with both, true
    // equals true. A preset alone or a full pair passes. A lone width is caught by halfSize, even
    // beside a preset, where the second test would let it through.
    if (halfSize || preset.has_value() == hasSize)
        throw VexelAgentError::invalidRequest(
            "Provide exactly one of preset or the width and height pair.");
    // hasSize comes first because the values may be read only when both are present.
    if (hasSize && !(std::isfinite(*width) && std::isfinite(*height) && *width > 0 && *height > 0))
        throw VexelAgentError::invalidRequest(
            "Stage layout width and height must be finite and positive.");
    // Leaving frontSlot out is accepted for every layout, a swap included; only a given value is
    // checked.
    if (frontSlot) {
        if (layout != VexelStageLayout::swap)
            throw VexelAgentError::invalidRequest("frontSlot is only valid for the swap layout.");
        if (*frontSlot != 0 && *frontSlot != 1)
            throw VexelAgentError::invalidRequest("frontSlot must be a valid slot index.");
    }
}

std::array<VexelRectPayload, 2> slotFrames(VexelStageLayout layout, const VexelRectPayload& r) {
    switch (layout) {
        case VexelStageLayout::swap:
            // Both slots get the same rectangle; which window lies in front is not decided here.
            return {r, r};
        case VexelStageLayout::splitHorizontal: {
            // Rounding down keeps the first width whole, and the second slot takes the rest, so
            // the two always fill the region. A width of 1001 gives 500 and 501, the second
            // starting at x + 500.
            const double w0 = std::floor(r.width * 0.5);
            return {VexelRectPayload{r.x, r.y, w0, r.height},
                    VexelRectPayload{r.x + w0, r.y, r.width - w0, r.height}};
        }
        case VexelStageLayout::splitVertical: {
            const double h0 = std::floor(r.height * 0.5);
            // With y upwards, the upper half has the larger y, so slot 0 is measured down from the
            // region's top. For y 100 and height 801, h0 is 400: slot 0 starts at 501 and slot 1
            // covers 100 to 501, so they meet without a gap.
            return {VexelRectPayload{r.x, r.y + r.height - h0, r.width, h0},
                    VexelRectPayload{r.x, r.y, r.width, r.height - h0}};
        }
    }
    // Reached only by a value outside the three enumerators, which is then treated like a swap.
    // The switch has no default, so a new layout needs its own case or it ends up here.
    return {r, r};
}

}  // namespace vexelo
