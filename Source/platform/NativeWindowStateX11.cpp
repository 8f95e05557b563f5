/*
 * Reads and changes a top-level window's state over a second display connection shared by all four
 * functions. Each turns the handle back into a window ID and gives up quietly, with false, an
 * empty area or no action, when the display did not open or the ID is 0. The two queries wait for
 * the display's reply, while a maximise request is only a message that the window manager acts on
 * in its own time.
 */
#include "platform/NativeWindowState.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>

namespace kelvo
{
namespace
{
// A connection of our own for reading window properties: the framework's is
// private to it. Opened on first use, kept until the program ends.
Display* propertyDisplay ()
{
    // A failed open is kept as well: the static is set once, so a null display stays null and
    // later calls do not try again.
    static Display* display = XOpenDisplay (nullptr);
    return display;
}
} // namespace

bool isNativeWindowMaximised (void* nativeHandle)
{
    auto* display = propertyDisplay ();
    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeHandle);
    if (display == nullptr || window == 0)
        return false;
    // With True an atom is looked up but not created; if one of these names does not exist yet, no
    // window can carry that state.
    const Atom stateAtom = XInternAtom (display, "_NET_WM_STATE", True);
    const Atom vertical = XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", True);
    const Atom horizontal = XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", True);
    if (stateAtom == None || vertical == None || horizontal == None)
        return false;

    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool hasVertical = false, hasHorizontal = false;
    if (XGetWindowProperty (display, window, stateAtom, 0, 64, False, XA_ATOM, &actualType, &actualFormat, &count,
                            &remaining, &data) == Success &&
        data != nullptr)
    {
        if (actualType == XA_ATOM && actualFormat == 32)
        {
            // Xlib returns format 32 items as an array of long, 8 bytes each on 64-bit Linux, so
            // they must be read as Atom and not as a 32-bit type.
            const auto* atoms = reinterpret_cast<const Atom*> (data);
            for (unsigned long i = 0; i < count; ++i)
            {
                hasVertical = hasVertical || atoms[i] == vertical;
                hasHorizontal = hasHorizontal || atoms[i] == horizontal;
            }
        }
        XFree (data);
    }
    return hasVertical && hasHorizontal;
}

NativeWindowArea getNativeWindowArea (void* nativeHandle)
{
    auto* display = propertyDisplay ();
    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeHandle);
    if (display == nullptr || window == 0)
        return {};
    ::Window root = 0, child = 0;
    int x = 0, y = 0, screenX = 0, screenY = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // XGetGeometry gives x and y relative to the parent, which may be the window manager's frame,
    // so the window's own corner (0, 0) is translated to the root instead. With a frame at (100,
    // 50) and the window at (4, 30) inside it, the result is (104, 80).
    if (XGetGeometry (display, window, &root, &x, &y, &width, &height, &border, &depth) == 0 ||
        XTranslateCoordinates (display, window, root, 0, 0, &screenX, &screenY, &child) == 0)
        return {};
    return {screenX, screenY, (int)width, (int)height};
}

void setNativeWindowMaximised (void* nativeHandle, bool maximised)
{
    auto* display = propertyDisplay ();
    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeHandle);
    if (display == nullptr || window == 0)
        return;
    const Atom stateAtom = XInternAtom (display, "_NET_WM_STATE", False);
    const Atom vertical = XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = stateAtom;
    event.xclient.format = 32;
    constexpr long removeState = 0, addState = 1, fromAnApplication = 1;
    event.xclient.data.l[0] = maximised ? addState : removeState;
    // Both directions travel in one message, so they change together.
    event.xclient.data.l[1] = (long)vertical;
    event.xclient.data.l[2] = (long)horizontal;
    event.xclient.data.l[3] = fromAnApplication;
    XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Processed by the display before the framework's next request on its own
    // connection, so the window manager sees the two in this order.
    XSync (display, False);
}

void wakeForWaitingWindowEvents (void* nativeHandle)
{
    auto* display = propertyDisplay ();
    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeHandle);
    if (display == nullptr || window == 0)
        return;
    // Appending nothing changes no value but still tells the window's owner.
    const Atom wake = XInternAtom (display, "_KELVO_WAKE", False);
    XChangeProperty (display, window, wake, XA_ATOM, 32, PropModeAppend, nullptr, 0);
    // Sends the request off without waiting for the display to process it, unlike XSync.
    XFlush (display);
}
} // namespace kelvo
