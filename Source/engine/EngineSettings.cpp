#include "engine/EngineSettings.h"

#include <algorithm>

namespace kelvo
{
EngineSettings::EngineSettings ()
{
    for (int slot = 0; slot < modulationSlotCount; ++slot)
    {
        pressureFlag[slot] = false;
        slideFlag[slot] = false;
        velocityFlag[slot] = false;
        slotTarget[slot] = 100.0f;
        slotActive[slot] = false;
        slotBase[slot] = 0.0f;
    }

    // Vibrato answers to pressure until the first snapshot says otherwise; the
    // transpose slots start at an octave of range.
    pressureFlag[vibratoSlot] = true;
    slotTarget[bendUpSlot] = 12.0f;
    slotTarget[bendDownSlot] = 12.0f;
}
} // namespace kelvo
