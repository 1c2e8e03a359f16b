// The agents' window commands against a window system in memory: matching, deadlines, the
// layout geometry and its conversions at the agent's edge, activation with retargeting, and the
// put-back when a command fails part-way.

#include <gtest/gtest.h>

#include <cmath>

#include "FakeWindowStagingSystem.h"
#include "Vexelo/App/WindowStaging/AgentWindowCommands.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {
namespace agent_window_commands_tests {

using test::FakeWindowStagingSystem;
using test::stagingScreen;
using test::stagingWindow;

// Runs the call and turns its outcome into text: the exception's message, or "(no failure)" when
// it returns. A test can then compare one string, and a call that wrongly succeeds shows up as a
// mismatch. Only exceptions derived from std::exception are caught; others go on to the test
// framework.
template <class Call>
std::string failure(Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// Selects by process, with an optional title to narrow it; the window ID and bundle ID stay unset.
VexelStageWindowPayload byPID(std::int32_t pid, std::optional<std::string> title = std::nullopt) {
    VexelStageWindowPayload target;
    target.owningApplicationPID = pid;
    target.windowTitle = std::move(title);
    return target;
}

TEST(AgentWindowMatching, FollowsTheNamingRules) {
    // The trailing false marks windows 812 and 903 as off screen. Process 4242 has two windows on
    // screen, so it is ambiguous without a title, while 5151 has one on screen and one off.
    const std::vector<CaptureSourceItem> windows = {
        stagingWindow(812, "Hidden notes", {0, 0, 100, 100}, 7, false),
        stagingWindow(901, "Notes One", {0, 0, 100, 100}, 4242),
        stagingWindow(902, "Notes Two", {0, 0, 100, 100}, 4242),
        stagingWindow(903, "Other Space", {0, 0, 100, 100}, 5151, false),
        stagingWindow(904, "Front", {0, 0, 100, 100}, 5151),
    };
    struct Case {
        const char* name;
        VexelStageWindowPayload target;
        std::optional<std::uint32_t> expected;
    };
    VexelStageWindowPayload byNumber;
    byNumber.windowID = "812";
    VexelStageWindowPayload plusNumber;
    plusNumber.windowID = "+902";
    // Process 5151 would lead to 904, so finding nothing shows that a number which parses but is
    // not listed ends the search instead of falling back to the process.
    VexelStageWindowPayload unlisted;
    unlisted.windowID = "999";
    unlisted.owningApplicationPID = 5151;
    // The same process with an ID that does not parse: here the ID is passed over and the process
    // decides, giving 904.
    VexelStageWindowPayload letters = byPID(5151);
    letters.windowID = "abc";
    VexelStageWindowPayload nothing;
    // Titles are compared without outer blanks or case, and either may contain the other: "  TWO
    // \n" is found inside "Notes Two", and "notes one (edited)" contains "Notes One".
    const Case cases[] = {
        {"an off-screen window by its number", byNumber, 812},
        {"a number with a plus sign", plusNumber, 902},
        {"a listed-less number tries nothing else", unlisted, std::nullopt},
        {"a number that is not one falls to the process", letters, 904},
        {"a title with blanks and another case", byPID(4242, "  TWO \n"), 902},
        {"a title that contains the window's", byPID(4242, "notes one (edited)"), 901},
        {"on-screen windows win over others", byPID(5151), 904},
        {"no selector", nothing, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = matchAgentWindow(c.target, windows);
        EXPECT_EQ(found ? std::optional(found->id.number) : std::nullopt, c.expected) << c.name;
    }

    // Without a title both windows of 4242 remain, so the match throws rather than pick one, and
    // names the candidates with their numbers.
    EXPECT_EQ(failure([&] { matchAgentWindow(byPID(4242), windows); }),
              "Multiple windows match 'PID 4242' (901: Notes One, 902: Notes Two). Provide "
              "windowTitle or stage the exact windowID.");
    VexelStageWindowPayload bundle;
    bundle.appBundleID = "org.example.app";
    bundle.windowTitle = "Front";
    // Only window 904 is titled "Front", yet the call still throws: a title narrows a process
    // match but not a bundle match. The test looks just for the quoted bundle ID in the message.
    EXPECT_NE(failure([&] { matchAgentWindow(bundle, windows); }).find("'org.example.app'"),
              std::string::npos)
        << "the title does not narrow a bundle match";
}

TEST(AgentWindowMatching, FindsAWindowAgainAfterItsApplicationReplacedIt) {
    const CaptureSourceItem before = stagingWindow(10, "Editor", {0, 0, 10, 10});
    // Number 10 is gone. Window 12 is taken for it because title and process agree, although its
    // frame starts at (5, 5) instead of (0, 0); window 11 has the same process but another title.
    const std::vector<CaptureSourceItem> after = {stagingWindow(11, "Other", {0, 0, 10, 10}),
                                                  stagingWindow(12, "Editor", {5, 5, 10, 10})};
    ASSERT_TRUE(refreshedWindowItem(before, after));
    EXPECT_EQ(refreshedWindowItem(before, after)->id.number, 12u);
    CaptureSourceItem elsewhere = before;
    // With another process the equal title is not enough, and nothing is found.
    elsewhere.owningApplicationPID = 1;
    EXPECT_FALSE(refreshedWindowItem(elsewhere, after));
}

TEST(AgentWindowTimeouts, AreClampedAndPrintedWithOneDecimal) {
    // No request gives 10 seconds, and the rest is held between 0.1 and 30. The value 2.25 is
    // exact in binary and so a true tie between two decimals; the even digit is expected, 2.2 and
    // not 2.3.
    const std::pair<std::optional<double>, const char*> cases[] = {
        {std::nullopt, "10.0"}, {0.0, "0.1"}, {-3.0, "0.1"}, {120.0, "30.0"}, {2.25, "2.2"}};
    for (const auto& [requested, text] : cases)
        EXPECT_EQ(agentTimeoutText(agentWindowTimeoutSeconds(requested)), text);
}

// A display of 1920 by 1080 whose free area starts below a 30-point panel, with two overlapping
// windows of different processes. Each test makes its own, so the counts of looks, raises and
// moves start from nothing.
struct StagingFixture {
    FakeWindowStagingSystem system;
    StagingFixture() {
        system.screenList = {
            stagingScreen(1, {0, 0, 1920, 1080}, CaptureSourceRect{0, 30, 1920, 1050})};
        system.windows = {stagingWindow(101, "Editor", {100, 100, 800, 600}, 11),
                          stagingWindow(102, "Browser", {400, 200, 900, 700}, 22)};
    }
};

TEST(AgentStageWindow, RefusesAmbiguousSelectorsBeforeLooking) {
    StagingFixture f;
    VexelStageWindowPayload payload;
    payload.windowID = "101";
    payload.owningApplicationPID = 11;
    EXPECT_EQ(failure([&] { stageWindow(f.system, payload); }),
              "Provide exactly one of windowID, appBundleID, or owningApplicationPID.");
    payload = {};
    payload.appBundleID = "";
    EXPECT_NE(failure([&] { stageWindow(f.system, payload); }).find("did not become available"),
              std::string::npos)
        << "an empty text still counts as the one selector";
    // One look at the start and 10 / 0.2 = 50 after it make 51; had the ambiguous request looked
    // too, there would be more.
    EXPECT_EQ(f.system.looks, 51) << "the first refusal looked at nothing; the wait looks every "
                                     "0.2 s for 10 s";
}

// Only the user restores a minimised window: staging says so at once rather than wait for it.
TEST(AgentStageWindow, AMinimisedWindowIsNamedAsSuchWithoutAWait) {
    StagingFixture f;
    f.system.minimized = {stagingWindow(103, "Terminal", {0, 0, 640, 400}, 33)};
    for (VexelStageWindowPayload payload : {VexelStageWindowPayload{}, VexelStageWindowPayload{}}) {
        // The count is 0 only in the first pass, which makes one look itself. So the first pass
        // selects by window ID and the second by process, and both must get the same answer.
        if (f.system.looks == 0)
            payload.windowID = "103";
        else
            payload.owningApplicationPID = 33;
        const int before = f.system.looks;
        EXPECT_EQ(failure([&] { stageWindow(f.system, payload); }),
                  "The requested window 'Terminal' is minimised. Restore it, then stage it again.");
        EXPECT_EQ(f.system.looks - before, 1);
    }
    // Neither attempt may raise anything on its way to the refusal.
    EXPECT_TRUE(f.system.revealed.empty());
}

TEST(AgentStageWindow, WaitsForTheWindowThenRaisesAndResizesIt) {
    StagingFixture f;
    // The window is listed from the fourth look on. With looks 0.2 s apart that is 0.6 s after the
    // first, well inside the default 10 s.
    f.system.listedFromLook[102] = 4;
    VexelStageWindowPayload payload = byPID(22);
    payload.preset = "hd720p";
    const VexelStageWindowResult result = stageWindow(f.system, payload);
    EXPECT_EQ(f.system.revealed, std::vector<std::uint32_t>{102});
    EXPECT_EQ(result.preset, "hd720p");
    ASSERT_TRUE(result.resize);
    EXPECT_EQ(result.resize->requestedWidth, 1280);
    EXPECT_TRUE(result.resize->isExact);
    EXPECT_EQ(result.source.frame.width, 1280) << "the source is listed after the resize";

    // Without a preset the window is only raised, and the result carries neither a preset nor a
    // resize.
    payload.preset.reset();
    const VexelStageWindowResult raised = stageWindow(f.system, payload);
    EXPECT_FALSE(raised.preset);
    EXPECT_FALSE(raised.resize);
}

TEST(AgentStageWindow, AResizeThatMissesItsSizeFailsAndPutsTheWindowBack) {
    StagingFixture f;
    // The stack runs from bottom to top, so the editor starts under the browser.
    f.system.stacking = {101, 102};
    // The width the window settles at, 1100 where the preset asks for 1280, is what makes the
    // resize miss; the height is as asked.
    f.system.presetApplied[101] = {1100, 720};
    VexelStageWindowPayload payload;
    payload.windowID = "101";
    payload.preset = "hd720p";
    EXPECT_EQ(failure([&] { stageWindow(f.system, payload); }),
              "Window resize did not reach the requested size. Requested 1280\u00D7720, applied "
              "1100\u00D7720.");
    EXPECT_TRUE(framesMatch(f.system.entry(101).frame, {100, 100, 800, 600}));
    // Raised for the resize, and back under the browser.
    EXPECT_EQ(f.system.stacking, (std::vector<std::uint32_t>{101, 102}));

    payload.preset = "giant";
    EXPECT_EQ(failure([&] { stageWindow(f.system, payload); }), "Unknown window preset 'giant'.");
    EXPECT_EQ(f.system.revealed.back(), 101u) << "the window was raised before the preset was read";
}

// Slot 0 is the editor, chosen by window ID, and slot 1 the browser, chosen by process, so one
// request goes through both kinds of selector. The region is given by width and height with no
// preset, since a request may carry only one of the two.
VexelStageLayoutPayload layoutOf(VexelStageLayout layout, double width, double height) {
    VexelStageLayoutPayload payload;
    payload.layout = layout;
    payload.width = width;
    payload.height = height;
    VexelStageLayoutSlotPayload first;
    first.windowID = "101";
    VexelStageLayoutSlotPayload second;
    second.owningApplicationPID = 22;
    payload.slots = {first, second};
    return payload;
}

TEST(AgentStageLayout, SplitsARegionCentredOnTheFirstWindowsDisplay) {
    StagingFixture f;
    // A second display to the right, its free area below a 40-point panel.
    f.system.screenList.push_back(
        stagingScreen(7, {1920, 0, 1440, 900}, CaptureSourceRect{1920, 40, 1440, 860}));
    // Puts the editor on the second display, which spans x = 1920 to 3360. The browser stays on
    // the first, so the result shows that slot 0's window picks the display.
    f.system.entry(101).frame = {2000, 100, 500, 400};
    const VexelStageLayoutResult result =
        stageLayout(f.system, layoutOf(VexelStageLayout::splitHorizontal, 1281, 720));
    EXPECT_EQ(result.displayID, "7");
    // Centred in the free area: x = 1920 + 720 - 640.5, y (top-left) = 40 + 430 - 360.
    EXPECT_EQ(result.globalRegion, (VexelRectPayload{1999.5, 110, 1281, 720}));
    // The same region measured from the display's corner, not from its free area: 1999.5 - 1920 =
    // 79.5 across, while y stays 110 because the display starts at 0.
    EXPECT_EQ(result.displayLocalRegion, (VexelRectPayload{79.5, 110, 1281, 720}));
    ASSERT_EQ(result.slots.size(), 2u);
    // An odd width is not split into fractions: slot 0 gets 640 and slot 1 the remaining 641, so
    // the two meet without a gap. Slot 1 therefore starts at 1999.5 + 640 = 2639.5 on the desktop.
    EXPECT_EQ(result.slots[0].regionRelativeFrame, (VexelRectPayload{0, 0, 640, 720}));
    EXPECT_EQ(result.slots[1].regionRelativeFrame, (VexelRectPayload{640, 0, 641, 720}));
    EXPECT_EQ(result.slots[1].verifiedGlobalFrame, (VexelRectPayload{2639.5, 110, 641, 720}));
    EXPECT_EQ(f.system.entry(102).frame, (CaptureSourceRect{2639.5, 110, 641, 720}));
    EXPECT_EQ(f.system.revealed, (std::vector<std::uint32_t>{101, 102}));
}

TEST(AgentStageLayout, PlacesSwapAndVerticalSlotsAndRaisesTheFrontSlot) {
    StagingFixture f;
    f.system.stacking = {101, 102, 7};
    VexelStageLayoutPayload swap = layoutOf(VexelStageLayout::swap, 1000, 500);
    swap.frontSlot = 0;
    const auto swapped = stageLayout(f.system, swap);
    // Both slots are raised in order and the front slot once more at the end. From {101, 102, 7},
    // raising 101, 102 and 101 again leaves {7, 102, 101}, with the editor on top.
    EXPECT_EQ(f.system.revealed, (std::vector<std::uint32_t>{101, 102, 101}));
    EXPECT_EQ(f.system.stacking, (std::vector<std::uint32_t>{7, 102, 101}));
    EXPECT_TRUE(f.system.raises.empty()) << "a staging that succeeds keeps the stack it made";
    // In a swap both windows fill the whole region, so their frames are equal and only the stack
    // tells them apart.
    EXPECT_EQ(swapped.slots[0].verifiedGlobalFrame, swapped.slots[1].verifiedGlobalFrame);

    const auto stacked =
        stageLayout(f.system, layoutOf(VexelStageLayout::splitVertical, 1000, 501));
    EXPECT_EQ(stacked.slots[0].regionRelativeFrame, (VexelRectPayload{0, 0, 1000, 250}))
        << "slot 0 is the upper part";
    // The odd height goes the same way as an odd width: 250 for the upper slot and 251 for the
    // lower.
    EXPECT_EQ(stacked.slots[1].regionRelativeFrame, (VexelRectPayload{0, 250, 1000, 251}));
}

TEST(AgentStageLayout, AWindowOfStepsIsVerifiedWhereItWasAimedInsideItsSlot) {
    StagingFixture f;
    // The second window takes whole 10-point steps only, the largest inside what it is asked.
    f.system.aiming[102] = [](const CaptureSourceRect& asked) {
        return CaptureSourceRect{asked.x, asked.y, std::floor(asked.width / 10) * 10,
                                 std::floor(asked.height / 10) * 10};
    };
    // Slot 1 is 641 by 724 at (960, 193) from the top-left.
    const auto result =
        stageLayout(f.system, layoutOf(VexelStageLayout::splitHorizontal, 1282, 724));
    // The relative frame reports the slot as laid out, 641 by 724, while the verified frame
    // reports what the window really took, 640 by 720.
    EXPECT_EQ(result.slots[1].regionRelativeFrame, (VexelRectPayload{641, 0, 641, 724}));
    EXPECT_EQ(f.system.entry(102).frame, (CaptureSourceRect{960, 193, 640, 720}));
    EXPECT_EQ(result.slots[1].verifiedGlobalFrame, (VexelRectPayload{960, 193, 640, 720}));

    // A reply aimed past its slot is held to the slot, and misses it.
    f.system.aiming[102] = [](const CaptureSourceRect& asked) {
        return CaptureSourceRect{asked.x, asked.y, asked.width + 10, asked.height};
    };
    VexelStageLayoutPayload quick = layoutOf(VexelStageLayout::splitHorizontal, 1282, 724);
    // A short time-out, because verification keeps trying until the deadline before it gives up.
    quick.timeoutSeconds = 0.3;
    EXPECT_EQ(failure([&] { stageLayout(f.system, quick); }),
              "Stage layout slot 1 could not be verified at its requested frame.");
}

TEST(AgentStageLayout, RegionSizesAndRefusals) {
    struct Case {
        const char* name;
        CaptureSourceRect visible;
        VexelStageLayoutPayload payload;
        std::string expected;  // a size "w x h" or the failure
    };
    // Starts from a sized request and clears width and height, so the preset is the only thing
    // that fixes the region.
    auto preset = [](const char* name, VexelStageLayout layout = VexelStageLayout::swap) {
        VexelStageLayoutPayload p = layoutOf(layout, 0, 0);
        p.width.reset();
        p.height.reset();
        p.preset = name;
        return p;
    };
    // One slot more than a layout takes; the extra is a copy of the first.
    VexelStageLayoutPayload three = layoutOf(VexelStageLayout::swap, 100, 100);
    three.slots.push_back(three.slots[0]);
    VexelStageLayoutPayload frontSplit = layoutOf(VexelStageLayout::splitHorizontal, 100, 100);
    frontSplit.frontSlot = 0;
    // With two slots the valid indexes are 0 and 1, so 2 is the first one out of range.
    VexelStageLayoutPayload frontTwo = layoutOf(VexelStageLayout::swap, 100, 100);
    frontTwo.frontSlot = 2;
    VexelStageLayoutPayload both = preset("hd720p");
    both.width = 10;
    both.height = 10;
    // A preset shrinks to fit and keeps its shape: on 1200 by 700, 1280 by 720 is scaled by 1200 /
    // 1280 to 1200 by 675. A size given in points is never shrunk, so 875 by 900 is refused on a
    // display 875 high.
    const Case cases[] = {
        {"720p on a roomy display", {0, 0, 1440, 875}, preset("hd720p"), "1280 x 720"},
        {"720p fitted 16:9", {0, 0, 1200, 700}, preset("hd720p"), "1200 x 675"},
        {"1080p fitted", {0, 0, 1440, 875}, preset("fullHD1080p"), "1440 x 810"},
        {"square fitted to the display", {0, 0, 1440, 875}, preset("square1080p"), "875 x 875"},
        {"size taller than the display",
         {0, 0, 1440, 875},
         layoutOf(VexelStageLayout::swap, 875, 900),
         "The requested stage layout region does not fit within the target display's visible "
         "frame."},
        {"unknown preset", {0, 0, 1440, 875}, preset("huge"), "Unknown window preset 'huge'."},
        {"one point split",
         {0, 0, 1440, 875},
         layoutOf(VexelStageLayout::splitHorizontal, 1, 10),
         "The requested stage layout region is too small for the selected split."},
        {"three slots", {0, 0, 1440, 875}, three, "Stage layout v1 requires exactly 2 slots."},
        {"front slot of a split",
         {0, 0, 1440, 875},
         frontSplit,
         "frontSlot is only valid for the swap layout."},
        {"front slot 2", {0, 0, 1440, 875}, frontTwo, "frontSlot must be a valid slot index."},
        {"preset and size",
         {0, 0, 1440, 875},
         both,
         "Provide exactly one of preset or the width and height pair."},
    };
    for (const Case& c : cases) {
        StagingFixture f;
        // The display is made exactly as large as the case's visible area, with no panel, so that
        // area alone limits the region.
        f.system.screenList = {stagingScreen(1, {0, 0, c.visible.width, c.visible.height})};
        std::string outcome;
        try {
            const auto result = stageLayout(f.system, c.payload);
            // A success is written as a size and a failure as its message, so one expected string
            // covers both kinds of case.
            outcome = std::to_string(int(result.globalRegion.width)) + " x " +
                      std::to_string(int(result.globalRegion.height));
        } catch (const std::exception& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.expected) << c.name;
    }
}

TEST(AgentStageLayout, TheSecondSlotGetsWhatIsLeftOfTheOneDeadline) {
    StagingFixture f;
    // The first look is at 0 s and the sixth at 5 x 0.2 = 1.0 s, just when the time runs out.
    f.system.listedFromLook[101] = 6;   // found at 1.0 s, the whole time-out
    f.system.listedFromLook[102] = 99;  // never listed in time
    VexelStageLayoutPayload payload = layoutOf(VexelStageLayout::swap, 800, 600);
    payload.timeoutSeconds = 1.0;
    EXPECT_EQ(failure([&] { stageLayout(f.system, payload); }),
              "Stage layout slot 1 did not become available within 1.0 seconds.");
    // Six looks find slot 0, and slot 1 still gets a single look although no time is left. A
    // deadline for each slot would have allowed several more.
    EXPECT_EQ(f.system.looks, 7) << "one look for the second slot";
    // Both windows must be found before either is moved, so this failure leaves nothing to put
    // back.
    EXPECT_TRUE(f.system.moves.empty());
}

TEST(AgentStageLayout, AFailedSlotPutsTheWindowsAlreadyMovedBack) {
    StagingFixture f;
    // Under a window of another application (7), the browser lowest.
    f.system.stacking = {102, 101, 7};
    // The second window keeps its size whatever it is asked.
    f.system.landing[102] = [](const CaptureSourceRect& asked) {
        return CaptureSourceRect{asked.x, asked.y, 900, 700};
    };
    EXPECT_EQ(failure([&] {
                  stageLayout(f.system, layoutOf(VexelStageLayout::splitHorizontal, 1600, 800));
              }),
              "Stage layout slot 1 did not reach its requested frame.");
    EXPECT_EQ(f.system.entry(101).frame, (CaptureSourceRect{100, 100, 800, 600}));
    EXPECT_EQ(f.system.entry(102).frame, (CaptureSourceRect{400, 200, 900, 700}));
    // Both were raised in turn; the stack is as it was, the browser kept at the bottom and the
    // others raised again in their order.
    EXPECT_EQ(f.system.stacking, (std::vector<std::uint32_t>{102, 101, 7}));
    // Raising 101 and then 102 had left {7, 101, 102}. Raising 101 gives {7, 102, 101}, and
    // raising 7 gives {102, 101, 7}, the starting order. The browser belongs at the bottom and
    // needs no raise.
    EXPECT_EQ(f.system.raises, (std::vector<std::uint32_t>{101, 7}));

    // A window whose reply claims the frame but is listed elsewhere fails the verification.
    StagingFixture g;
    // The reply to a move repeats the asked frame while the listing shows the landing below, so
    // only a check against the listing can notice the difference.
    g.system.repliesAsAsked = true;
    g.system.landing[101] = [](const CaptureSourceRect& asked) {
        // The original frame is let through unshifted; otherwise putting the window back would
        // also land 40 points to the right, and the last check could not hold.
        const bool home = asked == CaptureSourceRect{100, 100, 800, 600};
        return home ? asked : CaptureSourceRect{asked.x + 40, asked.y, asked.width, asked.height};
    };
    VexelStageLayoutPayload quick = layoutOf(VexelStageLayout::splitHorizontal, 1600, 800);
    quick.timeoutSeconds = 0.3;
    EXPECT_EQ(failure([&] { stageLayout(g.system, quick); }),
              "Stage layout slot 0 could not be verified at its requested frame.");
    EXPECT_EQ(g.system.entry(101).frame, (CaptureSourceRect{100, 100, 800, 600}));
}

// The window ID travels as text, as in the listing. The half-second time-out keeps the refused
// cases short.
VexelActivateWindowPayload activation(std::uint32_t number, VexelRectPayload expected) {
    VexelActivateWindowPayload payload;
    payload.windowID = std::to_string(number);
    payload.expectedFrame = expected;
    payload.timeoutSeconds = 0.5;
    return payload;
}

TEST(AgentActivateWindow, ChecksTheFrameAsTheListingGivesIt) {
    StagingFixture f;
    // Editor at (100, 100, 800, 600) from the top-left, as vexelo_list_capture_sources says.
    const std::pair<VexelRectPayload, bool> cases[] = {
        {{100, 100, 800, 600}, true},  // copied unchanged from the listing
        {{102, 98, 802, 598}, true},
        {{102.5, 100, 800, 600}, false},
        {{100, 380, 800, 600}, false},  // measured up from the bottom of the screen
    };
    for (const auto& [expected, matches] : cases) {
        const std::string outcome = failure([&] {
            const auto result = activateWindow(f.system, activation(101, expected));
            // Reached only when the frame is accepted. It must be the window's real frame, not the
            // slightly different one the caller expected.
            EXPECT_EQ(result.verifiedFrame, (VexelRectPayload{100, 100, 800, 600}));
        });
        EXPECT_EQ(outcome, matches ? "(no failure)"
                                   : "The requested window's current frame does not match "
                                     "expectedFrame within 2 points.")
            << expected.x << "," << expected.y;
    }
    EXPECT_TRUE(f.system.takes.empty()) << "no take outside a recording";
}

TEST(AgentActivateWindow, RefusesAnUnpausedRecordingBeforeWaiting) {
    StagingFixture f;
    // The first flag says a recording is active, the second that it is paused.
    f.system.recording = {true, false};
    EXPECT_EQ(failure([&] { activateWindow(f.system, activation(101, {})); }),
              "The active recording must be paused before activating another window.");
    // The refusal comes before the first look at the windows, so the empty expected frame is never
    // compared.
    EXPECT_EQ(f.system.looks, 0);
}

TEST(AgentActivateWindow, RetargetsAPausedWindowRecordingAndUndoesItWithoutATake) {
    StagingFixture f;
    f.system.recording = {true, true};
    // The recording follows the browser, so activating the editor has to move it to another
    // window.
    f.system.captured = f.system.entry(102);
    const auto result = activateWindow(f.system, activation(101, {100, 100, 800, 600}));
    EXPECT_EQ(result.source.id, "101");
    EXPECT_EQ(f.system.retargets, std::vector<std::uint32_t>{101});
    EXPECT_EQ(f.system.takes, std::vector<std::string>{"window:101 Editor"});

    f.system.takeFails = true;
    // Points the recording at the browser again, so the second attempt also has a window to change
    // from and to return to.
    f.system.captured = f.system.entry(102);
    EXPECT_EQ(failure([&] {
                  activateWindow(f.system, activation(101, {100, 100, 800, 600}));
              }),
              "The take could not be recorded.");
    // The first 101 is from the activation that succeeded, the second from the failed one, and 102
    // is its undoing.
    EXPECT_EQ(f.system.retargets, (std::vector<std::uint32_t>{101, 101, 102}))
        << "the recording follows the window it had before";
    ASSERT_TRUE(f.system.captured);
    EXPECT_EQ(f.system.captured->id.number, 102u);
}

TEST(AgentActivateWindow, AWindowThatMovesWhileRaisedFailsAndIsPutBack) {
    StagingFixture f;
    // The shift happens inside the raise, so the frame still matches when it is first checked. It
    // reads x = 130 only afterwards, well past the 2-point tolerance.
    struct Drifting final : FakeWindowStagingSystem {
        void revealWindow(const CaptureSourceItem& window) override {
            FakeWindowStagingSystem::revealWindow(window);
            entry(window.id.number).frame.x += 30;
        }
    } drifting;
    drifting.screenList = f.system.screenList;
    drifting.windows = f.system.windows;
    EXPECT_EQ(failure([&] {
                  activateWindow(drifting, activation(101, {100, 100, 800, 600}));
              }),
              "The requested window's frame drifted during activation.");
    // Back at x = 100, so the failed activation also undoes a move that the raise itself caused.
    EXPECT_EQ(drifting.entry(101).frame, (CaptureSourceRect{100, 100, 800, 600}));
}

}  // namespace agent_window_commands_tests
}  // namespace vexelo
