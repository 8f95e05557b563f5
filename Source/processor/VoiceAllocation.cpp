// Which voice plays a note, and the loop that renders the voices.
#include "processor/CommonSynthProcessor.h"

#include "fm/FMSynthTraits.h"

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

double noteFrequency (int note) noexcept
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

double scaledVelocity (int velocity, float sensitivity) noexcept
{
    const double v = std::clamp (velocity, 1, 127);
    const double s = std::clamp ((double)sensitivity, 0.0, 1.0);
    return 1.0 - (1.0 - v / 127.0) * s;
}
} // namespace

template <typename Traits>
void CommonSynthProcessor<Traits>::noteOn (int channel, int note, int velocity, bool fromUserInterface) noexcept
{
    if (!fromUserInterface)
        captureSlideAtNoteOn (channel);

    auto& s = engineBlock.settings;
    auto& stack = s.monoNotes;
    const bool heldBefore = s.monoMode && stack.count > 0;
    bool freshPhrase = true;
    bool anyActive = false;
    for (int slot = 0; slot < numVoiceSlots; ++slot)
    {
        const auto& voice = engineBlock.voices[(size_t)slot];
        anyActive = anyActive || voice.active;
        if (slot < 16 && voice.active && !voice.released)
            freshPhrase = false;
    }

    if (s.monoMode)
        stack.press (note, channel, velocity);

    const bool legato = s.monoMode && !s.monoRetrigger && heldBefore;
    if (s.monoMode)
        freshPhrase = !legato;

    if (freshPhrase)
    {
        swellPhase = 0.0f;
        if (!anyActive)
            swellValue.store (0.0f);
    }

    startNote (velocity, note, channel, legato);
}

template <typename Traits> void CommonSynthProcessor<Traits>::noteOff (int channel, int note, int) noexcept
{
    auto& s = engineBlock.settings;
    if (s.monoMode)
    {
        auto& stack = s.monoNotes;
        const int index = stack.find (note, channel);
        if (index < 0)
            return;
        const bool wasTop = index == stack.count - 1;
        stack.removeAt (index);
        if (!wasTop)
            return;
        if (stack.count > 0)
        {
            // Back to the key still held most recently.
            const auto top = stack.top ();
            startNote (top.velocity, top.note, top.channel, true);
            return;
        }
    }

    int found = -1;
    for (int slot = 0; slot < 16; ++slot)
    {
        const auto& voice = engineBlock.voices[(size_t)slot];
        if (!voice.active || voice.released || voice.note != note || voice.channel != channel)
            continue;
        if (found < 0 || voiceStartOrder[(size_t)slot] >= voiceStartOrder[(size_t)found])
            found = slot;
    }
    if (found >= 0)
        engineBlock.voices[(size_t)found].released = true;
}

template <typename Traits>
int CommonSynthProcessor<Traits>::startNote (int velocity, int note, int channel, bool legato) noexcept
{
    auto& s = engineBlock.settings;
    auto& voices = engineBlock.voices;

    if (legato && s.monoMode && !s.monoRetrigger)
    {
        int v = -1;
        for (int slot = 0; slot < 16; ++slot)
            if (voices[(size_t)slot].active && (v < 0 || voiceStartOrder[(size_t)slot] >= voiceStartOrder[(size_t)v]))
                v = slot;

        if (v >= 0)
        {
            const auto sv = (size_t)v;
            // A retarget during a running fade-in hands the old sound over at
            // the level it has reached.
            const double g = voiceFadeInRemaining[sv] >= 0
                                 ? 1.0 - (double)voiceFadeInRemaining[sv] / std::max (voiceFadeInLength[sv], 1)
                                 : 1.0;
            const int t = moveVoiceToTailSlot (v);
            if (t >= 0)
            {
                voiceFadeOutRemaining[(size_t)t] = (int)std::lround (stealFadeSamples * g);
                voiceFadeOutLength[(size_t)t] = stealFadeSamples;
                voiceFadeInRemaining[sv] = stealFadeSamples;
                voiceFadeInLength[sv] = stealFadeSamples;
            }

            auto& voice = voices[sv];
            voice.released = false;
            voice.samplesSinceRelease = 0.0;
            voice.note = note;
            voice.channel = std::clamp (channel, 1, 16);
            voice.targetFrequency = noteFrequency (note);
            voice.velocity = scaledVelocity (velocity, s.velocitySensitivity);
            voice.pressureTarget = channelExpressionValue (channelExpression.channelPressure, voice.channel);
            voice.slideTarget = channelExpressionValue (channelExpression.channelSlide, voice.channel);
            voice.bendUnlocked = expressionInput.tuneLock <= 0.0;
            voice.noteBendTarget = voicePitchBendSemitones (voice);

            ++voiceStartCounter;
            voiceStartOrder[sv] = voiceStartCounter;
            return v;
        }
    }

    const int slot = chooseVoice ();
    for (int other = 0; other < numVoiceSlots; ++other)
    {
        const auto so = (size_t)other;
        const auto& voice = voices[so];
        if (other == slot || !voice.active || voiceFadeOutRemaining[so] >= 0)
            continue;
        int length = -1;
        if (s.monoMode)
            length = stealFadeSamples;
        else if (voice.note == note && voice.channel == std::clamp (channel, 1, 16))
            length = sameNoteFadeSamples;
        if (length >= 0)
        {
            voiceFadeOutRemaining[so] = length;
            voiceFadeOutLength[so] = length;
        }
    }
    startVoice (slot, velocity, note, channel);
    return slot;
}

