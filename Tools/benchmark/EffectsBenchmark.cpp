/*
 * Measures what the effect slot engine costs per stereo sample, per block and per single call, and
 * prints the results to stdout. A catalogue case becomes slot settings through settingsOf, a
 * prepared slot then processes seeded noise in place, and the clock or callgrind covers only a
 * chosen stretch of that work. The full benchmark goes through the whole catalogue, then a chain
 * of the heaviest rows, then sleeping and waking. The row functions take one case by its index in
 * the same catalogue. A slot is prepared before each measurement so that no state carries over
 * from the previous one.
 */
#include "EffectsBenchmark.h"

// The list of every engine a slot can reach is the one the property tests use.
#include "../../Tests/effects/EffectCatalogueCases.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/slot/EffectSlotEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// Defined only where the callgrind header is found. Elsewhere the counter requests in
// runEffectRowCalls drop out and the same calls run uncounted.
#define KELVO_BENCHMARK_HAS_CALLGRIND 1
#endif
#endif

namespace kelvo::benchmark
{
namespace
{
using Clock = std::chrono::steady_clock;
constexpr double rate = 48000.0;
// At 48000 Hz this is about 20833.3 ns, so a block of 512 has about 10.67 ms.
constexpr double budgetNs = 1.0e9 / rate; // one stereo sample of real time

// A xorshift generator with a fixed seed: each new Noise yields the same sequence, which lets
// repeated passes be compared call by call. The state must never be set to zero, because the
// shifts and xors would then return zero for ever.
struct Noise
{
    uint32_t state = 0x9e3779b9u;
    float next () noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the state to -1..1: 1 lands just above -1 and 4294967295 gives exactly 1. The
        // division is done in double because a float cannot hold all 32-bit values.
        return (float)((double)state / 4294967295.0 * 2.0 - 1.0);
    }
};

EffectSlotSettings settingsOf (const test::CatalogueCase& c)
{
    EffectSlotSettings s;
    s.type = (uint32_t)c.type;
    s.device = c.device;
    s.mix = 100.0f;
    s.macros.fill (50.0f);
    // Must come after the fill, which would otherwise put the mode knob back to 50 and measure
    // another mode than the case names. A modeKnob of 0 means the case has none.
    if (c.modeKnob != 0)
        s.macro (c.modeKnob) = c.modeValue;
    s.tempoSync = 1;
    return s;
}

// Every knob but the mode knob walks its own triangle, a new value every 64
// samples: filters and EQ bands redesign while the call is timed.
void moveKnobs (EffectSlotSettings& s, const test::CatalogueCase& c, long n)
{
    for (int k = 0; k < effectMacroCount; ++k)
    {
        // The triangle has 64 steps of 64 samples, so it repeats after 4096 samples; k * 7 keeps
        // the knobs at different points. Knob 0 is at 0 for n = 0, at 50 for n = 1024 (step 16),
        // at 100 for n = 2048 (step 32) and back at 50 for n = 3072 (step 48). Called once per 512
        // samples, it moves a knob by 25 each time.
        const long step = (n / 64 + k * 7) % 64;
        s.macros[(size_t)k] = (float)(step < 32 ? step : 64 - step) * (100.0f / 32.0f);
    }
    // The loop has overwritten the mode knob as well, so its value is restored here before the
    // slot sees the settings.
    if (c.modeKnob != 0)
        s.macro (c.modeKnob) = c.modeValue;
}

// Results are stored here because a write to a volatile must really happen, which keeps the
// compiler from discarding the audio work as unused.
volatile float sink = 0.0f;

// One row of the main table. The case stays with its figures so that the rows can be sorted or
// searched by cost and still be labelled.
struct Measurement
{
    test::CatalogueCase c;
    double meanNs = 0.0;
    double worstBlockNs = 0.0;
    double worstCallNs = 0.0;
};

// The processor hands the slots blocks of this many stereo samples.
constexpr int blockSize = 512;

// Draws left before right for each sample, the same order as the sample-by-sample loops, so both
// ways of running a slot get the same input from a fresh Noise.
void fillNoise (Noise& noise, float* left, float* right, int count)
{
    for (int n = 0; n < count; ++n)
    {
        left[n] = noise.next ();
        right[n] = noise.next ();
    }
}

// The slots one after the other over each block, as the chain runs them.
double meanNsPerSample (const std::vector<EffectSlotEngine*>& slots, const std::vector<EffectSlotSettings>& settings,
                        long samples)
{
    Noise noise;
    float left[blockSize], right[blockSize];
    // The slots work in place, each taking the previous one's output as its input, so the buffers
    // need new noise before every block. settings[i] belongs to slots[i], and both vectors must
    // have the same length.
    const auto runBlock = [&] (int count) {
        fillNoise (noise, left, right, count);
        for (size_t i = 0; i < slots.size (); ++i)
            slots[i]->processBlock (settings[i], left, right, count, rate, 120.0f, 220.0f, nullptr);
    };
    // Runs 4800 samples (0.1 s) untimed: nine full blocks and a last one of 192.
    for (long n = 0; n < 4800; n += blockSize) // settle the mix gain and the engines
        runBlock ((int)std::min ((long)blockSize, 4800 - n));
    float acc = 0.0f;
    // The timed span includes making the noise and summing the output, once per block however many
    // slots there are.
    const auto start = Clock::now ();
    for (long n = 0; n < samples; n += blockSize)
    {
        const int count = (int)std::min ((long)blockSize, samples - n);
        runBlock (count);
        for (int k = 0; k < count; ++k)
            acc += left[k] + right[k];
    }
    const std::chrono::duration<double, std::nano> elapsed = Clock::now () - start;
    sink = acc;
    // One stereo pair counts as one sample. With several slots this is the cost of the whole
    // chain, not of one slot.
    return elapsed.count () / (double)samples;
}

struct WorstCalls
{
    double blockNs = 0.0; // the longest block of blockSize samples
    double callNs = 0.0;  // the longest single-sample call
};

// The longest block and the longest single-sample call with moving knobs
// (the knobs move between blocks, and between calls every 64 samples). Each
// pass renders exactly the same input with the same knob path from a fresh
// prepare, so block n (or call n) does the same work in every pass: it keeps
// its fastest time over three passes, and the slowest of those is the figure.
// A preemption by the system lands on one call of one pass and would otherwise
// stand for the engine; the engine's own heavy calls come back every pass.
WorstCalls worstCallsNs (EffectSlotEngine& slot, const test::CatalogueCase& c, long samples)
{
    constexpr int passes = 3;
    WorstCalls best{0.0, 0.0};
    float left[blockSize], right[blockSize];
    // The size is rounded up to make room for a shorter last block: 48000 samples give 94 entries,
    // the last for 384 samples. The huge start value means the first pass always replaces it.
    std::vector<double> fastestBlock ((size_t)((samples + blockSize - 1) / blockSize), 1.0e300);
    for (int pass = 0; pass < passes; ++pass)
    {
        slot.prepare (rate);
        auto s = settingsOf (c);
        Noise noise;
        for (long n = 0, block = 0; n < samples; n += blockSize, ++block)
        {
            const int count = (int)std::min ((long)blockSize, samples - n);
            moveKnobs (s, c, n);
            fillNoise (noise, left, right, count);
            // The clock starts after the knobs have moved and the noise is made, so only
            // processBlock is timed.
            const auto start = Clock::now ();
            slot.processBlock (s, left, right, count, rate, 120.0f, 220.0f, nullptr);
            const std::chrono::duration<double, std::nano> call = Clock::now () - start;
            fastestBlock[(size_t)block] = std::min (fastestBlock[(size_t)block], call.count ());
            sink = left[0] + right[count - 1];
        }
    }
    // The minimum over the passes has to be taken per block before this maximum. A block timed at
    // 900, 5000 and 910 ns counts as 900, so the one disturbed pass does not become the worst
    // case.
    for (const double t : fastestBlock)
        best.blockNs = std::max (best.blockNs, t);
    // The same scheme with one entry per sample. It needs its own passes from a fresh prepare,
    // since the block passes have left the slot in a later state.
    std::vector<double> fastestCall ((size_t)samples, 1.0e300);
    for (int pass = 0; pass < passes; ++pass)
    {
        slot.prepare (rate);
        auto s = settingsOf (c);
        Noise noise;
        for (long n = 0; n < samples; ++n)
        {
            // Called for each sample, but the values change only when n / 64 does, so 63 of 64
            // calls see unchanged knobs.
            moveKnobs (s, c, n);
            float l = noise.next (), r = noise.next ();
            const auto start = Clock::now ();
            slot.processSample (s, l, r, rate, 120.0f, 220.0f, nullptr);
            const std::chrono::duration<double, std::nano> call = Clock::now () - start;
            fastestCall[(size_t)n] = std::min (fastestCall[(size_t)n], call.count ());
            sink = l + r;
        }
    }
    for (const double t : fastestCall)
        best.callNs = std::max (best.callNs, t);
    return best;
}

// Two single-call times for one slot, each the fastest of the passes and taken independently, so
// they may come from different passes.
struct SleepWake
{
    double fallAsleepNs = 0.0;
    double wakeNs = 0.0;
};

// The call on which a slot falls asleep (it clears the engines that ran) and
// the first call after it that wakes the slot, best of three.
SleepWake sleepAndWakeNs (EffectSlotEngine& slot, const test::CatalogueCase& c)
{
    SleepWake best{1.0e300, 1.0e300};
    const auto s = settingsOf (c);
    for (int pass = 0; pass < 3; ++pass)
    {
        slot.prepare (rate);
        Noise noise;
        // 0.2 s of noise puts signal into the engines, so that falling asleep has state to clear.
        for (int n = 0; n < 9600; ++n)
        {
            float l = noise.next (), r = noise.next ();
            slot.processSample (s, l, r, rate, 120.0f, 220.0f, nullptr);
        }
        double asleepCall = 0.0;
        // Feeds silence until the slot reports that it sleeps. Each turn overwrites asleepCall, so
        // what remains is the time of the very call that put it to sleep. The loop has no other
        // exit: a type measured here must fall asleep on silence.
        while (!slot.isAsleep ())
        {
            float l = 0.0f, r = 0.0f;
            const auto start = Clock::now ();
            slot.processSample (s, l, r, rate, 120.0f, 220.0f, nullptr);
            const std::chrono::duration<double, std::nano> call = Clock::now () - start;
            asleepCall = call.count ();
        }
        for (int n = 0; n < 4800; ++n) // the gain climbs back while asleep
        {
            float l = 0.0f, r = 0.0f;
            slot.processSample (s, l, r, rate, 120.0f, 220.0f, nullptr);
        }
        // A non-zero input is what ends the sleep, and this first call carries the whole cost of
        // waking.
        float l = 0.5f, r = -0.5f;
        const auto start = Clock::now ();
        slot.processSample (s, l, r, rate, 120.0f, 220.0f, nullptr);
        const std::chrono::duration<double, std::nano> wake = Clock::now () - start;
        best.fallAsleepNs = std::min (best.fallAsleepNs, asleepCall);
        best.wakeNs = std::min (best.wakeNs, wake.count ());
    }
    return best;
}

// The names are converted once and kept in a static vector that is not changed afterwards, so the
// returned pointers stay valid for the rest of the run. A type outside the list gives "?".
const char* typeName (int type)
{
    static juce::StringArray names = instrumentEffectTypeNames ();
    static std::vector<std::string> texts;
    if (texts.empty ())
        for (const auto& n : names)
            texts.push_back (n.toStdString ());
    return type >= 0 && type < (int)texts.size () ? texts[(size_t)type].c_str () : "?";
}

std::string caseLabel (const test::CatalogueCase& c)
{
    std::string label = std::to_string (c.type) + " " + typeName (c.type) + ", device " + std::to_string (c.device);
    // Turns the knob's 0..100 into a mode number 0..6, rounded to the nearest: 50 gives 3 and 100
    // gives 6.
    if (c.modeKnob != 0)
        label += std::string (", ") + c.modeKnob + " mode " + std::to_string ((int)(c.modeValue * 0.06f + 0.5f));
    return label;
}

// The catalogue row a row option names, or nothing (with a message) for an
// index outside the catalogue.
std::optional<test::CatalogueCase> catalogueRow (int index, const char* option)
{
    // The index counts in the order listEffectRows prints. The row is returned by value because
    // the list is local to this call.
    const auto cases = test::everyCatalogueCase ();
    if (index < 0 || index >= (int)cases.size ())
    {
        std::fprintf (stderr, "benchmark: %s takes 0..%d\n", option, (int)cases.size () - 1);
        return std::nullopt;
    }
    return cases[(size_t)index];
}
} // namespace

