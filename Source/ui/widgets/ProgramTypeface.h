#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// Holds the instrument's embedded typeface (Inter ExtraBold). It is created on
// first use and released when JUCE shuts down, before the font machinery it
// depends on goes away; a function-local static would outlive it.
class ProgramTypeface : private juce::DeletedAtShutdown
{
public:
    ~ProgramTypeface() override;

    // The typeface; null only when the embedded data cannot be read as a font.
    static juce::Typeface::Ptr get();

    // Makes the typeface the default sans-serif typeface of JUCE's default
    // look-and-feel, clearing JUCE's typeface cache when that changes it.
    static void makeDefault();

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ProgramTypeface)

private:
    ProgramTypeface();

    juce::Typeface::Ptr typeface;
    bool madeDefault = false;
};
} // namespace kelvo
