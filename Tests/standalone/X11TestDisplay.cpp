/*
 * Questions the X server over a connection of its own and sends it the few requests the tests
 * need. A lookup walks the window tree from the root, and the id it finds goes through describe,
 * which turns it into geometry, map state and frame widths. Since windows can vanish between two
 * requests, failed queries become empty results, and one error handler, shared by the whole
 * process, swallows the errors such windows raise. The requests that change something flush or
 * sync before they return, so that they don't wait in Xlib's buffer.
 */
#include "standalone/X11TestDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>

namespace kelvo::testing
{
namespace
{
Display* dpy (void* d)
{
    return static_cast<Display*> (d);
}

// Gives the class part of WM_CLASS, or an empty string when the window has none or is gone. Xlib
// allocates both strings of the hint separately, so the class is copied first and then each is
// freed.
std::string classOf (Display* display, ::Window window)
{
    XClassHint hint{};
    if (XGetClassHint (display, window, &hint) == 0)
        return {};
    std::string result = hint.res_class != nullptr ? hint.res_class : "";
    if (hint.res_name != nullptr)
        XFree (hint.res_name);
    if (hint.res_class != nullptr)
        XFree (hint.res_class);
    return result;
}

std::string titleOf (Display* display, ::Window window)
{
    char* name = nullptr;
    if (XFetchName (display, window, &name) == 0 || name == nullptr)
        return {};
    std::string result = name;
    XFree (name);
    return result;
}

::Window search (Display* display, ::Window from, const std::function<bool (::Window)>& matches)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished during the walk counts as having no match below it, and the search
    // goes on with its siblings.
    if (XQueryTree (display, from, &root, &parent, &children, &count) == 0)
        return 0;
    ::Window found = 0;
    // Every child is tested before any is descended into, so a match at this level wins over one
    // deeper down. The starting window itself is not tested.
    for (unsigned int i = 0; i < count && found == 0; ++i)
        if (matches (children[i]))
            found = children[i];
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = search (display, children[i], matches);
    if (children != nullptr)
        XFree (children);
    return found;
}

// The tests walk and question windows that the program and the window manager
// create and destroy at the same time: a window gone between the listing and
// the question is a normal answer, not a reason for Xlib to end the process.
XErrorHandler previousErrorHandler = nullptr;

// Errors other than a missing window or drawable go on to the handler that was there before, so
// real mistakes still show.
int ignoreVanishedWindows (Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        return 0;
    return previousErrorHandler != nullptr ? previousErrorHandler (display, error) : 0;
}
} // namespace

X11TestDisplay::X11TestDisplay () : display (XOpenDisplay (nullptr))
{
    // The static runs this once per process. Installing a second time would store this handler as
    // its own predecessor, and the next unrelated error would recurse without end.
    static const bool installed = []
    {
        previousErrorHandler = XSetErrorHandler (ignoreVanishedWindows);
        return true;
    }();
    (void)installed;
}

X11TestDisplay::~X11TestDisplay ()
{
    if (display != nullptr)
        XCloseDisplay (dpy (display));
}

X11WindowInfo X11TestDisplay::describe (std::uint64_t window)
{
    X11WindowInfo info;
    auto* d = dpy (display);
    XWindowAttributes attributes{};
    // An id of 0, which a search without a match yields, gives back the info with its id not
    // filled in.
    if (window == 0 || XGetWindowAttributes (d, (::Window)window, &attributes) == 0)
        return info;
    info.id = window;
    info.width = attributes.width;
    info.height = attributes.height;
    info.viewable = attributes.map_state == IsViewable;
    ::Window child = 0;
    // A window manager may put the window inside a frame, which makes the position in its
    // attributes relative to that frame. Translating its own corner to the root gives the place on
    // the screen.
    XTranslateCoordinates (d, (::Window)window, DefaultRootWindow (d), 0, 0, &info.x, &info.y, &child);

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom extents = XInternAtom (d, "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty (d, (::Window)window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &remaining,
                            &data) == Success &&
        data != nullptr)
    {
        if (count == 4)
        {
            // Xlib hands over 32-bit property items as an array of long, even where long has 64
            // bits. The order is left, right, top, bottom.
            const auto* values = reinterpret_cast<const long*> (data);
            info.frameLeft = (int)values[0];
            info.frameRight = (int)values[1];
            info.frameTop = (int)values[2];
            info.frameBottom = (int)values[3];
        }
        XFree (data);
    }
    return info;
}

