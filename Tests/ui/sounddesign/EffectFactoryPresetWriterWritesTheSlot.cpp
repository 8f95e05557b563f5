// Writing a factory effect preset and an effect type's defaults into one
// insert slot: the order of the writes, their values, no change gestures, the
// slot number, the keys never written, and the Compressor rows that carry
// their Device in F.

#include "ui/sounddesign/EffectFactoryPresetWriter.h"

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetLookup.h"
#include "processor/FMProcessor.h"
#include "ui/effects/EffectSlotPresets.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace kelvo
{
namespace
{
// Applies factory rows and type defaults to the insert slots of a real FMProcessor, and checks
// both the sequence of parameter writes and the state they leave. WriteLog records writes from the
// moment it exists, so a test prepares its slot before creating one. The fixture's plain and
// stored bring actual and expected values into the same units. Slots count from 0 in calls but
// from 1 in parameter IDs, so slot 2 is effectSlot3. The function here names the letter keys, from
// 0 for A to 15 for P. Each test has a fresh processor.
juce::String letter (int k) { return juce::String::charToString ((juce::juce_wchar)('A' + k)); }

// Every write to any parameter of both trees, in order, as (ID, plain value,
// whether a change gesture was open at the time).
class WriteLog
{
public:
    explicit WriteLog (FMProcessor& p)
    {
        // Following both trees, not just the slot, makes a stray write elsewhere show up as an
        // extra entry. Parameters that are not ranged are skipped, because the log needs their
        // conversion to plain values.
        for (auto* tree : {&p.getMainTree (), &p.getInternalTree ()})
            for (auto* parameter : tree->processor.getParameters ())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    listeners.push_back (std::make_unique<One> (*ranged, *this));
    }

    struct Write
    {
        juce::String id;
        float value;
        bool inGesture;
    };
    std::vector<Write> writes;
    // Counts starts and ends alike, so one complete gesture adds 2 here and brings openGestures
    // back to 0. It also reveals a gesture during which nothing was written.
    int gestureEvents = 0;
    int openGestures = 0;

private:
    // One listener per parameter, because the callback passes only an index and a value. The
    // destructor unregisters through the parameter reference, so the log must be destroyed before
    // the processor; it is a local of the test, while the processor belongs to the fixture.
    struct One : juce::AudioProcessorParameter::Listener
    {
        One (juce::RangedAudioParameter& p, WriteLog& l) : parameter (p), log (l) { parameter.addListener (this); }
        ~One () override { parameter.removeListener (this); }
        void parameterValueChanged (int, float value) override
        {
            // The value arrives normalised to 0..1 and is stored in plain units. The flag is set
            // while a gesture is open on any followed parameter, not only on this one.
            log.writes.push_back ({parameter.getParameterID (), parameter.convertFrom0to1 (value), log.openGestures > 0});
        }
        void parameterGestureChanged (int, bool starting) override
        {
            ++log.gestureEvents;
            log.openGestures += starting ? 1 : -1;
        }
        juce::RangedAudioParameter& parameter;
        WriteLog& log;
    };
    // addListener keeps a raw pointer, so each listener lives on the heap, where growth of the
    // vector cannot move it. Being declared last, the vector is destroyed first, and no callback
    // can reach writes after it is gone.
    std::vector<std::unique_ptr<One>> listeners;
};

class EffectFactoryPresetWriter : public ::testing::Test
{
protected:
    // A plain value as the parameter keeps it (snapped to its range).
    float stored (const juce::String& id, float value)
    {
        // The round trip clamps and snaps an expected value, so one that lies between two steps
        // still compares equal. The ID must exist: the pointer is used unchecked, unlike in plain.
        auto* parameter = processor.getParameter (id);
        return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
    }
    float plain (const juce::String& id)
    {
        // An unknown ID reads as -1 instead of being dereferenced.
        auto* parameter = processor.getParameter (id);
        return parameter == nullptr ? -1.0f : parameter->convertFrom0to1 (parameter->getValue ());
    }
    void occupy (int slot, InstrumentEffectType type) { ASSERT_TRUE (processor.setEffectSlotType (slot, type)); }

    EffectSlotValueReader readerOf (int slot)
    {
        // The prefix is captured by value and outlives this call, but the processor is reached
        // through the fixture. Each call reads the current value, so a reader made once follows
        // later writes. A missing key gives no value, which stays distinct from a stored 0.
        const auto prefix = effectSlotParameterPrefix (slot);
        return [this, prefix] (const juce::String& key) -> std::optional<float>
        {
            if (auto* raw = processor.getRawParameterValue (prefix + key))
                return raw->load ();
            return std::nullopt;
        };
    }

    FMProcessor processor;
};

TEST_F (EffectFactoryPresetWriter, WritesMixDeviceDefaultsThenTheCompletedRowWithoutGestures)
{
    occupy (2, InstrumentEffectType::Doubler);
    const auto typeBefore = plain ("effectSlot3Type");
    const auto row = doublerFactoryPresets (1)[2];
    // A mode of -1 names no Device, so this row exercises the fallback to Device 0 expected below.
    ASSERT_EQ (row.mode, -1);
    const auto completed = normalizeEffectFactoryPreset (6, row);

    WriteLog log (processor);
    applyEffectFactoryPreset (processor, 2, InstrumentEffectType::Doubler, row, "effectSlot");

    // Defaults come first so that the row has the last word: Mix is written as 50 here and again
    // from the row. In all that makes 2 + 16 + 17 = 35 writes.
    std::vector<std::pair<juce::String, float>> expected{{"effectSlot3Mix", 50.0f}, {"effectSlot3Device", 0.0f}};
    const auto defaults = defaultEffectMacroValues (6);
    for (int k = 0; k < 16; ++k)
        expected.emplace_back ("effectSlot3" + letter (k), defaults[(size_t)k]);
    for (const auto& [key, value] : completed.values)
        expected.emplace_back ("effectSlot3" + key, value);
    ASSERT_EQ (completed.values.size (), 17u);
    EXPECT_EQ (completed.values.front ().first, "Mix");

    // Fatal on purpose, since the loop indexes both lists with the same i.
    ASSERT_EQ (log.writes.size (), expected.size ());
    for (size_t i = 0; i < expected.size (); ++i)
    {
        EXPECT_EQ (log.writes[i].id, expected[i].first) << i;
        EXPECT_FLOAT_EQ (log.writes[i].value, stored (expected[i].first, expected[i].second)) << i;
        EXPECT_FALSE (log.writes[i].inGesture) << i;
    }
    EXPECT_EQ (log.gestureEvents, 0);

    // The slot ends exactly as the completed row, on Device 0, its type untouched.
    for (const auto& [key, value] : completed.values)
        EXPECT_FLOAT_EQ (plain ("effectSlot3" + key), stored ("effectSlot3" + key, value)) << key;
    EXPECT_EQ (plain ("effectSlot3Device"), 0.0f);
    EXPECT_EQ (plain ("effectSlot3Type"), typeBefore);
}

TEST_F (EffectFactoryPresetWriter, RowsWithoutMixOrLettersOrDeviceFallBackToTheType)
{
    // Distortion: blended at half mix by default, no slot conversion of its own.
    constexpr int distortion = 12;
    const auto defaults = defaultEffectMacroValues (distortion);
    struct Case
    {
        const char* what;
        EffectFactoryPreset row;
        float mix;
        float device;
        float b;
    };
    // Leaving out the third argument and passing -1 both end on Device 0, while 2 selects Device
    // 2. A row without Mix gets 50, and one without B gets the type's default for it.
    const std::vector<Case> cases{
        {"only B, no Device", EffectFactoryPreset ("b", {{"B", 30.0f}}), 50.0f, 0.0f, 30.0f},
        {"Mix 20 and B", EffectFactoryPreset ("mb", {{"Mix", 20.0f}, {"B", 70.0f}}, 2), 20.0f, 2.0f, 70.0f},
        {"nothing at all", EffectFactoryPreset ("empty", {}, -1), 50.0f, 0.0f, defaults[1]},
    };
    for (const auto& c : cases)
    {
        occupy (0, InstrumentEffectType::Distortion);
        // Something else in every key first, so that a key left unwritten shows.
        for (int k = 0; k < 16; ++k)
            setParameterValueWithoutGesture (processor, "effectSlot1" + letter (k), 99.0f);
        setParameterValueWithoutGesture (processor, "effectSlot1Mix", 99.0f);
        setParameterValueWithoutGesture (processor, "effectSlot1Device", 3.0f);

        applyEffectFactoryPreset (processor, 0, InstrumentEffectType::Distortion, c.row, "effectSlot");
        EXPECT_FLOAT_EQ (plain ("effectSlot1Mix"), c.mix) << c.what;
        EXPECT_FLOAT_EQ (plain ("effectSlot1Device"), c.device) << c.what;
        EXPECT_FLOAT_EQ (plain ("effectSlot1B"), stored ("effectSlot1B", c.b)) << c.what;
        // Letter 1 is B, which the case has already checked; the other fifteen must be back at
        // their defaults, with no 99 left over.
        for (int k = 0; k < 16; ++k)
            if (k != 1)
                EXPECT_FLOAT_EQ (plain ("effectSlot1" + letter (k)), stored ("effectSlot1" + letter (k), defaults[(size_t)k]))
                    << c.what << " " << letter (k);
        EXPECT_EQ (processor.getEffectSlotType (0), InstrumentEffectType::Distortion) << c.what;
    }
}

TEST_F (EffectFactoryPresetWriter, SlotIndexNamesTheSlotNumberAndUnknownSlotsWriteNothing)
{
    const auto row = doublerFactoryPresets (0)[0];
    // The first and last of the eight slots, naming effectSlot1 and effectSlot8. Neither is given
    // the Doubler type beforehand, yet the full 35 writes are expected.
    for (int slot : {0, 7})
    {
        WriteLog log (processor);
        applyEffectFactoryPreset (processor, slot, InstrumentEffectType::Doubler, row, "effectSlot");
        ASSERT_EQ (log.writes.size (), 2u + 16u + 17u) << slot;
        const auto prefix = "effectSlot" + juce::String (slot + 1);
        for (const auto& w : log.writes)
        {
            EXPECT_TRUE (w.id.startsWith (prefix)) << w.id;
            EXPECT_NE (w.id, prefix + "Type");
        }
    }
    // One past the end, further past it, and below the start: 8 would name effectSlot9 and -1
    // effectSlot0. Both entry points have to leave every followed parameter unwritten.
    for (int slot : {8, 9, -1})
    {
        WriteLog log (processor);
        applyEffectFactoryPreset (processor, slot, InstrumentEffectType::Doubler, row, "effectSlot");
        EXPECT_TRUE (log.writes.empty ()) << slot;
        applyEffectTypeDefaults (processor, slot, 6, "effectSlot");
        EXPECT_TRUE (log.writes.empty ()) << slot;
    }
}

TEST_F (EffectFactoryPresetWriter, TypeDefaultsWriteDeviceAndLettersButNeverMix)
{
    occupy (2, InstrumentEffectType::Reverb);
    setParameterValueWithoutGesture (processor, "effectSlot3Mix", 37.0f);
    setParameterValueWithoutGesture (processor, "effectSlot3Device", 5.0f);

    WriteLog log (processor);
    // The first 2 is the slot index, the second the type number of the Reverb.
    applyEffectTypeDefaults (processor, 2, 2, "effectSlot");

    // The Reverb's starting record, corrected by the slot rules (Device 5 is not the default).
    EffectSlotSettings settings;
    // The expected values pass through the same normalisation as a slot's settings, so the test
    // asks for corrected defaults rather than the raw table.
    settings.type = 2;
    settings.device = defaultEffectDevice (2);
    settings.macros = defaultEffectMacroValues (2);
    const auto normalised = normalizeEffectSlotSettings (settings);

    // One Device and sixteen letters; a Mix write would make it 18.
    ASSERT_EQ (log.writes.size (), 17u);
    EXPECT_EQ (log.writes[0].id, "effectSlot3Device");
    EXPECT_FLOAT_EQ (log.writes[0].value, (float)normalised.device);
    for (int k = 0; k < 16; ++k)
    {
        const auto id = "effectSlot3" + letter (k);
        // Entry 0 is the Device, so letter k sits at k + 1: A at 1, P at 16.
        EXPECT_EQ (log.writes[(size_t)k + 1].id, id);
        EXPECT_FLOAT_EQ (log.writes[(size_t)k + 1].value, stored (id, normalised.macros[(size_t)k]));
    }
    for (const auto& w : log.writes)
        EXPECT_FALSE (w.inGesture) << w.id;
    EXPECT_EQ (log.gestureEvents, 0);
    EXPECT_FLOAT_EQ (plain ("effectSlot3Mix"), 37.0f);
    EXPECT_EQ (processor.getEffectSlotType (2), InstrumentEffectType::Reverb);
}

TEST_F (EffectFactoryPresetWriter, CompressorRowsLandOnTheirOwnDeviceWithTheirOwnKnobs)
{
    occupy (1, InstrumentEffectType::Compressor);

    // "Gentle" of the VCA Device, as its table row gives it.
    applyEffectFactoryPreset (processor, 1, InstrumentEffectType::Compressor, compressorFactoryPresets (1)[0],
                              "effectSlot");
    // The map sorts its keys, so this compares only the final values and says nothing about the
    // order of writing.
    const std::map<juce::String, float> vca{{"F", 25}, {"A", 32}, {"B", 22}, {"C", 42}, {"D", 52},
                                            {"E", 38}, {"G", 10}, {"H", 18}, {"I", 48}, {"Mix", 100}};
    for (const auto& [key, value] : vca)
        EXPECT_FLOAT_EQ (plain ("effectSlot2" + key), value) << key;
    // The row's F of 25 gives Device 25 / 25 = 1.
    EXPECT_EQ (plain ("effectSlot2Device"), 1.0f);

    // Every row of every Device keeps what it stores, and the Device is F / 25.
    for (int device = 0; device < 5; ++device)
    {
        // The five Devices correspond to F values of 0, 25, 50, 75 and 100.
        const auto rows = compressorFactoryPresets (device);
        for (size_t i = 0; i < rows.size (); ++i)
        {
            applyEffectFactoryPreset (processor, 1, InstrumentEffectType::Compressor, rows[i], "effectSlot");
            for (const auto& [key, value] : rows[i].values)
                EXPECT_FLOAT_EQ (plain ("effectSlot2" + key), stored ("effectSlot2" + key, value))
                    << device << " " << rows[i].name << " " << key;
            EXPECT_EQ (plain ("effectSlot2Device"), (float)device) << rows[i].name;

            // The PRESET list of the slot then holds the row, and recognises it.
            const auto list = effectFactoryPresetsForSlot (InstrumentEffectType::Compressor, readerOf (1));
            const int match = matchEffectSlotPresetIndex (list, readerOf (1));
            // The index must equal the row's position in its own Device's table, so rows of one
            // Device may not be mistaken for each other. The check is not fatal, hence the guard
            // before a negative result could be used as an index.
            EXPECT_EQ (match, (int)i) << device << " " << rows[i].name;
            if (match >= 0)
                EXPECT_EQ (list[(size_t)match].name, rows[i].name);
        }
    }

    // Device 0 rows apply as they always did: F 0 selects no older model.
    applyEffectFactoryPreset (processor, 1, InstrumentEffectType::Compressor, compressorFactoryPresets (0)[0],
                              "effectSlot");
    const std::map<juce::String, float> modern{{"F", 0}, {"A", 22}, {"B", 50}, {"C", 38}, {"D", 52},
                                               {"E", 55}, {"G", 50}, {"H", 50}, {"I", 50}};
    for (const auto& [key, value] : modern)
        EXPECT_FLOAT_EQ (plain ("effectSlot2" + key), value) << key;
    // The slot arrives here from a row with a non-zero Device, so 0 has to be written and cannot
    // simply be left over.
    EXPECT_EQ (plain ("effectSlot2Device"), 0.0f);
}
} // namespace
} // namespace kelvo
