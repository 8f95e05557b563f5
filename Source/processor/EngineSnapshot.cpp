/*
 * Turns the current parameter values, controller positions and sounding voices into the settings
 * the engine plays from. A run starts in EngineSnapshot::update, which reads the play controls,
 * builds one EngineParameterReader holding the modulation sources, and passes it through the
 * stages that fill the envelope, level, FM, transpose, filter, effect and glide values. The stages
 * share that reader, the settings record behind it and the two logs; the FM log persists between
 * runs so that the FM part can be skipped while its inputs stand still. bind must come before the
 * first update, since it resolves the parameter pointers the stages read.
 */
#include "processor/EngineSnapshot.h"

#include "effects/catalogue/InstrumentEffectType.h"
#include "engine/EngineSettings.h"
#include "engine/ParameterSmoothingRegistry.h"
#include "fm/FMVoice.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr int lastEffectType = instrumentEffectTypeCount - 1;
constexpr int lastDevice = 10;

// Keeps NaN and infinity out of the settings. It also protects the later casts to int, which are
// undefined for such values.
float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}

// Reads the stored value without smoothing, for switches, choices and flags that must not pass
// through in-between values. A missing parameter reads as 0.
float rawValue (const std::atomic<float>* p) noexcept
{
    return p != nullptr ? finiteOrZero (p->load (std::memory_order_relaxed)) : 0.0f;
}

// A read of the snapshot's own: smoothed where the parameter ramps, never logged.
float readSmoothed (const ParameterSmoothingRegistry* smoothing, const std::atomic<float>* p) noexcept
{
    if (p == nullptr)
        return 0.0f;
    return finiteOrZero (smoothing != nullptr ? smoothing->getSmoothedValue (p) : p->load (std::memory_order_relaxed));
}

// Converts decibels to linear gain: -6 dB gives 10 to the power of -0.3, about 0.501. At -100 dB
// and below the result is exactly 0 instead of a tiny remainder, so the bottom of the range is
// true silence.
float levelGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}
} // namespace

// Gives code outside this translation unit the same smoothed, unlogged read that the stages here
// use.
float readUnloggedParameter (const ParameterSmoothingRegistry* smoothing, const std::atomic<float>* pointer) noexcept
{
    return readSmoothed (smoothing, pointer);
}

ModulationAssignment readUnloggedModeAssignment (const ParameterSmoothingRegistry* smoothing,
                                                 const ModeFamilyPointers& mode) noexcept
{
    // When the family has a fixed source entry, all members and the entry are read raw. Otherwise
    // the members are read through the smoothing and -1 stands for "no entry", which cannot be
    // confused with a stored 0.
    float v[modeFamilySize];
    const bool fromEntry = mode.fixedSource != nullptr;
    for (int member = 0; member < modeFamilySize; ++member)
        v[member] = fromEntry ? rawValue (mode.values[member]) : readSmoothed (smoothing, mode.values[member]);
    return assignmentFromModeValues (v, fromEntry ? rawValue (mode.fixedSource) : -1.0f);
}

