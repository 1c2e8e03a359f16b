#include "Vexelo/Platform/X11/X11PointerState.h"

#include <xcb/xfixes.h>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

std::unique_ptr<X11PointerState> X11PointerState::open(const std::string& displayName) {
    auto x = X11Connection::open(displayName);
    if (!x) return nullptr;
    bool hasCursorNames = false;
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(x->connection(), &xcb_xfixes_id);
    if (extension && extension->present) {
        xcb_generic_error_t* error = nullptr;
        X11Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            x->connection(), xcb_xfixes_query_version(x->connection(), 4, 0), &error));
        std::free(error);
        hasCursorNames = version && version->major_version >= 2;
    }
    return std::unique_ptr<X11PointerState>(new X11PointerState(std::move(x), hasCursorNames));
}

X11PointerState::X11PointerState(std::unique_ptr<X11Connection> x, bool hasCursorNames)
    : m_x(std::move(x)), m_hasCursorNames(hasCursorNames) {}

X11PointerState::~X11PointerState() = default;

std::optional<X11PointerLocation> X11PointerState::location() {
    xcb_connection_t* c = m_x->connection();
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x->root()), &error));
    std::free(error);
    if (!reply) return std::nullopt;
    return X11PointerLocation{reply->root_x, reply->root_y, m_x->screen().width_in_pixels,
                              m_x->screen().height_in_pixels};
}

std::optional<std::string> X11PointerState::cursorName() {
    if (!m_hasCursorNames) return std::nullopt;
    xcb_connection_t* c = m_x->connection();
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_xfixes_get_cursor_image_and_name_reply_t> reply(
        xcb_xfixes_get_cursor_image_and_name_reply(c, xcb_xfixes_get_cursor_image_and_name(c),
                                                   &error));
    std::free(error);
    if (!reply) return std::nullopt;
    const char* name = xcb_xfixes_get_cursor_image_and_name_name(reply.get());
    return std::string(name, reply->nbytes);
}

}  // namespace vexelo
