// The one translation unit that sees every member of the editor template and
// instantiates it for the FM instrument.

#include "ui/editor/FMEditor.h"

#include "fm/FMProcessor.h"

#include "ui/editor/EditorHeaderMembers.h"
#include "ui/editor/EditorLayoutMembers.h"
#include "ui/editor/EditorLifecycleMembers.h"
#include "ui/editor/EditorNavigationMembers.h"
#include "ui/editor/EditorPaintingMembers.h"
#include "ui/editor/EditorTimerMembers.h"
#include "ui/editor/EditorToastMembers.h"
#include "ui/effects/EffectsPageMembers.h"
#include "ui/presets/PresetBrowserMembers.h"
#include "ui/sounddesign/SoundDesignMembers.h"

namespace kelvo
{
template class CommonSynthEditor<FMProcessor, FMEditorTraits>;
template class CommonPagedSynthEditor<FMProcessor, FMEditorTraits>;

FMEditor::FMEditor (FMProcessor& owner) : CommonPagedSynthEditor<FMProcessor, FMEditorTraits> (owner) {}
} // namespace kelvo
