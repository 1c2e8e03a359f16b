/*
 * Turns the window helper's messages into JSON and back, and judges whether a resize did what was
 * asked. Most records list their keys once in codingFields, and the decode, encode and hash
 * functions all run over that table; WindowResizeRequest spells out the three by hand. A response
 * nests an outcome or a failure, which are coded by their own tables in turn. matchesPreset builds
 * on matchesRequest, so a window that missed its request never counts as having the preset's size.
 */
#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

#include <cmath>
#include <limits>

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

std::optional<WindowResizePreset> windowResizePresetFromRawValue(std::string_view raw) {
    return enumFromRawValue<WindowResizePreset>(raw);
}

std::optional<WindowResizeFailureCode> windowResizeFailureCodeFromRawValue(std::string_view raw) {
    return enumFromRawValue<WindowResizeFailureCode>(raw);
}

// The tables are templates defined here and not in the header, so other sources go through
// fromJSON, toJSON and hashInto. The key strings are what both programs exchange, so a renamed key
// breaks a peer built with the old one.
template <class Visit>
void WindowResizeSize::codingFields(Visit&& visit) {
    visit(required("width", &WindowResizeSize::width),
          required("height", &WindowResizeSize::height));
}
WindowResizeSize WindowResizeSize::fromJSON(const JSONReader& r) {
    return decodeFields<WindowResizeSize>(r);
}
JSON WindowResizeSize::toJSON() const {
    return encodeFields(*this);
}
void WindowResizeSize::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

template <class Visit>
void WindowResizeRect::codingFields(Visit&& visit) {
    visit(required("x", &WindowResizeRect::x), required("y", &WindowResizeRect::y),
          required("width", &WindowResizeRect::width),
          required("height", &WindowResizeRect::height));
}
WindowResizeRect WindowResizeRect::fromJSON(const JSONReader& r) {
    return decodeFields<WindowResizeRect>(r);
}
JSON WindowResizeRect::toJSON() const {
    return encodeFields(*this);
}
void WindowResizeRect::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

// A field added to the request has to be added here, in toJSON and in hashInto; no table keeps the
// three in step.
WindowResizeRequest WindowResizeRequest::fromJSON(const JSONReader& r) {
    r.requireObject();
    WindowResizeRequest request;
    const std::int64_t windowID = r.required<std::int64_t>("windowID");
    // The id is read as 64 bits so that a value out of range is refused rather than wrapped by the
    // cast below: 4294967295 passes, while 4294967296 and -1 fail. The key was found by the read
    // above, so member can be dereferenced, and the child reader ties the error to windowID.
    if (windowID < 0 || windowID > std::int64_t{std::numeric_limits<std::uint32_t>::max()})
        r.child(*r.member("windowID"), "windowID")
            .failDataCorrupted("Parsed JSON number <" + std::to_string(windowID) +
                               "> does not fit in UInt32.");
    request.windowID = static_cast<std::uint32_t>(windowID);
    request.pid = r.required<int>("pid");
    request.title = r.required<std::string>("title");
    request.frame = r.required<WindowResizeRect>("frame");
    request.preset = r.required<WindowResizePreset>("preset");
    request.targetFrame = r.optional<WindowResizeRect>("targetFrame");
    return request;
}
JSON WindowResizeRequest::toJSON() const {
    JSON out = JSON::object();
    out["windowID"] = windowID;
    out["pid"] = pid;
    out["title"] = title;
    out["frame"] = frame.toJSON();
    out["preset"] = encodeJSON(preset);
    // With no target the key is left out rather than written as null.
    if (targetFrame) out["targetFrame"] = targetFrame->toJSON();
    return out;
}
void WindowResizeRequest::hashInto(Hasher& h) const {
    h.combine(windowID);
    h.combine(pid);
    h.combine(title);
    frame.hashInto(h);
    h.combine(preset);
    // Presence is hashed before the value, so a request without a target and one with an all-zero
    // target feed the hasher differently.
    h.combine(targetFrame.has_value());
    if (targetFrame) targetFrame->hashInto(h);
}

