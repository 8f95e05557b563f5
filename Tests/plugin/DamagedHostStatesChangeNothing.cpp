// A host hands the plug-in whatever its project file holds. Damaged states go
// through the real bundle's IComponent::setState, where the framework's VST3
// wrapper first splits off its "JUCEPrivateData" trailer: a state it cannot
// split is refused whole, nothing changes and the instrument plays on.
//
// The wrapper's blob is [instrument state][8 zero bytes][private data]
// [private data size, 8 bytes little-endian]["JUCEPrivateData"].
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <public.sdk/source/common/memorystream.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

namespace kelvo::test
{
namespace
{
constexpr const char* trailerIdentifier = "JUCEPrivateData";
constexpr size_t identifierBytes = 15;
constexpr size_t sizeFieldBytes = 8;
// Padding, size field and identifier around the private data.
constexpr size_t trailerOverhead = sizeFieldBytes + sizeFieldBytes + identifierBytes;
// The instrument's own blob starts with the framework's binary XML magic and the text length.
constexpr size_t instrumentHeaderBytes = 8;

using Bytes = std::vector<uint8_t>;

Bytes stateOf (Steinberg::Vst::IComponent& component)
{
    auto stream = Steinberg::owned (new Steinberg::MemoryStream ());
    if (component.getState (stream) != Steinberg::kResultOk)
        return {};
    const auto* data = reinterpret_cast<const uint8_t*> (stream->getData ());
    return Bytes (data, data + stream->getSize ());
}

void setState (Steinberg::Vst::IComponent& component, const Bytes& bytes)
{
    // A stream over the bytes themselves, as a host's project reader gives it.
    auto stream = Steinberg::owned (
        new Steinberg::MemoryStream (const_cast<uint8_t*> (bytes.data ()), (Steinberg::TSize)bytes.size ()));
    component.setState (stream);
}

bool endsWithTrailer (const Bytes& state)
{
    return state.size () >= trailerOverhead &&
           std::memcmp (state.data () + state.size () - identifierBytes, trailerIdentifier, identifierBytes) == 0;
}

size_t sizeFieldOffset (const Bytes& state)
{
    return state.size () - identifierBytes - sizeFieldBytes;
}

uint64_t trailerSize (const Bytes& state)
{
    uint64_t size = 0;
    for (size_t i = 0; i < sizeFieldBytes; ++i)
        size |= (uint64_t)state[sizeFieldOffset (state) + i] << (8 * i);
    return size;
}

Bytes withTrailerSize (Bytes state, uint64_t size)
{
    for (size_t i = 0; i < sizeFieldBytes; ++i)
        state[sizeFieldOffset (state) + i] = (uint8_t)(size >> (8 * i));
    return state;
}

// Whether the wrapper can split the trailer off: its stored size must leave
// room for the padding, the size field and the identifier inside the blob.
bool trailerFits (const Bytes& state)
{
    return !endsWithTrailer (state) || trailerSize (state) <= state.size () - trailerOverhead;
}

struct PreparedPlugin : HostedPlugin
{
    Steinberg::Vst::IComponent* vst3 = nullptr;
    juce::AudioBuffer<float> buffer{2, 512};

    PreparedPlugin ()
    {
        vst3 = component ();
        if (instance == nullptr)
            return;
        instance->setPlayConfigDetails (0, 2, 48000.0, 512);
        instance->prepareToPlay (48000.0, 512);
    }

    ~PreparedPlugin ()
    {
        if (instance != nullptr)
            instance->releaseResources ();
    }

    // Plays a note for a few blocks and lets it go; the loudest sample, or
    // NaN when any sample is not finite.
    float playNote (int note)
    {
        float peak = 0.0f;
        for (int block = 0; block < 10; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)110), 0);
            if (block == 7)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            instance->processBlock (buffer, midi);
            for (int ch = 0; ch < buffer.getNumChannels (); ++ch)
                for (int i = 0; i < buffer.getNumSamples (); ++i)
                {
                    const float s = buffer.getSample (ch, i);
                    if (!std::isfinite (s))
                        return std::numeric_limits<float>::quiet_NaN ();
                    peak = std::max (peak, std::abs (s));
                }
        }
        return peak;
    }

    // Moves some parameters the way a host's automation does and lets the
    // next blocks deliver them, so that the state is not the default one.
    void editParameters (uint32_t seed)
    {
        juce::Random random ((juce::int64)seed);
        auto& params = instance->getParameters ();
        for (int n = 0; n < 24; ++n)
        {
            auto* param = params[random.nextInt (params.size ())];
            if (param->getName (64).startsWith ("MIDI CC"))
                continue;
            param->beginChangeGesture ();
            param->setValueNotifyingHost (random.nextFloat ());
            param->endChangeGesture ();
        }
        playNote (60);
    }

    Bytes editedState (uint32_t seed)
    {
        editParameters (seed);
        return stateOf (*vst3);
    }
};

