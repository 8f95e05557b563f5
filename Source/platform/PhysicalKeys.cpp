/*
 * Picks the source of key states: makePhysicalKeyState tries the installed factory and falls back
 * to JUCE's own key query when there is none or it returns null.
 */
#include "platform/PhysicalKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace kelvo
{
namespace
{
struct FrameworkKeyState final : PhysicalKeyState
{
    // Nothing to store here, as isKeyDown asks JUCE afresh each time.
    void refresh () override {}
    bool isKeyDown (const KeyPosition& key) const override
    {
        return key.character != 0 && juce::KeyPress::isKeyCurrentlyDown (static_cast<int> (key.character));
    }
    char32_t typedCharacter (const KeyPosition&, bool) const override { return 0; }
    bool refreshLayout () override { return false; }
    Focus focusOfWindow (void*) override { return Focus::unknown; }
};

std::atomic<PhysicalKeyStateFactory> installedFactory{nullptr};
} // namespace

std::unique_ptr<PhysicalKeyState> makeFrameworkKeyState ()
{
    return std::make_unique<FrameworkKeyState> ();
}

void setPhysicalKeyStateFactory (PhysicalKeyStateFactory factory)
{
    installedFactory.store (factory);
}

std::unique_ptr<PhysicalKeyState> makePhysicalKeyState ()
{
    // Loaded once, so the pointer tested is the one called even if another thread stores a new one
    // in between.
    if (const auto factory = installedFactory.load ())
        if (auto state = factory ())
            return state;
    return makeFrameworkKeyState ();
}
} // namespace kelvo
