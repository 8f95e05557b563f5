/*
 * Shows a small splash window through Xlib and waits for whatever ends it. connect has to come
 * first, because the other window calls work on the display connection it opens. create builds the
 * hidden window with its hints, colours and font, show maps it, and waitForEvent repaints it and
 * blocks until there is something to report. The wake signal is an eventfd polled beside the
 * display's socket, so another thread can end the wait without calling Xlib. destroy frees the
 * window's resources but keeps the connection for the destructor to close.
 */
#include "platform/NativeSplashWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kelvo
{
// Non-blocking, so neither raise nor drain can hold up its thread. If the call fails, fd is -1 and
// waitForEvent falls back to a timeout.
SplashWakeSignal::SplashWakeSignal () : fd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SplashWakeSignal::~SplashWakeSignal ()
{
    if (fd >= 0)
        ::close (fd);
}

void SplashWakeSignal::raise () noexcept
{
    if (fd < 0)
        return;
    // An eventfd takes exactly eight bytes and adds them to its counter. The counter stays
    // readable until drained, so a raise before the wait begins is not lost.
    const std::uint64_t one = 1;
    // A write that would overflow the counter fails, but then the descriptor is readable already
    // and the wake-up still arrives.
    [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
}

void SplashWakeSignal::drain () noexcept
{
    if (fd < 0)
        return;
    // One read returns the whole count and resets it, so three raises end in one wake-up. With
    // nothing raised the read fails at once.
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read (fd, &count, sizeof (count));
}

// Keeps the Xlib types out of the header. The window, gc and font live on the display connection
// and have to be freed while it is open; a window of 0 means there is none.
struct NativeSplashWindow::Impl
{
    Display* display = nullptr;
    ::Window window = 0;
    // Both atoms are set in create and compared in waitForEvent to recognise a close request.
    Atom deleteWindow = None;
    Atom protocols = None;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    unsigned long backgroundPixel = 0, inkPixel = 0;
    // Text and size are kept because every repaint needs them long after create has returned.
    std::string text;
    int width = 0, height = 0;

    unsigned long pixelFor (std::uint32_t rgb) const
    {
        XColor colour{};
        // Times 257 stretches 8 bits to 16 exactly: 0xff becomes 0xffff and 0x80 becomes 0x8080.
        colour.red = (unsigned short)(((rgb >> 16) & 0xff) * 257);
        colour.green = (unsigned short)(((rgb >> 8) & 0xff) * 257);
        colour.blue = (unsigned short)((rgb & 0xff) * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        const int screen = DefaultScreen (display);
        if (XAllocColor (display, DefaultColormap (display, screen), &colour) != 0)
            return colour.pixel;
        // When no colour can be allocated, text and background may both end up black.
        return BlackPixel (display, screen);
    }

    void paint ()
    {
        if (window == 0 || gc == nullptr)
            return;
        XSetForeground (display, gc, backgroundPixel);
        XFillRectangle (display, window, gc, 0, 0, (unsigned)width, (unsigned)height);
        XSetForeground (display, gc, inkPixel);
        const int length = (int)text.size ();
        int textWidth = 0, ascent = 0, descent = 0;
        if (font != nullptr)
        {
            textWidth = XTextWidth (font, text.c_str (), length);
            ascent = font->ascent;
            descent = font->descent;
        }
        // One line, centred both ways in the window.
        const int x = (width - textWidth) / 2;
        // XDrawString expects the baseline, not the top: a height of 140 with ascent 11 and
        // descent 3 gives 63 + 11 = 74.
        const int y = (height - (ascent + descent)) / 2 + ascent;
        XDrawString (display, window, gc, x, y, text.c_str (), length);
        XFlush (display);
    }

    // Sets the font on gc, so create has to make the gc first.
    void loadFont (double scale)
    {
        // The desktop's plain sans-serif at about 9 points, larger with the scale.
        const int pixels = (int)std::lround (13.0 * scale);
        // Scale 1 asks for 13 pixels, scale 1.5 for 20.
        const std::string sized = std::to_string (pixels);
        // Tried from the most to the least wanted; the last two ignore the scale and serve as
        // fallbacks.
        const std::string patterns[] = {
            "-*-dejavu sans-medium-r-normal--" + sized + "-*-*-*-*-*-iso10646-1",
            "-*-helvetica-medium-r-normal--" + sized + "-*-*-*-*-*-iso8859-1",
            "-misc-fixed-medium-r-normal--" + sized + "-*-*-*-*-*-iso8859-1",
            "-misc-fixed-medium-r-semicondensed--13-*-*-*-*-*-iso8859-1",
            "fixed",
        };
        // The assignment is part of the test, so font is null when every pattern fails. gc then
        // keeps its default font.
        for (const auto& pattern : patterns)
            if ((font = XLoadQueryFont (display, pattern.c_str ())) != nullptr)
                break;
        if (font != nullptr)
            XSetFont (display, gc, font->fid);
    }
};

NativeSplashWindow::NativeSplashWindow () : impl (new Impl) {}

NativeSplashWindow::~NativeSplashWindow ()
{
    // Has to run before XCloseDisplay, as it still sends requests over the connection.
    destroy ();
    if (impl->display != nullptr)
        XCloseDisplay (impl->display);
    delete impl;
}

bool NativeSplashWindow::connect ()
{
    // A second call keeps the open connection. The null name makes Xlib take the display from the
    // environment.
    if (impl->display == nullptr)
        impl->display = XOpenDisplay (nullptr);
    return impl->display != nullptr;
}

SplashWorkArea NativeSplashWindow::workArea () const
{
    SplashWorkArea area;
    auto* display = impl->display;
    if (display == nullptr)
        return area;
    const int screen = DefaultScreen (display);
    // The whole screen is the answer for every early return and failed check below.
    area.right = DisplayWidth (display, screen);
    area.bottom = DisplayHeight (display, screen);

    // True asks only for an existing atom: None means no client has ever named this property.
    const Atom workAreaAtom = XInternAtom (display, "_NET_WORKAREA", True);
    if (workAreaAtom == None)
        return area;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads the first four values only. The property holds x, y, width and height for each virtual
    // desktop, so this is the first desktop's area.
    if (XGetWindowProperty (display, RootWindow (display, screen), workAreaAtom, 0, 4, False, XA_CARDINAL, &actualType,
                            &actualFormat, &count, &remaining, &data) == Success &&
        data != nullptr)
    {
        if (actualType == XA_CARDINAL && actualFormat == 32 && count >= 4)
        {
            // Format-32 properties come back as longs, whatever their size.
            const auto* values = reinterpret_cast<const long*> (data);
            // Position and size become edges: 0, 27, 1920, 1053 gives right 1920 and bottom 1080.
            if (values[2] > 0 && values[3] > 0)
                area = {(int)values[0], (int)values[1], (int)(values[0] + values[2]), (int)(values[1] + values[3])};
        }
        // Outside the type check, since Xlib hands over memory for a property of another type too.
        XFree (data);
    }
    return area;
}

double NativeSplashWindow::dotsPerInchScale () const
{
    auto* display = impl->display;
    if (display == nullptr)
        return 1.0;
    // The string belongs to Xlib and must not be freed here.
    const char* resources = XResourceManagerString (display);
    if (resources == nullptr)
        return 1.0;
    XrmInitialize ();
    XrmDatabase database = XrmGetStringDatabase (resources);
    if (database == nullptr)
        return 1.0;
    double scale = 1.0;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource (database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
    {
        char* end = nullptr;
        const double dpi = std::strtod (value.addr, &end);
        // end equal to value.addr means no number was found. A setting of 144 gives 1.5; zero,
        // negative and infinite values leave 1.0.
        if (end != value.addr && std::isfinite (dpi) && dpi > 0.0)
            scale = dpi / 96.0;
    }
    // value.addr points into the database, so it can go only after the number has been read.
    XrmDestroyDatabase (database);
    return scale;
}

std::uint64_t NativeSplashWindow::create (const SplashLook& look, int x, int y, int width, int height)
{
    auto* display = impl->display;
    // One window at a time: a second create returns 0 until destroy has run.
    if (display == nullptr || impl->window != 0 || width <= 0 || height <= 0)
        return 0;
    const int screen = DefaultScreen (display);
    impl->backgroundPixel = impl->pixelFor (look.background);
    impl->inkPixel = impl->pixelFor (look.ink);
    impl->text = look.text;
    impl->width = width;
    impl->height = height;

    XSetWindowAttributes attributes{};
    // Lets the server fill the window itself before the first paint.
    attributes.background_pixel = impl->backgroundPixel;
    // Exposure events drive paint, and StructureNotifyMask brings the DestroyNotify that
    // waitForEvent reports as gone.
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    const ::Window window =
        XCreateWindow (display, RootWindow (display, screen), x, y, (unsigned)width, (unsigned)height, 0,
                       CopyFromParent, InputOutput, nullptr, CWBackPixel | CWEventMask, &attributes);
    if (window == 0)
        return 0;
    impl->window = window;

    XStoreName (display, window, look.title.c_str ());
    const Atom utf8 = XInternAtom (display, "UTF8_STRING", False);
    // XStoreName serves older window managers; this property carries the title as UTF-8. Format 8
    // makes the length a count of bytes.
    XChangeProperty (display, window, XInternAtom (display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (look.title.c_str ()), (int)look.title.size ());

    XClassHint classHint{};
    // XClassHint wants writable strings, hence the local copy, which XSetClassHint sends before it
    // goes out of scope.
    std::string className = look.windowClass;
    classHint.res_name = className.data ();
    classHint.res_class = className.data ();
    XSetClassHint (display, window, &classHint);

    // Fixed size where it was placed: not resizable by the window manager.
    if (XSizeHints* hints = XAllocSizeHints ())
    {
        // Equal minimum and maximum sizes make the size fixed; the position flags ask the window
        // manager to respect x and y.
        hints->flags = PPosition | USPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints (display, window, hints);
        XFree (hints);
    }

    // A title bar with a close box and nothing else (Motif hints, which the
    // common window managers honour): no minimise, maximise or resize.
    struct
    {
        // Xlib reads format-32 data as longs, so each of the five members has to be a long, and
        // the 5 below counts members, not bytes.
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    } motifHints{1ul | 2ul, 4ul | 32ul, 2ul | 8ul | 16ul, 0, 0};
    const Atom motifAtom = XInternAtom (display, "_MOTIF_WM_HINTS", False);
    XChangeProperty (display, window, motifAtom, motifAtom, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&motifHints), 5);

    impl->protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    impl->deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    // Announces that the program handles close requests itself. Without it a window manager would
    // typically cut the connection, and Xlib ends the process on that.
    XSetWMProtocols (display, window, &impl->deleteWindow, 1);

    impl->gc = XCreateGC (display, window, 0, nullptr);
    // The text follows the window's height: 140 pixels is scale 1, 210 pixels is 1.5.
    impl->loadFont ((double)height / 140.0);
    XFlush (display);
    return (std::uint64_t)window;
}

void NativeSplashWindow::show ()
{
    if (impl->window == 0)
        return;
    XMapRaised (impl->display, impl->window);
    // Xlib buffers requests; without the flush the window might not appear until a later call
    // sends them.
    XFlush (impl->display);
}

// Can be called repeatedly, as each handle is cleared once freed. The destructor relies on this
// after an explicit destroy.
void NativeSplashWindow::destroy ()
{
    auto* display = impl->display;
    if (display == nullptr)
        return;
    if (impl->font != nullptr)
    {
        XFreeFont (display, impl->font);
        impl->font = nullptr;
    }
    if (impl->gc != nullptr)
    {
        XFreeGC (display, impl->gc);
        impl->gc = nullptr;
    }
    if (impl->window != 0)
    {
        XDestroyWindow (display, impl->window);
        impl->window = 0;
    }
    // Waits until the server has handled the requests, so the window is really gone on return.
    // False keeps queued events.
    XSync (display, False);
}

bool NativeSplashWindow::exists () const noexcept
{
    return impl->window != 0;
}

NativeSplashWindow::Event NativeSplashWindow::waitForEvent (SplashWakeSignal& wake)
{
    auto* display = impl->display;
    if (display == nullptr || impl->window == 0)
        return Event::gone;
    for (;;)
    {
        // The queue has to be emptied before poll: Xlib may already have read events from the
        // socket, and poll would not report those.
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            // Skips events for other windows, such as leftovers from one destroyed earlier on this
            // connection.
            if (event.xany.window != impl->window)
                continue;
            switch (event.type)
            {
            case Expose:
                // count tells how many exposures still follow. paint redraws everything, so the
                // last of a series is enough.
                if (event.xexpose.count == 0)
                    impl->paint ();
                break;
            case ClientMessage:
                if (event.xclient.message_type == impl->protocols && event.xclient.format == 32 &&
                    (Atom)event.xclient.data.l[0] == impl->deleteWindow)
                    return Event::closeBox;
                break;
            case DestroyNotify:
                // Cleared so that destroy does not ask the server to destroy a window that no
                // longer exists.
                impl->window = 0;
                return Event::gone;
            default:
                break;
            }
        }

        pollfd fds[2] = {{ConnectionNumber (display), POLLIN, 0}, {wake.handle (), POLLIN, 0}};
        const nfds_t count = wake.isValid () ? 2 : 1;
        // Without a wake signal the loop still looks for a close request now and then.
        const int result = ::poll (fds, count, wake.isValid () ? -1 : 50);
        // An interrupted poll leaves both revents at zero, so it passes the checks below and
        // starts another round.
        if (result < 0 && errno != EINTR)
            return Event::gone;
        if (count == 2 && (fds[1].revents & POLLIN) != 0)
        {
            // Without draining, the next wait would return at once for the same raise.
            wake.drain ();
            return Event::wokenUp;
        }
        // Without a signal each quiet 50 ms counts as a wake-up, so the caller has to check for
        // itself whether there is a reason to stop.
        if (!wake.isValid () && result == 0)
            return Event::wokenUp;
        // The display connection broke. A wake-up in the same round is reported first.
        if ((fds[0].revents & (POLLERR | POLLHUP)) != 0)
            return Event::gone;
    }
}
} // namespace kelvo
