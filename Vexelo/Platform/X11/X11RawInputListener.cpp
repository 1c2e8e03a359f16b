#include "Vexelo/Platform/X11/X11RawInputListener.h"

#include <xcb/xinput.h>
// The XKB protocol header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11VirtualKeyCodes.h"

namespace vexelo {

// Named, not anonymous: the listener's state holds these.
struct XkbContextFree {
    void operator()(xkb_context* p) const { xkb_context_unref(p); }
};
struct XkbKeymapFree {
    void operator()(xkb_keymap* p) const { xkb_keymap_unref(p); }
};
struct XkbStateFree {
    void operator()(xkb_state* p) const { xkb_state_unref(p); }
};

namespace {

// The XKB notify events share their first bytes.
struct XkbAnyEvent {
    std::uint8_t response_type;
    std::uint8_t xkbType;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    std::uint8_t deviceID;
};

bool hasXInput22(xcb_connection_t* c, std::uint8_t& opcode) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present) return false;
    opcode = extension->major_opcode;
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), &error));
    std::free(error);
    return version && (version->major_version > 2 ||
                       (version->major_version == 2 && version->minor_version >= 2));
}

bool selectRawEvents(xcb_connection_t* c, xcb_window_t root, unsigned kinds) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, 0};
    if (kinds & X11RawInputListener::keys)
        selection.mask |=
            XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    if (kinds & X11RawInputListener::buttons)
        selection.mask |=
            XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    if (kinds & X11RawInputListener::motion) selection.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    X11Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &selection.head)));
    return !error;
}

}  // namespace

struct X11RawInputListener::State {
    std::unique_ptr<X11Connection> x;
    Handlers handlers;
    unsigned kinds = 0;
    bool enabled = false;
    std::uint8_t xinputOpcode = 0;
    std::uint8_t xkbEventBase = 0;
    std::int32_t keyboardDevice = -1;
    std::unique_ptr<xkb_context, XkbContextFree> xkbContext;
    std::unique_ptr<xkb_keymap, XkbKeymapFree> keymap;
    std::unique_ptr<xkb_state, XkbStateFree> keyboardState;

