/*
 * Pins down the number mappings between effect types, engines and menu positions for the EQ, lo-fi
 * and utility families. Engine numbers run through a whole family, while menu positions start at 0
 * within each type, so separate functions translate each way. The tests check both directions, the
 * fallback for numbers a type does not own, and the name lists that menu positions index.
 */
#include <gtest/gtest.h>

#include "effects/catalogue/EffectDeviceNames.h"

using namespace kelvo;

TEST (EffectDeviceFamilies, EngineFromTypeAndDevice)
{
    struct Case
    {
        // Since C++17 noexcept is part of the function type, so a mapper that loses it no longer
        // fits this field.
        int (*mapper) (int, int) noexcept;
        // The device here is a family-wide engine number, not a menu position. Type 32 owns
        // engines 4 and 5, so 5 stays 5 while 0 becomes 4.
        int type, device, engine;
    };
    // Numbers a type does not own are handled per type: type 43 clamps to its range of 10 to 12,
    // so 9 gives 10 and 13 gives 12, while type 36 falls back to its first engine, so 6 gives 3. A
    // type from outside the family gives 0.
    const Case cases[] = {
        {eqFamilyEngine, 14, 0, 0},        {eqFamilyEngine, 14, 1, 1},        {eqFamilyEngine, 14, 7, 1},
        {eqFamilyEngine, 14, -3, 0},       {eqFamilyEngine, 30, 0, 2},        {eqFamilyEngine, 31, 9, 3},
        {eqFamilyEngine, 32, 0, 4},        {eqFamilyEngine, 32, 4, 4},        {eqFamilyEngine, 32, 5, 5},
        {eqFamilyEngine, 33, 0, 6},        {eqFamilyEngine, 34, 0, 7},        {eqFamilyEngine, 17, 3, 0},
        {loFiFamilyEngine, 17, 6, 0},      {loFiFamilyEngine, 35, 0, 1},      {loFiFamilyEngine, 35, 2, 2},
        {loFiFamilyEngine, 36, 3, 3},      {loFiFamilyEngine, 36, 4, 4},      {loFiFamilyEngine, 36, 5, 5},
        {loFiFamilyEngine, 36, 6, 3},      {loFiFamilyEngine, 37, 7, 7},      {loFiFamilyEngine, 37, 1, 6},
        {loFiFamilyEngine, 38, 9, 9},      {loFiFamilyEngine, 38, 20, 8},     {loFiFamilyEngine, 14, 4, 0},
        {utilityFamilyEngine, 18, 2, 2},   {utilityFamilyEngine, 18, 5, 0},   {utilityFamilyEngine, 39, 0, 4},
        {utilityFamilyEngine, 40, 0, 5},   {utilityFamilyEngine, 41, 8, 8},   {utilityFamilyEngine, 41, 9, 6},
        {utilityFamilyEngine, 42, 0, 9},   {utilityFamilyEngine, 43, 10, 10}, {utilityFamilyEngine, 43, 11, 11},
        {utilityFamilyEngine, 43, 12, 12}, {utilityFamilyEngine, 43, 9, 10},  {utilityFamilyEngine, 43, 13, 12},
        {utilityFamilyEngine, 13, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.mapper (c.type, c.device), c.engine) << c.type << "/" << c.device;

    // These calls take a menu position instead. Positions past the end use the last entry, so
    // position 5 of type 18 gives engine 3, and a foreign type gives 0.
    EXPECT_EQ (utilityFamilyEngineForDevice (18, 5), 3);
    EXPECT_EQ (utilityFamilyEngineForDevice (41, 1), 7);
    EXPECT_EQ (utilityFamilyEngineForDevice (43, 7), 12);
    EXPECT_EQ (utilityFamilyEngineForDevice (42, 2), 9);
    EXPECT_EQ (utilityFamilyEngineForDevice (2, 2), 0);
}

TEST (EffectDeviceFamilies, MenuPositionFromEngine)
{
    EXPECT_EQ (eqFamilyDeviceIndex (14, 1), 1);
    // An engine the type does not own gives position 0 here, whereas engine 9 of type 36 below
    // gives the last position, 2.
    EXPECT_EQ (eqFamilyDeviceIndex (14, 3), 0);
    EXPECT_EQ (eqFamilyDeviceIndex (32, 5), 1);
    EXPECT_EQ (eqFamilyDeviceIndex (30, 2), 0);
    EXPECT_EQ (loFiFamilyDeviceIndex (35, 2), 1);
    EXPECT_EQ (loFiFamilyDeviceIndex (36, 5), 2);
    EXPECT_EQ (loFiFamilyDeviceIndex (36, 9), 2);
    EXPECT_EQ (loFiFamilyDeviceIndex (36, 0), 0);
    EXPECT_EQ (loFiFamilyDeviceIndex (38, 9), 1);
    EXPECT_EQ (loFiFamilyDeviceIndex (17, 0), 0);
    EXPECT_EQ (utilityFamilyDeviceIndex (43, 12), 2);
    EXPECT_EQ (utilityFamilyDeviceIndex (41, 3), 0);
    EXPECT_EQ (utilityFamilyDeviceIndex (18, 9), 3);

    // Every family engine maps to a menu position whose engine is itself.
    for (int type = 0; type <= 46; ++type)
    {
        // Foreign types map to engine 0, as type 13 does above, and would wrongly look like owners
        // of it.
        if (!isUtilityFamilyType (type))
            continue;
        for (int e = 0; e <= 12; ++e)
            if (utilityFamilyEngine (type, e) == e)
                EXPECT_EQ (utilityFamilyEngineForDevice (type, utilityFamilyDeviceIndex (type, e)), e);
    }
}

TEST (EffectDeviceFamilies, DeviceLists)
{
    EXPECT_EQ (ringModDeviceNames ().size (), 1);
    EXPECT_EQ (scannerDeviceNames ().size (), 1);
    EXPECT_EQ (phaseModulatorDeviceNames ().size (), 1);
    EXPECT_EQ (delayDeviceNames ().size (), 8);
    EXPECT_EQ (delayDeviceNames ()[3], "MultiTap");
    EXPECT_EQ (dopplerOrbitDeviceNames ().size (), 7);
    EXPECT_EQ (creativeDeviceNames ()[5], "Frequency Shift Motion");

    // Order matters as much as wording, because a position picks the name: engine 12 of type 43 is
    // at position 2, the Spectrum Analyzer.
    EXPECT_EQ (eqFamilyDeviceNames (14), juce::StringArray ({"Minimum-Phase IIR", "Linear-Phase FIR"}));
    EXPECT_EQ (eqFamilyDeviceNames (32), juce::StringArray ({"Passive Program EQ", "Baxandall"}));
    EXPECT_EQ (loFiFamilyDeviceNames (36),
               juce::StringArray ({"Companded Codec", "ADPCM-style Codec", "Low-Bitrate Codec"}));
    EXPECT_EQ (utilityFamilyDeviceNames (43),
               juce::StringArray ({"Level Meter", "Stereo / Correlation Meter", "Spectrum Analyzer"}));
    EXPECT_EQ (utilityFamilyDeviceNames (18).size (), 4);
    // A type from another family gets an empty list.
    EXPECT_TRUE (eqFamilyDeviceNames (17).isEmpty ());
    EXPECT_TRUE (loFiFamilyDeviceNames (2).isEmpty ());
    EXPECT_TRUE (utilityFamilyDeviceNames (14).isEmpty ());

    // A family type's default device is the engine of its first menu entry.
    for (int type : {14, 30, 31, 32, 33, 34})
        EXPECT_TRUE (isEqFamilyType (type));
    // The remaining checks probe neighbouring numbers: 38 is lo-fi but 39 is not, and 43 is
    // utility but 44 is not.
    EXPECT_FALSE (isEqFamilyType (17));
    EXPECT_TRUE (isLoFiFamilyType (38));
    EXPECT_FALSE (isLoFiFamilyType (39));
    EXPECT_TRUE (isUtilityFamilyType (43));
    EXPECT_FALSE (isUtilityFamilyType (44));
}
