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
    // Shutdown deletes in reverse order of creation, so everything the
    // holder's destructor touches is made before the holder: the desktop,
    // which owns the default look-and-feel, and the typeface and glyph caches
    // that clearing the cache uses. A plug-in's first editor can be the first
    // thing in the process to use fonts; made after the holder, those caches
    // would be gone when it hands the default back, and clearing them then
    // would make new ones that nothing deletes.
    if (getInstanceWithoutCreating() == nullptr)
    {
        juce::Desktop::getInstance();
        juce::Typeface::clearTypefaceCache();
    }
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