// Not inlined, so that callgrind's --toggle-collect can count just these samples.
__attribute__ ((noinline)) float runMeasuredEffectSamples (EffectSlotEngine& slot, const EffectSlotSettings& settings,
                                                           long samples)
{
    // A fresh generator gives each run the same input, so instruction counts can be compared
    // between builds.
    Noise noise;
    float acc = 0.0f;
    constexpr long block = 512;
    float left[block], right[block];
    for (long done = 0; done < samples; done += block)
    {
        const long count = std::min (block, samples - done);
        for (long n = 0; n < count; ++n)
        {
            left[n] = noise.next ();
            right[n] = noise.next ();
        }
        slot.processBlock (settings, left, right, (int)count, rate, 120.0f, 220.0f, nullptr);
        for (long n = 0; n < count; ++n)
            acc += left[n] + right[n];
    }
    return acc;
}

// Not inlined: one sample-by-sample call of the slot, the unit that the
// per-call instruction counts below measure.
__attribute__ ((noinline)) float runOneMeasuredCall (EffectSlotEngine& slot, const EffectSlotSettings& settings,
                                                     float left, float right)
{
    // left and right are this function's own copies, so the slot can write its output into them
    // while the caller's values stay as they were.
    slot.processSample (settings, left, right, rate, 120.0f, 220.0f, nullptr);
    return left + right;
}