void SnapshotParameterPointers::resolve (const EngineParameterCaches& caches,
                                         juce::AudioProcessorValueTreeState* mainTree,
                                         const juce::String (&envelopeIds)[8])
{
    auto value = [&] (const char* id) { return caches.resolveValue (id, mainTree); };
    auto control = [&] (const char* id, const char* modeId) { return caches.resolveControl (id, modeId, mainTree); };

    velocitySensitivity = value ("velocitySensitivity");
    glideMs = value ("glideMs");
    panSpreadKeyboardMode = value ("panSpreadKeyboardMode");
    panSpreadPitchMode = value ("panSpreadPitchMode");
    playMode = value ("playMode");
    atCurve = value ("atCurve");
    wheelCurve = value ("wheelCurve");
    // The eight IDs are two runs of four: entry i names an envelope value and entry i + 4 its Mode
    // family. The index order must match readEnvelopeOffsets, which takes 0 to 3 as attack, decay,
    // sustain and release.
    for (int i = 0; i < 4; ++i)
        envelope[i] = caches.resolveControl (envelopeIds[i], envelopeIds[i + 4], mainTree);
    instrumentLevel = control ("instrumentLevelDb", "instrumentLevelMode");
    volume = control ("volumeDb", "volumeMode");
    bend = control ("bend", "bendMode");
    vibrato = control ("vibrato", "vibratoMode");
    vibratoRateHz = value ("vibratoRateHz");
    filterCutoff = control ("filterCutoff", "filterCutoffMode");
    filterResonance = control ("filterResonance", "filterResonanceMode");
    drive = control ("drive", "driveMode");
    echoOn = value ("echoOn");
    echoTime = control ("echoTimeMs", "echoTimeMode");
    echoFeedback = control ("echoFeedback", "echoFeedbackMode");
    echoMix = control ("echoMix", "echoMixMode");
    phaserOn = value ("phaserOn");
    phaserRate = control ("phaserRate", "phaserRateMode");
    phaserDepth = control ("phaserDepth", "phaserDepthMode");
    phaserMix = control ("phaserMix", "phaserMixMode");
    flangerOn = value ("flangerOn");
    flangerRate = control ("flangerRate", "flangerRateMode");
    flangerDepth = control ("flangerDepth", "flangerDepthMode");
    flangerMix = control ("flangerMix", "flangerMixMode");
    reverbOn = value ("reverbOn");
    reverbSize = control ("reverbSize", "reverbSizeMode");
    reverbDecay = control ("reverbDecay", "reverbDecayMode");
    reverbMix = control ("reverbMix", "reverbMixMode");
    effectsEnabled = value ("effectsEnabled");
    masterLimiterEnabled = value ("masterLimiterEnabled");
    glideMode = caches.resolveModeFamily ("glideMode", mainTree);
}

// Keeps a pointer to the caches and hands it to every reader, so the caches must outlive this
// snapshot.
void EngineSnapshot::bind (const EngineParameterCaches& c, juce::AudioProcessorValueTreeState& mainTree,
                           const juce::String (&envelopeIds)[8])
{
    caches = &c;
    global.resolve (c, &mainTree, envelopeIds);
    fm.resolve (c, &mainTree);
}

// Slot knobs are read raw throughout. Knob 0 is Mix and 1 to 16 are the letters A to P, the order
// of effectSlotKnobKeys.
ModulationAssignment readKnobAssignment (const EffectSlotParameterPointers& pointers, int knob) noexcept
{
    float v[modeFamilySize];
    for (int member = 0; member < modeFamilySize; ++member)
        v[member] = rawValue (pointers.modeFlags[member][knob]);
    const auto* fixed = pointers.fixedSource[knob];
    return assignmentFromModeValues (v, fixed != nullptr ? rawValue (fixed) : -1.0f);
}

