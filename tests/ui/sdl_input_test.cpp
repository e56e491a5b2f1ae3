// The window's SDL input on constructed SDL events: the window messages each event posts.
#include "platform/messages.h"
#include "platform/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace platform;

// Runs one event through a fresh queue and returns what it posted, so no call sees messages of
// another. The address of a local char serves as the window handle. It is dead after the return,
// so callers must not use the window field of the returned messages.
std::vector<Message> messagesOf(const SDL_Event& event, bool* repaint = nullptr) {
    MessageQueue queue;
    char window = 0;
    const bool shown = postEventMessages(queue, &window, event);
    if (repaint) *repaint = shown;
    std::vector<Message> out;
    Message m;
    // With true, peek takes the message out of the queue, which is what lets this loop end.
    while (queue.peek(m, true)) {
        // Messages for any other window are left out and would show as a wrong count in the
        // callers.
        if (m.window == &window) out.push_back(m);
    }
    return out;
}

// The modifiers travel inside the event, so a test needs no real keyboard state.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The clicks value is SDL's own click count: 1 for a single click, 2 for the second press of a
// double click.
SDL_Event buttonEvent(Uint32 type, Uint8 button, Uint8 clicks, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST(SdlInput, KeysBecomeVirtualKeyMessages) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        uint32_t message;
        uintptr_t virtualKey;
    };
    // SDL's key code for a letter is lower case while the virtual key is the capital, so SDLK_a
    // must give 'A'. Alt turns the message into WM_SYSKEYDOWN; Ctrl leaves it WM_KEYDOWN.
    const Case cases[] = {{SDLK_F12, KMOD_NONE, WM_KEYDOWN, 0x7B},  {SDLK_KP_7, KMOD_NONE, WM_KEYDOWN, 0x67},
                          {SDLK_a, KMOD_LCTRL, WM_KEYDOWN, 'A'},     {SDLK_5, KMOD_LALT, WM_SYSKEYDOWN, '5'},
                          {SDLK_UP, KMOD_NONE, WM_KEYDOWN, 0x26},    {SDLK_PAGEDOWN, KMOD_NONE, WM_KEYDOWN, 0x22}};
    for (const Case& c : cases) {
        const auto down = messagesOf(keyEvent(SDL_KEYDOWN, c.key, c.mod));
        // Exactly one message: the characters of printable keys come from SDL's text events, and a
        // second one here would type them twice.
        ASSERT_EQ(down.size(), 1u) << c.key;
        EXPECT_EQ(down[0].message, c.message) << c.key;
        EXPECT_EQ(down[0].wParam, c.virtualKey) << c.key;
    }
    // Key messages carry the modifiers of their moment as key flags.
    EXPECT_EQ(messagesOf(keyEvent(SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT))[0].keyState, static_cast<int32_t>(MK_SHIFT));
    // Left and right keys share one flag, so right Ctrl with left Alt gives both MK_CONTROL and
    // MK_ALT.
    EXPECT_EQ(messagesOf(keyEvent(SDL_KEYDOWN, SDLK_5, KMOD_RCTRL | KMOD_LALT))[0].keyState,
              static_cast<int32_t>(MK_CONTROL | MK_ALT));
    const auto up = messagesOf(keyEvent(SDL_KEYUP, SDLK_F12));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].message, WM_KEYUP);
    // Keys of control characters bring their character message along.
    const auto tab = messagesOf(keyEvent(SDL_KEYDOWN, SDLK_TAB));
    // SDL sends no text event for Tab, so its character 9 has to follow the key message here.
    ASSERT_EQ(tab.size(), 2u);
    EXPECT_EQ(tab[1].message, WM_CHAR);
    EXPECT_EQ(tab[1].wParam, 9u);
    // A key without a mapping posts nothing at all.
    EXPECT_TRUE(messagesOf(keyEvent(SDL_KEYDOWN, SDLK_APPLICATION)).empty());
}

