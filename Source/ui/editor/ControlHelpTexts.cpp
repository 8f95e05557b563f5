/*
 * Keeps the wording of the editor's help badges in two fixed tables of title and text pairs, and
 * builds the tooltip string for a card's button. Each table is a constant inside its accessor, so
 * callers share one copy by reference and have nothing to free. The tooltip function does not
 * consult the tables: it works on whatever title it is handed, so a title changed in a table does
 * not change a tooltip by itself.
 */
#include "ui/editor/ControlHelpTexts.h"

namespace kelvo
{
// The size is part of the return type, so adding a row means changing the 20 here, in the header
// and on the table itself. One row too many does not compile, but one too few does, and leaves a
// last entry whose title and text are both null pointers.
const std::array<ControlHelpText, 20>& controlHelpTexts ()
{
    // Rows follow the badge order given in the header, so a new row belongs at its badge's
    // position and not simply at the end. Several texts quote figures, such as -1 dBFS or x16,
    // that must change together with the behaviour they describe. The Attack example shows that
    // the time scale is not a plain product: 4 ms times 16 would be only 64 ms, not about 0.4 s.
    static const std::array<ControlHelpText, 20> texts{{
        {"Main", "Sets the instrument's overall output level (post-effects). Double-click to reset to 0 dB. LIM enables the adaptive master limiter at -1 dBFS."},
        {"Inst", "Sets this instrument sound's own level, independent of Main - lets a preset balance itself against others without touching the master output. Modulate it with Wheel or Expression, or MIDI-learn it, via the badges on the slider."},
        {"Mode", "How overlapping notes are voiced - e.g. Legato (new notes reuse the held voice's pitch envelope/glide instead of re-triggering) vs Poly/Mono behavior."},
        {"Glide", "Portamento time - how long a new note takes to slide in pitch from the previous one, instead of jumping straight there."},
        {"Vel Range", "How much velocity narrows the dynamic range of incoming notes - shapes how hard/soft playing translates into loudness."},
        {"Transpose", "Shifts the instrument's pitch in semitones, independent of MPE per-note pitch bend - a coarse transpose knob, not an expression source."},
        {"Tune Lock", "Locks MPE per-note pitch bend at the played note. 0 = unlocked; 100 = per-note pitch bend disabled. Between 0 and 100, the note unlocks when the bend reaches that percentage of a semitone, and stays unlocked until retriggered. Master pitch bend, Glide/portamento and Slide modulation are unaffected. Saved with the preset."},
        {"Pitch Slide Range", "Controls lateral MPE pitch movement. 100% is fully continuous; 0% moves only in exact semitone steps."},
        {"Attack", "Lengthens or shortens every active operator's Attack together. The centre (x1) is the patch as authored; right goes up to x16, left down to x1/16. Short attacks still change audibly - a 4 ms attack at x16 is about 0.4 s - while long ones scale almost proportionally. The operators keep their order."},
        {"Decay", "Lengthens or shortens every active operator's Decay together. The centre (x1) is the patch as authored; right goes up to x16, left down to x1/16. Short decays still change audibly, long ones scale almost proportionally. The operators keep their order."},
        {"Sustain Offset", "Adds to or subtracts from every active operator's Sustain level. 0 is unchanged. This is a level offset, not a multiplier; levels stay within their valid range."},
        {"Release", "Lengthens or shortens every active operator's Release together. The centre (x1) is the patch as authored; right goes up to x16, left down to x1/16. Short releases still change audibly, long ones scale almost proportionally. The operators keep their order."},
        {"Vibrato", "Depth of pitch modulation applied to held notes."},
        {"Vibrato Rate", "Speed of the Vibrato knob's pitch modulation, in Hz."},
        {"Filter Cutoff", "The filter's cutoff frequency - how bright or dark the sound is."},
        {"Filter Resonance", "Emphasis at the filter cutoff frequency - higher values make the cutoff point ring or self-oscillate."},
        {"Drive", "Pushes the signal through soft saturation before the shared Filter, adding harmonics and compressing peaks as the amount rises."},
        {"Tempo", "The tempo used by tempo-synced controls (e.g. LFO rate, delay time) when running standalone with no host to follow."},
        {"LFO", "The shared low-frequency oscillator's rate - modulates whichever knobs have their LFO badge enabled."},
        {"Swell Length", "Time for SWL modulation to rise from minimum to maximum, synchronized to tempo."},
    }};
    // Returning a reference works because the table is static; an ordinary local array would be
    // gone once the function returned.
    return texts;
}

// Has its own count of 10 to keep in step with the header, and its own indices: Tone is 0 and
// Feedback is 9, whatever the size of the other table.
const std::array<ControlHelpText, 10>& instrumentHelpTexts ()
{
    // Pan Spread and Operators contain line breaks, six lines and three, so whatever displays
    // these texts has to cope with more than one line.
    static const std::array<ControlHelpText, 10> texts{{
        {"Tone", "Post-FM brightness: a low-pass filter separate from the shared Filter knob, sweeping from dark to fully open."},
        {"Mod", "FM depth: how strongly the modulator operator(s) phase-modulate the carrier(s). When AT is enabled, aftertouch pressure adds extra bite on top of the dialled amount."},
        {"Detune Spread", "Spreads the unison voices' pitch apart from one another for a thicker, chorused tone."},
        {"PWM", "Pulse-width-style modulation depth applied within the FM voice."},
        {"Harmonic Solo", "Emphasizes the higher operators' harmonic content relative to the lower ones."},
        {"Pan Spread", "OFF - centred.\nALT - new notes alternate left and right.\nKEY - held notes spread outward by pitch.\nL2R - C4 left, C5 centred, C6 right; outer notes stay at the edges.\nR2L - C4 right, C5 centred, C6 left; outer notes stay at the edges.\nAmount 0 stays centred; 100 reaches the full stereo width."},
        {"Stereo Width", "Widens existing left/right differences. Works best with more than one voice and some Detune Spread; an identical mono signal has nothing to widen."},
        {"Operators", "4 OP - editable matrix voices.\n6 OP - rate/level recipe voices.\n2 OP - seven-lane wide voices."},
        {"Algorithm", "Loads a routing template for the selected operator count. Editing the routing matrix changes it to CUSTOM."},
        {"Feedback", "Controls operator 1 self-modulation in the current recipe."},
    }};
    return texts;
}

// Joins without checking the title: "Glide" gives "About Glide", and an empty title gives "About "
// with its trailing space.
juce::String cardInfoTooltip (const juce::String& title)
{
    return "About " + title;
}
} // namespace kelvo
