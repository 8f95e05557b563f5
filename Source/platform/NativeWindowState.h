#pragma once

namespace kelvo
{
// Whether the window manager shows the top-level window with this native
// handle (the framework peer's getNativeHandle) maximised both ways. The
// framework reports only the full-screen state that it set itself; a window
// maximised from its title bar is seen only here. Message thread only.
bool isNativeWindowMaximised (void* nativeHandle);

// Asks the window manager to maximise the window both ways, or to restore it,
// as its title bar would. The change happens when the window manager gets to
// it; the request itself has reached the display when this returns. Message
// thread only.
void setNativeWindowMaximised (void* nativeHandle, bool maximised);
} // namespace kelvo
