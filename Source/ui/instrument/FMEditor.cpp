// The one translation unit that sees every member of the editor template and
// instantiates it for the FM instrument.

#include "ui/instrument/FMEditor.h"

#include "processor/FMProcessor.h"

#include "ui/editor/EditorHeaderMembers.h"
#include "ui/editor/EditorLayoutMembers.h"
#include "ui/editor/EditorLifecycleMembers.h"
#include "ui/editor/EditorMainPageMembers.h"
#include "ui/editor/EditorNavigationMembers.h"
#include "ui/editor/EditorPaintingMembers.h"
#include "ui/editor/EditorSettingsMembers.h"
#include "ui/editor/EditorTimerMembers.h"
#include "ui/editor/EditorToastMembers.h"
#include "ui/editor/EditorVisualizationMembers.h"
#include "ui/effects/editor/EffectsPageMembers.h"
#include "ui/presets/editor/PresetBrowserMembers.h"
#include "ui/sounddesign/editor/SoundDesignMembers.h"

namespace kelvo
{
// FMEditor.h declares both instantiations extern, so files that include it rely on the code
// generated here. An explicit instantiation covers only members whose definitions are visible at
// this point, so a new member header has to be included above.
template class CommonSynthEditor<FMProcessor, FMEditorTraits>;
template class CommonPagedSynthEditor<FMProcessor, FMEditorTraits>;

FMEditor::FMEditor (FMProcessor& owner) : CommonPagedSynthEditor<FMProcessor, FMEditorTraits> (owner) {}

void useFMEditorForEveryProcessor () noexcept
{
    // The function captures nothing, so it stays valid after this call returns. The new editor is
    // handed over as a plain pointer, and its receiver owns it.
    FMProcessor::setEditorFactory ([] (FMProcessor& processor) -> juce::AudioProcessorEditor*
                                   { return new FMEditor (processor); });
}
} // namespace kelvo
