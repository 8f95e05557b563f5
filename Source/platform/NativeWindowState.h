#pragma once

namespace kelvo
{
// Whether the window manager shows the top-level window with this native
// handle (the framework peer's getNativeHandle) maximised both ways. The
// framework reports only the full-screen state that it set itself; a window
// maximised from its title bar is seen only here. Message thread only.
bool isNativeWindowMaximised (void* nativeHandle);

// Where the window with this native handle is on the screen as the display
// has it now, in physical pixels, without the window manager's frame: what
// the framework reads when it hears of a move or resize. Empty when there is
// no such window. Message thread only.
struct NativeWindowArea
{
    int x = 0, y = 0, width = 0, height = 0;
};
NativeWindowArea getNativeWindowArea (void* nativeHandle);

// Asks the window manager to maximise the window both ways, or to restore it,
// as its title bar would. The change happens when the window manager gets to
// it; the request itself has reached the display when this returns. Message
// thread only.
void setNativeWindowMaximised (void* nativeHandle, bool maximised);

// Makes the framework read the window's events that already wait for it.
// The framework reads its display's events only when its connection has new
// data; events that a request of its own read in along with the reply (a
// window manager's resize arriving while the framework asked for a window's
// geometry from a timer) wait until the next event comes, so the window would
// keep a size it no longer has. A property change on the window is such an
// event, and the framework ignores it otherwise. Message thread only.
void wakeForWaitingWindowEvents (void* nativeHandle);
} // namespace kelvo