TEST(SdlInput, TextBecomesOneCharacterPerCodePointUpTo255) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The bytes C3 A9 decode to 3 * 64 + 41 = 233, which is 0xE9 and fits. The euro sign is
    // 0x20AC, above 255, and is dropped whole. FF can't start a UTF-8 sequence and must be skipped
    // alone, or the z would be lost. A letter from a to f right after \xFF would become part of
    // the escape.
    std::strcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xFFz");  // a, e acute, the euro sign, a broken byte, z
    const auto chars = messagesOf(e);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, static_cast<uintptr_t>('a'));
    EXPECT_EQ(chars[1].wParam, 0xE9u);
    EXPECT_EQ(chars[2].wParam, static_cast<uintptr_t>('z'));
    for (const Message& m : chars) EXPECT_EQ(m.message, WM_CHAR);
}

TEST(SdlInput, MouseButtonsDoubleClicksAndTheWheel) {
    auto down = messagesOf(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 30, 40));
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].message, WM_LBUTTONDOWN);
    // The position is packed with y in the high 16 bits and x in the low 16.
    EXPECT_EQ(down[0].lParam, (40 << 16) | 30);
    // The flags describe the state after the event: a press already includes its own button, and
    // the release below no longer does.
    EXPECT_EQ(down[0].wParam & MK_LBUTTON, MK_LBUTTON);
    const auto twice = messagesOf(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 30, 40));
    // The second press arrives as the double click message in place of a button down, not in
    // addition to it.
    EXPECT_EQ(twice[0].message, WM_LBUTTONDBLCLK);
    const auto rightTwice = messagesOf(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 1, 2));
    EXPECT_EQ(rightTwice[0].message, WM_RBUTTONDBLCLK);
    const auto up = messagesOf(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 1, 2));
    EXPECT_EQ(up[0].message, WM_RBUTTONUP);
    EXPECT_EQ(up[0].wParam & MK_RBUTTON, 0u);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    const auto notch = messagesOf(wheel);
    ASSERT_EQ(notch.size(), 1u);
    EXPECT_EQ(notch[0].message, WM_MOUSEWHEEL);
    // One notch down is -120, read here as an unsigned 16-bit value: 65536 - 120 = 65416.
    EXPECT_EQ((notch[0].wParam >> 16) & 0xFFFF, 65416u);
    wheel.wheel.y = 1;
    EXPECT_EQ((messagesOf(wheel)[0].wParam >> 16) & 0xFFFF, 120u);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 799;
    motion.motion.y = 599;
    EXPECT_EQ(messagesOf(motion)[0].lParam, (599 << 16) | 799);
}

// Losing the focus and being minimized both deactivate the application, and gaining it or being
// restored both activate it.
TEST(SdlInput, WindowEventsBecomeActivationPaintAndClose) {
    struct Case {
        Uint8 windowEvent;
        uint32_t message;
        uintptr_t wParam;
    };
    const Case cases[] = {{SDL_WINDOWEVENT_FOCUS_GAINED, WM_ACTIVATEAPP, 1}, {SDL_WINDOWEVENT_FOCUS_LOST, WM_ACTIVATEAPP, 0},
                          {SDL_WINDOWEVENT_MINIMIZED, WM_ACTIVATEAPP, 0},    {SDL_WINDOWEVENT_RESTORED, WM_ACTIVATEAPP, 1},
                          {SDL_WINDOWEVENT_EXPOSED, WM_PAINT, 0},            {SDL_WINDOWEVENT_CLOSE, WM_SYSCOMMAND, SC_CLOSE}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.windowEvent;
        bool repaint = false;
        const auto m = messagesOf(e, &repaint);
        ASSERT_EQ(m.size(), 1u) << int(c.windowEvent);
        EXPECT_EQ(m[0].message, c.message) << int(c.windowEvent);
        EXPECT_EQ(m[0].wParam, c.wParam) << int(c.windowEvent);
        // The return value of postEventMessages asks for a repaint, and of these events only the
        // exposed one may set it.
        EXPECT_EQ(repaint, c.windowEvent == SDL_WINDOWEVENT_EXPOSED);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Quitting carries the same SC_CLOSE as the window's close event.
    EXPECT_EQ(messagesOf(quit)[0].wParam, SC_CLOSE);
}

}  // namespace