template <typename Traits>
void CommonSynthProcessor<Traits>::startVoice (int slot, int velocity, int note, int channel) noexcept
{
    auto& s = engineBlock.settings;
    const auto ss = (size_t)slot;
    auto& voice = engineBlock.voices[ss];

    voice.allocationState = 0;
    voice.samplesSinceStart = 0.0;
    voice.samplesSinceRelease = 0.0;
    voice.note = note;
    voice.channel = std::clamp (channel, 1, 16);

    const double f = noteFrequency (note);
    voice.targetFrequency = f;
    const bool legatoMode = s.monoMode && !s.monoRetrigger;
    voice.frequency = s.glideEnabled && !legatoMode ? s.lastNoteFrequency : f;
    s.lastNoteFrequency = f;

    voice.velocity = scaledVelocity (velocity, s.velocitySensitivity);
    voice.smoothedVelocity = voice.velocity;

    if (!isArpeggiatorOrSequencerOn ())
    {
        voice.pressure = voice.pressureTarget =
            channelExpressionValue (channelExpression.channelPressure, voice.channel);
        voice.slide = voice.slideTarget = channelExpressionValue (channelExpression.channelSlide, voice.channel);
    }
    else
    {
        voice.pressure = voice.pressureTarget = generatedNotePressure;
        voice.slide = voice.slideTarget = generatedNoteSlide;
    }

    voice.bendUnlocked = expressionInput.tuneLock <= 0.0;
    voice.noteBend = voice.noteBendTarget = voicePitchBendSemitones (voice);
    voice.toneStateLeft = 0.0;
    voice.filterStateLeft[0] = voice.filterStateLeft[1] = 0.0;
    voice.filterStateRight[0] = voice.filterStateRight[1] = 0.0;
    voice.pan = 0.0;
    voice.pitchOrderPan = 0.0;

    voiceRandomSeed = voiceRandomSeed * 1664525u + 1013904223u;
    voice.seed = voiceRandomSeed;

    voice.active = true;
    voice.released = false;
    ++voiceStartCounter;
    voiceStartOrder[ss] = voiceStartCounter;
    voiceFadeOutRemaining[ss] = -1;
    voiceFadeInRemaining[ss] = -1;
    voiceLevel[ss] = 0.0f;

    FMVoice::resetForNoteStart (voice);
}

template <typename Traits> int CommonSynthProcessor<Traits>::chooseVoice () noexcept
{
    const int count = std::clamp (noteVoiceCount, 1, 16);
    const auto& voices = engineBlock.voices;

    for (int slot = 0; slot < count; ++slot)
        if (!voices[(size_t)slot].active)
            return slot;

    for (int slot = 0; slot < count; ++slot)
        if (voices[(size_t)slot].released && voiceLevel[(size_t)slot] < silentVoiceLevel)
            return slot;

    int oldestReleased = -1;
    for (int slot = 0; slot < count; ++slot)
        if (voices[(size_t)slot].released &&
            (oldestReleased < 0 || voiceStartOrder[(size_t)slot] < voiceStartOrder[(size_t)oldestReleased]))
            oldestReleased = slot;
    if (oldestReleased >= 0)
    {
        moveVoiceToTailSlot (oldestReleased);
        return oldestReleased;
    }

    int quietest = 0;
    for (int slot = 1; slot < count; ++slot)
    {
        const float level = voiceLevel[(size_t)slot];
        const float best = voiceLevel[(size_t)quietest];
        if (std::abs (level - best) <= levelTolerance)
        {
            if (voiceStartOrder[(size_t)slot] < voiceStartOrder[(size_t)quietest])
                quietest = slot;
        }
        else if (level < best)
        {
            quietest = slot;
        }
    }
    moveVoiceToTailSlot (quietest);
    return quietest;
}

