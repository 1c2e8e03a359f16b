/*
 * Compares the cursor picture read back from a running X server with the one built from the cursor
 * font, and checks the pixels and hot spot of a bitmap cursor. Each test gets its own Xvfb,
 * connection and full-screen window from the fixture. The window's show methods return only after
 * the server has handled the change, so the picture can be read straight away.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11CursorImage.h"
#include "X11CursorTestWindow.h"
#include "tests/Capture/XvfbServer.h"

namespace vexelo {
namespace x11_cursor_image_tests {

class X11CursorImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies use
        // the members without checking them.
        if (!test::XvfbServer::isInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        m_server = test::XvfbServer::start();
        ASSERT_TRUE(m_server);
        m_connection = X11Connection::open(m_server->display());
        ASSERT_TRUE(m_connection);
        m_window = std::make_unique<test::X11CursorTestWindow>(*m_connection);
    }

    // The order matters: members are destroyed from the last to the first, so the window goes
    // while its connection is open, and the connection closes before the server stops.
    std::unique_ptr<test::XvfbServer> m_server;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<test::X11CursorTestWindow> m_window;
};

// The picture built from the cursor font is the one the server shows for that cursor, pixel
// for pixel, so a shown font cursor can be told by its picture.
TEST_F(X11CursorImageTest, FontCursorsAreBuiltAsTheServerShowsThem) {
    const std::uint16_t glyphs[] = {
        X11CursorGlyph::leftPointer,
        X11CursorGlyph::xterm,
        X11CursorGlyph::hand2,
        X11CursorGlyph::crosshair,
        X11CursorGlyph::verticalDoubleArrow,
        X11CursorGlyph::topLeftCorner,
    };
    for (std::uint16_t glyph : glyphs) {
        m_window->showGlyphCursor(glyph);
        const std::optional<X11CursorImage> shown = currentX11CursorImage(*m_connection);
        const std::optional<X11CursorImage> built = x11CursorFontImage(*m_connection, glyph);
        ASSERT_TRUE(shown) << glyph;
        ASSERT_TRUE(built) << glyph;
        EXPECT_EQ(*built, *shown) << glyph;
        // Equality alone would also hold for two empty pictures.
        EXPECT_GT(built->width, 4) << glyph;
    }
    // Two different cursors do not look alike.
    EXPECT_NE(x11CursorFontImage(*m_connection, X11CursorGlyph::leftPointer),
              x11CursorFontImage(*m_connection, X11CursorGlyph::xterm));
}

TEST_F(X11CursorImageTest, BitmapCursorsArriveWithTheirHotSpotAndPixels) {
    m_window->showBitmapCursor(64, 48, 32, 20);
    const std::optional<X11CursorImage> shown = currentX11CursorImage(*m_connection);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, 64);
    EXPECT_EQ(shown->height, 48);
    EXPECT_EQ(shown->xhot, 32);
    EXPECT_EQ(shown->yhot, 20);
    // Fatal on a mismatch, since the lines below index into the pixels.
    ASSERT_EQ(shown->pixels.size(), 64u * 48u);
    EXPECT_EQ(shown->pixels[0], 0xff000000u);       // (0, 0) inked: black
    EXPECT_EQ(shown->pixels[1], 0xffffffffu);       // (1, 0): white
    // Rows follow each other without padding, so (2, 1) is at index 1 * 64 + 2 = 66; it is inked
    // because 2 + 1 divides by 3.
    EXPECT_EQ(shown->pixels[64 + 2], 0xff000000u);  // (2, 1) inked
}

TEST_F(X11CursorImageTest, UnknownGlyphsHaveNoPicture) {
    EXPECT_FALSE(x11CursorFontImage(*m_connection, 400));
    EXPECT_FALSE(x11CursorFontImage(*m_connection, 0xff));
}

}  // namespace x11_cursor_image_tests
}  // namespace vexelo
