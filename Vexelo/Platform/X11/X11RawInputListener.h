#pragma once

// Listens to the raw input of every device of the X session through XInput2 raw events on the
// root window, on its own connection, on the Qt event loop of the thread that opens it. Keys
// come with the keyboard state of that moment (kept with XKB): the platform's virtual key
// code, modifier flags and the text the key types.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vexelo {

struct X11KeyInput {
    bool isPress = false;
    // Shift, Control, Alt, Super, Caps Lock …: the key changes the modifiers and types nothing.
    bool isModifierKey = false;
    std::uint16_t virtualKeyCode = 0;
    // The device-independent modifier flags (caps lock 0x10000, shift 0x20000, control
    // 0x40000, option = Alt 0x80000, command = Super 0x100000) in force when the key went down.
    std::uint64_t modifierFlags = 0;
    // UTF-8; empty when the key types nothing. Control does not turn letters into control
    // characters, so Ctrl+C types "c".
    std::string text;
};

struct X11ButtonInput {
    // 1 left, 2 middle, 3 right, 4–7 wheel up, down, left and right.
    std::uint32_t button = 0;
    bool isPress = false;
};

class X11RawInputListener {
public:
    enum Kinds : unsigned { keys = 1, buttons = 2, motion = 4 };

    struct Handlers {
        std::function<void(const X11KeyInput&)> key;
        std::function<void(const X11ButtonInput&)> button;
        std::function<void()> motion;
    };

    // Nothing unless the display is reachable and has XInput 2.2 (and XKB, for keys). Starts
    // disabled.
    static std::unique_ptr<X11RawInputListener> open(unsigned kinds, Handlers handlers,
                                                     const std::string& displayName = {});
    ~X11RawInputListener();

    // A disabled listener reads and drops what arrives.
    void setEnabled(bool enabled);
    bool isEnabled() const;

private:
    struct State;
    explicit X11RawInputListener(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace vexelo