void transferEffectSlots (EngineParameterReader& reader, bool effectsEnabled,
                          const EffectSlotParameterPointers* pointers, EffectSlotSettings* settings,
                          int numSlots) noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto& p = pointers[slot];
        auto& record = settings[slot];
        // Rounds to the nearest index and clamps, so a stored 2.6 selects entry 3 and a device of
        // 12 becomes 10. Type and device are written before the check below, so they stay current
        // even for a slot that is silenced.
        record.type = static_cast<uint32_t> (
            std::clamp (static_cast<int> (std::nearbyint (rawValue (p.type))), 0, lastEffectType));
        record.device = std::clamp (static_cast<int> (std::nearbyint (rawValue (p.device))), 0, lastDevice);

        // An empty or switched-off slot only silences; its knobs keep the values of
        // the last full transfer.
        const auto* mixOn = p.modeFlags[modeOn][0];
        // The On flag of the Mix knob doubles as the switch of the whole slot, and a flag that
        // does not exist counts as off.
        if (!effectsEnabled || record.type == (uint32_t)toInt (InstrumentEffectType::None) || mixOn == nullptr ||
            rawValue (mixOn) < 0.5f)
        {
            // Setting the mix to 0 is the whole change here. The continue skips the reader, so a
            // silent slot costs no modulation work.
            record.mix = 0.0f;
            continue;
        }

        // Mix goes through the gated form of modulation, the letter knobs through the plain one.
        record.mix = reader.applyGatedModulation (readKnobAssignment (p, 0), rawValue (p.knobs[0]));
        // Knob numbers run one ahead of the macros because Mix is knob 0: k = 1 (A) goes to
        // macros[0] and k = 16 (P) to macros[15].
        for (int k = 1; k < numEffectSlotKnobs; ++k)
            record.macros[(size_t)(k - 1)] = reader.applyModulation (readKnobAssignment (p, k), rawValue (p.knobs[k]));
        // Uses the value of E after modulation, so a source can flip the sync: 49.9 gives 0, 50
        // gives 1. It has to follow the macro loop and precede the normalising, which takes the
        // complete record.
        record.tempoSync = record.macro ('E') >= 50.0f ? 1 : 0;
        record = normalizeEffectSlotSettings (record);
    }
}

// The order of the stages matters. readPlayControls sets monoMode and the plain glide time that
// readGlideModulation later refines, and the log restarts once the sources are known but before
// the first stage reads through the reader.
void EngineSnapshot::update (const EngineSnapshotContext& ctx) noexcept
{
    ++snapshotRuns;

    // Expression input configuration (and with it centredSlide) is set by the
    // MIDI side before the run.
    readPlayControls (*ctx.settings, ctx.smoothing);

    auto reader = makeReader (ctx);
    publishSources (reader);
    generalLog.restart (reader.sources);

    readEnvelopeOffsets (reader, ctx.envelopeRanges);
    readOutputLevels (reader, ctx);
    runFMPartWhenInputsMoved (reader, ctx);
    readTranspose (reader);
    readVoiceShaping (reader);
    readEffects (reader, ctx);
    readGlideModulation (reader);
}

void EngineSnapshot::readPlayControls (EngineSettings& s, const ParameterSmoothingRegistry* smoothing) noexcept
{
    auto read = [smoothing] (const std::atomic<float>* p) { return readSmoothed (smoothing, p); };

    s.velocitySensitivity = read (global.velocitySensitivity);
    s.glideSeconds = read (global.glideMs) * 0.001f;

    // The keyboard mode wins over the pitch mode: 1 selects spread mode 2, and 2 selects mode 3.
    // For any other value the pitch switch decides between 1 and 0.
    const int keyboardPan = static_cast<int> (std::lround (rawValue (global.panSpreadKeyboardMode)));
    if (keyboardPan == 1)
        s.panSpreadMode = 2;
    else if (keyboardPan == 2)
        s.panSpreadMode = 3;
    else
        s.panSpreadMode = rawValue (global.panSpreadPitchMode) >= 0.5f ? 1 : 0;

    // 0 is polyphonic play. Every other value turns on mono mode and glide, and only 1 also
    // retriggers.
    const int playMode = static_cast<int> (read (global.playMode));
    s.monoMode = playMode != 0;
    s.monoRetrigger = playMode == 1;
    s.glideEnabled = playMode != 0;
}