// Settles a slot, then makes the given number of calls with a separate callgrind dump for each.
// With still set, the knobs stay where settingsOf put them. Returns false, after a message, for an
// index outside the catalogue.
bool runEffectRowCalls (int index, long calls, bool still)
{
    const auto row = catalogueRow (index, "--effects-row-calls");
    if (!row)
        return false;
    const auto& c = *row;
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    auto s = settingsOf (c);
    Noise noise;
    constexpr long settle = 4800;
    for (long n = 0; n < settle; ++n)
    {
        if (!still)
            moveKnobs (s, c, n);
        float l = noise.next (), r = noise.next ();
        slot->processSample (s, l, r, rate, 120.0f, 220.0f, nullptr);
    }
    float acc = 0.0f;
    // n carries on from the settling loop so that the knobs continue their path without a jump:
    // knob 0 is at 31.25 for n = 4799 and at 34.375 for n = 4800.
    for (long n = settle; n < settle + calls; ++n)
    {
        if (!still)
            moveKnobs (s, c, n);
        const float l = noise.next (), r = noise.next ();
#if defined(KELVO_BENCHMARK_HAS_CALLGRIND)
        // Zeroing comes after the knobs and noise are done, and the dump follows straight after
        // the call, so each dump holds the cost of one call.
        CALLGRIND_ZERO_STATS;
#endif
        acc += runOneMeasuredCall (*slot, s, l, r);
#if defined(KELVO_BENCHMARK_HAS_CALLGRIND)
        CALLGRIND_DUMP_STATS;
#endif
    }
    sink = acc;
    std::printf ("%s\nmeasured calls %ld\n", caseLabel (c).c_str (), calls);
    return true;
}

