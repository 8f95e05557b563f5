#include "fm/FMSynthTraits.h"

namespace kelvo
{
// clang-format off
const RandomSoundArchetype randomSoundArchetypes[numRandomSoundArchetypes] = {
    // category, ratios op1..op4, level min, max, decay ms min, max, sustain probability, effect
    { "EP", { 1.0f, 1.0f, 3.0f, 14.0f }, 20.0f, 70.0f, 900.0f, 4000.0f, 0.1f, "Chorus" },
    { "Pads", { 1.0f, 1.01f, 2.0f, 3.0f }, 15.0f, 55.0f, 2000.0f, 8000.0f, 0.85f, "Reverb" },
    { "Bass", { 1.0f, 1.0f, 2.0f, 3.0f }, 30.0f, 90.0f, 300.0f, 1400.0f, 0.05f, "Chorus" },
    { "Bells", { 1.0f, 3.5f, 7.1f, 11.3f }, 20.0f, 60.0f, 1500.0f, 6000.0f, 0.15f, "Reverb" },
    { "Lead", { 1.0f, 2.0f, 3.0f, 4.0f }, 35.0f, 95.0f, 600.0f, 3000.0f, 0.6f, "Delay" },
    { "Brass", { 1.0f, 1.0f, 2.0f, 5.0f }, 40.0f, 95.0f, 400.0f, 1800.0f, 0.7f, "Reverb" },
    { "Organ", { 1.0f, 2.0f, 4.0f, 8.0f }, 25.0f, 80.0f, 4000.0f, 8000.0f, 0.95f, "Chorus" },
    { "Plucked", { 1.0f, 3.0f, 5.0f, 9.0f }, 25.0f, 75.0f, 200.0f, 900.0f, 0.05f, "Delay" },
    { "FX", { 1.0f, 5.7f, 9.3f, 17.1f }, 45.0f, 100.0f, 400.0f, 8000.0f, 0.55f, "Creative" },
    { "Keys", { 1.0f, 1.0f, 2.0f, 6.0f }, 20.0f, 65.0f, 1200.0f, 5000.0f, 0.1f, "Reverb" },
    { "Digital", { 1.0f, 2.0f, 5.0f, 11.0f }, 30.0f, 85.0f, 400.0f, 2500.0f, 0.3f, "Delay" },
    { "Mallets", { 1.0f, 3.9f, 6.9f, 10.1f }, 20.0f, 65.0f, 350.0f, 1800.0f, 0.05f, "Reverb" },
    { "Metallic", { 1.0f, 4.7f, 8.3f, 13.1f }, 30.0f, 80.0f, 1200.0f, 6000.0f, 0.2f, "Reverb" },
    { "Percussion", { 1.0f, 2.4f, 5.1f, 9.7f }, 35.0f, 95.0f, 120.0f, 600.0f, 0.0f, "Reverb" },
    { "Experimental", { 1.0f, 4.3f, 8.7f, 13.9f }, 40.0f, 100.0f, 600.0f, 8000.0f, 0.6f, "Doppler Orbit" },
    { "Sequence", { 1.0f, 1.0f, 2.0f, 3.0f }, 30.0f, 85.0f, 250.0f, 1500.0f, 0.1f, "Delay" },
};
// clang-format on
} // namespace kelvo
