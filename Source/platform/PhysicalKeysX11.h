#pragma once

#include "platform/PhysicalKeys.h"

namespace kelvo
{
// The desktop's own key state, key map and keyboard focus, read through a
// display connection of its own (so it reads keys by where they stand, and
// follows a change of layout). Xlib is opened at run time, so nothing here links
// libX11. Nothing when the library cannot be loaded or no display opens.
std::unique_ptr<PhysicalKeyState> makeDesktopKeyState ();

// The same with Xlib looked for under the given library name.
std::unique_ptr<PhysicalKeyState> makeDesktopKeyStateFrom (const char* libraryName);
} // namespace kelvo
