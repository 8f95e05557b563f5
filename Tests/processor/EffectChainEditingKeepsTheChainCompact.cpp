/*
 * Runs the insert, remove, swap, reset and move operations on effect slots and compares whole
 * slots before and after. A small host declares eight slots across two parameter trees, and each
 * slot can be read as one list of plain values. Tests fill slots with distinct settings, record
 * those lists, edit the chain, then expect the lists in a new order or the declared defaults.
 * Refused edits are also checked with a notification counter, which has to be zeroed after the
 * setup writes. The move test needs no host: it supplies callbacks and pumps the message loop to
 * receive the rebuild.
 */
#include <gtest/gtest.h>

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "processor/EffectChainEditing.h"
#include "processor/ParameterTestProcessor.h"

#include <cmath>

using namespace kelvo;

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"};
// Knob defaults of a slot, A to P.
const float knobDefaults[] = {50, 50, 25.938372f, 49.237373f, 50, 69.306038f, 50,  86.735329f,
                              50, 50, 50,         50,         0,  0,          100, 0};
// With Min, added separately, these nine make the ten parameters of a Mode family.
const char* const flags[] = {"On", "At", "Slide", "Wheel", "Expression", "Velocity", "Swell", "Lfo", "Invert"};

// Slot indices count from 0 but parameter IDs from 1, so index 0 gives "effectSlot1".
juce::String base (int slotIndex)
{
    return "effectSlot" + juce::String (slotIndex + 1);
}

void addModeFamily (Layout& layout, const juce::String& modeId)
{
    // On is the one flag that starts true; a test that wants to see it written has to clear it
    // first.
    for (auto flag : flags)
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{modeId + flag, 1},
                                                                modeId + " " + flag, juce::String (flag) == "On"));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{modeId + "Min", 1}, modeId + " Min",
                                                             juce::NormalisableRange<float> (0.0f, 100.0f), 0.0f));
}

// The slot parameters split as the instrument splits them: Type and Mix in the
// main tree, Device, the letter knobs and every Mode flag in the internal tree.
void buildSlotLayouts (Layout& mainLayout, Layout& internalLayout)
{
    // A slot gets Type, Device and 17 knobs (Mix and A to P), each knob with ten Mode parameters:
    // 2 + 17 * 11 = 189.
    for (int s = 0; s < 8; ++s)
    {
        const auto p = base (s);
        mainLayout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID{p + "Type", 1}, "Effect " + juce::String (s + 1), instrumentEffectTypeNames (), 0));
        internalLayout.add (
            std::make_unique<juce::AudioParameterInt> (juce::ParameterID{p + "Device", 1}, "Device", 0, 10, 0));
        mainLayout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{p + "Mix", 1}, "Mix", juce::NormalisableRange<float> (0.0f, 100.0f), 30.0f));
        addModeFamily (internalLayout, p + "MixMode");
        for (int k = 0; k < 16; ++k)
        {
            internalLayout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID{p + letters[k], 1}, letters[k], juce::NormalisableRange<float> (0.0f, 100.0f),
                knobDefaults[k]));
            addModeFamily (internalLayout, p + letters[k] + "Mode");
        }
    }
}

Layout mainSlots ()
{
    // Both layouts are filled in one pass and the unused one is dropped. Each call creates its own
    // parameter objects, which the tree built from the returned layout then owns.
    Layout m, i;
    buildSlotLayouts (m, i);
    return m;
}

Layout internalSlots ()
{
    Layout m, i;
    buildSlotLayouts (m, i);
    return i;
}

// Counts host notifications, so that "nothing written" can be checked.
struct NotificationCounter : juce::AudioProcessorListener
{
    // setValueNotifyingHost notifies even when the value stays the same, so the count also exposes
    // redundant writes that a comparison of values would miss.
    int count = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// The processor's side of the chain in small: two trees and the slot queries.
struct SlotHost
{
    test::ParameterTestProcessor main{mainSlots (), "PARAMETERS"};
    test::ParameterTestProcessor internal{internalSlots (), "INTERNAL_PARAMETERS"};
    NotificationCounter notifications;

    SlotHost ()
    {
        main.addListener (&notifications);
        internal.addListener (&notifications);
    }
    // The counter is declared last and so destroyed first; it is unregistered here while both
    // processors still exist, which leaves them no dangling listener.
    ~SlotHost ()
    {
        main.removeListener (&notifications);
        internal.removeListener (&notifications);
    }