X11WindowInfo X11TestDisplay::findByClass (const std::string& windowClass)
{
    auto* d = dpy (display);
    XSync (d, False);
    const ::Window found =
        search (d, DefaultRootWindow (d), [&] (::Window w) { return classOf (d, w) == windowClass; });
    return describe (found);
}

X11WindowInfo X11TestDisplay::findViewableByTitleExceptClass (const std::string& title, const std::string& notClass)
{
    auto* d = dpy (display);
    XSync (d, False);
    const ::Window found =
        search (d, DefaultRootWindow (d),
                [&] (::Window w)
                {
                    if (titleOf (d, w) != title || classOf (d, w) == notClass)
                        return false;
                    XWindowAttributes attributes{};
                    return XGetWindowAttributes (d, w, &attributes) != 0 && attributes.map_state == IsViewable;
                });
    return describe (found);
}

std::uint32_t X11TestDisplay::pixel (std::uint64_t window, int x, int y)
{
    auto* d = dpy (display);
    // The point is relative to the window and must lie inside it while it is viewable; otherwise
    // the server answers BadMatch, which the handler above passes on.
    XImage* image = XGetImage (d, (::Window)window, x, y, 1, 1, AllPlanes, ZPixmap);
    // No real colour equals this value, as colours fill only the lower 24 bits.
    if (image == nullptr)
        return 0xffffffffu;
    const unsigned long value = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    XColor colour{};
    colour.pixel = value;
    XQueryColor (d, DefaultColormap (d, DefaultScreen (d)), &colour);
    // Channels come back with 16 bits each and the high byte is kept: red 0x1919, green 0x1e1e and
    // blue 0x2121 give 0x191e21.
    return ((std::uint32_t) (colour.red >> 8) << 16) | ((std::uint32_t) (colour.green >> 8) << 8) |
           (std::uint32_t) (colour.blue >> 8);
}

void X11TestDisplay::sendDeleteWindow (std::uint64_t window)
{
    auto* d = dpy (display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window)window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // This is the message a window manager sends for its close button: the program owning the
    // window decides what to do, so callers have to wait for the effect.
    XSendEvent (d, (::Window)window, False, NoEventMask, &event);
    XFlush (d);
}

void X11TestDisplay::setXftDpi (int dpi)
{
    auto* d = dpy (display);
    const ::Window root = DefaultRootWindow (d);
    // The property is removed or replaced as a whole, so other resources held in it go too. A dpi
    // of 120 leaves just the line "Xft.dpi:", a tab and 120.
    if (dpi <= 0)
        XDeleteProperty (d, root, XA_RESOURCE_MANAGER);
    else
    {
        const std::string resources = "Xft.dpi:\t" + std::to_string (dpi) + "\n";
        XChangeProperty (d, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (resources.c_str ()), (int)resources.size ());
    }
    // Waits until the server has the change, so that a connection opened next already reads it.
    XSync (d, False);
}

X11TestDisplay::WorkArea X11TestDisplay::workArea ()
{
    auto* d = dpy (display);
    // The whole screen stands in when no work area is published.
    WorkArea area{0, 0, DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d))};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom (d, "_NET_WORKAREA", False);
    if (XGetWindowProperty (d, DefaultRootWindow (d), atom, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                            &remaining, &data) == Success &&
        data != nullptr)
    {
        if (count == 4)
        {
            const auto* v = reinterpret_cast<const long*> (data);
            // The property holds x, y, width and height, of which the first desktop's four are
            // read: 0, 24, 1280, 1000 becomes left 0, top 24, right 1280, bottom 1024.
            area = {(int)v[0], (int)v[1], (int)(v[0] + v[2]), (int)(v[1] + v[3])};
        }
        XFree (data);
    }
    return area;
}
} // namespace kelvo::testing
