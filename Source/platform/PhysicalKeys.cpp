#include "platform/PhysicalKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
namespace
{
struct FrameworkKeyState final : PhysicalKeyState
{
    void refresh () override {}
    bool isCharacterDown (char32_t character) const override
    {
        return juce::KeyPress::isKeyCurrentlyDown (static_cast<int> (character));
    }
};
} // namespace

std::unique_ptr<PhysicalKeyState> makeFrameworkKeyState ()
{
    return std::make_unique<FrameworkKeyState> ();
}
} // namespace kelvo