template <typename Traits> int CommonSynthProcessor<Traits>::moveVoiceToTailSlot (int src) noexcept
{
    auto& voices = engineBlock.voices;
    int t = -1;
    for (int slot = 16; slot < numVoiceSlots; ++slot)
        if (!voices[(size_t)slot].active)
        {
            t = slot;
            break;
        }
    if (t < 0)
    {
        // Every tail slot is busy: the quietest one is cut.
        t = 16;
        for (int slot = 17; slot < numVoiceSlots; ++slot)
            if (voiceLevel[(size_t)slot] < voiceLevel[(size_t)t])
                t = slot;
    }

    const auto st = (size_t)t, ss = (size_t)src;
    voices[st] = voices[ss];
    voices[st].released = true;
    voiceLevel[st] = voiceLevel[ss];
    voiceFadeOutRemaining[st] = voiceFadeOutRemaining[ss];
    voiceFadeOutLength[st] = voiceFadeOutLength[ss];
    voiceStartOrder[st] = voiceStartOrder[ss];
    voiceFadeInRemaining[st] = -1;
    return t;
}

template <typename Traits> void CommonSynthProcessor<Traits>::spreadPanByPitchOrder () noexcept
{
    if (engineBlock.settings.panSpreadMode != 1)
        return;

    auto& voices = engineBlock.voices;
    int order[numVoiceSlots];
    int k = 0;
    for (int slot = 0; slot < numVoiceSlots; ++slot)
    {
        voices[(size_t)slot].pitchOrderPan = 0.0;
        if (voices[(size_t)slot].active && !voices[(size_t)slot].released)
            order[k++] = slot;
    }
    if (k < 2)
        return;

    // Insertion sort: at most 20 entries, and no allocation.
    auto before = [this, &voices] (int a, int b)
    {
        if (voices[(size_t)a].note != voices[(size_t)b].note)
            return voices[(size_t)a].note < voices[(size_t)b].note;
        return voiceStartOrder[(size_t)a] < voiceStartOrder[(size_t)b];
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

template <typename Traits>
void CommonSynthProcessor<Traits>::renderVoices (juce::AudioBuffer<float>& buffer, int startSample,
                                                 int numSamples) noexcept
{
    constexpr uint32_t controllerBits = 1 | 2 | 8 | 16;
    constexpr float threshold = 0.00001f;

    for (int offset = 0; offset < numSamples;)
    {
        const int m = std::min (32, numSamples - offset);

        if (engineSnapshotDirty.exchange (false))
        {
            smoothingRegistry.updateTargets ();
            parametersChanged = true;
            forceSnapshot = true;
        }

        const float tempo = currentTempoBpm ();
        updateLfoAndSwell (modulationSourceParameters, tempo, sampleRate, m, lfoPhase, swellPhase, lfoValue,
                           swellValue);

        bool anyActive = false;
        for (const auto& voice : engineBlock.voices)
            anyActive = anyActive || voice.active;
        const uint32_t effectBits = engineSnapshot.effectSourceBits;

        std::array<float, 4> controllers = controllerReference;
        if (controllersInUse && (anyActive || (effectBits & controllerBits) != 0))
            controllers = getModulationSourceLevels ();

        const float lfo = lfoValue.load (std::memory_order_relaxed);
        const float swell = swellValue.load (std::memory_order_relaxed);
        bool recompute = forceSnapshot;
        if (lfoInUse && (anyActive || (effectBits & 64u) != 0) && std::abs (lfo - lfoReference) > threshold)
            recompute = true;
        if (swellInUse && (anyActive || (effectBits & 32u) != 0) && std::abs (swell - swellReference) > threshold)
            recompute = true;
        for (int i = 0; i < 4; ++i)
            if (std::abs (controllers[(size_t)i] - controllerReference[(size_t)i]) > threshold)
                recompute = true;
        if (recompute)
        {
            lfoReference = lfo;
            swellReference = swell;
            controllerReference = controllers;
            forceSnapshot = false;
            runEngineSnapshot ();
        }

        renderVoiceBlock (buffer, startSample + offset, m);

        if (!smoothingRegistry.activeList.empty ())
            forceSnapshot = true;
        smoothingRegistry.advance (m);

        for (int i = 0; i < m; ++i)
            midiControllerState.smooth ();

        offset += m;
    }
}

template <typename Traits>
void CommonSynthProcessor<Traits>::renderVoiceBlock (juce::AudioBuffer<float>& buffer, int startSample,
                                                     int numSamples) noexcept
{
    spreadPanByPitchOrder ();
    if (buffer.getNumChannels () < 1 || numSamples < 1)
        return;

    const auto& settings = engineBlock.settings;
    const float c = (float)std::exp (-1.0 / (sampleRate * 0.02));
    const double maxTail = std::max ((double)settings.releaseTailSeconds + 0.5, 2.0);
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = buffer.getNumChannels () > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int slot = 0; slot < numVoiceSlots; ++slot)
    {
        auto& voice = engineBlock.voices[(size_t)slot];
        if (!voice.active)
            continue;
        auto& fadeIn = voiceFadeInRemaining[(size_t)slot];
        auto& fadeOut = voiceFadeOutRemaining[(size_t)slot];
        const int fadeInLength = std::max (voiceFadeInLength[(size_t)slot], 1);
        auto& level = voiceLevel[(size_t)slot];

        // The engine renders a chunk at a time; the fades and the silence
        // follower below still run sample by sample.
        constexpr int chunkLength = 64;
        float chunkLeft[chunkLength], chunkRight[chunkLength];
        int chunkStart = 0, chunkEnd = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            float g = fadeIn >= 0 ? 1.0f - (float)fadeIn / (float)fadeInLength : 1.0f;

            if (i == chunkEnd)
            {
                chunkStart = i;
                chunkEnd = std::min (i + chunkLength, numSamples);
                FMVoice::renderBlock (settings, voice, sampleRate, chunkLeft, chunkRight, chunkEnd - i);
            }
            float left = chunkLeft[i - chunkStart];
            float right = chunkRight[i - chunkStart];

            g *= voiceSumGain;
            left *= g;
            right *= g;
            if (fadeOut >= 0)
            {
                const float x = (float)fadeOut / (float)std::max (voiceFadeOutLength[(size_t)slot], 1);
                const float shape = (3.0f - 2.0f * x) * x * x;
                left *= shape;
                right *= shape;
            }

            outLeft[startSample + i] += left;
            if (outRight != nullptr)
                outRight[startSample + i] += right;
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
                level = (peak - level) * (1.0f - c) + level;
                const double secondsReleased = voice.samplesSinceRelease / sampleRate;
                if (voice.released &&
                    ((level < silentVoiceLevel && secondsReleased > 0.4) || secondsReleased > maxTail))
                {
                    fadeOut = stealFadeSamples;
                    voiceFadeOutLength[(size_t)slot] = stealFadeSamples;
                }
            }
            else
            {
                --fadeOut;
                if (fadeOut < 0)
                {
                    voice.active = false;
                    level = 0.0f;
                    break;
                }
            }
        }
    }
}

using FMCommon = CommonSynthProcessor<FMSynthTraits>;
template void FMCommon::noteOn (int, int, int, bool) noexcept;
template void FMCommon::noteOff (int, int, int) noexcept;
template int FMCommon::startNote (int, int, int, bool) noexcept;
template void FMCommon::startVoice (int, int, int, int) noexcept;
template int FMCommon::chooseVoice () noexcept;
template int FMCommon::moveVoiceToTailSlot (int) noexcept;
template void FMCommon::spreadPanByPitchOrder () noexcept;
template void FMCommon::renderVoices (juce::AudioBuffer<float>&, int, int) noexcept;
template void FMCommon::renderVoiceBlock (juce::AudioBuffer<float>&, int, int) noexcept;
} // namespace kelvo
