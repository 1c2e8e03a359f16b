/*
 * Converts imported pictures and their timeline placements to and from JSON, hashes them, and
 * works out where a picture sits inside its box. Each struct has one key table, codingFields, and
 * its coding, hashing and finite-number methods are one-line calls into shared field helpers. A
 * new member therefore needs a table entry as well as a declaration. The rest is path parsing for
 * isSVG and displayName, and the fitting arithmetic of aspectFitRect.
 */
#include "Vexelo/Model/TimelineVisualAsset.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

template <class Visit>
void TimelineVisualAssetLibraryItem::codingFields(Visit&& visit) {
    using I = TimelineVisualAssetLibraryItem;
    visit(required("id", &I::id), required("originalFilename", &I::originalFilename),
          required("relativePath", &I::relativePath),
          required("contentTypeIdentifier", &I::contentTypeIdentifier),
          optional("pixelWidth", &I::pixelWidth), optional("pixelHeight", &I::pixelHeight),
          required("importedAt", &I::importedAt));
}

TimelineVisualAssetLibraryItem TimelineVisualAssetLibraryItem::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineVisualAssetLibraryItem>(r);
}
JSON TimelineVisualAssetLibraryItem::toJSON() const {
    return encodeFields(*this);
}
void TimelineVisualAssetLibraryItem::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
// Equality is defaulted and compares the members themselves, so a member missing from the key
// table would still make two items unequal.
void TimelineVisualAssetLibraryItem::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineVisualAssetLibraryItem::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineVisualAssetLibraryItem::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineVisualAsset::codingFields(Visit&& visit) {
    using A = TimelineVisualAsset;
    visit(required("id", &A::id), required("assetID", &A::assetID),
          required("startTime", &A::startTime), required("endTime", &A::endTime),
          required("frame", &A::frame), required("entranceAnimation", &A::entranceAnimation),
          required("exitAnimation", &A::exitAnimation), required("zOrder", &A::zOrder));
}

TimelineVisualAsset TimelineVisualAsset::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineVisualAsset>(r);
}
JSON TimelineVisualAsset::toJSON() const {
    return encodeFields(*this);
}
void TimelineVisualAsset::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineVisualAsset::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineVisualAsset::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineVisualAsset::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

namespace {

std::string lowercased(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // bytes of UTF-8 text can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The last path component, trailing slashes ignored.
std::string_view lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // Only a path made entirely of slashes is still "/" here, and it has no component. "a/b/" has
    // become "a/b" and gives "b".
    if (path == "/") return {};
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Where a component's extension starts (its last dot), or npos. A leading dot names a hidden
// file, not an extension.
std::size_t extensionDot(std::string_view component) {
    auto dot = component.rfind('.');
    return dot == 0 ? std::string_view::npos : dot;
}

}  // namespace

// Either sign is enough. "pics/Logo.SVG" matches by its extension whatever the content type says;
// failing that, "svg" anywhere in the type counts, as in "image/svg+xml".
bool TimelineVisualAssetLibraryItem::isSVG() const {
    std::string_view component = lastPathComponent(relativePath);
    if (auto dot = extensionDot(component); dot != std::string_view::npos) {
        if (lowercased(component.substr(dot + 1)) == "svg") return true;
    }
    return lowercased(contentTypeIdentifier).find("svg") != std::string::npos;
}

std::string TimelineVisualAssetLibraryItem::displayName() const {
    std::string_view component = lastPathComponent(originalFilename);
    if (auto dot = extensionDot(component); dot != std::string_view::npos)
        component = component.substr(0, dot);
    // Reached for an empty or all-slash name, which is returned as stored. ".svg" keeps its full
    // text, since its leading dot starts no extension.
    if (component.empty()) return originalFilename;
    return std::string(component);
}

// Frame widths and heights are fractions of different canvas sides, so the picture's aspect is
// divided by the canvas's first. A square picture in a full frame on 1920 × 1080 has aspect
// 0.5625, giving width 0.5625 and x 0.21875.
TimelineNormalizedRect aspectFitRect(const TimelineNormalizedRect& frame, double imageAspect,
                                     double canvasWidth, double canvasHeight) {
    // The floors are written as "not above" so that a NaN (a picture measured 0 × 0, say)
    // takes the floor too instead of turning the whole rectangle into NaN.
    double canvasAspect = canvasHeight > 1 ? canvasWidth / canvasHeight : canvasWidth;
    if (!(canvasAspect > 0.05)) canvasAspect = 0.05;
    double aspect = imageAspect / canvasAspect;
    if (!(aspect > 0.05)) aspect = 0.05;
    // Guards the division for a flat frame. The width below uses the real frame.height, so a
    // zero-height frame yields zero width.
    double frameHeight = frame.height > 0.0001 ? frame.height : 0.0001;
    double frameAspect = frame.width / frameHeight;

    TimelineNormalizedRect out = frame;
    if (aspect <= frameAspect) {
        out.width = aspect * frame.height;
        out.x = frame.x + (frame.width - out.width) / 2;
    } else {
        // The picture is relatively wider than the frame: aspect 2 in a full frame gives height
        // 0.5 and y 0.25.
        out.height = frame.width / aspect;
        out.y = frame.y + (frame.height - out.height) / 2;
    }
    return out;
}

}  // namespace vexelo
