#pragma once

#include "platform/PhysicalKeys.h"

namespace kelvo
{
// The desktop's own key state and key map, read through a display connection
// of its own (so it sees keys whatever window has the focus, and follows a
// change of layout). Nothing when there is no display.
std::unique_ptr<PhysicalKeyState> makeDesktopKeyState ();
} // namespace kelvo
