#pragma once

namespace kelvo
{
// Whether the window manager shows the top-level window with this native
// handle (the framework peer's getNativeHandle) maximised both ways. The
// framework reports only the full-screen state that it set itself; a window
// maximised from its title bar is seen only here. Message thread only.
bool isNativeWindowMaximised (void* nativeHandle);
} // namespace kelvo
