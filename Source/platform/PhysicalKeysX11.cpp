#include "platform/PhysicalKeysX11.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kelvo
{
namespace
{
// The X key code of a position in the main block. Key codes name the keys,
// not what they type: the first character key of the digit row is code 10,
// of the rows below it 24, 38 and 52, and each row runs on by one per column.
int keyCodeOf (const KeyPosition& key)
{
    static constexpr int firstCode[4] = {10, 24, 38, 52};
    if (key.row < 0 || key.row > 3 || key.column < 1 || key.column > 12)
        return 0;
    return firstCode[key.row] + key.column - 1;
}

// The character a key symbol types: Latin-1 symbols are their own code
// points, Unicode symbols carry theirs, and a dead key shows the accent it
// adds. Other symbols (function keys, older non-Latin sets) give 0.
char32_t characterOfKeySym (KeySym sym)
{
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff))
        return static_cast<char32_t> (sym);
    if ((sym & 0xff000000ul) == 0x01000000ul)
        return static_cast<char32_t> (sym & 0x00fffffful);
    switch (sym)
    {
    case 0xfe50:
        return U'`'; // dead grave
    case 0xfe51:
        return 0xb4; // dead acute
    case 0xfe52:
        return U'^'; // dead circumflex
    case 0xfe53:
        return U'~'; // dead tilde
    case 0xfe57:
        return 0xa8; // dead diaeresis
    case 0xfe58:
        return 0xb0; // dead ring above
    default:
        return 0;
    }
}

