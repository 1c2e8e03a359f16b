/*
 * Produces pointer pictures in one common form from two sources: the cursor shown now, copied from
 * an XFixes reply, and a cursor-font glyph drawn here. For the glyph, the picture and its mask are
 * each rendered by the server into a one-bit pixmap, read back as bits and combined into ARGB
 * pixels. Sizes are checked against `maximumCursorSide` in both cases before pixels are allocated.
 * Server objects made on the way are released before the result is returned.
 */
#include "Vexelo/Platform/X11/X11CursorImage.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <array>
#include <cstring>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

// Any size a real pointer picture could have; a reply outside it is not trusted.
constexpr int maximumCursorSide = 1024;

bool hasXFixes(xcb_connection_t* c) {
    // The extension data belongs to xcb's cache and must not be freed, unlike the version reply
    // below.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present) return false;
    // The version must be asked for before the server answers any other XFixes request.
    X11Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    return version && version->major_version >= 1;
}

// One glyph drawn as the server draws it for a cursor: into a bitmap of the mask glyph's box with
// the glyph's origin at the hot spot. One bool per pixel.
std::optional<std::vector<bool>> glyphBits(xcb_connection_t* c, const xcb_screen_t& screen,
                                           xcb_font_t font, std::uint8_t glyph, int width,
                                           int height, int xhot, int yhot) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, pixmap, screen.root, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height));
    // The values must follow the order of the mask bits, foreground before font, whatever order
    // the flags are written in.
    const std::uint32_t clearValues[] = {0, font};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND | XCB_GC_FONT, clearValues);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(width),
                              static_cast<std::uint16_t>(height)};
    // A new pixmap has undefined contents, so it is filled with 0 before the glyph is drawn with
    // 1.
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    const std::uint32_t ink = 1;
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &ink);
    const std::array<std::uint8_t, 3> item{1, 0, glyph};  // one character, no delta
    // The position given is the glyph's origin, so `source` and `shape`, drawn with the same hot
    // spot, line up pixel for pixel.
    xcb_poly_text_8(c, pixmap, gc, static_cast<std::int16_t>(xhot), static_cast<std::int16_t>(yhot),
                    item.size(), item.data());
    X11Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_XY_PIXMAP, pixmap, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 1),
        nullptr));
    // Freed before the reply is checked, so the failure path releases them too.
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    if (!image) return std::nullopt;

    const std::uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    if (length <= 0 || length % height != 0) return std::nullopt;
    // The row size is taken from the reply because rows are padded. A picture 16 wide and 16 high
    // with rows padded to 32 bits has 64 bytes, so 4 a row, although 2 would hold the pixels.
    const int stride = length / height;
    if (stride * 8 < width) return std::nullopt;
    const bool lsbFirst = xcb_get_setup(c)->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
    std::vector<bool> bits(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t byte = data[y * stride + x / 8];
            // For x = 10 the pixel is in byte 1 of the row: bit 2 when the lowest bit comes first,
            // otherwise bit 5.
            const int bit = lsbFirst ? x % 8 : 7 - x % 8;
            bits[static_cast<std::size_t>(y) * width + x] = (byte >> bit) & 1;
        }
    }
    return bits;
}

}  // namespace

std::optional<X11CursorImage> currentX11CursorImage(X11Connection& connection) {
    xcb_connection_t* c = connection.connection();
    if (!hasXFixes(c)) return std::nullopt;
    X11Reply<xcb_xfixes_get_cursor_image_reply_t> reply(
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!reply) return std::nullopt;
    const int width = reply->width;
    const int height = reply->height;
    if (width <= 0 || height <= 0 || width > maximumCursorSide || height > maximumCursorSide)
        return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // The copy below reads `count` words, so a reply holding fewer is refused. At most 1024 * 1024
    // pixels get this far, which fits an int.
    if (xcb_xfixes_get_cursor_image_cursor_image_length(reply.get()) < static_cast<int>(count))
        return std::nullopt;
    X11CursorImage image;
    image.width = width;
    image.height = height;
    image.xhot = reply->xhot;
    image.yhot = reply->yhot;
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    image.pixels.assign(pixels, pixels + count);
    return image;
}

std::optional<X11CursorImage> x11CursorFontImage(X11Connection& connection, std::uint16_t glyph) {
    xcb_connection_t* c = connection.connection();
    const xcb_font_t font = xcb_generate_id(c);
    static constexpr char fontName[] = "cursor";
    // The checked request waits for the server's verdict, so a missing font shows up here. Nothing
    // was opened then, and nothing needs closing.
    if (X11Reply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_open_font_checked(c, font, std::strlen(fontName), fontName)));
        error) {
        return std::nullopt;
    }
    X11Reply<xcb_query_font_reply_t> info(
        xcb_query_font_reply(c, xcb_query_font(c, font), nullptr));
    // From here on every outcome falls through to the end, where the font is closed.
    std::optional<X11CursorImage> result;
    const int first = info ? info->min_char_or_byte2 : 0;
    const int count = info ? xcb_query_font_char_infos_length(info.get()) : 0;
    const int maskGlyph = glyph + 1;
    // With `first` 0, glyph 68 takes its metrics from entry 69, its mask. A font without
    // per-character metrics has `count` 0 and fails the test. The limit of 0xff is there because
    // `glyphBits` sends glyph numbers as single bytes.
    if (info && glyph >= first && maskGlyph - first < count && maskGlyph <= 0xff) {
        const xcb_charinfo_t mask = xcb_query_font_char_infos(info.get())[maskGlyph - first];
        const int width = mask.right_side_bearing - mask.left_side_bearing;
        const int height = mask.ascent + mask.descent;
        // The bearing is measured from the origin to the left edge of the ink. With bearings of -3
        // and 13 the box is 16 wide and the origin lies 3 pixels in.
        const int xhot = mask.left_side_bearing > 0 ? 0 : -mask.left_side_bearing;
        const int yhot = mask.ascent;
        if (width > 0 && height > 0 && width <= maximumCursorSide && height <= maximumCursorSide) {
            const xcb_screen_t& screen = connection.screen();
            auto source = glyphBits(c, screen, font, static_cast<std::uint8_t>(glyph), width,
                                    height, xhot, yhot);
            auto shape = glyphBits(c, screen, font, static_cast<std::uint8_t>(maskGlyph), width,
                                   height, xhot, yhot);
            if (source && shape) {
                // Black on white, opaque where the mask is set, as the server hands it out.
                constexpr std::uint32_t foreground = 0xff000000;
                constexpr std::uint32_t background = 0xffffffff;
                X11CursorImage image{width, height, xhot, yhot, {}};
                image.pixels.resize(static_cast<std::size_t>(width) * height);
                for (std::size_t i = 0; i < image.pixels.size(); ++i) {
                    // The mask decides first: where it is clear the pixel is 0, fully transparent,
                    // even if the source glyph has ink there.
                    image.pixels[i] = (*shape)[i] ? ((*source)[i] ? foreground : background) : 0;
                }
                result = std::move(image);
            }
        }
    }
    xcb_close_font(c, font);
    // Closing the font has no reply to wait for, so without a flush the request could sit in the
    // output buffer.
    xcb_flush(c);
    return result;
}

}  // namespace vexelo
