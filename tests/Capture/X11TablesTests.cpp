#include <gtest/gtest.h>

#include "Vexelo/Capture/X11InputEventTapProvider.h"
#include "Vexelo/Capture/X11PointerMonitorPlatform.h"
#include "Vexelo/Platform/X11/X11RawInputListener.h"
#include "Vexelo/Platform/X11/X11VirtualKeyCodes.h"

namespace vexelo {
namespace {

TEST(X11TablesTests, VirtualKeyCodes) {
    const struct {
        const char* name;
        std::uint32_t keysym;
        std::uint16_t code;
    } cases[] = {
        {"a", 'a', 0x00},
        {"upper-case base level", 'Q', 0x0C},
        {"0", '0', 0x1D},
        {"space", ' ', 0x31},
        {"BackSpace", 0xff08, 0x33},
        {"forward Delete", 0xffff, 0x75},
        {"Escape", 0xff1b, 0x35},
        {"F12", 0xffc9, 0x6F},
        {"KP_7", 0xffb7, 0x59},
        {"KP_Home is the 7 key", 0xff95, 0x59},
        {"Control_L", 0xffe3, 0x3B},
        {"Super_R", 0xffec, 0x36},
        {"Up", 0xff52, 0x7E},
        {"eacute", 0x00e9, unknownVirtualKeyCode},
        {"XF86AudioPlay", 0x1008ff14, unknownVirtualKeyCode},
    };
    for (const auto& c : cases) EXPECT_EQ(virtualKeyCodeForKeysym(c.keysym), c.code) << c.name;

    for (const std::uint32_t modifier : {0xffe1u, 0xffe5u, 0xffe9u, 0xffebu, 0xfe03u, 0xff7eu})
        EXPECT_TRUE(isModifierKeysym(modifier)) << std::hex << modifier;
    for (const std::uint32_t key : {std::uint32_t{'a'}, 0xff0du, 0xff7fu, 0xffffu})
        EXPECT_FALSE(isModifierKeysym(key)) << std::hex << key;
}

TEST(X11TablesTests, CursorNames) {
    const std::pair<const char*, SyntheticCursorKind> cases[] = {
        {"left_ptr", SyntheticCursorKind::arrow},
        {"xterm", SyntheticCursorKind::ibeam},
        {"hand2", SyntheticCursorKind::pointingHand},
        {"col-resize", SyntheticCursorKind::resizeLeftRight},
        {"sb_v_double_arrow", SyntheticCursorKind::resizeUpDown},
        {"nwse-resize", SyntheticCursorKind::resizeDiagonalNWSE},
        {"bottom_left_corner", SyntheticCursorKind::resizeDiagonalNESW},
        {"grab", SyntheticCursorKind::openHand},
        {"grabbing", SyntheticCursorKind::closedHand},
        {"crosshair", SyntheticCursorKind::crosshair},
        {"", SyntheticCursorKind::arrow},
        {"watch", SyntheticCursorKind::arrow},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(X11PointerMonitorPlatform::cursorKindForName(name), kind) << name;
}

TEST(X11TablesTests, KeyAndButtonInputBecomePlatformEvents) {
    const auto flags = X11InputEventTapProvider::eventForKey({true, true, 0x38, 0x20000, ""});
    EXPECT_EQ(flags.type, inputEventFlagsChanged);
    const auto up = X11InputEventTapProvider::eventForKey({false, false, 0x08, 0, "c"});
    EXPECT_EQ(up.type, inputEventKeyUp);
    const auto down = X11InputEventTapProvider::eventForKey({true, false, 0x08, 0x40000, "\u00e9"});
    EXPECT_EQ(down.type, inputEventKeyDown);
    EXPECT_EQ(down.flags, 0x40000u);
    EXPECT_EQ(down.integerValueField(inputFieldKeyboardKeycode), 0x08);
    EXPECT_EQ(down.unicodeString, u"\u00e9");

    EXPECT_FALSE(X11InputEventTapProvider::eventForButton({4, false}));
    EXPECT_FALSE(X11InputEventTapProvider::eventForButton({1, true}));
    EXPECT_FALSE(X11InputEventTapProvider::eventForButton({8, true}));
    const auto left = X11InputEventTapProvider::eventForButton({6, true});
    ASSERT_TRUE(left);
    EXPECT_EQ(left->type, inputEventScrollWheel);
    EXPECT_EQ(left->integerValueField(inputFieldScrollWheelDeltaAxis2), 1);
    EXPECT_EQ(left->integerValueField(inputFieldScrollWheelPointDeltaAxis2), 10);
    EXPECT_EQ(left->integerValueField(inputFieldScrollWheelDeltaAxis1), 0);
}

}  // namespace
}  // namespace vexelo
