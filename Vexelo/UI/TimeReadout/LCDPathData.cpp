/*
 * Holds the outlines of the display's segments as path text and turns them into scaled shapes. The
 * tokenizer splits the text into command letters and numbers, makePath() walks these tokens adding
 * relative offsets to a current point, and LCDSegmentShape::path() maps the result from reference
 * size into a target rectangle. Malformed text raises no error: an unreadable number counts as 0,
 * and a token that fits no command ends the parse with the elements gathered so far.
 */
#include "Vexelo/UI/TimeReadout/LCDPathData.h"

#include <unicode/uchar.h>

#include <charconv>
#include <system_error>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {
namespace {

// Indexed by the numeric value of Segment, so the entries must keep the order of that enum.
// Adjacent literals join into one entry; only the commas after the quotes separate entries.
constexpr std::string_view segmentArtwork[] = {
    "m15.291 19.745-5.084-4.835 12.826-0.044c7.055-0.024 18.649-0.024 25.766 0l12.934 "
    "0.044-5.08 4.835-5.08 4.835h-31.198l-5.084-4.835z",
    "m11.711 56.685-2.354-2.249 0.044-19.268 0.043-19.267 5.007 4.783 5.006 "
    "4.783v28.339l-2.696 2.564-2.696 2.564-2.354-2.249z",
    "m55.173 56.347-2.7-2.587 0.01-14.14 0.01-14.14 3.46-3.306c1.91-1.818 4.18-4.002 "
    "5.05-4.854l1.58-1.548v38.673l-2.36 2.245-2.35 2.244-2.7-2.587z",
    "m17.697 62.36-2.701-2.61 2.671-2.524 2.671-2.524h31.265l2.68 2.524 2.67 2.524-2.71 "
    "2.61-2.7 2.609h-31.145l-2.701-2.609z",
    "m9.3588 84.65v-19.479l2.347-2.228 2.348-2.227 0.776 0.703c0.427 0.387 1.642 1.538 2.701 "
    "2.557l1.926 1.852-0.005 13.902-0.004 13.91-3.274 3.42c-1.801 1.88-4.071 4.25-5.045 "
    "5.25l-1.77 1.83v-19.49z",
    "m57.503 98.86-5.01-5.22v-27.812l1.92-1.852c1.06-1.019 2.28-2.17 2.7-2.558l0.78-0.704 "
    "2.36 2.256 2.35 2.257-0.05 19.423-0.05 19.43-5-5.22z",
    "m11.698 103.58c0.643-0.7 2.71-2.89 4.592-4.87l3.423-3.59h32.52l3.42 3.59c1.88 1.98 3.95 "
    "4.17 4.59 4.87l1.17 1.27h-50.884l1.169-1.27z",
};

bool isPathLetter(char32_t c) {
    return u_isalpha(static_cast<UChar32>(c));
}

bool isPathWhiteSpace(char32_t c) {
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

// True only for a token that is exactly one letter. A letter followed by a combining mark is
// longer than its first scalar and so is no command.
bool isCommandToken(const std::string& token) {
    const auto scalar = decodeUTF8Scalar(token, 0);
    return scalar && scalar->length == token.size() && isPathLetter(scalar->value);
}

double pathNumber(const std::string& token) {
    std::string_view text = token;
    // from_chars accepts a leading minus but no plus, so one plus is dropped; a second one makes
    // the number 0.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return 0;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole token must be a number in range: "5e" stops before the "e" and gives 0, as does
    // "1.2.3".
    if (error != std::errc() || stop != end) return 0;
    return value;
}

}  // namespace

// Control points of curves are left out: points[2] is where a curve ends. A close adds no point.
std::vector<LCDPoint> LCDPath::onCurvePoints() const {
    std::vector<LCDPoint> points;
    for (const LCDPathElement& element : elements) {
        switch (element.kind) {
            case LCDPathElement::Kind::moveTo:
            case LCDPathElement::Kind::lineTo:
                points.push_back(element.points[0]);
                break;
            case LCDPathElement::Kind::curveTo:
                points.push_back(element.points[2]);
                break;
            case LCDPathElement::Kind::close:
                break;
        }
    }
    return points;
}

// Numbers end at a comma, white space, a letter or a sign, so "m15.291 19.745-5.084" gives "m",
// "15.291", "19.745" and "-5.084". A second decimal point does not start a new number.
std::vector<std::string> LCDPathData::tokenize(std::string_view text) {
    std::vector<std::string> tokens;
    std::string pending;
    const auto flush = [&] {
        if (!pending.empty()) tokens.push_back(std::move(pending));
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        pending.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        // Each user-perceived character whole: its first scalar decides what it is.
        std::string character = userPerceivedPrefix(text.substr(i), 1);
        // Falls back to a single byte so that the index always advances and the loop ends.
        if (character.empty()) character = text.substr(i, 1);
        i += character.size();
        const auto scalar = decodeUTF8Scalar(character, 0);
        // Undecodable bytes count as U+FFFD, neither letter nor space, so they join the pending
        // token and make it read as 0.
        const char32_t c = scalar ? scalar->value : 0xFFFD;
        // Tested before the letter case: after digits an "e" is an exponent, while with nothing
        // pending it becomes a command token.
        if ((c == U'e' || c == U'E') && !pending.empty()) {
            pending += character;
        } else if (isPathLetter(c)) {
            flush();
            tokens.push_back(character);
        } else if (c == U'-' || c == U'+') {
            // A sign right after an exponent letter belongs to the number, so "2e-3" stays one
            // token; elsewhere it begins the next number.
            if (!pending.empty() && pending.back() != 'e' && pending.back() != 'E') flush();
            pending += character;
        } else if (c == U',' || isPathWhiteSpace(c)) {
            flush();
        } else {
            pending += character;
        }
    }
    flush();
    return tokens;
}

LCDPath LCDPathData::makePath(std::string_view text) {
    const std::vector<std::string> tokens = tokenize(text);
    LCDPath path;
    LCDPoint current;
    LCDPoint subpathStart;
    std::string command;
    std::size_t index = 0;
    const auto number = [&](std::size_t at) { return pathNumber(tokens[at]); };
    const auto startsGroup = [&](std::size_t count) {
        // A group that runs past the end of the list is not read.
        return index + count <= tokens.size() && !isCommandToken(tokens[index]);
    };
    while (index < tokens.size()) {
        if (isCommandToken(tokens[index])) {
            command = tokens[index];
            // A command stays in force for the groups after it until another letter replaces it.
            // Numbers with no command in force, at the start or after "z", end the parse.
            ++index;
        } else if (command.empty()) {
            break;
        }
        if (command == "m") {
            if (index + 2 > tokens.size()) break;
            current.x += number(index);
            current.y += number(index + 1);
            path.elements.push_back({LCDPathElement::Kind::moveTo, {current}});
            subpathStart = current;
            // Further pairs after a move are lines. Counted from (0, 0), "m15.291
            // 19.745-5.084-4.835" moves to (15.291, 19.745) and draws a line to (10.207, 14.91).
            command = "l";
            index += 2;
        } else if (command == "l") {
            while (startsGroup(2)) {
                current.x += number(index);
                current.y += number(index + 1);
                path.elements.push_back({LCDPathElement::Kind::lineTo, {current}});
                index += 2;
            }
            // A leftover coordinate too short for a pair would never be consumed, so the outer
            // loop would not end without this break. The h and v branch needs no such test, as its
            // groups of one take every number.
            if (index < tokens.size() && !isCommandToken(tokens[index])) break;
        } else if (command == "h" || command == "v") {
            while (startsGroup(1)) {
                (command == "h" ? current.x : current.y) += number(index);
                path.elements.push_back({LCDPathElement::Kind::lineTo, {current}});
                index += 1;
            }
        } else if (command == "c") {
            while (startsGroup(6)) {
                // All three points are offsets from the curve's start, not from one another. From
                // (23.033, 14.866), "c7.055-0.024 18.649-0.024 25.766 0" gives controls (30.088,
                // 14.842) and (41.682, 14.842) and ends at (48.799, 14.866).
                const LCDPoint start = current;
                const LCDPoint first{start.x + number(index), start.y + number(index + 1)};
                const LCDPoint second{start.x + number(index + 2), start.y + number(index + 3)};
                current = {start.x + number(index + 4), start.y + number(index + 5)};
                path.elements.push_back({LCDPathElement::Kind::curveTo, {first, second, current}});
                index += 6;
            }
            if (index < tokens.size() && !isCommandToken(tokens[index])) break;
        } else if (command == "z") {
            path.elements.push_back({LCDPathElement::Kind::close, {}});
            // A relative move after a close counts from the start of the closed subpath, not from
            // its last drawn point.
            current = subpathStart;
            command.clear();
        } else {
            // Any other letter stops here, capitals included, so path text must use the relative
            // lower-case commands.
            break;
        }
    }
    return path;
}

std::string_view LCDSegmentShape::pathData(Segment segment) {
    return segmentArtwork[static_cast<int>(segment)];
}

LCDPath LCDSegmentShape::referencePath(Segment segment) {
    return LCDPathData::makePath(pathData(segment));
}

LCDPath LCDSegmentShape::path(double x, double y, double width, double height) const {
    LCDPath outline = referencePath(segment);
    // Each axis has its own factor, so the segment fills the rectangle without keeping its
    // proportions. At twice the reference width and x = 5, a point at 10 lands at 5 + 10 * 2 = 25.
    const double sx = width / segmentReferenceWidth;
    const double sy = height / segmentReferenceHeight;
    for (LCDPathElement& element : outline.elements) {
        // Control points are mapped like end points, which scales the curve itself exactly.
        for (LCDPoint& point : element.points) point = {x + point.x * sx, y + point.y * sy};
    }
    return outline;
}

}  // namespace vexelo
