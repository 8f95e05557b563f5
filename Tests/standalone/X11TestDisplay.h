#pragma once

// A test's own view of the X display: finds top-level windows by class, reads
// their geometry and pixels, and plays the user's part (the close box) and the
// desktop's (dots per inch). Kept apart from JUCE, whose names clash with Xlib's.

#include <cstdint>
#include <string>

namespace kelvo::testing
{
struct X11WindowInfo
{
    std::uint64_t id = 0;
    int x = 0, y = 0, width = 0, height = 0; // the client area on the root window
    int frameLeft = 0, frameTop = 0;         // the window manager's frame, when there is one
    int frameRight = 0, frameBottom = 0;
    bool viewable = false;
};

class X11TestDisplay
{
public:
    X11TestDisplay ();
    ~X11TestDisplay ();
    bool isOpen () const noexcept { return display != nullptr; }

    // The first window (at any depth) whose WM_CLASS class is this; id 0 when none.
    X11WindowInfo findByClass (const std::string& windowClass);
    // The first viewable window titled so whose class is not the given one.
    X11WindowInfo findViewableByTitleExceptClass (const std::string& title, const std::string& notClass);
    X11WindowInfo describe (std::uint64_t window);

    // 0xRRGGBB of one pixel of a window, at window coordinates.
    std::uint32_t pixel (std::uint64_t window, int x, int y);

    // Sends WM_DELETE_WINDOW to the window, as its close box does.
    void sendDeleteWindow (std::uint64_t window);

    // The desktop's Xft.dpi setting (0 removes it).
    void setXftDpi (int dpi);

    struct WorkArea
    {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    WorkArea workArea ();

private:
    void* display = nullptr;
};
} // namespace kelvo::testing
