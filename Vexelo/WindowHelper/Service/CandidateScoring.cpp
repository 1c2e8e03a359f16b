// Which of the target application's windows the request means: a score from the title and from
// how well the frame matches the window server's bounds (or the request's frame), and a refusal
// to guess when the runner-up comes close.

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"

namespace vexelo {

namespace {

// Ranks candidates and picks one or throws. bestCandidate has scored() rate the list through
// score(), which adds points for the title level to points for how closely the frame lies on a
// reference frame, then sorts it by falling score. The first entry must reach the acceptance
// threshold, and a second entry close behind it is put to isAmbiguous, which looks at overlap,
// frame and title again instead of points. The functions share no state of their own, but the
// reference is read from the window server again at each use.
constexpr int titlePoints[] = {0, 60, 120, 130};
constexpr double overlapWeight = 260;
constexpr int proximityBase = 160;
// Ten less than the base, so a window at any finite distance still keeps 10 proximity points.
constexpr int proximityCap = 150;
constexpr double originDistanceDivisor = 12;
constexpr double sizeDifferenceDivisor = 6;
constexpr int sizeBonus = 40;
constexpr int originBonus = 80;
constexpr int farCornerBonus = 40;
constexpr int centreBonus = 25;
// An exact title earns 130 and one differing in case 120, so that difference alone stays inside
// this margin and is settled by isAmbiguous.
constexpr int clearWinnerMargin = 11;
constexpr double nearlyEqualTolerance = 6;

// The user's character rules, else Unicode's.
locale_t titleCharacterTypes() {
    // Built once, on first use, and kept for the life of the process. Passing it to the _l
    // functions leaves the global locale alone. It is null when neither locale can be made, so
    // callers need their ASCII branch.
    static const locale_t types = [] {
        locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        if (user) return user;
        return newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    }();
    return types;
}

// Decodes to whole code points so that trimming and case mapping work on characters, not bytes.
std::u32string titleScalars(std::string_view text) {
    std::u32string scalars;
    for (std::size_t at = 0; at < text.size();) {
        if (const auto scalar = decodeUTF8Scalar(text, at)) {
            scalars += scalar->value;
            at += scalar->length;
        } else {
            // A byte that does not decode becomes one replacement character, and stepping by one
            // byte keeps the loop moving through damaged text.
            scalars += static_cast<char32_t>(0xFFFD);
            ++at;
        }
    }
    return scalars;
}

bool isTitleSpace(char32_t c) {
    if (const locale_t l = titleCharacterTypes()) return iswspace_l(static_cast<wint_t>(c), l);
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char32_t lowerTitleScalar(char32_t c) {
    if (const locale_t l = titleCharacterTypes())
        return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l));
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// A title of nothing but spaces comes back empty, which titleMatchLevel rates 0.
std::u32string trimmedTitle(std::string_view text) {
    const std::u32string scalars = titleScalars(text);
    std::size_t begin = 0;
    std::size_t end = scalars.size();
    while (begin < end && isTitleSpace(scalars[begin])) ++begin;
    while (end > begin && isTitleSpace(scalars[end - 1])) --end;
    return scalars.substr(begin, end - begin);
}

// Maps one code point to one code point, so the length stays the same.
std::u32string lowered(std::u32string text) {
    for (auto& c : text) c = lowerTitleScalar(c);
    return text;
}

double area(const WindowResizeRect& r) {
    return r.width * r.height;
}

// The limit itself counts as within; a NaN on either side does not.
bool within(double a, double b, double limit) {
    return std::fabs(a - b) <= limit;
}

}  // namespace

// Gives the index into titlePoints: 3 for equal after trimming, 2 for equal but for case, 1 when
// one title contains the other, else 0. "Notes" against "notes" is 2, and "Draft - Notes" against
// "notes" is 1.
int WindowResizeHelperService::titleMatchLevel(std::string_view a, std::string_view b) {
    const std::u32string first = trimmedTitle(a);
    const std::u32string second = trimmedTitle(b);
    // Has to come before the comparisons: two empty titles would count as equal, and an empty one
    // is found inside any text.
    if (first.empty() || second.empty()) return 0;
    if (first == second) return 3;
    const std::u32string firstLower = lowered(first);
    const std::u32string secondLower = lowered(second);
    if (firstLower == secondLower) return 2;
    if (firstLower.find(secondLower) != std::u32string::npos ||
        secondLower.find(firstLower) != std::u32string::npos)
        return 1;
    return 0;
}

// Shared area divided by the larger of the two areas, so a small window inside a big one rates
// low: 200x200 within 1000x800 gives 40000 / 800000 = 0.05.
double WindowResizeHelperService::overlapRatio(const WindowResizeRect& a,
                                               const WindowResizeRect& b) {
    const double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // Frames that are apart or merely touch give no overlap. The negated form also turns NaN away.
    if (!(width > 0) || !(height > 0)) return 0;
    return width * height / std::max({1.0, area(a), area(b)});
}

bool WindowResizeHelperService::framesNearlyEqual(const WindowResizeRect& a,
                                                  const WindowResizeRect& b) {
    return within(a.x, b.x, nearlyEqualTolerance) && within(a.y, b.y, nearlyEqualTolerance) &&
           within(a.width, b.width, nearlyEqualTolerance) &&
           within(a.height, b.height, nearlyEqualTolerance);
}

std::string WindowResizeHelperService::candidateDescription(const WindowCandidate& candidate,
                                                            int score) {
    return "\"" + candidate.title + "\" score=" + std::to_string(score) + " " +
           rectDescription(candidate.frame);
}

// The window server's bounds are preferred because the request's frame may be out of date by now;
// that frame serves when the window ID yields no bounds.
WindowResizeRect WindowResizeHelperService::referenceFrame(const WindowResizeRequest& request) {
    return cgWindowBounds(request.windowID).value_or(request.frame);
}

// An exact title on an identical frame earns 130 + 260 + 160 + 40 + 80 + 40 + 25 = 735, the most
// there is.
int WindowResizeHelperService::score(const WindowCandidate& candidate,
                                     const WindowResizeRequest& request) {
    const WindowResizeRect reference = referenceFrame(request);
    const WindowResizeRect& frame = candidate.frame;
    int total = titlePoints[titleMatchLevel(candidate.title, request.title)];
    total += static_cast<int>(std::round(overlapRatio(frame, reference) * overlapWeight));

    const double distance = std::hypot(frame.x - reference.x, frame.y - reference.y);
    const double sizeDifference =
        std::fabs(frame.width - reference.width) + std::fabs(frame.height - reference.height);
    // Costs one point per 12 points of distance and one per 6 of size difference, cut to a whole
    // number after adding. A window 24 away and 12 wider loses 2 + 2 and gets 156.
    const double k =
        std::trunc(distance / originDistanceDivisor + sizeDifference / sizeDifferenceDivisor);
    // The cap is applied before the conversion, so a huge distance cannot overflow the int.
    total += std::max(0, proximityBase - static_cast<int>(std::min<double>(k, proximityCap)));

    if (within(frame.width, reference.width, 2) && within(frame.height, reference.height, 2))
        total += sizeBonus;
    if (within(frame.x, reference.x, 4) && within(frame.y, reference.y, 4)) total += originBonus;
    // Rewards a frame whose lower right corner agrees though its origin does not, as when one of
    // the two frames leaves out a strip at the top.
    if (within(frame.x + frame.width, reference.x + reference.width, 4) &&
        within(frame.y + frame.height, reference.y + reference.height, 4))
        total += farCornerBonus;
    if (within(frame.x + frame.width / 2, reference.x + reference.width / 2, 4) &&
        within(frame.y + frame.height / 2, reference.y + reference.height / 2, 4))
        total += centreBonus;
    return total;
}

// Expects the higher score in top. The tests run from frame evidence to title evidence, and the
// first one that clearly favours top ends the search.
bool WindowResizeHelperService::isAmbiguous(const ScoredCandidate& top, const ScoredCandidate& next,
                                            const WindowResizeRequest& request) {
    const WindowResizeRect reference = referenceFrame(request);
    const double topOverlap = overlapRatio(top.candidate.frame, reference);
    const double nextOverlap = overlapRatio(next.candidate.frame, reference);
    const int topTitle = titleMatchLevel(top.candidate.title, request.title);
    const int nextTitle = titleMatchLevel(next.candidate.title, request.title);
    // A smaller lead is enough when top nearly covers the reference: 0.95 against 0.80 is clear,
    // while 0.60 against 0.45 is not and needs the lead of more than 0.2 below.
    if (topOverlap - nextOverlap > 0.08 && topOverlap >= 0.85) return false;
    if (topOverlap - nextOverlap > 0.2) return false;
    if (framesNearlyEqual(top.candidate.frame, reference) &&
        !framesNearlyEqual(next.candidate.frame, reference))
        return false;
    // With the frames undecided, top must match the title at least but for case and next must
    // match it less well. Levels 3 and 2 are clear; 3 and 3 are ambiguous.
    return topTitle < 2 || nextTitle >= topTitle;
}

std::vector<WindowResizeHelperService::ScoredCandidate> WindowResizeHelperService::scored(
    const std::vector<WindowCandidate>& candidates, const WindowResizeRequest& request) {
    std::vector<ScoredCandidate> result;
    result.reserve(candidates.size());
    for (const auto& candidate : candidates)
        result.push_back({candidate, score(candidate, request)});
    // Stable, so equal scores keep the order in which the windows were listed.
    std::stable_sort(
        result.begin(), result.end(),
        [](const ScoredCandidate& a, const ScoredCandidate& b) { return a.score > b.score; });
    return result;
}

// Returns a copy of the winner, or throws AmbiguousWindowMatch or NoMatchingWindow with the scores
// in its debug text. An empty list ends in NoMatchingWindow.
WindowResizeHelperService::WindowCandidate WindowResizeHelperService::bestCandidate(
    const std::vector<WindowCandidate>& candidates, const WindowResizeRequest& request) {
    const std::vector<ScoredCandidate> ranked = scored(candidates, request);
    if (!ranked.empty() && ranked[0].score >= acceptanceThreshold) {
        if (ranked.size() == 1) return ranked[0].candidate;
        // A lead of 12 wins outright; a lead of 11 or less goes on to isAmbiguous. The runner-up
        // counts here even when it is below the threshold itself.
        if (ranked[0].score - ranked[1].score > clearWinnerMargin) return ranked[0].candidate;
        if (isAmbiguous(ranked[0], ranked[1], request)) {
            const std::string best =
                "best=" + candidateDescription(ranked[0].candidate, ranked[0].score);
            const std::string next =
                "next=" + candidateDescription(ranked[1].candidate, ranked[1].score);
            const std::string debug = debugText("candidate-match", {best, next});
            logger().error("Ambiguous candidate match for {}. {}", request.title, debug);
            throw WindowResizeHelperError(WindowResizeHelperError::AmbiguousWindowMatch{debug});
        }
        return ranked[0].candidate;
    }
    std::string top;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, ranked.size()); ++i) {
        if (i > 0) top += " | ";
        top += candidateDescription(ranked[i].candidate, ranked[i].score);
    }
    if (top.empty()) top = "none";
    // -1 stands for an empty list. The threshold in the text beside it is a literal and does not
    // follow acceptanceThreshold when that changes.
    const std::string best = "best=" + std::to_string(ranked.empty() ? -1 : ranked[0].score);
    const std::string debug = debugText("candidate-match", {"threshold=90", best, "top=" + top});
    logger().error("No candidate match for {}. {}", request.title, debug);
    throw WindowResizeHelperError(WindowResizeHelperError::NoMatchingWindow{debug});
}

}  // namespace vexelo
