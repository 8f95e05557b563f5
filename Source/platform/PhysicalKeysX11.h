#pragma once

#include "platform/PhysicalKeys.h"

namespace kelvo
{
// The desktop's own key state and key map, read through a display connection
// of its own (so it sees keys whatever window has the focus, and follows a
// change of layout). Xlib is opened at run time, so nothing here links
// libX11. Nothing when the library cannot be loaded or no display opens.
std::unique_ptr<PhysicalKeyState> makeDesktopKeyState ();

// The same with Xlib looked for under the given library name.
std::unique_ptr<PhysicalKeyState> makeDesktopKeyStateFrom (const char* libraryName);
} // namespace kelvo
