#include "platform/PhysicalKeys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace kelvo
{
namespace
{
// Xlib is kept away from the framework's headers: its macros (Bool, None,
// Status …) collide with names there.
struct X11KeyState final : PhysicalKeyState
{
    explicit X11KeyState (Display* d) : display (d) { std::memset (keys, 0, sizeof (keys)); }
    ~X11KeyState () override { XCloseDisplay (display); }

    void refresh () override { XQueryKeymap (display, keys); }

    bool isCharacterDown (char32_t character) const override
    {
        if (character == 0)
            return false;
        // Latin-1 characters are their own keysyms; every other code point
        // has the Unicode keysym 0x01000000 + code point.
        const KeySym sym = character < 0x100 ? static_cast<KeySym> (character)
                                             : static_cast<KeySym> (0x01000000u | character);
        const KeyCode code = XKeysymToKeycode (display, sym);
        if (code == 0)
            return false;
        return (static_cast<unsigned char> (keys[code >> 3]) & (1u << (code & 7))) != 0;
    }

    Display* display;
    char keys[32];
};
} // namespace

std::unique_ptr<PhysicalKeyState> makePhysicalKeyState ()
{
    if (Display* display = XOpenDisplay (nullptr))
        return std::make_unique<X11KeyState> (display);
    return makeFrameworkKeyState ();
}
} // namespace kelvo
