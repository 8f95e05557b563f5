/*
 * Assigns notes to a fixed set of voice slots and mixes the sounding voices into the output. New
 * notes go to the playable slots; when one must be taken over, its sound is first copied to a tail
 * slot, where it rings out or fades. Arrays that run parallel to the voices hold each slot's
 * fades, followed level and start order, and slot choice and rendering share them: render updates
 * the levels that chooseSlot compares. A key release only marks a voice; render later starts its
 * fade-out and frees the slot. prepare must run before notes start, since it sets the fade
 * lengths.
 */
#include "processor/VoiceAllocator.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
// A released voice below this level is as good as silent.
constexpr float silentVoiceLevel = 0.00003f;
// Two voices whose levels differ by less than this count as equally loud.
constexpr float levelTolerance = 1.1920929e-7f;
// -3 dB on the voice sum.
constexpr float voiceSumGain = 0.70794576f;

// Equal temperament with note 69 at 440 Hz; note 81 gives 880 Hz.
double noteFrequency (int note) noexcept
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// Sensitivity 0 makes every note full level, and 1 follows the key fully. Velocity 64 at
// sensitivity 0.5 gives 1 - (1 - 64/127) * 0.5, about 0.75. A velocity of 0 is treated as 1.
double scaledVelocity (int velocity, float sensitivity) noexcept
{
    const double v = std::clamp (velocity, 1, 127);
    const double s = std::clamp ((double)sensitivity, 0.0, 1.0);
    return 1.0 - (1.0 - v / 127.0) * s;
}
} // namespace

VoiceAllocator::VoiceAllocator (Voices& v, EngineSettings& s) noexcept : voices (v), settings (s)
{
    // -1 means that no fade is running. 0 does not: it stands for the last sample of a fade.
    fadeOutRemaining.fill (-1);
    fadeInRemaining.fill (-1);
}

// Resets the bookkeeping and turns the fade times into samples: at 44100 Hz, 220 for a steal and
// 88 for a repeated note. The active flags and the fade-outs are cleared by stopAll, not here.
void VoiceAllocator::prepare (double sampleRate) noexcept
{
    fadeInRemaining.fill (-1);
    fadeInLength.fill (0);
    startOrder.fill (0);
    level.fill (0.0f);
    startCount = 0;

    stealFadeSamples = std::max (1, (int)(0.005 * sampleRate));
    sameNoteFadeSamples = std::max (1, (int)(0.002 * sampleRate));
}

// Cuts every slot at once, tail slots included, without a fade.
void VoiceAllocator::stopAll () noexcept
{
    for (auto& voice : voices)
        voice.active = false;
    fadeOutRemaining.fill (-1);
    fadeOutLength.fill (0);
}

void VoiceAllocator::fadeOutPlayable (int fadeSamples) noexcept
{
    for (int slot = 0; slot < numPlayableSlots; ++slot)
    {
        // A fade already under way keeps its course; starting it again would make the voice louder
        // for a moment.
        if (!voices[(size_t)slot].active || fadeOutRemaining[(size_t)slot] >= 0)
            continue;
        fadeOutRemaining[(size_t)slot] = fadeSamples;
        fadeOutLength[(size_t)slot] = fadeSamples;
    }
}

// Marks one voice as released and no more. When several held voices match the note and channel,
// the newest is chosen. The slot stays active until render has faded it out.
void VoiceAllocator::release (int note, int channel) noexcept
{
    int found = -1;
    for (int slot = 0; slot < numPlayableSlots; ++slot)
    {
        const auto& voice = voices[(size_t)slot];
        if (!voice.active || voice.released || voice.note != note || voice.channel != channel)
            continue;
        if (found < 0 || startOrder[(size_t)slot] >= startOrder[(size_t)found])
            found = slot;
    }
    if (found >= 0)
        voices[(size_t)found].released = true;
}

