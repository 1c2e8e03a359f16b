/*
 * Follows the helper from a request to the one window it means: collecting the application's
 * elements, turning them into candidates, scoring these by title and frame against a reference
 * rectangle, and choosing one or throwing an error. The title and overlap rules are tested on
 * their own first, then the scores and the choice built on them, then the collecting steps. The
 * fixture's fake system supplies windows and server bounds, and errorOf turns a thrown error into
 * a value whose diagnostic text is compared. Those texts are compared whole in most places, so a
 * change of wording or number format shows up here.
 */
#include <gtest/gtest.h>

#include "FakeWindowHelperSystem.h"
#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"

namespace vexelo {
namespace window_candidate_tests {

using Service = WindowResizeHelperService;
using Candidate = WindowResizeHelperService::WindowCandidate;
using Error = WindowResizeHelperError;
using test::FakeWindow;
using test::FakeWindowHelperSystem;

constexpr std::int32_t appPid = 4242;

// The default frame equals the server bounds that the scoring table uses. It serves as the
// reference only when the server has no bounds for windowID.
WindowResizeRequest requestFor(std::uint32_t windowID, std::string title,
                               WindowResizeRect frame = {0, 25, 1280, 720}) {
    WindowResizeRequest request;
    request.windowID = windowID;
    request.pid = appPid;
    request.title = std::move(title);
    request.frame = frame;
    return request;
}

// Runs the call and hands back the error it throws. When nothing is thrown it records a failure
// and still returns an error, so the caller's checks can go on; an exception of another type
// passes through.
template <class Call>
Error errorOf(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return Error(Error::InvalidRequest{"none"});
}

// The service works on this very system object, so a test may change windows between two calls and
// the service sees it. system and trust must stay declared before service, which is built from
// them.
class WindowCandidates : public ::testing::Test {
protected:
    FakeWindowHelperSystem system;
    Service::TrustState trust;
    Service service{system, trust};
};

// Level 3 is equal after trimming, 2 equal but for case (accented letters included), 1 one title
// inside the other in either direction and whatever the case, 0 no match. An empty title matches
// nothing, not even another empty one, so windows without titles gain nothing from it.
TEST(WindowTitleMatch, LevelsFromExactToNone) {
    struct Case {
        const char* a;
        const char* b;
        int level;
    };
    const Case cases[] = {
        {"Notes", "Notes", 3},
        {"  Notes\n", "Notes", 3},
        {"notes", "Notes", 2},
        {"ÉTÉ", "été", 2},
        {"Notes — Draft", "notes", 1},
        {"Draft", "Notes — Draft", 1},
        {"Notes", "Mail", 0},
        {"", "Notes", 0},
        {" \t", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Service::titleMatchLevel(c.a, c.b), c.level) << c.a << " / " << c.b;
}

TEST(WindowOverlap, ShareOfTheLargerRectangle) {
    EXPECT_DOUBLE_EQ(Service::overlapRatio({0, 0, 100, 100}, {0, 0, 100, 100}), 1);
    // The shared strip is 50 by 100, so 5000 of 10000.
    EXPECT_DOUBLE_EQ(Service::overlapRatio({0, 0, 100, 100}, {50, 0, 100, 100}), 0.5);
    // The first lies wholly inside the second, yet the ratio is 10000 of 20000: a small window
    // within a large one is no full match.
    EXPECT_DOUBLE_EQ(Service::overlapRatio({0, 0, 100, 100}, {0, 0, 200, 100}), 0.5);
    EXPECT_DOUBLE_EQ(Service::overlapRatio({0, 0, 100, 100}, {100, 0, 100, 100}), 0);
    // Equal rectangles of area 0.25 give 0.25 and not 1, as the divisor does not go below 1; a
    // tiny area cannot blow the ratio up.
    EXPECT_DOUBLE_EQ(Service::overlapRatio({0, 0, 0.5, 0.5}, {0, 0, 0.5, 0.5}), 0.25);
}

// The scores and the choice over candidate sets; the reference is the window server's bounds of
// window 1, (0, 25, 1280, 720), and the requested title is "Notes".
TEST_F(WindowCandidates, ScoresAndChoiceOverCandidateSets) {
    const WindowResizeRect reference{0, 25, 1280, 720};
    system.serverBounds[1] = reference;
    // One row is a candidate set with its scores in the same order, and either the chosen element
    // or the text of the error; debug stays empty when chosen is set.
    struct Case {
        const char* name;
        std::vector<Candidate> candidates;
        std::vector<int> scores;
        // The chosen element, or the error's diagnostic.
        std::optional<WindowHelperElement> chosen;
        std::string debug;
    };
    // On the same frame an exact title scores 130 more than none (735 against 605) and 10 more
    // than one differing in case (725). The best must reach 90, then a small lead is tested for
    // ambiguity: a lead of 150 decides at once, a lead of 1 with equal titles and frames 3 points
    // apart does not. The row of 725 against 735 shows that a small lead still decides when the
    // titles match at different levels.
    const std::vector<Case> cases = {
        {"exact title far away is chosen alone",
         {{10, "Notes", {5000, 3000, 300, 200}}},
         {140},
         10,
         ""},
        {"contained title far away fails the threshold",
         {{10, "Notes — Draft", {5000, 3000, 300, 200}}},
         {70},
         std::nullopt,
         "stage=candidate-match threshold=90 best=70 top=\"Notes — Draft\" score=70 x:5000 "
         "y:3000 w:300 h:200"},
        {"no title on the reference frame", {{10, "", reference}}, {605}, 10, ""},
        {"same title and frame twice is ambiguous",
         {{10, "Notes", reference}, {11, "Notes", reference}},
         {735, 735},
         std::nullopt,
         "stage=candidate-match best=\"Notes\" score=735 x:0 y:25 w:1280 h:720 next=\"Notes\" "
         "score=735 x:0 y:25 w:1280 h:720"},
        {"20 points to the right loses by the margin",
         {{10, "Notes", {20, 25, 1280, 720}}, {11, "Notes", reference}},
         {585, 735},
         11,
         ""},
        {"3 points off with both frames nearly equal is ambiguous",
         {{10, "Notes", reference}, {11, "Notes", {3, 25, 1280, 720}}},
         {735, 734},
         std::nullopt,
         "stage=candidate-match best=\"Notes\" score=735 x:0 y:25 w:1280 h:720 next=\"Notes\" "
         "score=734 x:3 y:25 w:1280 h:720"},
        {"a case-only title match loses the tie to the exact title",
         {{10, "notes", reference}, {11, "Notes", reference}},
         {725, 735},
         11,
         ""},
        {"a score of exactly 90 is accepted", {{10, "", {1320, 25, 1280, 720}}}, {90}, 10, ""},
        {"a score of 89 is not",
         {{10, "", {1332, 25, 1280, 720}}},
         {89},
         std::nullopt,
         "stage=candidate-match threshold=90 best=89 top=\"\" score=89 x:1332 y:25 w:1280 h:720"},
        {"only the first three candidates are named",
         {{10, "a", {4000, 0, 10, 10}},
          {11, "b", {4000, 0, 10, 10}},
          {12, "c", {4000, 0, 10, 10}},
          {13, "d", {4000, 0, 10, 10}}},
         {10, 10, 10, 10},
         std::nullopt,
         "stage=candidate-match threshold=90 best=10 top=\"a\" score=10 x:4000 y:0 w:10 h:10 | "
         "\"b\" score=10 x:4000 y:0 w:10 h:10 | \"c\" score=10 x:4000 y:0 w:10 h:10"},
        {"no candidates at all",
         {},
         {},
         std::nullopt,
         "stage=candidate-match threshold=90 best=-1 top=none"},
    };
    const WindowResizeRequest request = requestFor(1, "Notes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> scores;
        for (const auto& candidate : c.candidates)
            scores.push_back(service.score(candidate, request));
        // Compared before the choice, so a failing row tells whether a score moved or the choosing
        // did.
        EXPECT_EQ(scores, c.scores);
        if (c.chosen) {
            EXPECT_EQ(service.bestCandidate(c.candidates, request).element, *c.chosen);
        } else {
            const Error error = errorOf([&] { service.bestCandidate(c.candidates, request); });
            EXPECT_EQ(error.debug(), c.debug);
            EXPECT_TRUE(error.is<Error::NoMatchingWindow>() ||
                        error.is<Error::AmbiguousWindowMatch>());
            // The kind of error is read off the expected text: a set below the threshold names
            // "threshold", an ambiguous one names best and next instead. A new row has to keep to
            // that.
            EXPECT_EQ(error.is<Error::AmbiguousWindowMatch>(),
                      c.debug.find("threshold") == std::string::npos);
        }
    }
}

TEST_F(WindowCandidates, ALeadOfElevenRunsTheAmbiguityTestAndTwelveDoesNot) {
    // Both titles exact, both frames nearly equal to the reference: ambiguous once tested.
    system.serverBounds[1] = WindowResizeRect{0, 0, 22, 22};
    const WindowResizeRequest elevenRequest = requestFor(1, "Notes");
    const std::vector<Candidate> eleven = {{10, "Notes", {0, 0, 22, 22}},
                                           {11, "Notes", {0, 0, 22, 23}}};
    // One point of extra height costs more on a smaller frame: the overlap is 22/23 of the larger
    // rectangle here and 20/21 in the second half, which gives leads of 11 and 12.
    EXPECT_EQ(service.score(eleven[0], elevenRequest) - service.score(eleven[1], elevenRequest),
              11);
    EXPECT_TRUE(errorOf([&] {
                    service.bestCandidate(eleven, elevenRequest);
                }).is<Error::AmbiguousWindowMatch>());

    // A second window number gives this half a reference of its own.
    system.serverBounds[2] = WindowResizeRect{0, 0, 20, 20};
    const WindowResizeRequest twelveRequest = requestFor(2, "Notes");
    const std::vector<Candidate> twelve = {{10, "Notes", {0, 0, 20, 20}},
                                           {11, "Notes", {0, 0, 20, 21}}};
    EXPECT_EQ(service.score(twelve[0], twelveRequest) - service.score(twelve[1], twelveRequest),
              12);
    // The titles and frames are as alike as in the first half, so it is the lead of 12 alone that
    // keeps the pair from being called ambiguous.
    EXPECT_EQ(service.bestCandidate(twelve, twelveRequest).element, 10u);
}

TEST_F(WindowCandidates, EqualScoresKeepTheEnumerationOrder) {
    system.serverBounds[1] = std::nullopt;
    const WindowResizeRequest request = requestFor(1, "Notes", {500, 500, 10, 10});
    // The element numbers run against the listing order, so a tie broken by number would show.
    // Both candidates stay below 90, and the error's first entry tells which one came out on top.
    const Candidate x{31, "x", {4000, 0, 10, 10}};
    const Candidate y{30, "y", {4000, 0, 10, 10}};
    const Error listedFirst = errorOf([&] { service.bestCandidate({x, y}, request); });
    EXPECT_NE(listedFirst.debug().find("top=\"x\" score=50"), std::string::npos)
        << listedFirst.debug();
    const Error listedSecond = errorOf([&] { service.bestCandidate({y, x}, request); });
    EXPECT_NE(listedSecond.debug().find("top=\"y\" score=50"), std::string::npos)
        << listedSecond.debug();
}

TEST_F(WindowCandidates, TheReferenceIsTheRequestFrameWithoutServerBounds) {
    system.serverBounds[1] = std::nullopt;
    const WindowResizeRequest request = requestFor(1, "Notes", {100, 100, 640, 480});
    // 735 is the score of an exact title on the reference frame in the table above, so the
    // request's own frame has taken the reference's place.
    EXPECT_EQ(service.score({10, "Notes", {100, 100, 640, 480}}, request), 735);
}

TEST_F(WindowCandidates, TheApplicationsWindowsThenFocusedAndMainOnce) {
    system.addWindow(5, {appPid, "One", {0, 0, 100, 100}});
    system.addWindow(6, {appPid, "Two", {200, 0, 100, 100}});
    system.addWindow(7, {appPid, "Three", {400, 0, 100, 100}});
    // The order differs from the number order and 6 appears twice, so both sorting and removing
    // repeats would be noticed. Focused 5 is listed already and is skipped, main 7 is not and goes
    // to the end.
    system.listed[appPid] = {6, 5, 6};
    system.focused[appPid] = 5;
    system.main[appPid] = 7;
    // Repeats the application lists stay; the focused one listed already is not added.
    EXPECT_EQ(service.applicationWindowElements(appPid),
              (std::vector<WindowHelperElement>{6, 5, 6, 7}));

    // The empty entry is needed: without one the fake would list all three windows by number.
    system.listed[appPid] = {};
    system.main.clear();
    EXPECT_EQ(service.applicationWindowElements(appPid), (std::vector<WindowHelperElement>{5}));
}

TEST_F(WindowCandidates, TheFallbackIsTheWindowAtTheCentreOfTheServerBounds) {
    // Window 9 of the application, not listed by it, under the centre of window 9's bounds.
    system.addWindow(9, {appPid, "Hidden", {100, 100, 200, 100}});
    // Hides window 9 from the listing while it can still be found under a point.
    system.listed[appPid] = {};
    auto candidates = service.windowCandidates(requestFor(9, "Hidden"));
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].element, 9u);
    // The centre of (100, 100, 200, 100) is 100 + 200/2 and 100 + 100/2. The listing leaves no
    // record, so the lookup is the first call.
    EXPECT_EQ(system.calls.front(), "elementAtPosition 200,150");