// The few Xlib functions the key state calls, looked up in the library at
// run time: the plug-in's module links no libX11 (the host may have none, or
// another one), so the library is opened by name when the reader starts.
// The Xkb accessors used below (XkbKeyNumGroups …) are macros on the map's
// structures and need no lookup.
struct Xlib
{
    ~Xlib ()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    // False when the library or any of the functions is missing.
    bool load (const char* libraryName)
    {
        handle = dlopen (libraryName, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return false;
        return find (openDisplay, "XOpenDisplay") && find (closeDisplay, "XCloseDisplay") &&
               find (queryKeymap, "XQueryKeymap") && find (pending, "XPending") && find (nextEvent, "XNextEvent") &&
               find (queryExtension, "XkbQueryExtension") && find (selectEvents, "XkbSelectEvents") &&
               find (selectEventDetails, "XkbSelectEventDetails") && find (getState, "XkbGetState") &&
               find (getMap, "XkbGetMap") && find (freeKeyboard, "XkbFreeKeyboard") &&
               find (getInputFocus, "XGetInputFocus") && find (queryTree, "XQueryTree") &&
               find (queryPointer, "XQueryPointer") && find (free, "XFree");
    }

    template <typename Function> bool find (Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (dlsym (handle, name));
        return function != nullptr;
    }

    void* handle = nullptr;
    decltype (&::XOpenDisplay) openDisplay = nullptr;
    decltype (&::XCloseDisplay) closeDisplay = nullptr;
    decltype (&::XQueryKeymap) queryKeymap = nullptr;
    decltype (&::XPending) pending = nullptr;
    decltype (&::XNextEvent) nextEvent = nullptr;
    decltype (&::XkbQueryExtension) queryExtension = nullptr;
    decltype (&::XkbSelectEvents) selectEvents = nullptr;
    decltype (&::XkbSelectEventDetails) selectEventDetails = nullptr;
    decltype (&::XkbGetState) getState = nullptr;
    decltype (&::XkbGetMap) getMap = nullptr;
    decltype (&::XkbFreeKeyboard) freeKeyboard = nullptr;
    decltype (&::XGetInputFocus) getInputFocus = nullptr;
    decltype (&::XQueryTree) queryTree = nullptr;
    decltype (&::XQueryPointer) queryPointer = nullptr;
    decltype (&::XFree) free = nullptr;
};

// Xlib is kept away from the framework's headers: its macros (Bool, None,
// Status …) collide with names there.
struct X11KeyState final : PhysicalKeyState
{
    X11KeyState (std::unique_ptr<Xlib> library, Display* d) : x (std::move (library)), display (d)
    {
        std::memset (keys, 0, sizeof (keys));
        int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        haveXkb = x->queryExtension (display, &opcode, &event, &error, &major, &minor) != 0;
        if (haveXkb)
        {
            // A new layout (setxkbmap, a desktop's layout switcher) or a
            // switch between the groups of a multi-layout map arrives as an
            // event on this connection; nothing else is asked for.
            const unsigned long mapMask = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
            x->selectEvents (display, XkbUseCoreKbd, mapMask, mapMask);
            x->selectEventDetails (display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
        }
        readLayout ();
    }

    ~X11KeyState () override { x->closeDisplay (display); }

    void refresh () override { x->queryKeymap (display, keys); }

    bool isKeyDown (const KeyPosition& key) const override
    {
        const int code = keyCodeOf (key);
        if (code <= 0 || code > 255)
            return false;
        return (static_cast<unsigned char> (keys[code >> 3]) & (1u << (code & 7))) != 0;
    }

    char32_t typedCharacter (const KeyPosition& key, bool shifted) const override
    {
        const int code = keyCodeOf (key);
        if (code <= 0 || code > 255)
            return 0;
        return typed[(size_t)code][shifted ? 1 : 0];
    }

    bool refreshLayout () override
    {
        bool changed = false;
        while (x->pending (display) > 0)
        {
            XEvent event;
            x->nextEvent (display, &event);
            changed = true;
        }
        if (changed)
            readLayout ();
        return changed;
    }

    Focus focusOfWindow (void* nativeHandle) override
    {
        const auto ours = (::Window) reinterpret_cast<std::uintptr_t> (nativeHandle);
        if (ours == 0)
            return Focus::elsewhere;
        ::Window focus = 0;
        int revertTo = 0;
        x->getInputFocus (display, &focus, &revertTo);
        if (focus == ours)
            return Focus::inside;
        if (focus == None)
            return Focus::elsewhere;
        // The answer stands until the focus moves; it is worked out afresh
        // now and then, as a host or window manager can move the window into
        // another one meanwhile.
        if (focus == lastFocus && ours == lastWindow && ++answersSinceWalk < walkEvery)
            return lastAnswer;
        lastFocus = focus;
        lastWindow = ours;
        answersSinceWalk = 0;
        lastAnswer = focusBetween (focus, ours);
        return lastAnswer;
    }

    // The focus window against the program's own, from the display's window
    // tree: inside when the focus is on the line from the program's window up
    // to the root (the window, a host's window around it, the frame), or
    // anywhere else below the same child of the root.
    Focus focusBetween (::Window focus, ::Window ours)
    {
        const ::Window root = DefaultRootWindow (display);
        ::Window ourTop = 0;
        for (::Window w = ours; w != 0 && w != root;)
        {
            if (w == focus)
                return Focus::inside;
            ourTop = w;
            w = parentOf (w);
        }
        if (ourTop == 0)
            return Focus::unknown;
        if (focus == PointerRoot)
        {
            // The keys go to the window under the pointer.
            ::Window rootUnder = 0, child = 0;
            int rootX = 0, rootY = 0, winX = 0, winY = 0;
            unsigned int mask = 0;
            if (x->queryPointer (display, root, &rootUnder, &child, &rootX, &rootY, &winX, &winY, &mask) == 0)
                return Focus::elsewhere;
            return child == ourTop ? Focus::inside : Focus::elsewhere;
        }
        ::Window focusTop = 0;
        for (::Window w = focus; w != 0 && w != root; w = parentOf (w))
            focusTop = w;
        return focusTop == ourTop ? Focus::inside : Focus::elsewhere;
    }

    // The parent of a window; 0 when the display no longer knows the window
    // (it closed meanwhile).
    ::Window parentOf (::Window w)
    {
        ::Window rootOfTree = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x->queryTree (display, w, &rootOfTree, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            x->free (children);
        return parent;
    }

    void readLayout ()
    {
        for (auto& pair : typed)
            pair = {0, 0};
        if (!haveXkb)
            return;
        XkbStateRec state{};
        x->getState (display, XkbUseCoreKbd, &state);
        XkbDescPtr map = x->getMap (display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
        if (map == nullptr)
            return;
        for (int code = map->min_key_code; code <= map->max_key_code && code < 256; ++code)
        {
            const int groups = XkbKeyNumGroups (map, code);
            if (groups == 0)
                continue;
            // A group beyond the key's own groups wraps round, as the server does.
            const int group = state.group % groups;
            const int width = XkbKeyGroupWidth (map, code, group);
            for (int level = 0; level < 2 && level < width; ++level)
                typed[(size_t)code][(size_t)level] = characterOfKeySym (XkbKeySymEntry (map, code, level, group));
        }
        x->freeKeyboard (map, 0, True);
    }

    std::unique_ptr<Xlib> x; // let go of only after the destructor closed the display
    Display* display;
    bool haveXkb = false;
    char keys[32];
    std::array<std::array<char32_t, 2>, 256> typed{};
    ::Window lastFocus = 0, lastWindow = 0;
    Focus lastAnswer = Focus::elsewhere;
    int answersSinceWalk = 0;
    static constexpr int walkEvery = 30;
};
} // namespace

std::unique_ptr<PhysicalKeyState> makeDesktopKeyStateFrom (const char* libraryName)
{
    auto library = std::make_unique<Xlib> ();
    if (!library->load (libraryName))
        return nullptr;
    if (Display* display = library->openDisplay (nullptr))
        return std::make_unique<X11KeyState> (std::move (library), display);
    return nullptr;
}

std::unique_ptr<PhysicalKeyState> makeDesktopKeyState ()
{
    return makeDesktopKeyStateFrom ("libX11.so.6");
}
} // namespace kelvo