// Finds which calls of a row are slow, by their index since prepare. There is no settling here, so
// call 0 is the first one after prepare and start-up costs show up in the list.
bool timeEffectRowCalls (int index, long calls, bool still)
{
    const auto row = catalogueRow (index, "--effects-row-times");
    if (!row)
        return false;
    const auto& c = *row;
    auto slot = std::make_unique<EffectSlotEngine> ();
    constexpr int passes = 3;
    std::vector<double> fastest ((size_t)calls, 1.0e300);
    for (int pass = 0; pass < passes; ++pass)
    {
        // Slot, settings and noise all restart in each pass. Otherwise call n would do different
        // work each time and its minimum over the passes would mean nothing.
        slot->prepare (rate);
        auto s = settingsOf (c);
        Noise noise;
        for (long n = 0; n < calls; ++n)
        {
            if (!still)
                moveKnobs (s, c, n);
            float l = noise.next (), r = noise.next ();
            const auto start = Clock::now ();
            slot->processSample (s, l, r, rate, 120.0f, 220.0f, nullptr);
            const std::chrono::duration<double, std::nano> call = Clock::now () - start;
            fastest[(size_t)n] = std::min (fastest[(size_t)n], call.count ());
            sink = l + r;
        }
    }
    // Indices are sorted instead of times, so that the call number can be printed: times of 40, 90
    // and 60 ns give the order 1, 2, 0.
    std::vector<long> order ((size_t)calls);
    for (long n = 0; n < calls; ++n)
        order[(size_t)n] = n;
    // At most 16 are shown, and fewer when fewer calls were made, which keeps the end of the
    // partial sort inside the vector.
    const auto shown = std::min (calls, 16L);
    std::partial_sort (order.begin (), order.begin () + shown, order.end (),
                       [&] (long a, long b) { return fastest[(size_t)a] > fastest[(size_t)b]; });
    std::printf ("%s\nslowest calls of %ld, each at its fastest of %d passes (call index, ns):\n", caseLabel (c).c_str (),
                 calls, passes);
    for (long i = 0; i < shown; ++i)
        std::printf ("%ld %.0f\n", order[(size_t)i], fastest[(size_t)order[(size_t)i]]);
    return true;
}

