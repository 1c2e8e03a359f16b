/*
 * Copies the pixels of a window or of an area of the root window into an opaque 32-bit image. A
 * window is first read from its Composite pixmap, then, if that fails, from the part of it that
 * lies on the screen. Each path ends in `readInto`, which fetches the pixels and converts them by
 * the visual's channel masks. The callers size the image and fill it with black beforehand, so
 * whatever is not read stays black.
 */
#include "Vexelo/Platform/X11/X11Grab.h"

#include <xcb/composite.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

// Depth counts the meaningful bits and this the stored ones: depth 24 is commonly stored as 32
// bits a pixel. The server lists the pairing in its setup data.
std::optional<int> bitsPerPixel(xcb_connection_t* c, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) return it.data->bits_per_pixel;
    return std::nullopt;
}

// The result points into the connection's setup data, so it must not be freed or outlive the
// connection.
const xcb_visualtype_t* visualOf(const xcb_screen_t& screen, xcb_visualid_t id) {
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem;
         xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == id) return visuals.data;
    return nullptr;
}

// Where a colour sits in a pixel: the shift that brings it down to bit 0, and its largest value
// after that.
struct Channel {
    int shift;
    std::uint32_t max;
};
Channel channelOf(std::uint32_t mask) {
    // An empty mask gets `max` 0, which `scaled` answers with 0 instead of dividing by it.
    if (mask == 0) return {0, 0};
    // Mask 0xFF0000 gives shift 16 and `max` 255; a ten-bit mask 0x3FF00000 gives shift 20 and
    // `max` 1023.
    return {std::countr_zero(mask), mask >> std::countr_zero(mask)};
}
std::uint32_t scaled(std::uint32_t pixel, Channel channel) {
    if (channel.max == 0) return 0;
    // Stretches any channel width to 0..255. Of ten bits, 1023 becomes 255 and 512 becomes 512 *
    // 255 / 1023 = 127.
    return ((pixel >> channel.shift) & channel.max) * 255 / channel.max;
}

// Reads `area` (drawable coordinates) into `out` at (destX, destY).
bool readInto(X11Connection& x, xcb_drawable_t drawable, int left, int top, int width, int height,
              X11Image& out, int destX, int destY) {
    // The area must lie inside the drawable, or the server refuses the whole request, and `out`
    // must already have room for it at the destination. Nothing is written until all checks have
    // passed, so a false result leaves `out` as it was.
    xcb_connection_t* c = x.connection();
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(left),
                      static_cast<std::int16_t>(top), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        &error));
    std::free(error);
    if (!reply) return false;
    const auto bpp = bitsPerPixel(c, reply->depth);
    // Every server these days stores 24- and 32-bit depths as 32 bits a pixel.
    if (!bpp || *bpp != 32) return false;
    const xcb_visualtype_t* visual = visualOf(x.screen(), reply->visual);
    // A reply for a pixmap names no visual, so pixels from Composite are split by these default
    // masks, eight bits a channel.
    const Channel red = channelOf(visual ? visual->red_mask : 0xFF0000u);
    const Channel green = channelOf(visual ? visual->green_mask : 0x00FF00u);
    const Channel blue = channelOf(visual ? visual->blue_mask : 0x0000FFu);
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    const int length = xcb_get_image_data_length(reply.get());
    // Rows are padded to the scanline pad, which for 32-bit pixels is the pixel itself.
    if (length < width * height * 4) return false;
    const bool swapped = xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            std::uint32_t pixel;
            std::memcpy(&pixel, data + (std::size_t(row) * width + column) * 4, 4);
            // The pixel comes in the server's byte order. On a little-endian machine, one from a
            // server that puts the highest byte first has to be turned round.
            if (swapped) pixel = __builtin_bswap32(pixel);
            // Alpha is set here, since the unused top byte of a 24-bit pixel may hold anything.
            out.pixels[std::size_t(destY + row) * out.width + destX + column] =
                0xFF000000u | scaled(pixel, red) << 16 | scaled(pixel, green) << 8 |
                scaled(pixel, blue);
        }
    }
    return true;
}