TEST (DamagedHostState, AValidStateFromAnotherInstanceStillLoads)
{
    // The control for every case below: the wrapper still reads whole states.
    PreparedPlugin source;
    ASSERT_NE (source.vst3, nullptr);
    const auto edited = source.editedState (11);
    ASSERT_TRUE (endsWithTrailer (edited) && trailerFits (edited));

    PreparedPlugin target;
    ASSERT_NE (target.vst3, nullptr);
    ASSERT_NE (stateOf (*target.vst3), edited);
    setState (*target.vst3, edited);
    EXPECT_EQ (stateOf (*target.vst3), edited);
}

TEST (DamagedHostState, IsRefusedWholeAndTheNextBlockPlays)
{
    PreparedPlugin plugin;
    ASSERT_NE (plugin.vst3, nullptr);
    const auto before = plugin.editedState (5);
    ASSERT_TRUE (endsWithTrailer (before) && trailerFits (before));
    const auto privateBytes = trailerSize (before);
    const size_t trailerStart = before.size () - trailerOverhead - (size_t)privateBytes;
    const Bytes trailerOnly (before.begin () + (long)trailerStart, before.end ());
    const Bytes sizeAndIdentifier (before.end () - (long)(sizeFieldBytes + identifierBytes), before.end ());

    struct Case
    {
        const char* what;
        Bytes state;
    };
    const Case cases[] = {
        // Each of these wraps the wrapper's size arithmetic and reads outside the blob.
        {"trailer size 2^31", withTrailerSize (before, uint64_t{1} << 31)},
        {"trailer size 2^30 + 29", withTrailerSize (before, (uint64_t{1} << 30) + 29)},
        {"trailer size 2^34 + 29", withTrailerSize (before, (uint64_t{1} << 34) + 29)},
        // These wrap back into the blob and would hand the instrument some of its bytes.
        {"trailer size 2^63", withTrailerSize (before, uint64_t{1} << 63)},
        {"trailer size 2^64 - 1", withTrailerSize (before, std::numeric_limits<uint64_t>::max ())},
        {"trailer size of the blob plus one", withTrailerSize (before, before.size () + 1)},
        {"trailer size one more than fits", withTrailerSize (before, before.size () - trailerOverhead + 1)},
        {"a header cut short", Bytes (before.begin (), before.begin () + 6)},
        {"the header's first bytes cut off", Bytes (before.begin () + 3, before.end ())},
        {"only the trailer", trailerOnly},
        {"only the size field and the identifier", sizeAndIdentifier},
        {"only the identifier", Bytes (before.end () - (long)identifierBytes, before.end ())},
        {"a size field pointing before the blob", withTrailerSize (sizeAndIdentifier, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setState (*plugin.vst3, c.state);
        EXPECT_EQ (stateOf (*plugin.vst3), before);
        EXPECT_GT (plugin.playNote (64), 1.0e-3f); // NaN fails too
    }
}

// Real states mutated where hosts and disks damage them: the instrument's
// header, the trailer's size field and identifier, single bytes anywhere,
// cuts and splices. None may crash (the AddressSanitizer build runs this
// too) and every block after one stays finite; one whose trailer no longer
// fits, or whose instrument header lost its magic, is refused and changes
// nothing. The 2,000 mutations run in four parts of 500, which the test
// runner can run side by side.
constexpr int mutationParts = 4;
constexpr int mutationsPerPart = 500;

class SeededMutations : public ::testing::TestWithParam<int>
{
};

TEST_P (SeededMutations, NeverCrashAndRefusalsChangeNothing)
{
    PreparedPlugin source;
    ASSERT_NE (source.vst3, nullptr);
    const std::vector<Bytes> seeds{stateOf (*source.vst3), source.editedState (23), source.editedState (29)};
    for (const auto& s : seeds)
        ASSERT_TRUE (endsWithTrailer (s) && trailerFits (s) && s.size () > 64);

    PreparedPlugin plugin;
    ASSERT_NE (plugin.vst3, nullptr);
    std::mt19937_64 random (0x6b656c766f + (uint64_t)GetParam ());
    auto below = [&random] (size_t n) { return (size_t)(random () % (uint64_t)std::max<size_t> (n, 1)); };
    auto flip = [&random] (uint8_t& byte) { byte ^= (uint8_t)(1 + random () % 255); };

    // Reading the whole state back costs as much as a restore, so it is read
    // where a test needs it: around every mutation that must be refused, and
    // around every eighth other one, to see that mutations are also read.
    int refusals = 0, sampled = 0, changed = 0;
    std::optional<Bytes> known = stateOf (*plugin.vst3);
    for (int n = GetParam () * mutationsPerPart; n < (GetParam () + 1) * mutationsPerPart; ++n)
    {
        Bytes state = seeds[(size_t)n % seeds.size ()];
        bool mustBeRefused = false;
        const size_t tail = state.size () - trailerOverhead;
        switch (n % 8)
        {
        case 0: // the instrument's header: its magic or its text length
        {
            const size_t at = below (instrumentHeaderBytes);
            flip (state[at]);
            mustBeRefused = at < 4;
            break;
        }
        case 1: // the trailer's size field: any value, or one near its own
            state = withTrailerSize (state, random () % 2 == 0 ? random () >> below (64)
                                                               : trailerSize (state) - 4 + below (9));
            break;
        case 2: // a byte of the trailer's padding, size field or identifier
            flip (state[tail + below (trailerOverhead)]);
            break;
        case 3: // a few bytes anywhere
            for (size_t k = 1 + below (4); k > 0; --k)
                flip (state[below (state.size ())]);
            break;
        case 4: // cut at the end
            state.resize (below (state.size ()));
            break;
        case 5: // cut at the start
            state.erase (state.begin (), state.begin () + (long)(1 + below (state.size () - 1)));
            break;
        case 6: // bytes dropped or repeated in the middle
        {
            const size_t at = below (state.size ());
            const size_t count = 1 + below (16);
            if (random () % 2 == 0)
                state.erase (state.begin () + (long)at, state.begin () + (long)std::min (state.size (), at + count));
            else
                state.insert (state.begin () + (long)at, count, state[at]);
            break;
        }
        default: // the trailer moved off the end by a splice of two states
        {
            const auto& other = seeds[below (seeds.size ())];
            const size_t keep = below (state.size ());
            state.resize (keep);
            state.insert (state.end (), other.begin () + (long)below (other.size ()), other.end ());
            break;
        }
        }
        mustBeRefused = mustBeRefused || !trailerFits (state);
        const bool sample = !mustBeRefused && n % 64 < 8;

        SCOPED_TRACE ("mutation " + std::to_string (n));
        if ((mustBeRefused || sample) && !known)
            known = stateOf (*plugin.vst3);
        setState (*plugin.vst3, state);
        if (mustBeRefused)
        {
            ++refusals;
            ASSERT_EQ (stateOf (*plugin.vst3), *known);
        }
        else if (sample)
        {
            ++sampled;
            auto after = stateOf (*plugin.vst3);
            changed += after != *known ? 1 : 0;
            known = std::move (after);
        }
        else
            known.reset ();

        juce::MidiBuffer none;
        plugin.instance->processBlock (plugin.buffer, none);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < plugin.buffer.getNumSamples (); ++i)
                ASSERT_TRUE (std::isfinite (plugin.buffer.getSample (ch, i)));
    }
    // The mutations reach both outcomes, or the test proves nothing.
    EXPECT_GT (refusals, mutationsPerPart / 16);
    EXPECT_GT (changed, sampled / 8);
}

INSTANTIATE_TEST_SUITE_P (DamagedHostState, SeededMutations, ::testing::Range (0, mutationParts));
} // namespace
} // namespace kelvo::test
