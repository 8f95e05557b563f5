#pragma once

// The physical up/down state of the keys that type given characters, read
// from the system independently of which window has the keyboard focus.

#include <memory>

namespace kelvo
{
class PhysicalKeyState
{
public:
    virtual ~PhysicalKeyState () = default;

    // Reads the state of every key once; the queries below answer from it.
    virtual void refresh () = 0;

    // Whether the key that types this character (lower case, Unicode code
    // point) is down. A character the layout cannot produce is not down.
    virtual bool isCharacterDown (char32_t character) const = 0;
};

// The desktop's own key map (a display connection of its own); without a
// display, the framework's key query.
std::unique_ptr<PhysicalKeyState> makePhysicalKeyState ();

// The framework's key query alone (no display connection of its own).
std::unique_ptr<PhysicalKeyState> makeFrameworkKeyState ();
} // namespace kelvo