    // Another process's window under the point is ignored.
    system.windows[9].pid = appPid + 1;
    const Error mismatch = errorOf([&] { service.windowCandidates(requestFor(9, "Hidden")); });
    // The window found now belongs to process 4243 while the request names 4242, so the fallback
    // counts as a miss although the bounds are known.
    EXPECT_EQ(mismatch.debug(),
              "stage=window-enumeration rawAX=0 pid=4242 cgBounds=x:100 y:100 w:200 h:100 "
              "fallback=miss");
}

TEST_F(WindowCandidates, TheContainingWindowIsAtMostElevenAncestorsUp) {
    // A chain of parts under window 100: element 100 + n is n levels below it.
    system.addWindow(100, {appPid, "Deep", {0, 0, 50, 50}});
    for (WindowHelperElement level = 1; level <= 12; ++level) {
        FakeWindow part{appPid, std::nullopt, {0, 0, 1, 1}};
        // A part that counted as a window would be its own containing window and end the climb at
        // once.
        part.isWindow = false;
        part.parent = 100 + level - 1;
        system.addWindow(100 + level, part);
    }
    EXPECT_EQ(service.containingWindow(100), std::optional<WindowHelperElement>(100));
    // 111 reaches window 100 in eleven steps up; 112 would need twelve and gets nothing. The limit
    // also ends the climb in a tree that loops.
    EXPECT_EQ(service.containingWindow(111), std::optional<WindowHelperElement>(100));
    EXPECT_EQ(service.containingWindow(112), std::nullopt);
    system.windows[105].parent = std::nullopt;
    // 108 climbs to 107, 106 and 105, where the chain is now cut, so a missing parent ends the
    // search without a window.
    EXPECT_EQ(service.containingWindow(108), std::nullopt);

    // The lookup succeeds here but its element lies too deep; below, the lookup itself fails. Both
    // give no window rather than an error.
    system.hit = WindowHelperElementAtPosition{windowHelperResult::success, 112};
    system.listed[appPid] = {};
    EXPECT_EQ(service.systemWideWindowElement(requestFor(100, "Deep")), std::nullopt);
    system.hit = WindowHelperElementAtPosition{windowHelperResult::cannotComplete, std::nullopt};
    EXPECT_EQ(service.systemWideWindowElement(requestFor(100, "Deep")), std::nullopt);
}

TEST_F(WindowCandidates, MinimisedAndUnreadableWindowsAreNoCandidates) {
    FakeWindow minimised{appPid, "Min", {0, 0, 100, 100}};
    minimised.minimized = true;
    FakeWindow unreadable{appPid, "Gone", {0, 0, 100, 100}};
    unreadable.frameReadable = false;
    system.addWindow(5, minimised);
    system.addWindow(6, unreadable);
    const Error error = errorOf([&] { service.windowCandidates(requestFor(77, "Min")); });
    EXPECT_TRUE(error.is<Error::NoAccessibleWindows>());
    // rawAX counts the elements found and usable the candidates left, so this stage means that
    // windows were listed but none could be used.
    EXPECT_EQ(error.debug(), "stage=candidate-geometry rawAX=2 usable=0 pid=4242");

    // A window without a title is a candidate with an empty one; a non-Boolean minimised state
    // counts as shown.
    system.addWindow(7, {appPid, std::nullopt, {0, 0, 100, 100}});
    const auto candidates = service.windowCandidates(requestFor(77, ""));
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].element, 7u);
    EXPECT_EQ(candidates[0].title, "");
}

TEST_F(WindowCandidates, AnApplicationWithoutWindowsNamesWhatItLookedFor) {
    const Error error = errorOf([&] { service.windowCandidates(requestFor(77, "Nothing")); });
    EXPECT_TRUE(error.is<Error::NoAccessibleWindows>());
    // Neither the application nor the server knows window 77: the bounds are nil, so there is no
    // centre from them to look at. An empty listing has its own stage, apart from the one for
    // unusable windows above.
    EXPECT_EQ(error.debug(),
              "stage=window-enumeration rawAX=0 pid=4242 cgBounds=nil fallback=miss");
}

}  // namespace window_candidate_tests
}  // namespace vexelo