    // Looks in the main tree first, then the internal one, so callers need not know where a
    // parameter lives. The result is null when neither tree has the ID.
    juce::RangedAudioParameter* getParameter (const juce::String& id)
    {
        if (auto* p = main.tree.getParameter (id))
            return p;
        return internal.tree.getParameter (id);
    }

    InstrumentEffectType getEffectSlotType (int index)
    {
        // An index outside the chain reads as an empty slot instead of forming the ID of a
        // parameter that does not exist.
        if (index < 0 || index >= getNumEffectSlots ())
            return InstrumentEffectType::None;
        auto* raw = main.tree.getRawParameterValue (base (index) + "Type");
        if (raw == nullptr)
            return InstrumentEffectType::None;
        // The raw value is the plain choice index held as a float. It is rounded, then limited to
        // 0 to 46 before the cast to the enum.
        const auto t = (int)std::nearbyint (raw->load ());
        return (InstrumentEffectType)juce::jlimit (0, 46, t);
    }

    int getNumEffectSlots () const { return 8; }
    juce::String getEffectSlotParameterPrefix () const { return "effectSlot"; }

    // Converts the normalised value back to the parameter's own range. The ID must exist, because
    // the pointer is not checked.
    float plain (const juce::String& id)
    {
        auto* p = getParameter (id);
        return p->convertFrom0to1 (p->getValue ());
    }