// Moves the newest active voice to another note without restarting it, and returns its slot or -1
// when nothing sounds. A copy of the old sound fades out in a tail slot while the voice itself
// fades in, so the change is a crossfade. Released voices qualify too and are held again
// afterwards.
int VoiceAllocator::retargetNewest (int velocity, int note, int channel) noexcept
{
    int v = -1;
    for (int slot = 0; slot < numPlayableSlots; ++slot)
        if (voices[(size_t)slot].active && (v < 0 || startOrder[(size_t)slot] >= startOrder[(size_t)v]))
            v = slot;
    if (v < 0)
        return -1;

    const auto sv = (size_t)v;
    // A retarget during a running fade-in hands the old sound over at the
    // level it has reached.
    const double g =
        fadeInRemaining[sv] >= 0 ? 1.0 - (double)fadeInRemaining[sv] / std::max (fadeInLength[sv], 1) : 1.0;
    const int t = moveToTailSlot (v);
    if (t >= 0)
    {
        // With 60 of 240 fade-in samples left, g is 0.75, so the copy starts at 180 of 240 instead
        // of at full level.
        fadeOutRemaining[(size_t)t] = (int)std::lround (stealFadeSamples * g);
        fadeOutLength[(size_t)t] = stealFadeSamples;
        fadeInRemaining[sv] = stealFadeSamples;
        fadeInLength[sv] = stealFadeSamples;
    }

    auto& voice = voices[sv];
    voice.released = false;
    voice.samplesSinceRelease = 0.0;
    voice.note = note;
    voice.channel = std::clamp (channel, 1, 16);
    // Only the target changes. Unlike in start, the current frequency stays where it is.
    voice.targetFrequency = noteFrequency (note);
    voice.velocity = scaledVelocity (velocity, settings.velocitySensitivity);

    ++startCount;
    // The voice counts as newly started, so the next retarget or release finds it as the newest.
    startOrder[sv] = startCount;
    return v;
}

// Takes a slot, fades out the voices the new note replaces, then rewrites the slot's state from
// scratch. The slot is chosen first because that may copy the old sound to a tail slot, and the
// loop must see this copy as well.
int VoiceAllocator::start (int velocity, int note, int channel) noexcept
{
    auto& s = settings;
    const int slot = chooseSlot ();
    for (int other = 0; other < numSlots; ++other)
    {
        const auto so = (size_t)other;
        const auto& voice = voices[so];
        if (other == slot || !voice.active || fadeOutRemaining[so] >= 0)
            continue;
        int length = -1;
        // In mono mode every other sounding voice gives way. Otherwise only voices with the same
        // note and channel do, with the shorter fade; different notes ring on.
        if (s.monoMode)
            length = stealFadeSamples;
        else if (voice.note == note && voice.channel == std::clamp (channel, 1, 16))
            length = sameNoteFadeSamples;
        if (length >= 0)
        {
            fadeOutRemaining[so] = length;
            fadeOutLength[so] = length;
        }
    }

    const auto ss = (size_t)slot;
    auto& voice = voices[ss];

    voice.allocationState = 0;
    voice.samplesSinceStart = 0.0;
    voice.samplesSinceRelease = 0.0;
    voice.note = note;
    voice.channel = std::clamp (channel, 1, 16);

    const double f = noteFrequency (note);
    voice.targetFrequency = f;
    const bool legatoMode = s.monoMode && !s.monoRetrigger;
    // A glide begins at the previous note's pitch. In mono mode without retrigger a fresh start
    // takes its own pitch at once, because moves between keys go through retargetNewest.
    voice.frequency = s.glideEnabled && !legatoMode ? s.lastNoteFrequency : f;
    // Stored only after the line above has used the old value.
    s.lastNoteFrequency = f;

    voice.velocity = scaledVelocity (velocity, s.velocitySensitivity);
    voice.smoothedVelocity = voice.velocity;

    voice.toneStateLeft = 0.0;
    voice.filterStateLeft[0] = voice.filterStateLeft[1] = 0.0;
    voice.filterStateRight[0] = voice.filterStateRight[1] = 0.0;
    voice.pan = 0.0;
    voice.pitchOrderPan = 0.0;

    // Multiplier and increment are both odd, so bit 0 of the seed flips with each start.
    // spreadPanByPitchOrder picks the pan side from that bit.
    randomSeed = randomSeed * 1664525u + 1013904223u;
    voice.seed = randomSeed;

    voice.active = true;
    voice.released = false;
    ++startCount;
    startOrder[ss] = startCount;
    // A stolen slot may still carry the fades of its former voice, which would silence or dim the
    // new note.
    fadeOutRemaining[ss] = -1;
    fadeInRemaining[ss] = -1;
    level[ss] = 0.0f;

    FMVoice::resetForNoteStart (voice);
    return slot;
}

