#pragma once

// The effect chain page's editor members: inert stand-ins that keep the
// card list empty. Replaced by [C1].

#include "ui/editor/CommonPagedSynthEditor.h"

namespace kelvo
{
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::rebuildEffectCards ()
{
    effectGroups.clear ();
    resized ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::rebuildEffectsBypassBinding () {}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::updateEffectsBypassView ()
{
    resized ();
}
} // namespace kelvo
