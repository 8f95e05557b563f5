#pragma once

#include "ui/editor/CommonPagedSynthEditor.h"

namespace kelvo
{
class FMProcessor;

// Selects the FM instrument's page record at compile time; no code of its own.
struct FMEditorTraits
{
    using PageControls = InstrumentPageControls;
};

extern template class CommonSynthEditor<FMProcessor, FMEditorTraits>;
extern template class CommonPagedSynthEditor<FMProcessor, FMEditorTraits>;

// The instrument's editor: the paged editor for the FM processor.
class FMEditor : public CommonPagedSynthEditor<FMProcessor, FMEditorTraits>
{
public:
    explicit FMEditor (FMProcessor& owner);
};

// Makes every FMProcessor build this editor from then on; the program's entry
// point calls it before it creates the instrument.
void useFMEditorForEveryProcessor () noexcept;
} // namespace kelvo
