#include "ui/widgets/ProgramTypeface.h"

#include <BinaryData.h>

namespace kelvo
{
JUCE_IMPLEMENT_SINGLETON (ProgramTypeface)

ProgramTypeface::ProgramTypeface()
    : typeface (juce::Typeface::createSystemTypefaceFor (KelvoBinaryData::InterExtraBold_otf,
                                                        static_cast<size_t> (KelvoBinaryData::InterExtraBold_otfSize)))
{
}

ProgramTypeface::~ProgramTypeface()
{
    // Hand the default back to the system font before the typeface goes, so
    // nothing draws with a released face during the rest of the shutdown.
    if (madeDefault)
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
    clearSingletonInstance();
}

juce::Typeface::Ptr ProgramTypeface::get()
{
    // The desktop owns the default look-and-feel. Making it before the holder
    // means shutdown, which deletes in reverse order of creation, releases the
    // holder while that look-and-feel still exists.
    juce::Desktop::getInstance();
    return getInstance()->typeface;
}

void ProgramTypeface::makeDefault()
{
    auto tf = get();
    if (tf == nullptr)
        return;

    auto* holder = getInstance();
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    if (! holder->madeDefault || lookAndFeel.getTypefaceForFont (juce::Font()) != tf)
    {
        lookAndFeel.setDefaultSansSerifTypeface (tf);
        juce::Typeface::clearTypefaceCache();
        holder->madeDefault = true;
    }
}
} // namespace kelvo