EngineParameterReader EngineSnapshot::makeReader (const EngineSnapshotContext& ctx) noexcept
{
    const EngineSettings& s = *ctx.settings;
    const auto* smoothing = ctx.smoothing;

    // Global source values: the largest per-note values over the sounding voices,
    // and the controllers through their response curves.
    float maxPressure = 0.0f, maxSlide = 0.0f, maxVelocity = 0.0f;
    // Idle voices are skipped because they may still hold values of their last note. With no
    // active voice all three maxima stay 0.
    for (int v = 0; v < ctx.numVoices; ++v)
    {
        const auto& voice = ctx.voices[v];
        if (!voice.active)
            continue;
        maxPressure = std::max (maxPressure, static_cast<float> (voice.pressure));
        // With centred slide the middle of the range is the rest position: 0.5 gives 0, 0.75 gives
        // 0.5, and everything below the middle is clamped to 0.
        const double slide = s.centredSlide ? std::clamp ((voice.slide - 0.5) * 2.0, 0.0, 1.0) : voice.slide;
        maxSlide = std::max (maxSlide, static_cast<float> (slide));
        maxVelocity = std::max (maxVelocity, static_cast<float> (voice.velocity));
    }
    const int atCurve = static_cast<int> (readSmoothed (smoothing, global.atCurve));
    const int wheelCurve = static_cast<int> (readSmoothed (smoothing, global.wheelCurve));

    EngineParameterReader reader;
    reader.settings = ctx.settings;
    reader.parameters = ctx.mainTree;
    // Pressure and slide share the aftertouch curve, wheel and expression the wheel curve.
    // Velocity, swell and LFO enter unshaped.
    reader.sources[pressureSource] = applyExpressionCurve (maxPressure, atCurve);
    reader.sources[slideSource] = applyExpressionCurve (maxSlide, atCurve);
    reader.sources[velocitySource] = maxVelocity;
    reader.sources[wheelSource] = applyExpressionCurve (ctx.smoothedWheel, wheelCurve);
    reader.sources[expressionSource] = applyExpressionCurve (ctx.smoothedExpression, wheelCurve);
    reader.sources[swellSource] = ctx.swell;
    reader.sources[lfoSource] = ctx.lfo;
    reader.caches = caches;
    // The reader points at this object's own log and FM pointers, so it must not outlive the
    // snapshot. runFMPartWhenInputsMoved swaps the log for the length of the FM read.
    reader.log = &generalLog;
    reader.smoothing = smoothing;
    reader.fmParameters = &fm;
    return reader;
}

// Stores the values after their curves. Each store is relaxed and independent, so another thread
// may see pressure from one run beside slide from the run before. Swell and LFO are not published.
void EngineSnapshot::publishSources (const EngineParameterReader& reader) noexcept
{
    publishedPressure.store (reader.sources[pressureSource], std::memory_order_relaxed);
    publishedSlide.store (reader.sources[slideSource], std::memory_order_relaxed);
    publishedWheel.store (reader.sources[wheelSource], std::memory_order_relaxed);
    publishedExpression.store (reader.sources[expressionSource], std::memory_order_relaxed);
    publishedVelocity.store (reader.sources[velocitySource], std::memory_order_relaxed);
}

void EngineSnapshot::readEnvelopeOffsets (EngineParameterReader& reader,
                                          const std::pair<float, float>* envelopeRanges) noexcept
{
    EngineSettings& s = *reader.settings;

    // Each offset is a power-of-two scale (the sustain an offset), moved between
    // its set value and the point of its range that Min selects.
    float envelope[4];
    for (int i = 0; i < 4; ++i)
    {
        float v = reader.readParameter (global.envelope[i].value);
        const auto a = reader.readModulationAssignment (global.envelope[i].mode);
        // A control that is off or has no source keeps its set value.
        if (a.on && a.hasSource ())
        {
            const auto [start, end] = envelopeRanges[i];
            // For a range of -4 to 4 and Min 0.25, lo is -2. With a set value of 1 and a
            // modulation amount of 0.5 the result is -2 + 3 * 0.5 = -0.5, which scales the attack
            // by about 0.71. Invert swaps the two ends, so the set value then applies at amount 0.
            const float lo = start + (end - start) * a.min;
            const float from = a.invert ? v : lo;
            const float to = a.invert ? lo : v;
            v = from + (to - from) * reader.modulationAmount (a);
        }
        envelope[i] = v;
    }
    s.attackScale = std::pow (2.0f, envelope[0]);
    s.decayScale = std::pow (2.0f, envelope[1]);
    s.sustainOffset = envelope[2] * 0.01f;
    s.releaseScale = std::pow (2.0f, envelope[3]);
    // Grows in proportion to the release scale: a scale of 1 gives 10 seconds, 2 gives 20.15. Very
    // small scales would turn negative and are held at 0.
    s.releaseTailSeconds = std::max (s.releaseScale * 10.15f - 0.15f, 0.0f);
}