template <class Visit>
void WindowResizeOutcome::codingFields(Visit&& visit) {
    using O = WindowResizeOutcome;
    visit(required("preset", &O::preset), required("requestedSize", &O::requestedSize),
          optional("requestedFrame", &O::requestedFrame),
          required("appliedFrame", &O::appliedFrame), optional("presetSize", &O::presetSize));
}
WindowResizeOutcome WindowResizeOutcome::fromJSON(const JSONReader& r) {
    return decodeFields<WindowResizeOutcome>(r);
}
JSON WindowResizeOutcome::toJSON() const {
    return encodeFields(*this);
}
void WindowResizeOutcome::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

bool WindowResizeOutcome::matchesRequest() const {
    // Written so that a NaN difference fails the comparison.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 2.0; };
    // With a requested frame the position counts as well as the size. Asked for x 100 and width
    // 1280, a window at x 102 and width 1278 matches, and one at x 103 does not.
    if (requestedFrame)
        return near(appliedFrame.x, requestedFrame->x) && near(appliedFrame.y, requestedFrame->y) &&
               near(appliedFrame.width, requestedFrame->width) &&
               near(appliedFrame.height, requestedFrame->height);
    // Without a frame only the size was asked for, so the window may be anywhere.
    return near(appliedFrame.width, requestedSize.width) &&
           near(appliedFrame.height, requestedSize.height);
}

bool WindowResizeOutcome::matchesPreset() const {
    if (!matchesRequest()) return false;
    // No presetSize means the request was not cut down to the screen, so matching the request is
    // enough.
    if (!presetSize) return true;
    // If a 1920 by 1080 preset was requested as 1600 by 900 and applied so, matchesRequest is
    // true, but the width is 320 points short here and the result is false.
    return std::fabs(appliedFrame.width - presetSize->width) <= 2.0 &&
           std::fabs(appliedFrame.height - presetSize->height) <= 2.0;
}

template <class Visit>
void WindowResizeFailure::codingFields(Visit&& visit) {
    using F = WindowResizeFailure;
    visit(required("code", &F::code), optional("debug", &F::debug),
          optional("axErrorCode", &F::axErrorCode),
          required("runningUnderXcode", &F::runningUnderXcode));
}
WindowResizeFailure WindowResizeFailure::fromJSON(const JSONReader& r) {
    return decodeFields<WindowResizeFailure>(r);
}
JSON WindowResizeFailure::toJSON() const {
    return encodeFields(*this);
}
void WindowResizeFailure::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

// Neither part is required by the table, so a receiver has to look at which one is set.
template <class Visit>
void WindowResizeResponse::codingFields(Visit&& visit) {
    visit(optional("outcome", &WindowResizeResponse::outcome),
          optional("failure", &WindowResizeResponse::failure));
}
WindowResizeResponse WindowResizeResponse::fromJSON(const JSONReader& r) {
    return decodeFields<WindowResizeResponse>(r);
}
JSON WindowResizeResponse::toJSON() const {
    return encodeFields(*this);
}
void WindowResizeResponse::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

// Success carries no data, so it is the message without a failure.
template <class Visit>
void WindowHelperActionResponse::codingFields(Visit&& visit) {
    visit(optional("failure", &WindowHelperActionResponse::failure));
}
WindowHelperActionResponse WindowHelperActionResponse::fromJSON(const JSONReader& r) {
    return decodeFields<WindowHelperActionResponse>(r);
}
JSON WindowHelperActionResponse::toJSON() const {
    return encodeFields(*this);
}
void WindowHelperActionResponse::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

// The indent of -1 puts everything on one line, and line breaks inside strings come out escaped.
// The replace handler matters because the default one throws on invalid UTF-8, which would lose
// the reply.
std::string windowHelperCompactText(const JSON& json) {
    return json.dump(-1, ' ', false, JSON::error_handler_t::replace);
}

}  // namespace vexelo