// Prefers a free slot, then a released one that has gone silent, then the oldest released one, and
// last the quietest held one. In the last two cases the old sound is copied to a tail slot first.
// The returned slot may still hold an active voice, so the caller has to overwrite it.
int VoiceAllocator::chooseSlot () noexcept
{
    const int count = std::clamp (noteVoiceCount, 1, numPlayableSlots);

    for (int slot = 0; slot < count; ++slot)
        if (!voices[(size_t)slot].active)
            return slot;

    // Too quiet to be missed, so this voice is overwritten without using up a tail slot.
    for (int slot = 0; slot < count; ++slot)
        if (voices[(size_t)slot].released && level[(size_t)slot] < silentVoiceLevel)
            return slot;

    int oldestReleased = -1;
    for (int slot = 0; slot < count; ++slot)
        if (voices[(size_t)slot].released &&
            (oldestReleased < 0 || startOrder[(size_t)slot] < startOrder[(size_t)oldestReleased]))
            oldestReleased = slot;
    if (oldestReleased >= 0)
    {
        moveToTailSlot (oldestReleased);
        return oldestReleased;
    }

    // Reaching this point means that every slot in the range is active and held.
    int quietest = 0;
    for (int slot = 1; slot < count; ++slot)
    {
        const float l = level[(size_t)slot];
        const float best = level[(size_t)quietest];
        // Nearly equal levels are treated as a tie, which the older voice loses, so that rounding
        // noise does not decide who is stolen.
        if (std::abs (l - best) <= levelTolerance)
        {
            if (startOrder[(size_t)slot] < startOrder[(size_t)quietest])
                quietest = slot;
        }
        else if (l < best)
        {
            quietest = slot;
        }
    }
    moveToTailSlot (quietest);
    return quietest;
}

// Copies a voice to a tail slot and returns that slot, leaving the source as it was. A free tail
// slot is preferred; otherwise the quietest is overwritten.
int VoiceAllocator::moveToTailSlot (int src) noexcept
{
    int t = -1;
    for (int slot = numPlayableSlots; slot < numSlots; ++slot)
        if (!voices[(size_t)slot].active)
        {
            t = slot;
            break;
        }
    if (t < 0)
    {
        // Every tail slot is busy: the quietest one is cut.
        t = numPlayableSlots;
        for (int slot = numPlayableSlots + 1; slot < numSlots; ++slot)
            if (level[(size_t)slot] < level[(size_t)t])
                t = slot;
    }

    const auto st = (size_t)t, ss = (size_t)src;
    voices[st] = voices[ss];
    // A key release searches only playable slots and could not reach the copy, so it is marked
    // here. A voice that was still held thus goes into its release.
    voices[st].released = true;
    level[st] = level[ss];
    // A fade-out under way carries on in the copy. With none running the copy rings out until
    // render finds it silent, unless the caller sets a fade.
    fadeOutRemaining[st] = fadeOutRemaining[ss];
    fadeOutLength[st] = fadeOutLength[ss];
    startOrder[st] = startOrder[ss];
    fadeInRemaining[st] = -1;
    return t;
}

// In spread mode 1, ranks the held voices by pitch and pans them wider the higher they are. Notes
// 60, 64 and 67 get amounts 0, 0.5 and 1, with the side taken from each voice's seed.
void VoiceAllocator::spreadPanByPitchOrder () noexcept
{
    if (settings.panSpreadMode != 1)
        return;

    int order[numSlots];
    int k = 0;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        // Cleared for every slot, so released voices and a single held voice sit in the centre.
        voices[(size_t)slot].pitchOrderPan = 0.0;
        if (voices[(size_t)slot].active && !voices[(size_t)slot].released)
            order[k++] = slot;
    }
    // One voice has no order, and the division by k - 1 below would be by zero.
    if (k < 2)
        return;

    // Insertion sort: at most 20 entries, and no allocation.
    auto before = [this] (int a, int b)
    {
        // Voices on the same note are ordered by start, which keeps the ranking, and so the
        // panning, stable from call to call.
        if (voices[(size_t)a].note != voices[(size_t)b].note)
            return voices[(size_t)a].note < voices[(size_t)b].note;
        return startOrder[(size_t)a] < startOrder[(size_t)b];
    };
    for (int i = 1; i < k; ++i)
    {
        const int x = order[i];
        int j = i - 1;
        while (j >= 0 && before (x, order[j]))
        {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = x;
    }

    for (int i = 0; i < k; ++i)
    {
        auto& voice = voices[(size_t)order[i]];
        const double amount = (double)i / (k - 1);
        voice.pitchOrderPan = (voice.seed & 1u) != 0 ? -amount : amount;
    }
}