    // Takes a value in the parameter's own range and notifies the listeners, so setup through this
    // function raises the notification count. The ID must exist.
    void set (const juce::String& id, float plainValue)
    {
        auto* p = getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    // Every one of the slot's 189 parameters, plain values.
    std::vector<float> slot (int slotIndex)
    {
        std::vector<float> values;
        const auto p = base (slotIndex);
        // The order matters to callers that index the list: Type at 0, Device at 1, then eleven
        // values per knob, the knob itself followed by its ten Mode parameters.
        values.push_back (plain (p + "Type"));
        values.push_back (plain (p + "Device"));
        for (const auto& key : effectChainKnobKeys ())
        {
            values.push_back (plain (p + key));
            for (const auto& flag : effectChainModeFlags ())
                values.push_back (plain (p + key + "Mode" + flag));
        }
        // Catches a knob key or Mode flag missing from the lists, which would otherwise let a slot
        // comparison pass without covering everything.
        EXPECT_EQ (values.size (), 189u);
        return values;
    }

    // Slot 1 of a fresh layout: every declared default.
    static const std::vector<float>& defaultSlot ()
    {
        // Built on the first call from a host that nothing has edited, then reused, so the
        // returned reference stays valid for the rest of the run.
        static const std::vector<float> defaults = []
        {
            SlotHost fresh;
            return fresh.slot (0);
        }();
        return defaults;
    }

    // Reads all eight slots, so one comparison shows whether anything in the chain changed.
    std::vector<std::vector<float>> chain ()
    {
        std::vector<std::vector<float>> all;
        for (int s = 0; s < 8; ++s)
            all.push_back (slot (s));
        return all;
    }

    // Gives a slot an effect with settings of its own in every kind of parameter.
    void occupy (int slotIndex, int type, float seed)
    {
        const auto p = base (slotIndex);
        set (p + "Type", (float)type);
        // Wraps the seed into the Device range 0 to 10: seed 20 gives 9, seed 40 gives 7.
        set (p + "Device", (float)((int)seed % 11));
        set (p + "Mix", seed);
        // The flags are set against their defaults (At and Wheel start off, On starts on), so that
        // a flag lost in a move differs from an untouched slot. The largest value written is seed
        // + 3, so seeds up to 97 stay inside the knob range.
        set (p + "MixModeAt", 1.0f);
        set (p + "A", seed + 1.0f);
        set (p + "P", seed + 2.0f);
        set (p + "PModeWheel", 1.0f);
        set (p + "CModeMin", seed + 3.0f);
        set (p + "HModeOn", 0.0f);
    }

    int typeAt (int slotIndex) { return (int)getEffectSlotType (slotIndex); }
};
} // namespace

TEST (EffectChainEditing, InsertIntoAnEmptyChainLandsInTheFirstSlotWithTheTypeDefaults)
{
    SlotHost host;
    // Starts at a value that is no slot index, so the 0 expected below must have been written by
    // the insert.
    int newIndex = 99;
    ASSERT_TRUE (insertEffectIntoChain (host, -1, (int)InstrumentEffectType::Delay, 8, "effectSlot", &newIndex));
    EXPECT_EQ (newIndex, 0);
    EXPECT_EQ (host.typeAt (0), 1);
    EXPECT_EQ (host.plain ("effectSlot1MixModeOn"), 1.0f);
    EXPECT_EQ (host.plain ("effectSlot1Device"), 0.0f);
    // A new Delay starts from its default macros: A 40, D F H I J K 0, P 100, the rest 50.
    const float delayKnobs[] = {40, 50, 50, 0, 50, 0, 50, 0, 0, 0, 0, 50, 50, 50, 50, 100};
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ (host.plain (base (0) + letters[k]), delayKnobs[k]) << letters[k];
    EXPECT_FLOAT_EQ (host.plain ("effectSlot1Mix"), 30.0f); // not written: the declared default
    // The other seven slots must still match a fresh layout in every parameter.
    for (int s = 1; s < 8; ++s)
        EXPECT_EQ (host.slot (s), host.defaultSlot ()) << s;
}

TEST (EffectChainEditing, NewSlotTakesTheCataloguesStartingDeviceAndKnobs)
{
    // A family type whose starting Device is not 0.
    for (int type : {(int)InstrumentEffectType::Chorus, (int)InstrumentEffectType::GraphicEq,
                     (int)InstrumentEffectType::GainTrim, (int)InstrumentEffectType::Creative})
    {
        SlotHost host;
        // The flag is on by default; clearing it first proves that the insert switches it on.
        host.set ("effectSlot1MixModeOn", 0.0f);
        ASSERT_TRUE (insertEffectIntoChain (host, -1, type, 8, "effectSlot", nullptr));
        EffectSlotSettings s;
        s.type = (uint32_t)type;
        s.device = defaultEffectDevice (type);
        s.macros = defaultEffectMacroValues (type);
        // The catalogue's values are normalised before the comparison, so the expected device and
        // knobs are the normalised ones, not the raw table entries.
        const auto expected = normalizeEffectSlotSettings (s);
        EXPECT_EQ (host.plain ("effectSlot1Device"), (float)juce::jlimit (0, 10, expected.device)) << type;
        // Knob values pass through the 0 to 1 range and back, so a small rounding difference is
        // allowed.
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR (host.plain (base (0) + letters[k]), expected.macros[(size_t)k], 1.0e-4f) << type;
        EXPECT_EQ (host.plain ("effectSlot1MixModeOn"), 1.0f);
    }
}

TEST (EffectChainEditing, InsertPlacesTheEffectBehindTheAfterSlotAndShiftsTheRest)
{
    // The new index equals the number of occupied slots at or before the after slot, since gaps
    // are closed as well. With slots 1 and 5 occupied and after = 3, only slot 1 counts: the new
    // effect lands at 1, old slot 1 moves to 0 and old slot 5 to 2.
    const struct
    {
        const char* name;
        std::vector<int> occupied; // slots given an effect before the insert
        int after;
        int expectedIndex;
        std::vector<int> expectedOrder; // original slot indices in the new chain, -1 = the new effect
    } cases[] = {
        {"middle of X Y Z", {0, 1, 2}, 1, 2, {0, 1, -1, 2}},
        {"front of X Y Z", {0, 1, 2}, -1, 0, {-1, 0, 1, 2}},
        {"end of X Y Z", {0, 1, 2}, 2, 3, {0, 1, 2, -1}},
        {"far behind the run", {0, 1}, 6, 2, {0, 1, -1}},
        {"chain with a gap", {0, 2}, 2, 2, {0, 2, -1}},
        {"gap before the after slot", {1, 5}, 3, 1, {1, -1, 5}},
        {"front of seven", {0, 1, 2, 3, 4, 5, 6}, -1, 0, {-1, 0, 1, 2, 3, 4, 5, 6}},
    };

    for (const auto& c : cases)
    {
        SlotHost host;
        std::map<int, std::vector<float>> before;
        for (size_t i = 0; i < c.occupied.size (); ++i)
        {
            // Types count up from 2 and seeds go 10, 20, 30 and so on, so each occupied slot has
            // its own contents and a mix-up of two slots is detected.
            host.occupy (c.occupied[i], 2 + (int)i, 10.0f * (float)(i + 1));
            // Keyed by the original slot index, which is how expectedOrder refers to the slots.
            before[c.occupied[i]] = host.slot (c.occupied[i]);
        }

        int newIndex = -5;
        ASSERT_TRUE (
            insertEffectIntoChain (host, c.after, (int)InstrumentEffectType::Phaser, 8, "effectSlot", &newIndex))
            << c.name;
        EXPECT_EQ (newIndex, c.expectedIndex) << c.name;

        // The inserted effect is checked by type alone here; the moved slots must match their
        // earlier contents in all 189 values.
        for (size_t pos = 0; pos < c.expectedOrder.size (); ++pos)
        {
            if (c.expectedOrder[pos] < 0)
                EXPECT_EQ (host.typeAt ((int)pos), (int)InstrumentEffectType::Phaser) << c.name;
            else
                EXPECT_EQ (host.slot ((int)pos), before[c.expectedOrder[pos]]) << c.name << " position " << pos;
        }
        // Everything behind the compacted run must be back at its defaults, including slots that
        // an effect has moved out of.
        for (int s = (int)c.expectedOrder.size (); s < 8; ++s)
            EXPECT_EQ (host.slot (s), host.defaultSlot ()) << c.name << " tail " << s;
    }
}

TEST (EffectChainEditing, RefusedInsertsWriteNothing)
{
    // Valid after values run from -1 to slotCount - 1, and valid types from 1 to 46. Each case
    // breaks one limit, or leaves no free slot.
    const struct
    {
        const char* name;
        int occupiedSlots;
        int after;
        int type;
        int slotCount;
    } cases[] = {
        {"full chain", 8, -1, 1, 8},        {"type None", 0, -1, 0, 8}, {"after below -1", 2, -2, 1, 8},
        {"after past the end", 2, 8, 1, 8}, {"no slots", 0, -1, 1, 0},  {"type beyond the catalogue", 1, -1, 47, 8},
        {"negative type", 1, -1, -3, 8},
    };
    for (const auto& c : cases)
    {
        SlotHost host;
        for (int s = 0; s < c.occupiedSlots; ++s)
            host.occupy (s, 1 + s, (float)(5 * s + 1));
        const auto before = host.chain ();
        // The occupy calls above have already notified; without this reset the count could not
        // show that the insert wrote nothing.
        host.notifications.count = 0;

        int newIndex = 42;
        EXPECT_FALSE (insertEffectIntoChain (host, c.after, c.type, c.slotCount, "effectSlot", &newIndex)) << c.name;
        // A refusal still writes the output index: the 42 from above must become -1.
        EXPECT_EQ (newIndex, -1) << c.name;
        EXPECT_EQ (host.notifications.count, 0) << c.name;
        EXPECT_EQ (host.chain (), before) << c.name;
    }
}

TEST (EffectChainEditing, RemoveClosesTheGapAndResetsTheTail)
{
    SlotHost host;
    host.occupy (0, 1, 10.0f);
    host.occupy (1, 5, 20.0f);
    host.occupy (2, 12, 30.0f);
    const auto y = host.slot (1);
    const auto z = host.slot (2);

    // The slots behind the removed one move forward by one, so old slot 1 is expected at 0 and old
    // slot 2 at 1. Slot 2 would keep a duplicate if the tail were not reset.
    removeEffectFromChain (host, 0);
    EXPECT_EQ (host.slot (0), y);
    EXPECT_EQ (host.slot (1), z);
    for (int s = 2; s < 8; ++s)
        EXPECT_EQ (host.slot (s), host.defaultSlot ()) << s;
    EXPECT_EQ (host.typeAt (2), 0);
}

TEST (EffectChainEditing, RemovingAnEmptySlotCompactsTheChain)
{
    SlotHost host;
    host.occupy (0, 3, 10.0f);
    host.occupy (3, 4, 20.0f);
    host.occupy (6, 5, 30.0f);
    const auto a = host.slot (0), b = host.slot (3), c = host.slot (6);
    // Leftover settings in an empty slot are cleared by the reset behind the run.
    host.set ("effectSlot5A", 1.0f);

    // Index 4 is the empty slot with the leftover knob. The call still packs slots 0, 3 and 6 into
    // 0, 1 and 2 in their old order.
    removeEffectFromChain (host, 4);
    EXPECT_EQ (host.slot (0), a);
    EXPECT_EQ (host.slot (1), b);
    EXPECT_EQ (host.slot (2), c);
    for (int s = 3; s < 8; ++s)
        EXPECT_EQ (host.slot (s), host.defaultSlot ()) << s;
}

TEST (EffectChainEditing, RemoveOutsideTheChainDoesNothing)
{
    SlotHost host;
    host.occupy (1, 3, 10.0f); // a gap that a remove would close
    const auto before = host.chain ();
    host.notifications.count = 0;
    // -1 and 8 lie just outside the valid indices 0 to 7. Neither call may compact the chain, even
    // though slot 0 is empty.
    removeEffectFromChain (host, -1);
    removeEffectFromChain (host, 8);
    EXPECT_EQ (host.notifications.count, 0);
    EXPECT_EQ (host.chain (), before);
}

TEST (EffectChainEditing, SwapExchangesEveryParameterOfTwoSlots)
{
    SlotHost host;
    host.occupy (1, 7, 10.0f);
    host.occupy (4, 9, 40.0f);
    const auto one = host.slot (1), four = host.slot (4);

    // The comparison covers both trees, so a swap that exchanged Type and Mix but left Device or
    // the letter knobs behind would fail.
    swapEffectSlots (host, 1, 4, "effectSlot");
    EXPECT_EQ (host.slot (1), four);
    EXPECT_EQ (host.slot (4), one);
}

TEST (EffectChainEditing, SwapOfEqualOrNegativeSlotsWritesNothing)
{
    SlotHost host;
    host.occupy (0, 7, 10.0f);
    host.occupy (1, 8, 20.0f);
    const auto before = host.chain ();
    host.notifications.count = 0;
    // Swapping a slot with itself would leave the values equal even if it wrote them, so the
    // notification count is the decisive check here.
    swapEffectSlots (host, 1, 1, "effectSlot");
    swapEffectSlots (host, -1, 0, "effectSlot");
    swapEffectSlots (host, 0, -2, "effectSlot");
    EXPECT_EQ (host.notifications.count, 0);
    EXPECT_EQ (host.chain (), before);

    // A slot that does not exist has no parameters to exchange.
    swapEffectSlots (host, 0, 8, "effectSlot");
    // Slot 0 must keep its own values: with no partner parameter there is nothing to copy in, and
    // a one-sided write would lose a setting.
    EXPECT_EQ (host.chain (), before);
}

TEST (EffectChainEditing, SwapParameterValuesNeedsBothParameters)
{
    SlotHost host;
    host.set ("effectSlot1A", 10.0f);
    host.set ("effectSlot2A", 90.0f);
    auto access = makeEffectChainAccess (host);
    swapParameterValues (access, "effectSlot1A", "effectSlot2A");
    EXPECT_FLOAT_EQ (host.plain ("effectSlot1A"), 90.0f);
    EXPECT_FLOAT_EQ (host.plain ("effectSlot2A"), 10.0f);

    // The first ID exists and the second does not. The known parameter has to stay at the 90 it
    // received from the swap above.
    swapParameterValues (access, "effectSlot1A", "noSuchParameter");
    EXPECT_FLOAT_EQ (host.plain ("effectSlot1A"), 90.0f);
}

TEST (EffectChainEditing, ResetWritesEveryDeclaredDefault)
{
    SlotHost host;
    host.occupy (2, 14, 60.0f);
    resetEffectSlot (host, 2, "effectSlot");
    EXPECT_EQ (host.slot (2), host.defaultSlot ());
    // The literals pin a few defaults independently, because defaultSlot reads its values from the
    // same declared layout. Index 2 is the slot with the IDs "effectSlot3".
    EXPECT_FLOAT_EQ (host.plain ("effectSlot3Mix"), 30.0f);
    EXPECT_FLOAT_EQ (host.plain ("effectSlot3C"), 25.938372f);
    EXPECT_FLOAT_EQ (host.plain ("effectSlot3O"), 100.0f);
    EXPECT_EQ (host.plain ("effectSlot3MixModeOn"), 1.0f);
}

TEST (EffectChainEditing, TypeDefaultsLeaveTypeMixAndFlagsAlone)
{
    SlotHost host;
    host.occupy (0, 5, 20.0f);
    const auto before = host.slot (0);
    // The slot keeps its type 5; the Delay passed here only selects which defaults are written.
    applyEffectTypeDefaults (host, 0, (int)InstrumentEffectType::Delay, "effectSlot");
    const auto after = host.slot (0);

    EXPECT_EQ (after[0], before[0]); // Type
    EXPECT_EQ (after[1], 0.0f);      // Device of a new Delay
    // Mix and every Mode flag keep their values; the letter knobs take the Delay's
    // (A 40, D F H I J K 0, P 100, the rest 50).
    const float delayKnobs[] = {40, 50, 50, 0, 50, 0, 50, 0, 0, 0, 0, 50, 50, 50, 50, 100};
    // Skips Type and Device, then steps by eleven: one knob value and its ten Mode parameters.
    int index = 2;
    for (const auto& key : effectChainKnobKeys ())
    {
        // Mix is taken out first because the other branch uses the key's single letter as the
        // array index, for example 'D' - 'A' = 3.
        if (key == "Mix")
            EXPECT_EQ (after[(size_t)index], before[(size_t)index]);
        else
            EXPECT_FLOAT_EQ (after[(size_t)index], delayKnobs[key[0] - 'A']) << key;
        // Offsets 1 to 10 behind the knob are its Mode parameters, Min included.
        for (int f = 1; f <= 10; ++f)
            EXPECT_EQ (after[(size_t)(index + f)], before[(size_t)(index + f)]) << key;
        index += 11;
    }
}

// The partner is the nearest occupied slot in the direction of the move, so from slot 3 upwards
// the empty slots 2 and 1 are skipped and slot 0 is chosen. With no occupied slot that way,
// neither a swap nor a rebuild may happen.
TEST (EffectChainEditing, MoveSwapsWithTheNearestOccupiedSlotAndPostsTheRebuild)
{
    const struct
    {
        const char* name;
        std::vector<int> types; // per slot
        int slot;
        bool up;
        int expectedPartner; // -1: no move
    } cases[] = {
        {"down in a compact chain", {1, 2, 3, 0, 0, 0, 0, 0}, 0, false, 1},
        {"up in a compact chain", {1, 2, 3, 0, 0, 0, 0, 0}, 2, true, 1},
        {"first card up", {1, 2, 3, 0, 0, 0, 0, 0}, 0, true, -1},
        {"last card down", {1, 2, 3, 0, 0, 0, 0, 0}, 2, false, -1},
        {"down across a gap", {1, 0, 0, 4, 0, 0, 0, 0}, 0, false, 3},
        {"up across a gap", {1, 0, 0, 4, 0, 0, 0, 0}, 3, true, 0},
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<int, int>> swaps;
        int rebuilds = 0;
        EffectChainMoveContext context;
        context.slotType = [&c] (int s) { return c.types[(size_t)s]; };
        // Only records the pair; the types in the table stay as they are, so the expected partner
        // refers to the original arrangement.
        context.swap = [&swaps] (int a, int b) { swaps.emplace_back (a, b); };
        context.rebuild = [&rebuilds] { ++rebuilds; };

        if (c.up)
            moveEffectUp (c.slot, context);
        else
            moveEffectDown (c.slot, context);

        EXPECT_EQ (rebuilds, 0) << c.name; // posted, not run in place
        // Runs the message loop for 5 ms so that a posted rebuild is delivered. The callbacks
        // refer to locals of this iteration, so the message must arrive before they go out of
        // scope.
        juce::MessageManager::getInstance ()->runDispatchLoopUntil (5);
        if (c.expectedPartner < 0)
        {
            EXPECT_TRUE (swaps.empty ()) << c.name;
            EXPECT_EQ (rebuilds, 0) << c.name;
        }
        else
        {
            ASSERT_EQ (swaps.size (), 1u) << c.name;
            EXPECT_EQ (swaps[0], std::make_pair (c.slot, c.expectedPartner)) << c.name;
            EXPECT_EQ (rebuilds, 1) << c.name;
        }
    }
}