// The window's own pixels, covered parts included: the Composite extension keeps a redirected
// window in a pixmap of its own. Nothing when the server has no Composite 0.2; a window that a
// compositing manager already redirects is read from its pixmap as it is.
bool readRedirectedWindow(X11Connection& x, xcb_window_t window, X11Image& image) {
    xcb_connection_t* c = x.connection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_composite_id);
    if (!extension || !extension->present) return false;
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_composite_query_version_reply_t> version(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), &error));
    std::free(error);
    // Naming a window's pixmap, used below, came with version 0.2.
    if (!version || (version->major_version == 0 && version->minor_version < 2)) return false;

    // Refused when another client redirects the window by hand; its pixmap is there anyway.
    error = xcb_request_check(
        c, xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    // Remembered so that only a redirection made here is undone at the end.
    const bool redirectedHere = error == nullptr;
    std::free(error);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    error = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, pixmap));
    const bool named = error == nullptr;
    std::free(error);
    // A failed read leaves `image` black, ready for `x11GrabWindow` to fall back on the screen.
    const bool read = named && readInto(x, pixmap, 0, 0, image.width, image.height, image, 0, 0);
    // When naming failed, the id never became a pixmap, and freeing it would only cause an error.
    if (named) xcb_free_pixmap(c, pixmap);
    if (redirectedHere)
        xcb_composite_unredirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    // The requests to free and unredirect have no replies, so they are pushed out here and the
    // window does not stay redirected longer than needed.
    xcb_flush(c);
    return read;
}

}  // namespace

std::optional<X11Image> x11GrabWindow(X11Connection& x, std::uint32_t window) {
    xcb_connection_t* c = x.connection();
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
    std::free(error);
    X11Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &error));
    std::free(error);
    X11Reply<xcb_translate_coordinates_reply_t> position(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, x.root(), 0, 0), &error));
    std::free(error);
    // A window that is unmapped, or has an unmapped ancestor, has no contents to read. A window
    // destroyed between the requests shows up as a missing reply.
    if (!attributes || !geometry || !position || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        geometry->width == 0 || geometry->height == 0)
        return std::nullopt;

    X11Image image;
    image.width = geometry->width;
    image.height = geometry->height;
    image.pixels.assign(std::size_t(image.width) * image.height, 0xFF000000u);
    if (readRedirectedWindow(x, window, image)) return image;
    // Without Composite a viewable window can only be read where it lies on the screen, and
    // what covers it is undefined there.
    const int left = std::max(0, -position->dst_x);
    const int top = std::max(0, -position->dst_y);
    // The bounds are in window coordinates. On a screen 1920 wide, a window 300 wide at x = -100
    // is read from column 100 to 300, and one at x = 1800 from column 0 to 120.
    const int right = std::min<int>(image.width, x.screen().width_in_pixels - position->dst_x);
    const int bottom = std::min<int>(image.height, x.screen().height_in_pixels - position->dst_y);
    // A viewable window wholly off the screen gives a black image of its full size, not an empty
    // result.
    if (right <= left || bottom <= top) return image;
    // The same `left` and `top` serve as source and destination, so each pixel keeps its place in
    // the window.
    if (!readInto(x, window, left, top, right - left, bottom - top, image, left, top))
        return std::nullopt;
    return image;
}

std::optional<X11Image> x11GrabRootArea(X11Connection& x, int left, int top, int width,
                                        int height) {
    const int clippedLeft = std::max(0, left);
    const int clippedTop = std::max(0, top);
    const int right = std::min<int>(left + width, x.screen().width_in_pixels);
    const int bottom = std::min<int>(top + height, x.screen().height_in_pixels);
    // Also catches a width or height of zero or less, before the image is allocated.
    if (right <= clippedLeft || bottom <= clippedTop) return std::nullopt;
    X11Image image;
    // The image keeps the requested size even when the area is clipped, so its pixels still match
    // the caller's coordinates.
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t(width) * height, 0xFF000000u);
    // For `left` -10 and `width` 100, columns 0 to 90 of the root are read and land from image
    // column 10 on, leaving the first ten black.
    if (!readInto(x, x.root(), clippedLeft, clippedTop, right - clippedLeft, bottom - clippedTop,
                  image, clippedLeft - left, clippedTop - top))
        return std::nullopt;
    return image;
}

}  // namespace vexelo
