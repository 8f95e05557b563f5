/*
 * Holds one process-wide editor factory, which the program installs before an editor is requested
 * and which createEditor consults at each request.
 */
#include "processor/FMProcessor.h"

#include <atomic>

namespace kelvo
{
namespace
{
std::atomic<FMProcessor::EditorFactory> editorFactory{nullptr};
}

void FMProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory.store (factory);
}

FMProcessor::EditorFactory FMProcessor::getEditorFactory () noexcept
{
    return editorFactory.load ();
}

juce::AudioProcessorEditor* FMProcessor::createEditor ()
{
    // A single load, so the pointer tested is the pointer called.
    if (auto factory = editorFactory.load ())
        return factory (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}
} // namespace kelvo