// Prints one row per line with the index that the row options take. The label goes last because it
// contains spaces, and "-" stands for a missing mode knob so that the number of columns stays the
// same.
void listEffectRows ()
{
    const auto cases = test::everyCatalogueCase ();
    for (size_t i = 0; i < cases.size (); ++i)
    {
        const auto& c = cases[i];
        std::printf ("%zu %d %d %c %.4f %s\n", i, c.type, c.device, c.modeKnob != 0 ? c.modeKnob : '-',
                     (double)c.modeValue, caseLabel (c).c_str ());
    }
}

// Runs one row with still knobs, for counting in runMeasuredEffectSamples. The settling loop stays
// outside that function so that its samples are not collected. Very short times are raised to 480
// samples: 0.005 s would be 240.
bool runEffectRow (int index, double seconds)
{
    const auto row = catalogueRow (index, "--effects-row");
    if (!row)
        return false;
    const auto& c = *row;
    const long samples = std::max (480L, (long)(seconds * rate));
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    const auto settings = settingsOf (c);
    Noise noise;
    for (long n = 0; n < 4800; ++n) // settle the mix gain and the engines, as the timed table does
    {
        float l = noise.next (), r = noise.next ();
        slot->processSample (settings, l, r, rate, 120.0f, 220.0f, nullptr);
    }
    sink = runMeasuredEffectSamples (*slot, settings, samples);
    std::printf ("%s\nmeasured stereo-samples %ld\n", caseLabel (c).c_str (), samples);
    return true;
}