// Adds every active voice to the buffer without clearing it. Each voice is rendered in chunks,
// then scaled, faded and level-followed; plain stretches take a fast path, fades the sample loop.
// Both paths must count time and detect the end of a release in the same way.
void VoiceAllocator::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                             double sampleRate) noexcept
{
    spreadPanByPitchOrder ();
    if (buffer.getNumChannels () < 1 || numSamples < 1)
        return;

    // Smoothing factor of the level follower, with a 20 ms time constant.
    const float c = (float)std::exp (-1.0 / (sampleRate * 0.02));
    // Upper limit on the time after release, at least 2 seconds: a tail setting of 3 gives 3.5,
    // and 0.2 gives 2.
    const double maxTail = std::max ((double)settings.releaseTailSeconds + 0.5, 2.0);
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = buffer.getNumChannels () > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& voice = voices[(size_t)slot];
        if (!voice.active)
            continue;
        auto& fadeIn = fadeInRemaining[(size_t)slot];
        auto& fadeOut = fadeOutRemaining[(size_t)slot];
        const int fadeInSamples = std::max (fadeInLength[(size_t)slot], 1);
        auto& followed = level[(size_t)slot];

        // The engine renders a chunk at a time; the fades and the silence
        // follower below run sample by sample.
        constexpr int chunkLength = 64;
        float chunkLeft[chunkLength], chunkRight[chunkLength];
        int chunkStart = 0, chunkEnd = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            // The fade-in is linear: 240 of 240 left gives 0, 60 left gives 0.75, and -1 means
            // full level.
            float g = fadeIn >= 0 ? 1.0f - (float)fadeIn / (float)fadeInSamples : 1.0f;

            if (i == chunkEnd)
            {
                chunkStart = i;
                chunkEnd = std::min (i + chunkLength, numSamples);
                // The whole chunk is rendered at once, so a fade that starts or ends inside it
                // works on samples already made.
                FMVoice::renderBlock (settings, voice, sampleRate, chunkLeft, chunkRight, chunkEnd - i);

                // A voice with no fade running (most of what a voice plays)
                // only sums and follows its level: the chunk at once, with the
                // very operations of the sample loop below. A released voice
                // takes this path up to the sample where its fade-out starts.
                if (fadeIn < 0 && fadeOut < 0)
                {
                    const int n = chunkEnd - i;
                    const bool held = !voice.released;
                    const float gain = g * voiceSumGain;
                    const float follow = 1.0f - c;
                    float* sumLeft = outLeft + startSample + i;
                    float* sumRight = outRight != nullptr ? outRight + startSample + i : nullptr;
                    // Four samples to a register for the sum and the peaks
                    // (the same single operations), then the follower in order.
                    alignas (16) float peaks[chunkLength];
                    const __m128 gains = _mm_set1_ps (gain);
                    // This mask clears the sign bit, which gives the absolute value.
                    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
                    // Adds the first count samples to the output and, on request, stores their
                    // peaks. The loads and stores on the output are unaligned because startSample
                    // can be any offset; samples left over from groups of four are added singly.
                    auto sum = [&] (int count, bool alsoPeaks) {
                        int k = 0;
                        for (; k + 4 <= count; k += 4)
                        {
                            const __m128 left = _mm_mul_ps (_mm_loadu_ps (chunkLeft + k), gains);
                            const __m128 right = _mm_mul_ps (_mm_loadu_ps (chunkRight + k), gains);
                            _mm_storeu_ps (sumLeft + k, _mm_add_ps (_mm_loadu_ps (sumLeft + k), left));
                            if (sumRight != nullptr)
                                _mm_storeu_ps (sumRight + k, _mm_add_ps (_mm_loadu_ps (sumRight + k), right));
                            // max (a, b) gives b unless b < a, as std::max (b, a) does.
                            if (alsoPeaks)
                                _mm_store_ps (peaks + k,
                                              _mm_max_ps (_mm_and_ps (right, magnitude), _mm_and_ps (left, magnitude)));
                        }
                        for (; k < count; ++k)
                        {
                            const float left = chunkLeft[k] * gain;
                            const float right = chunkRight[k] * gain;
                            sumLeft[k] += left;
                            if (sumRight != nullptr)
                                sumRight[k] += right;
                            if (alsoPeaks)
                                peaks[k] = std::max (std::abs (left), std::abs (right));
                        }
                    };
                    float f = followed;
                    int plain = n;
                    if (held)
                    {
                        // A held voice cannot start its fade-out here, so the whole chunk can be
                        // added at once.
                        sum (n, true);
                        int k = 0;
                        for (; k + 4 <= n; k += 4)
                        {
                            f = (peaks[k] - f) * follow + f;
                            f = (peaks[k + 1] - f) * follow + f;
                            f = (peaks[k + 2] - f) * follow + f;
                            f = (peaks[k + 3] - f) * follow + f;
                        }
                        for (; k < n; ++k)
                            f = (peaks[k] - f) * follow + f;
                    }
                    else
                    {
                        // For a released voice the peaks come first: the follower has to find
                        // where the fade-out starts before it is known how many samples go out at
                        // full level.
                        int k = 0;
                        for (; k + 4 <= n; k += 4)
                            _mm_store_ps (peaks + k,
                                          _mm_max_ps (_mm_and_ps (_mm_mul_ps (_mm_loadu_ps (chunkRight + k), gains),
                                                                  magnitude),
                                                      _mm_and_ps (_mm_mul_ps (_mm_loadu_ps (chunkLeft + k), gains),
                                                                  magnitude)));
                        for (; k < n; ++k)
                            peaks[k] = std::max (std::abs (chunkLeft[k] * gain), std::abs (chunkRight[k] * gain));
                        // The release clock as the sample loop counts it.
                        double releasedSamples = voice.samplesSinceRelease;
                        for (k = 0; k < n; ++k)
                        {
                            f = (peaks[k] - f) * follow + f;
                            releasedSamples += 1.0;
                            const double secondsReleased = releasedSamples / sampleRate;
                            // Silence counts only after 0.4 seconds, so a short dip early in the
                            // release does not end the voice. The time limit ends voices that
                            // never become quiet.
                            if ((f < silentVoiceLevel && secondsReleased > 0.4) || secondsReleased > maxTail)
                            {
                                fadeOut = stealFadeSamples;
                                fadeOutLength[(size_t)slot] = stealFadeSamples;
                                // The sample that meets the condition still plays at full level;
                                // the fade begins with the next one.
                                plain = k + 1;
                                break;
                            }
                        }
                        sum (plain, false);
                        voice.samplesSinceRelease = releasedSamples;
                    }
                    followed = f;
                    // Whole numbers of samples: the sum is exact.
                    voice.samplesSinceStart += (double)plain;
                    // The loop's own increment adds the last step. If the fade-out began early,
                    // the next pass is still inside this chunk and reads the rest from the buffers
                    // through the sample path, without rendering again.
                    i += plain - 1;
                    continue;
                }
            }
            float left = chunkLeft[i - chunkStart];
            float right = chunkRight[i - chunkStart];

            g *= voiceSumGain;
            left *= g;
            right *= g;
            if (fadeOut >= 0)
            {
                // The fade-out follows a smooth S-curve: 180 of 240 samples left gives x = 0.75
                // and a gain of about 0.84, 120 left gives 0.5, and the last sample, at 0, is
                // silent.
                const float x = (float)fadeOut / (float)std::max (fadeOutLength[(size_t)slot], 1);
                const float shape = (3.0f - 2.0f * x) * x * x;
                left *= shape;
                right *= shape;
            }

            outLeft[startSample + i] += left;
            if (outRight != nullptr)
                outRight[startSample + i] += right;
            // Measured after gain and fades, so the levels that chooseSlot compares are those in
            // the mix.
            const float peak = std::max (std::abs (left), std::abs (right));

            voice.samplesSinceStart += 1.0;
            if (voice.released)
                voice.samplesSinceRelease += 1.0;
            if (fadeIn >= 0)
            {
                --fadeIn;
                if (fadeIn < 0)
                    fadeIn = -1;
            }

            if (fadeOut < 0)
            {
                // The follower rests during a fade-out, so the slot keeps the level it had when
                // the fade began.
                followed = (peak - followed) * (1.0f - c) + followed;
                const double secondsReleased = voice.samplesSinceRelease / sampleRate;
                // Same test as in the fast path above; a change to one must be made to the other.
                if (voice.released &&
                    ((followed < silentVoiceLevel && secondsReleased > 0.4) || secondsReleased > maxTail))
                {
                    fadeOut = stealFadeSamples;
                    fadeOutLength[(size_t)slot] = stealFadeSamples;
                }
            }
            else
            {
                --fadeOut;
                if (fadeOut < 0)
                {
                    // The slot is free from here on, and the voice adds nothing to the rest of the
                    // block.
                    voice.active = false;
                    followed = 0.0f;
                    break;
                }
            }
        }
    }
}
} // namespace kelvo