void EngineSnapshot::readOutputLevels (EngineParameterReader& reader, const EngineSnapshotContext& ctx) noexcept
{
    // Decibels become gain before the modulation, so a source moves these levels linearly in gain.
    // Both results leave through the context's pointers, not the settings record.
    const auto* smoothing = reader.smoothing;
    *ctx.instrumentLevelTarget =
        reader.applyModulation (readUnloggedModeAssignment (smoothing, global.instrumentLevel.mode),
                                levelGain (readSmoothed (smoothing, global.instrumentLevel.value)));
    *ctx.masterVolumeTarget = reader.applyModulation (readUnloggedModeAssignment (smoothing, global.volume.mode),
                                                      levelGain (readSmoothed (smoothing, global.volume.value)));
}

void EngineSnapshot::runFMPartWhenInputsMoved (EngineParameterReader& reader, const EngineSnapshotContext& ctx) noexcept
{
    // Only when a logged parameter changed or a source it used moved.
    bool runFM = *ctx.parametersChanged;
    if (!runFM)
    {
        // Compares each source with its value at the last FM run, and only where that run's log
        // marked it as used. Writing the test as a negated equality makes a NaN count as moved.
        for (int i = 0; i < numModulationSources; ++i)
            if ((fmLog.sourceBits & (1u << i)) != 0 && !(reader.sources[i] == fmLog.sourceValues[i]))
                runFM = true;
    }
    // With no callback the function returns before clearing parametersChanged, so the pending
    // change is still there once a callback is supplied.
    if (!runFM || ctx.readFMEngineSettings == nullptr)
        return;

    // Restarted only when the part really runs. Doing it on skipped runs would lose the record of
    // used sources and the values the next comparison needs.
    fmLog.restart (reader.sources);
    reader.log = &fmLog;
    ctx.readFMEngineSettings (reader);
    // The stages that follow must log into the general log again, or their sources would later
    // trigger needless FM runs.
    reader.log = &generalLog;
    *ctx.parametersChanged = false;
    ++fmRuns;
}