void runEffectsBenchmark (double seconds)
{
    const long samples = std::max (4800L, (long)(seconds * rate));
    const auto cases = test::everyCatalogueCase ();
    auto slot = std::make_unique<EffectSlotEngine> ();
    std::vector<Measurement> results;

    std::printf ("## One slot, %.0f Hz, %.1f s of noise per row\n\n", rate, (double)samples / rate);
    std::printf ("Blocks of %d stereo samples, knobs at 50 for the mean. Every knob moving for the worst block (a new "
                 "value each block) and for the worst single call of one stereo sample (a new value every 64 "
                 "samples); each block and each call keeps its fastest time over three identical passes, so that a preemption by the system does not stand for the engine. Budget per stereo sample: %.1f ns, per block: %.0f ns.\n\n",
                 blockSize, budgetNs, budgetNs * blockSize);
    std::printf ("| type, device | ns / stereo sample | worst block ns | worst single call ns |\n|---|---:|---:|---:|\n");
    for (const auto& c : cases)
    {
        // One slot serves all rows, so it is prepared again before each to clear what the previous
        // engine left.
        slot->prepare (rate);
        Measurement m;
        m.c = c;
        m.meanNs = meanNsPerSample ({slot.get ()}, {settingsOf (c)}, samples);
        // Limited to one second of audio, however long the mean runs, because this goes through
        // the samples six times and stores a time for each call.
        const auto worstCalls = worstCallsNs (*slot, c, std::min (samples, (long)rate));
        m.worstBlockNs = worstCalls.blockNs;
        m.worstCallNs = worstCalls.callNs;
        results.push_back (m);
        std::printf ("| %s | %.1f | %.0f | %.0f |\n", caseLabel (c).c_str (), m.meanNs, m.worstBlockNs,
                     m.worstCallNs);
        // Flushed per row so that finished rows can be seen while the long run continues.
        std::fflush (stdout);
    }

    // The iterator is dereferenced below without a check, so the catalogue must hold at least one
    // case.
    auto worstBlock = std::max_element (results.begin (), results.end (), [] (const auto& a, const auto& b) {
        return a.worstBlockNs < b.worstBlockNs;
    });
    std::printf ("\nWorst block of any engine: %.0f ns (%s), %.1f %% of the block's real time.\n",
                 worstBlock->worstBlockNs, caseLabel (worstBlock->c).c_str (),
                 100.0 * worstBlock->worstBlockNs / (budgetNs * blockSize));
    auto worst = std::max_element (results.begin (), results.end (),
                                   [] (const auto& a, const auto& b) { return a.worstCallNs < b.worstCallNs; });
    std::printf ("Worst single call of any engine: %.0f ns (%s), %.2f samples of real time.\n", worst->worstCallNs,
                 caseLabel (worst->c).c_str (), worst->worstCallNs / budgetNs);

    // The eight heaviest rows in eight slots, one after the other.
    auto byCost = results;
    // Sorts a copy by mean cost, heaviest first, and leaves results in catalogue order.
    std::sort (byCost.begin (), byCost.end (), [] (const auto& a, const auto& b) { return a.meanNs > b.meanNs; });
    std::vector<std::unique_ptr<EffectSlotEngine>> chain;
    // Plain pointers for meanNsPerSample; chain owns the slots. They stay valid while chain grows
    // because each slot has its own heap allocation.
    std::vector<EffectSlotEngine*> chainSlots;
    std::vector<EffectSlotSettings> chainSettings;
    std::printf ("\n## Heaviest eight-slot chain\n\n");
    for (size_t i = 0; i < 8 && i < byCost.size (); ++i)
    {
        chain.push_back (std::make_unique<EffectSlotEngine> ());
        chain.back ()->prepare (rate);
        chainSlots.push_back (chain.back ().get ());
        chainSettings.push_back (settingsOf (byCost[i].c));
        std::printf ("%zu. %s (%.1f ns alone)\n", i + 1, caseLabel (byCost[i].c).c_str (), byCost[i].meanNs);
    }
    const double chainNs = meanNsPerSample (chainSlots, chainSettings, samples);
    std::printf ("\nChain, in blocks of %d: %.1f ns per stereo sample against the budget of %.1f ns (%.1f %%).\n",
                 blockSize, chainNs, budgetNs, 100.0 * chainNs / budgetNs);

    std::printf ("\n## Falling asleep and waking, one slot per type (device 0, knobs at 50)\n\n");
    std::printf ("| type | call that falls asleep ns | first call after waking ns |\n|---|---:|---:|\n");
    double worstSleep = 0.0, worstWake = 0.0;
    // Starts at 1, so type 0 is not measured. The slot from the main table is reused, since
    // sleepAndWakeNs prepares it before each pass.
    for (int type = 1; type < instrumentEffectTypeCount; ++type)
    {
        test::CatalogueCase c;
        c.type = type;
        const auto sw = sleepAndWakeNs (*slot, c);
        worstSleep = std::max (worstSleep, sw.fallAsleepNs);
        worstWake = std::max (worstWake, sw.wakeNs);
        std::printf ("| %d %s | %.0f | %.0f |\n", type, typeName (type), sw.fallAsleepNs, sw.wakeNs);
        std::fflush (stdout);
    }
    std::printf ("\nWorst: falling asleep %.0f ns, waking %.0f ns.\n", worstSleep, worstWake);

    // A single timing with no repeats, so unlike the figures above it can include an interruption
    // by the system.
    const auto start = Clock::now ();
    slot->prepare (rate);
    const std::chrono::duration<double, std::micro> prepare = Clock::now () - start;
    std::printf ("Preparing a whole slot (message thread): %.0f us.\n", prepare.count ());
}
} // namespace kelvo::benchmark
