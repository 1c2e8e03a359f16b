#include "Vexelo/Platform/X11/X11PointerState.h"

#include <xcb/xfixes.h>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

std::unique_ptr<X11PointerState> X11PointerState::open(const std::string& displayName) {
    auto x = X11Connection::open(displayName);
    if (!x) return nullptr;
    std::uint8_t eventBase = 0;
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(x->connection(), &xcb_xfixes_id);
    if (extension && extension->present) {
        xcb_generic_error_t* error = nullptr;
        X11Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            x->connection(), xcb_xfixes_query_version(x->connection(), 4, 0), &error));
        std::free(error);
        if (version && version->major_version >= 2) {
            eventBase = extension->first_event;
            xcb_xfixes_select_cursor_input(x->connection(), x->root(),
                                           XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
        }
    }
    return std::unique_ptr<X11PointerState>(new X11PointerState(std::move(x), eventBase));
}

X11PointerState::X11PointerState(std::unique_ptr<X11Connection> x, std::uint8_t xfixesEventBase)
    : m_x(std::move(x)) {
    if (xfixesEventBase != 0) m_xfixesEventBase = xfixesEventBase;
}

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
    if (!m_xfixesEventBase) return std::nullopt;
    xcb_connection_t* c = m_x->connection();
    if (!m_cursorNameAtom) {
        xcb_generic_error_t* error = nullptr;
        X11Reply<xcb_xfixes_get_cursor_image_and_name_reply_t> reply(
            xcb_xfixes_get_cursor_image_and_name_reply(c, xcb_xfixes_get_cursor_image_and_name(c),
                                                       &error));
        std::free(error);
        if (!reply) return std::nullopt;
        m_cursorNameAtom = reply->cursor_atom;
    }
    // The latest change wins; this connection receives nothing else.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
        X11Reply<xcb_generic_event_t> event(raw);
        if ((event->response_type & 0x7f) == *m_xfixesEventBase + XCB_XFIXES_CURSOR_NOTIFY)
            m_cursorNameAtom =
                reinterpret_cast<const xcb_xfixes_cursor_notify_event_t*>(event.get())->name;
    }
    return atomName(*m_cursorNameAtom);
}

const std::string& X11PointerState::atomName(std::uint32_t atom) {
    const auto known = m_atomNames.find(atom);
    if (known != m_atomNames.end()) return known->second;
    std::string name;
    if (atom != XCB_ATOM_NONE) {
        xcb_connection_t* c = m_x->connection();
        xcb_generic_error_t* error = nullptr;
        X11Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), &error));
        std::free(error);
        if (reply)
            name.assign(xcb_get_atom_name_name(reply.get()),
                        xcb_get_atom_name_name_length(reply.get()));
    }
    return m_atomNames.emplace(atom, std::move(name)).first->second;
}

}  // namespace vexelo