void EngineSnapshot::readTranspose (EngineParameterReader& reader) noexcept
{
    EngineSettings& s = *reader.settings;

    // Slot 1 shifts up, slot 2 down, in whole semitones.
    const float b = static_cast<float> (
        std::clamp (static_cast<int> (std::nearbyint (readSmoothed (reader.smoothing, global.bend.value))), -24, 24));
    const auto a = readUnloggedModeAssignment (reader.smoothing, global.bend.mode);
    // Min places the other end within -24 to 24 semitones: 0.25 gives -12, 0.5 gives 0.
    const float lo = -24.0f + 48.0f * a.min;
    const float from = a.invert ? b : lo;
    const float to = a.invert ? lo : b;
    // A per-note source is left to the voices: they get the two ends and the source flags, and the
    // shared slots stay inactive. Going from -12 to 12, the up slot gets base 0 and target 12, the
    // down slot base 12 and target 0, and both are flagged because the path crosses zero.
    if (a.on && a.hasPerNoteSource ())
    {
        const bool up = from > 0.0f || to > 0.0f;
        const bool down = from < 0.0f || to < 0.0f;
        s.pressureFlag[EngineSettings::bendUpSlot] = a.pressure && up;
        s.pressureFlag[EngineSettings::bendDownSlot] = a.pressure && down;
        s.slideFlag[EngineSettings::bendUpSlot] = a.slide && up;
        s.slideFlag[EngineSettings::bendDownSlot] = a.slide && down;
        s.velocityFlag[EngineSettings::bendUpSlot] = a.velocity && up;
        s.velocityFlag[EngineSettings::bendDownSlot] = a.velocity && down;
        s.slotBase[EngineSettings::bendUpSlot] = std::max (from, 0.0f);
        s.slotBase[EngineSettings::bendDownSlot] = std::max (-from, 0.0f);
        s.slotTarget[EngineSettings::bendUpSlot] = std::max (to, 0.0f);
        s.slotTarget[EngineSettings::bendDownSlot] = std::max (-to, 0.0f);
        s.slotActive[EngineSettings::bendUpSlot] = false;
        s.slotActive[EngineSettings::bendDownSlot] = false;
    }
    else
    {
        // Clears the per-note flags an earlier run may have set, so that the voices stop following
        // them.
        for (int slot : {(int)EngineSettings::bendUpSlot, (int)EngineSettings::bendDownSlot})
            s.pressureFlag[slot] = s.slideFlag[slot] = s.velocityFlag[slot] = false;
        float r = 0.0f;
        // Off gives no transpose at all, on without a source gives the set value, and on with a
        // source moves between the two ends. A result of -7 activates the down slot with target 7
        // and leaves the up slot at 0.
        if (a.on)
            r = a.hasSource () ? from + (to - from) * reader.modulationAmount (a) : b;
        s.slotActive[EngineSettings::bendUpSlot] = r > 0.0f;
        s.slotActive[EngineSettings::bendDownSlot] = r < 0.0f;
        s.slotTarget[EngineSettings::bendUpSlot] = std::max (std::nearbyint (r), 0.0f);
        s.slotTarget[EngineSettings::bendDownSlot] = std::max (std::nearbyint (-r), 0.0f);
    }
}

void EngineSnapshot::readVoiceShaping (EngineParameterReader& reader) noexcept
{
    EngineSettings& s = *reader.settings;
    const auto* smoothing = reader.smoothing;
    auto read = [smoothing] (const std::atomic<float>* p) { return readSmoothed (smoothing, p); };
    auto assignment = [smoothing] (const ControlPointers& c) { return readUnloggedModeAssignment (smoothing, c.mode); };

    reader.applyRangeModulation (EngineSettings::vibratoSlot, assignment (global.vibrato), read (global.vibrato.value));
    s.vibratoRateHz = read (global.vibratoRateHz);

    // The assignments are kept in locals because each serves twice: once for the modulation, and
    // once for its On flag, which switches the filter, resonance or drive stage.
    const auto cutoff = assignment (global.filterCutoff);
    const auto resonance = assignment (global.filterResonance);
    const auto drive = assignment (global.drive);
    s.filterCutoff =
        reader.applyVoiceModulation (EngineSettings::filterCutoffSlot, cutoff, read (global.filterCutoff.value));
    s.filterEnabled = cutoff.on;
    s.filterResonance = reader.applyVoiceModulation (EngineSettings::filterResonanceSlot, resonance,
                                                     read (global.filterResonance.value));
    s.resonanceEnabled = resonance.on;
    s.drive = reader.applyVoiceModulation (EngineSettings::driveSlot, drive, read (global.drive.value));
    s.driveEnabled = drive.on;
}