    bool loadKeymap() {
        std::unique_ptr<xkb_keymap, XkbKeymapFree> newKeymap(xkb_x11_keymap_new_from_device(
            xkbContext.get(), x->connection(), keyboardDevice, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!newKeymap) return false;
        std::unique_ptr<xkb_state, XkbStateFree> newState(
            xkb_x11_state_new_from_device(newKeymap.get(), x->connection(), keyboardDevice));
        if (!newState) return false;
        keymap = std::move(newKeymap);
        keyboardState = std::move(newState);
        return true;
    }

    bool setUpKeyboard() {
        std::uint16_t major = 0, minor = 0;
        if (!xkb_x11_setup_xkb_extension(
                x->connection(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &xkbEventBase, nullptr))
            return false;
        keyboardDevice = xkb_x11_get_core_keyboard_device_id(x->connection());
        if (keyboardDevice < 0) return false;
        xkbContext.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (!xkbContext || !loadKeymap()) return false;

        constexpr std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                         XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                         XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
        constexpr std::uint16_t mapParts =
            XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
            XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
            XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
        constexpr std::uint16_t stateParts =
            XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
            XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
            XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
        xcb_xkb_select_events_details_t details{};
        details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
        details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
        details.affectState = stateParts;
        details.stateDetails = stateParts;
        X11Reply<xcb_generic_error_t> error(xcb_request_check(
            x->connection(),
            xcb_xkb_select_events_aux_checked(x->connection(), keyboardDevice, events, 0, 0,
                                              mapParts, mapParts, &details)));
        return !error;
    }

    std::uint64_t modifierFlags() const {
        const auto active = [&](const char* name) {
            return xkb_state_mod_name_is_active(keyboardState.get(), name,
                                                XKB_STATE_MODS_EFFECTIVE) > 0;
        };
        std::uint64_t flags = 0;
        if (active(XKB_MOD_NAME_CAPS)) flags |= 0x10000;
        if (active(XKB_MOD_NAME_SHIFT)) flags |= 0x20000;
        if (active(XKB_MOD_NAME_CTRL)) flags |= 0x40000;
        if (active(XKB_MOD_NAME_ALT)) flags |= 0x80000;
        if (active(XKB_MOD_NAME_LOGO)) flags |= 0x100000;
        return flags;
    }

    X11KeyInput keyInput(xkb_keycode_t keycode, bool isPress) const {
        X11KeyInput input;
        input.isPress = isPress;
        const xkb_layout_index_t layout = xkb_state_key_get_layout(keyboardState.get(), keycode);
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(
            keymap.get(), keycode, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
        const xkb_keysym_t baseSym = count > 0 ? syms[0] : XKB_KEY_NoSymbol;
        input.isModifierKey = isModifierKeysym(baseSym);
        input.virtualKeyCode = virtualKeyCodeForKeysym(baseSym);
        input.modifierFlags = modifierFlags();
        // The keysym with Shift and Caps Lock applied, but not Control.
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(keyboardState.get(), keycode);
        char buffer[16] = {};
        if (sym != XKB_KEY_NoSymbol && xkb_keysym_to_utf8(sym, buffer, sizeof buffer) > 1)
            input.text = buffer;
        return input;
    }

    void handleXkbEvent(const xcb_generic_event_t& event) {
        const auto& any = reinterpret_cast<const XkbAnyEvent&>(event);
        if (any.deviceID != keyboardDevice) return;
        switch (any.xkbType) {
            case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
                const auto& notify =
                    reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t&>(event);
                if (notify.changed & XCB_XKB_NKN_DETAIL_KEYCODES) loadKeymap();
                break;
            }
            case XCB_XKB_MAP_NOTIFY:
                loadKeymap();
                break;
            case XCB_XKB_STATE_NOTIFY: {
                const auto& notify = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
                xkb_state_update_mask(keyboardState.get(), notify.baseMods, notify.latchedMods,
                                      notify.lockedMods, notify.baseGroup, notify.latchedGroup,
                                      notify.lockedGroup);
                break;
            }
        }
    }

    void handle(const xcb_generic_event_t& event) {
        const std::uint8_t type = event.response_type & 0x7f;
        if (keyboardState && xkbEventBase != 0 && type == xkbEventBase) {
            // Keyboard state follows even while disabled, so keys are read right afterwards.
            handleXkbEvent(event);
            return;
        }
        if (type != XCB_GE_GENERIC || !enabled) return;
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        if (generic.extension != xinputOpcode) return;
        const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
        // Handlers are copied before the call: one may close this listener.
        switch (generic.event_type) {
            case XCB_INPUT_RAW_KEY_PRESS:
            case XCB_INPUT_RAW_KEY_RELEASE:
                if (auto handler = handlers.key; handler && keyboardState)
                    handler(keyInput(raw.detail, generic.event_type == XCB_INPUT_RAW_KEY_PRESS));
                break;
            case XCB_INPUT_RAW_BUTTON_PRESS:
            case XCB_INPUT_RAW_BUTTON_RELEASE:
                if (auto handler = handlers.button)
                    handler(X11ButtonInput{raw.detail,
                                           generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS});
                break;
            case XCB_INPUT_RAW_MOTION:
                if (auto handler = handlers.motion) handler();
                break;
        }
    }
};

std::unique_ptr<X11RawInputListener> X11RawInputListener::open(unsigned kinds, Handlers handlers,
                                                               const std::string& displayName) {
    auto state = std::make_unique<State>();
    state->x = X11Connection::open(displayName);
    if (!state->x) return nullptr;
    state->handlers = std::move(handlers);
    state->kinds = kinds;
    if (!hasXInput22(state->x->connection(), state->xinputOpcode)) return nullptr;
    if ((kinds & keys) && !state->setUpKeyboard()) return nullptr;
    if (!selectRawEvents(state->x->connection(), state->x->root(), kinds)) return nullptr;

    State* s = state.get();
    s->x->watchEvents([s](const xcb_generic_event_t& event) { s->handle(event); });
    // Events read while setting up wait in the connection's queue, out of the socket's sight.
    s->x->dispatchPendingEvents();
    return std::unique_ptr<X11RawInputListener>(new X11RawInputListener(std::move(state)));
}

X11RawInputListener::X11RawInputListener(std::unique_ptr<State> state)
    : m_state(std::move(state)) {}

X11RawInputListener::~X11RawInputListener() = default;

void X11RawInputListener::setEnabled(bool enabled) {
    m_state->enabled = enabled;
}

bool X11RawInputListener::isEnabled() const {
    return m_state->enabled;
}

}  // namespace vexelo
