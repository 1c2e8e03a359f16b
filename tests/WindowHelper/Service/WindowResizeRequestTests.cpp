/*
 * Runs whole resize and reveal requests against the fake system and compares the outcome, the
 * recorded calls and the error texts. A resize checks the request, then trust, finds the window,
 * and either centres and sizes it for a preset or sets an exact frame and verifies it. A preset
 * the window does not reach is reported in the outcome, while an exact frame that is missed is an
 * error. The free functions for screens, preset sizes and size steps are tested apart from the
 * service. Several table tests call SetUp again for each row, so a row must not count on state
 * from the one before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "FakeWindowHelperSystem.h"
#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"
#include "WindowHelperLogCapture.h"

namespace vexelo {
namespace window_resize_request_tests {

using Service = WindowResizeHelperService;
using Error = WindowResizeHelperError;
using P = WindowResizePreset;
using test::FakeWindow;
using test::FakeWindowHelperSystem;
using test::WindowHelperLogCapture;

constexpr std::int32_t pid = 321;
// Serves as the window number in the request and as the element number in the fake, which looks
// both up in the same map.
constexpr WindowHelperElement windowID = 8;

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

// A 1440 by 900 primary screen whose top 25 points a panel keeps, and one window of the
// application on it.
class WindowResizeRequests : public ::testing::Test {
protected:
    // Also called between table rows: it replaces the window with all its hooks and counters, but
    // leaves calls, waits and the activation switches as they are.
    void SetUp() override {
        system.screenList = {{{0, 0, 1440, 900}, {0, 25, 1440, 875}}};
        system.addWindow(windowID, {pid, "Notes", {100, 100, 640, 480}});
        system.applications[pid] = {"org.example.notes", "notes"};
    }

    // Title and frame equal those of the window from SetUp, so it is found without doubt.
    // targetFrame stays unset, which makes this a preset request.
    WindowResizeRequest request(P preset = P::hd720p) const {
        WindowResizeRequest r;
        r.windowID = windowID;
        r.pid = pid;
        r.title = "Notes";
        r.frame = {100, 100, 640, 480};
        r.preset = preset;
        return r;
    }
    FakeWindow& window() { return system.windows.at(windowID); }

    FakeWindowHelperSystem system;
    Service::TrustState trust;
    Service service{system, trust};
};

TEST(WindowResizeScreens, AWindowBelongsToTheScreenHoldingMostOfIt) {
    const std::vector<WindowResizeScreenFrame> screens = {
        {{0, 0, 1000, 800}, {0, 0, 1000, 800}}, {{1000, 0, 1000, 800}, {1000, 0, 1000, 800}}};
    using S = WindowResizeScreenFrame;
    // 100 of the window's 300 points lie on the first screen and 200 on the second. In the next
    // line it is 300 against 100 the other way.
    EXPECT_EQ(S::bestScreenIndex(screens, {900, 0, 300, 100}), 1u);
    EXPECT_EQ(S::bestScreenIndex(screens, {700, 0, 400, 100}), 0u);
    // Equal shares: the one listed first.
    EXPECT_EQ(S::bestScreenIndex(screens, {900, 0, 200, 100}), 0u);
    // Wholly outside: the nearest centre.
    EXPECT_EQ(S::bestScreenIndex(screens, {2500, 300, 100, 100}), 1u);
    // The window's centre is at -850, which is 1350 from the first screen's centre and 2350 from
    // the second's.
    EXPECT_EQ(S::bestScreenIndex(screens, {-900, 300, 100, 100}), 0u);
    EXPECT_EQ(S::bestScreenIndex({}, {0, 0, 10, 10}), std::nullopt);
}

TEST(WindowResizeScreens, PresetSizesPerVisibleFrame) {
    struct Case {
        std::optional<WindowResizeRect> visible;
        P preset;
        WindowResizeSize size;
    };
    // A preset that does not fit is scaled to the side that limits it, and the other side is
    // rounded down: 1440 wide gives 1440 * 9/16 = 810, and 1080 high gives 607.5, so 607. Without
    // a visible frame the preset's nominal size is used.
    const Case cases[] = {
        {WindowResizeRect{0, 25, 1440, 875}, P::hd720p, {1280, 720}},
        {WindowResizeRect{0, 25, 1440, 875}, P::fullHD1080p, {1440, 810}},
        {WindowResizeRect{0, 0, 1200, 800}, P::hd720p, {1200, 675}},
        {WindowResizeRect{0, 25, 1920, 1055}, P::maxPortrait9x16, {593, 1055}},
        {WindowResizeRect{0, 0, 1920, 1080}, P::fullHD1080p, {1920, 1080}},
        {WindowResizeRect{0, 0, 1920, 1080}, P::maxPortrait9x16, {607, 1080}},
        // Narrower than 9:16 of its height: the width decides.
        {WindowResizeRect{0, 0, 500, 1080}, P::maxPortrait9x16, {500, 888}},
        // Too tall or too small for the screen: the nearest of the preset's shape that fits.
        {WindowResizeRect{0, 25, 1440, 875}, P::portrait720p, {492, 875}},
        {WindowResizeRect{0, 0, 1920, 1400}, P::portrait720p, {720, 1280}},
        {WindowResizeRect{0, 0, 1024, 700}, P::square1080p, {700, 700}},
        {WindowResizeRect{0, 0, 1920, 1080}, P::square1080p, {1080, 1080}},
        {std::nullopt, P::hd720p, {1280, 720}},
        {std::nullopt, P::fullHD1080p, {1920, 1080}},
        {std::nullopt, P::portrait720p, {720, 1280}},
        {std::nullopt, P::maxPortrait9x16, {720, 1280}},
        {std::nullopt, P::square1080p, {1080, 1080}},
    };
    for (const auto& c : cases) {
        const auto size = windowResizePresetSize(c.preset, c.visible);
        EXPECT_EQ(size, c.size) << rawValue(c.preset) << " on "
                                << (c.visible ? Service::rectDescription(*c.visible) : "none");
    }
}

TEST_F(WindowResizeRequests, TheCentredOriginStaysInsideTheVisibleFrame) {
    // Centred in the visible frame, not around the window: (1440 - 1280) / 2 = 80, and 25 + (875 -
    // 720) / 2 = 102.5, rounded to 103. The window's own frame picks the screen.
    EXPECT_EQ(service.centeredOrigin({1280, 720}, {10, 10, 100, 100}),
              (WindowHelperPoint{80, 103}));
    // Larger than the visible frame: its top and left edges.
    EXPECT_EQ(service.centeredOrigin({2000, 1000}, {10, 10, 100, 100}), (WindowHelperPoint{0, 25}));
    // Without screens there is nothing to centre in or fit to: the window keeps its origin and the
    // preset its nominal size.
    system.screenList.clear();
    EXPECT_EQ(service.centeredOrigin({1280, 720}, {10, 20, 100, 100}), (WindowHelperPoint{10, 20}));
    EXPECT_EQ(service.presetSize(P::fullHD1080p, {10, 20, 100, 100}),
              (WindowResizeSize{1920, 1080}));
}

TEST_F(WindowResizeRequests, APresetResizeCentresSizesAndReportsTheFrame) {
    const WindowResizeOutcome outcome = service.resize(request());
    EXPECT_EQ(outcome.preset, P::hd720p);
    EXPECT_EQ(outcome.requestedSize, (WindowResizeSize{1280, 720}));
    EXPECT_EQ(outcome.requestedFrame, std::nullopt);
    EXPECT_EQ(outcome.appliedFrame, (WindowResizeRect{80, 103, 1280, 720}));
    // Reached at the first read: one size setting and one size wait.
    EXPECT_EQ(system.count("setSize"), 1);
    EXPECT_EQ(std::count(system.waits.begin(), system.waits.end(), Service::sizeSettleWait), 1);
    // The centre of the window's first frame, 100 + 640/2 and 100 + 480/2, so the window was
    // looked up before it was moved or sized.
    EXPECT_EQ(system.calls.front(), "elementAtPosition 420,340");
}

// The case of a square preset on a screen of 1080 lines: the title bar stays on the screen, the
// size is the nearest the work area holds on the window's steps, and the outcome says it is not
// the preset's.
TEST_F(WindowResizeRequests, APresetTheWorkAreaCannotHoldWithItsDecorationsGetsTheNearestThatFits) {
    system.screenList = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}};
    window().decorations = {1, 1, 23, 4};
    const WindowResizeOutcome square = service.resize(request(P::square1080p));
    EXPECT_EQ(square.requestedSize, (WindowResizeSize{1053, 1053}));
    // The title bar and lower border take 23 + 4 points, which leaves 1053 of 1080. With its side
    // borders the window is 1055 wide, so it starts at 432.5, and the client area one point
    // further in at 433.5, rounded to 434.
    EXPECT_EQ(square.appliedFrame, (WindowResizeRect{434, 23, 1053, 1053}));
    EXPECT_EQ(square.presetSize, (WindowResizeSize{1080, 1080}));
    // The applied size is held against the reduced request here and against the nominal 1080 by
    // 1080 below, so the two answers differ.
    EXPECT_TRUE(square.matchesRequest());
    EXPECT_FALSE(square.matchesPreset());

    // A terminal's cells: the step down that fits, not the nearest step up past the screen.
    window().sizeHints = {std::nullopt, std::nullopt, {4, 4}, {6, 13}};
    // The window still has the frame of the first resize while the request names the original one;
    // the server's bounds serve as the reference, so it is found all the same.
    const WindowResizeOutcome cells = service.resize(request(P::square1080p));
    // 4 + 174 * 6 = 1048 and 4 + 80 * 13 = 1044; one more step would give 1054 and 1057, past the
    // 1053 available. Each side has its own step, so the result is not quite square.
    EXPECT_EQ(cells.requestedSize, (WindowResizeSize{1048, 1044}));
    // Adds the lower border, and the next line takes off the title bar, so the whole decorated
    // window is checked against the screen.
    EXPECT_LE(cells.appliedFrame.y + cells.appliedFrame.height + 4, 1080);
    EXPECT_GE(cells.appliedFrame.y - 23, 0);

    // Where the preset fits, it is exact.
    window().sizeHints = {};
    const WindowResizeOutcome wide = service.resize(request(P::hd720p));
    EXPECT_TRUE(wide.matchesPreset());
}

TEST_F(WindowResizeRequests, AWindowThatNeverReachesTheSizeIsSetFourTimes) {
    // Ignores what is asked for, so no attempt can succeed and the limit on attempts is what ends
    // the loop.
    window().settle = [](WindowResizeSize) { return WindowResizeSize{900, 700}; };
    const WindowResizeOutcome outcome = service.resize(request(P::square1080p));
    EXPECT_EQ(system.count("setSize"), 4);
    // The square is cut to the visible height of 875.
    EXPECT_EQ(outcome.requestedSize, (WindowResizeSize{875, 875}));
    EXPECT_EQ(outcome.appliedFrame.width, 900);
    EXPECT_FALSE(outcome.matchesRequest());
}

TEST_F(WindowResizeRequests, AWindowThatCannotMoveIsSizedWithoutCentring) {
    // For a preset this just leaves out the centring; for an exact frame the same answer is an
    // error, as the table below shows.
    window().positionSettable = {windowHelperResult::success, false};
    const WindowResizeOutcome outcome = service.resize(request());
    EXPECT_EQ(system.count("setPosition"), 0);
    EXPECT_EQ(outcome.appliedFrame, (WindowResizeRect{100, 100, 1280, 720}));
}

TEST_F(WindowResizeRequests, SizeFailuresNameTheirStage) {
    struct Case {
        const char* name;
        std::function<void(FakeWindow&)> setUp;
        WindowResizeRequest request;
        std::string debug;
        std::optional<std::int32_t> axErrorCode;
    };
    WindowResizeRequest exact = request();
    exact.targetFrame = WindowResizeRect{10, 30, 800, 600};
    // A negative width gets past the first check of the request, which refuses zero and infinite
    // lengths, and is stopped where the size is about to be handed over.
    WindowResizeRequest negative = request();
    negative.targetFrame = WindowResizeRect{10, 30, -800, 600};
    // The last row depends on how often the service reads the frame: six reads succeed and the
    // seventh has to be the one after the resize. A read added or removed earlier moves the
    // failure to another place; asking for the server bounds does not count as a read.
    const Case cases[] = {
        {"not resizable",
         [](FakeWindow& w) {
             w.sizeSettable = {windowHelperResult::success, false};
         },
         request(), "stage=size-settable result=0 settable=false", std::nullopt},
        {"the settable question fails",
         [](FakeWindow& w) {
             // Here the question itself fails, while in the row above it is answered with no. The
             // result in the text tells them apart; neither puts a code into the failure.
             w.sizeSettable = {windowHelperResult::invalidElement, false};
         },
         request(), "stage=size-settable result=-25202 settable=false", std::nullopt},
        {"the second size setting fails",
         [](FakeWindow& w) {
             // Keeps the first attempt short of its goal. A window that took 1280x720 would be
             // done at once, and the queued failure would not be reached.
             w.settle = [](WindowResizeSize) { return WindowResizeSize{900, 700}; };
             w.setSizeResults = {windowHelperResult::success, windowHelperResult::cannotComplete};
         },
         request(), "stage=resize-call attempt=2 result=-25204 requested=1280x720", -25204},
        {"exact: not resizable",
         [](FakeWindow& w) {
             w.sizeSettable = {windowHelperResult::success, false};
         },
         exact, "stage=exact-size-settable result=0 settable=false", std::nullopt},
        {"exact: position not settable",
         [](FakeWindow& w) {
             // The question succeeds, so there is no error code to pass on and the failure carries
             // -25205. When the question fails, as in the next row, its own code is kept.
             w.positionSettable = {windowHelperResult::success, false};
         },
         exact, "stage=exact-position-settable result=0 settable=false", -25205},
        {"exact: the position question fails",
         [](FakeWindow& w) {
             w.positionSettable = {windowHelperResult::invalidElement, false};
         },
         exact, "stage=exact-position-settable result=-25202 settable=false", -25202},
        {"exact: a size the window system cannot take", [](FakeWindow&) {}, negative,
         "stage=exact-size-value requested=-800x600", -25201},
        {"exact: the first size setting fails",
         [](FakeWindow& w) { w.setSizeResults = {windowHelperResult::cannotComplete}; }, exact,
         "stage=exact-resize-call attempt=1 requested=x:10 y:30 w:800 h:600", -25204},
        {"exact: three points off",
         [](FakeWindow& w) {
             // One point more than an exact frame may be off.
             w.positionError = {3, 0};
         },
         exact,
         "stage=exact-resize-verification requested=x:10 y:30 w:800 h:600 applied=x:13 y:30 "
         "w:800 h:600",
         -25200},
        {"preset: the frame cannot be read back", [](FakeWindow& w) { w.frameFailsFromRead = 7; },
         request(),
         "stage=post-resize-geometry candidateTitle=Notes candidateFrame=x:100 y:100 w:640 h:480",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings in a fresh window, so the hooks, the queued results and the read count of the row
        // before are gone before this row sets its own.
        SetUp();
        system.calls.clear();
        c.setUp(window());
        const Error error = errorOf([&] { service.resize(c.request); });
        EXPECT_EQ(error.debug(), c.debug);
        EXPECT_EQ(error.failure().axErrorCode, c.axErrorCode);
    }
}

TEST_F(WindowResizeRequests, AnExactFrameIsMetWithinTwoPoints) {
    WindowResizeRequest r = request();
    r.targetFrame = WindowResizeRect{10, 30, 800, 600};
    // Two points off on either axis and in either direction is still accepted.
    window().positionError = {2, -2};
    const WindowResizeOutcome outcome = service.resize(r);
    EXPECT_EQ(outcome.requestedFrame, r.targetFrame);
    EXPECT_EQ(outcome.requestedSize, (WindowResizeSize{800, 600}));
    // The outcome reports where the window really is, not the frame that was asked for.
    EXPECT_EQ(outcome.appliedFrame, (WindowResizeRect{12, 28, 800, 600}));
    // A result within the tolerance is final: no further setting tries to close the last two
    // points.
    EXPECT_EQ(system.count("setSize"), 1);
    EXPECT_EQ(system.count("setPosition"), 1);
}

TEST_F(WindowResizeRequests, AspectRefitFollowsTheSizeTheWindowSettledAt) {
    struct Case {
        const char* name;
        P preset;
        std::function<WindowResizeSize(WindowResizeSize)> settle;
        // After a refit this is the refitted size, not the one first worked out for the preset.
        WindowResizeSize requested;
        WindowResizeSize applied;
        // Four tries at the preset's size, plus one more when the window is refitted.
        int sizeSettings;
    };
    const Case cases[] = {
        {"a window that settles smaller is refitted to 16:9 of its height",
         P::hd720p,
         [](WindowResizeSize s) {
             // The four tries at 1280 all end at 1276 by 718. 16:9 of that height is 1276.4, so
             // 1276 by 718 is asked for once more and is taken as it is.
             return s.width > 1276 ? WindowResizeSize{1276, 718} : s;
         },
         {1276, 718},
         {1276, 718},
         4 + 1},
        {"a least width of 1300 keeps the request",
         P::hd720p,
         [](WindowResizeSize s) {
             // The height of 720 was reached, and 16:9 of it is 1280, the width already asked for,
             // so a refit would bring nothing new.
             return WindowResizeSize{std::max(s.width, 1300.0), s.height};
         },
         {1280, 720},
         {1300, 720},
         4},
        {"portrait is never refitted",
         P::portrait720p,
         [](WindowResizeSize) {
             return WindowResizeSize{700, 860};
         },
         {492, 875},
         {700, 860},
         4},
        {"square is never refitted",
         P::square1080p,
         [](WindowResizeSize) {
             return WindowResizeSize{500, 860};
         },
         {875, 875},
         {500, 860},
         4},
        {"9:16 refits to the height it got",
         P::maxPortrait9x16,
         [](WindowResizeSize s) {
             // The request is 492 by 875 and the height stops at 800; 800 * 9/16 = 450, which the
             // window then takes.
             return WindowResizeSize{s.width, std::min(s.height, 800.0)};
         },
         {450, 800},
         {450, 800},
         4 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // count looks through the whole record, so the settings of earlier rows have to go first.
        system.calls.clear();
        window().settle = c.settle;
        const WindowResizeOutcome outcome = service.resize(request(c.preset));
        EXPECT_EQ(outcome.requestedSize, c.requested);
        EXPECT_EQ((WindowResizeSize{outcome.appliedFrame.width, outcome.appliedFrame.height}),
                  c.applied);
        EXPECT_EQ(system.count("setSize"), c.sizeSettings);
    }
}

TEST(WindowSizeHints, TheNearestSizeOnTheWindowsStepsOfEachSide) {
    // A terminal of 6 by 13 point cells on a 4-point border, at least one cell.
    const WindowHelperSizeHints cells{WindowResizeSize{10, 17}, std::nullopt, {4, 4}, {6, 13}};
    // 1280 lies above the greatest width and 100 below the least height, yet the table expects the
    // size back unchanged.
    const WindowHelperSizeHints limits{WindowResizeSize{300, 200}, WindowResizeSize{900, 600}};
    struct Case {
        const char* name;
        WindowHelperSizeHints hints;
        WindowResizeSize size;
        WindowResizeSize allowed;
    };
    // For 1280 by 720 the steps above the base are 1276 / 6 = 212.7, rounded to 213, and 716 / 13
    // = 55.1, rounded to 55: 4 + 213 * 6 = 1282 and 4 + 55 * 13 = 719. In the halfway row both
    // sides are half a step above the base and go up to one whole cell.
    const Case cases[] = {
        {"no hints take any size", {}, {1280, 720}, {1280, 720}},
        {"cells round to the nearest step", cells, {1280, 720}, {1282, 719}},
        {"a size on the grid stays", cells, {1282, 719}, {1282, 719}},
        {"halfway goes to the larger step", cells, {7, 10.5}, {10, 17}},
        {"limits without steps are the window's to keep", limits, {1280, 100}, {1280, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(windowHelperAllowedSize(c.hints, c.size), c.allowed);
    }
}

TEST_F(WindowResizeRequests, AWindowThatGrowsInStepsIsAimedAtTheNearestStepAndSaysSo) {
    window().sizeHints = {WindowResizeSize{10, 17}, std::nullopt, {4, 4}, {6, 13}};
    // It takes whole cells only, rounding down as a terminal does.
    window().settle = [](WindowResizeSize s) {
        // Asked for 1280, this window would fall back to 1276. Asked for 1282, a whole number of
        // cells, it takes the size at the first try.
        return WindowResizeSize{4 + std::floor((s.width - 4) / 6) * 6,
                                4 + std::floor((s.height - 4) / 13) * 13};
    };
    const WindowResizeOutcome outcome = service.resize(request());
    EXPECT_EQ(outcome.requestedSize, (WindowResizeSize{1282, 719}));
    EXPECT_EQ((WindowResizeSize{outcome.appliedFrame.width, outcome.appliedFrame.height}),
              outcome.requestedSize);
    // The request compared here is the size on the steps, so a difference due to the cells alone
    // is no miss.
    EXPECT_TRUE(outcome.matchesRequest());
    EXPECT_EQ(system.count("setSize"), 1);
}

TEST_F(WindowResizeRequests, AnExactFrameAimsAWindowOfStepsInsideItAndSaysSo) {
    // The cells of the test above; a window that grows at least to its base size.
    window().sizeHints = {WindowResizeSize{10, 17}, std::nullopt, {4, 4}, {6, 13}};
    window().settle = [](WindowResizeSize s) {
        return WindowResizeSize{std::max(4 + std::floor((s.width - 4) / 6) * 6, 10.0),
                                std::max(4 + std::floor((s.height - 4) / 13) * 13, 17.0)};
    };
    WindowResizeRequest r = request();
    // The nearest cells would be 802 by 602, past the frame's edges.
    r.targetFrame = WindowResizeRect{10, 30, 800, 600};
    const WindowResizeOutcome outcome = service.resize(r);
    // Rounded down on both sides to stay inside the frame: 4 + 132 * 6 = 796 and 4 + 45 * 13 =
    // 589. The origin is kept.
    EXPECT_EQ(outcome.requestedFrame, (WindowResizeRect{10, 30, 796, 589}));
    EXPECT_EQ(outcome.requestedSize, (WindowResizeSize{796, 589}));
    EXPECT_EQ(outcome.appliedFrame, outcome.requestedFrame);

    // A frame smaller than the least size is still a miss.
    r.targetFrame = WindowResizeRect{10, 30, 8, 600};
    // A width of 8 holds no whole cell, so the aim is the base of 4. The window stops at 10, six
    // points away and beyond the tolerance.
    EXPECT_EQ(errorOf([&] { service.resize(r); }).debug(),
              "stage=exact-resize-verification requested=x:10 y:30 w:4 h:589 applied=x:10 y:30 "
              "w:10 h:589");
}

TEST_F(WindowResizeRequests, TheRequestIsCheckedBeforeTrust) {
    // With trust missing, a check in the wrong order would show as a permission error or as a
    // prompt.
    system.trusted = false;
    struct Case {
        WindowResizeRequest request;
        std::string debug;
    };
    // Each request breaks a single rule, so its text can come from that check alone.
    WindowResizeRequest noWindow = request();
    noWindow.windowID = 0;
    WindowResizeRequest noProcess = request();
    noProcess.pid = 0;
    WindowResizeRequest flat = request();
    flat.targetFrame = WindowResizeRect{10, 20, 0, 300};
    WindowResizeRequest infinite = request();
    infinite.targetFrame = WindowResizeRect{10, 20, std::numeric_limits<double>::infinity(), 300};
    const Case cases[] = {
        {noWindow, "stage=request windowID=0"},
        {noProcess, "stage=request pid=0"},
        {flat, "stage=request-target-frame frame=x:10 y:20 w:0 h:300"},
        {infinite, "stage=request-target-frame frame=x:10 y:20 w:inf h:300"},
    };
    for (const auto& c : cases) {
        const Error error = errorOf([&] { service.resize(c.request); });
        EXPECT_TRUE(error.is<Error::InvalidRequest>());
        EXPECT_EQ(error.debug(), c.debug);
    }
    // A malformed request neither opens the permission prompt nor uses up the one prompt the
    // process has.
    EXPECT_EQ(system.prompts, 0);
    EXPECT_FALSE(trust.hasPromptedForAccessibility);
}

TEST_F(WindowResizeRequests, TrustIsPromptedForOnceAProcess) {
    WindowHelperLogCapture log;
    // With trust given the check leaves no mark: no prompt and no log line.
    EXPECT_NO_THROW(service.requireAccessibilityTrust());
    EXPECT_EQ(system.prompts, 0);
    EXPECT_TRUE(log.lines.empty());

    system.trusted = false;
    // The second round finds the flag set and does not prompt again, yet its text still says
    // prompted=true: it tells that the process has prompted, not that this call did.
    for (int round = 0; round < 2; ++round) {
        const Error error = errorOf([&] { service.resize(request()); });
        ASSERT_TRUE(error.is<Error::AccessibilityPermissionRequired>());
        EXPECT_EQ(error.debug(),
                  "stage=accessibility-trust trusted=false prompted=true xcode=false");
        EXPECT_FALSE(error.failure().runningUnderXcode);
    }
    EXPECT_EQ(system.prompts, 1);
    // Another service of the same process shares the flag.
    Service other(system, trust);
    EXPECT_THROW(other.requireAccessibilityTrust(), Error);
    EXPECT_EQ(system.prompts, 1);
    // Two rounds and the second service: a missing trust is logged each time, although the prompt
    // came once.
    EXPECT_EQ(log.countContaining("Accessibility trust missing. stage=accessibility-trust"), 3);
}

TEST_F(WindowResizeRequests, XcodeIsThePreviewVariableOrATracer) {
    system.trusted = false;
    struct Case {
        std::optional<std::string> previews;
        std::optional<bool> traced;
        bool xcode;
    };
    // The variable counts when it is exactly "1"; "true" does not. A trace state that cannot be
    // found out is taken as not traced.
    const Case cases[] = {
        {"1", false, true},           {"true", false, false},
        {std::nullopt, true, true},   {std::nullopt, std::nullopt, false},
        {std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        // Removes the variable of the row before, which would otherwise decide the rows that leave
        // it unset.
        system.environment.clear();
        if (c.previews) system.environment["XCODE_RUNNING_FOR_PREVIEWS"] = *c.previews;
        system.traced = c.traced;
        const Error error = errorOf([&] { service.requireAccessibilityTrust(); });
        EXPECT_EQ(error.failure().runningUnderXcode, c.xcode);
        const std::string expected = c.xcode ? " xcode=true" : " xcode=false";
        // Compares the end of the text alone, so xcode has to remain the last detail.
        EXPECT_EQ(error.debug().substr(error.debug().size() - expected.size()), expected);
    }
}

TEST_F(WindowResizeRequests, CursorWindowsAreRaisedFirstAndTraced) {
    // The service goes by this application's identity to choose the extra steps checked below.
    system.applications[pid] = {"com.todesktop.cursor", "Cursor"};
    WindowHelperLogCapture log;
    service.resize(request());
    ASSERT_GE(system.calls.size(), 3u);
    const auto raise = std::find(system.calls.begin(), system.calls.end(), "raise 8");
    ASSERT_NE(raise, system.calls.end());
    // The raise comes first and the activation brings just the front window, the reverse of a
    // reveal, which activates all windows and then raises.
    EXPECT_EQ(*(raise + 1), "activate 321 front");
    // Both sides are distances from the start of the record, so this puts the raise before the
    // first size setting.
    EXPECT_LT(raise - system.calls.begin(),
              std::find_if(system.calls.begin(), system.calls.end(), [](const std::string& c) {
                  return c.rfind("setSize", 0) == 0;
              }) - system.calls.begin());
    EXPECT_NE(std::find(system.waits.begin(), system.waits.end(), Service::cursorRaiseWait),
              system.waits.end());
    EXPECT_EQ(log.countContaining("Resize trace stage=resize-attempt-1 window=Notes "
                                  "requestedSize=1280x720 appliedFrame="),
              1);
    EXPECT_GE(log.countContaining("Resize trace stage=pre-center-attempt-1"), 1);

    // Any other application: no trace at all, however many attempts.
    WindowHelperLogCapture quiet;
    // quiet starts without lines, so the traces of the first half cannot be counted by it.
    system.applications[pid] = {"org.example.notes", "notes"};
    window().settle = [](WindowResizeSize) { return WindowResizeSize{900, 700}; };
    service.resize(request(P::square1080p));
    EXPECT_EQ(quiet.countContaining("Resize trace"), 0);
}

TEST_F(WindowResizeRequests, RevealActivatesRaisesAndChecks) {
    WindowResizeRequest r = request();
    // Not looked at by a reveal.
    r.targetFrame = WindowResizeRect{0, 0, 0, 0};
    // The empty target frame would make a resize fail with an invalid request; here the call has
    // to go through.
    service.reveal(r);
    // Finding the window may leave lookups at the front of the record, so just the last four calls
    // are compared.
    const std::vector<std::string> tail(system.calls.end() - 4, system.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"activate 321 all", "wait 0.080000", "raise 8",
                                              "wait 0.120000"}));
    EXPECT_EQ(system.count("setSize") + system.count("setPosition"), 0);
}

TEST_F(WindowResizeRequests, AWindowThatDeclinesTheFocusIsRevealedOnceItIsOnTop) {
    // Its application never becomes the active one: the window takes no input focus.
    system.becomesActive = false;
    // The final check passes when the application is active or the window is in front. The fake's
    // raise puts the window in front, which makes up for the missing activation.
    EXPECT_NO_THROW(service.reveal(request()));
    EXPECT_EQ(system.frontWindow, windowID);
}

TEST_F(WindowResizeRequests, RevealFailuresNameTheirStage) {
    struct Case {
        const char* name;
        // Takes no window: the rows reach it through the fixture when they run, after the system
        // has been replaced.
        std::function<void()> setUp;
        std::string debug;
    };
    const Case cases[] = {
        {"the process ended", [&] { system.applications.clear(); },
         "stage=activate-application pid=321 title=Notes runningApplication=missing"},
        {"activation refused", [&] { system.activationSucceeds = false; },
         "stage=activate-application pid=321 title=Notes activate=false"},
        {"raise refused", [&] { window().raiseResult = -25206; },
         "stage=raise-window pid=321 title=Notes axError=-25206"},
        {"neither active afterwards nor shown on top",
         [&] {
             // Both have to be off, as either one alone is enough for a reveal to succeed.
             system.becomesActive = false;
             window().raisesToFront = false;
         },
         "stage=verify-active-application pid=321 title=Notes isActive=false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp does not reset the activation switches, so the whole state is replaced. It is
        // assigned into the same object, which the service goes on using.
        system = FakeWindowHelperSystem();
        SetUp();
        c.setUp();
        const Error error = errorOf([&] { service.reveal(request()); });
        EXPECT_TRUE(error.is<Error::ActivationFailed>());
        EXPECT_EQ(error.debug(), c.debug);
    }
}

}  // namespace window_resize_request_tests
}  // namespace vexelo