void EngineSnapshot::readEffects (EngineParameterReader& reader, const EngineSnapshotContext& ctx) noexcept
{
    // The log collects the bits of the effect controls alone for a while, so
    // that the render loop knows which sources the effects follow.
    const uint32_t bitsBeforeEffects = generalLog.sourceBits;
    generalLog.sourceBits = 0;

    readBuiltInEffects (reader);

    *ctx.effectsEnabled = readSmoothed (reader.smoothing, global.effectsEnabled) >= 0.5f;
    *ctx.limiterEnabled = readSmoothed (reader.smoothing, global.masterLimiterEnabled) >= 0.5f;
    // Runs after effectsEnabled has been refreshed, and inside the span in which the log gathers
    // effect bits, so that sources used by the slots are counted too.
    if (ctx.slotSettings != nullptr && ctx.slotPointers != nullptr)
        transferEffectSlots (reader, *ctx.effectsEnabled, ctx.slotPointers, ctx.slotSettings, ctx.numSlots);

    // Keeps the effects' bits apart, then merges the earlier ones back: 0101 from before and 0110
    // from the effects leave 0111 in the log.
    effectSourceBits = generalLog.sourceBits;
    generalLog.sourceBits = effectSourceBits | bitsBeforeEffects;
}

// Reads every control whether or not its effect is on, so the settings are already current when an
// effect is switched on. The mixes use the gated modulation, the other controls the plain one.
void EngineSnapshot::readBuiltInEffects (EngineParameterReader& reader) noexcept
{
    EngineSettings& s = *reader.settings;
    const auto* smoothing = reader.smoothing;
    auto read = [smoothing] (const std::atomic<float>* p) { return readSmoothed (smoothing, p); };
    auto assignment = [smoothing] (const ControlPointers& c) { return readUnloggedModeAssignment (smoothing, c.mode); };
    auto modulated = [&] (const ControlPointers& c) { return reader.applyModulation (assignment (c), read (c.value)); };
    auto gated = [&] (const ControlPointers& c)
    { return reader.applyGatedModulation (assignment (c), read (c.value)); };

    s.echoOn = read (global.echoOn) >= 0.5f;
    s.echoTimeMs = modulated (global.echoTime);
    s.echoFeedback = modulated (global.echoFeedback);
    s.echoMix = gated (global.echoMix);
    s.phaserOn = read (global.phaserOn) >= 0.5f;
    s.phaserRate = modulated (global.phaserRate);
    s.phaserDepth = modulated (global.phaserDepth);
    s.phaserMix = gated (global.phaserMix);
    s.flangerOn = read (global.flangerOn) >= 0.5f;
    s.flangerRate = modulated (global.flangerRate);
    s.flangerDepth = modulated (global.flangerDepth);
    s.flangerMix = gated (global.flangerMix);
    s.reverbOn = read (global.reverbOn) >= 0.5f;
    s.reverbSize = modulated (global.reverbSize);
    s.reverbDecay = modulated (global.reverbDecay);
    s.reverbMix = gated (global.reverbMix);
}

void EngineSnapshot::readGlideModulation (EngineParameterReader& reader) noexcept
{
    EngineSettings& s = *reader.settings;
    // Outside mono mode the time set by readPlayControls stands.
    if (!s.monoMode)
        return;

    // Glide modulation shortens the glide to as little as a tenth.
    const auto a = readUnloggedModeAssignment (reader.smoothing, global.glideMode);
    // Pressure and wheel alone can enable this; an assignment with other sources leaves the glide
    // at its set time.
    if (a.on && (a.pressure || a.wheel))
    {
        const float m = reader.modulationAmount (a);
        // k runs from Min to 1 as the amount rises, or from 1 down to Min when inverted. With Min
        // 0.2, amount 0.5 and a glide of 200 ms, k is 0.6 and the time 0.2 * (1 - 0.54) = 0.092 s.
        const float k = a.invert ? 1.0f - (1.0f - a.min) * m : a.min + (1.0f - a.min) * m;
        // Starts again from the parameter and never drops below one millisecond, so a glide of 0
        // ms becomes 0.001 s here.
        s.glideSeconds =
            std::max (readSmoothed (reader.smoothing, global.glideMs) * 0.001f * (1.0f - 0.9f * k), 0.001f);
    }
}
} // namespace kelvo
