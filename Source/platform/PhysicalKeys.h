#pragma once

// The physical up/down state of the keys of the main block, read from the
// system by where the keys stand, what each of them types on the player's
// current layout, and whether the keyboard focus is in the program's window
// (keys typed into another program are not the instrument's).

#include <memory>

namespace kelvo
{
// A key of the main block by where it stands, whatever the layout prints on
// it: the row (0 the digit row, 1 the row below it, 2 the home row, 3 the row
// below that) and the column (1 for the row's first character key, at the left
// end). `character` is what the key types on the layout the instrument's key
// table was drawn for; it is used where the desktop's key map cannot be read.
struct KeyPosition
{
    int row = 0;
    int column = 0;
    char32_t character = 0;
};

class PhysicalKeyState
{
public:
    virtual ~PhysicalKeyState () = default;

    // Reads the state of every key once; isKeyDown answers from it.
    virtual void refresh () = 0;

    virtual bool isKeyDown (const KeyPosition& key) const = 0;

    // What the key types on the current layout, without (or with) Shift, as a
    // Unicode code point; 0 when it types no character or the map is unknown.
    virtual char32_t typedCharacter (const KeyPosition& key, bool shifted) const = 0;

    // Re-reads the key map when the layout changed since the last call;
    // returns whether it did.
    virtual bool refreshLayout () = 0;

    // Whether the desktop's keyboard focus is in the top-level window that
    // holds the window with this native handle (a framework peer's; null for
    // none): that window itself, the window manager's frame around it, a
    // host's window it is embedded in, or any window inside the same
    // top-level window. `unknown` when this key state cannot tell; the caller
    // then asks the framework.
    enum class Focus
    {
        inside,
        elsewhere,
        unknown
    };
    virtual Focus focusOfWindow (void* nativeHandle) = 0;
};

// The key state of the program's choice (setPhysicalKeyStateFactory), or the
// framework's key query when the program chose none.
std::unique_ptr<PhysicalKeyState> makePhysicalKeyState ();

// The framework's key query alone: it knows only the keys of the program's
// own windows while they have the focus, and no layout, so it tests the key
// that types the position's character.
std::unique_ptr<PhysicalKeyState> makeFrameworkKeyState ();

// The instrument's entry point (the same for the plug-in and the standalone
// program) installs the desktop's reader here as it creates the instrument; a
// factory that returns nothing leaves the framework's query in place.
using PhysicalKeyStateFactory = std::unique_ptr<PhysicalKeyState> (*) ();
void setPhysicalKeyStateFactory (PhysicalKeyStateFactory factory);
} // namespace kelvo
