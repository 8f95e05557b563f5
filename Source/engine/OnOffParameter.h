#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace kelvo
{
// An on/off parameter that holds exactly 0 or 1. The framework's own switch
// keeps whatever normalised value a host writes (0.985 stays 0.985) while a
// saved state holds the rounded 1, so a host that reads the value back after
// restoring that state reads something other than what it read before it
// saved. This one rounds on the way in (0.5 and above is on), so the value a
// host reads is always the switch's state. Otherwise it behaves as the
// framework's switch does: two steps, "On"/"Off" texts, the same text parsing.
class OnOffParameter : public juce::RangedAudioParameter
{
public:
    OnOffParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultOn,
                    const juce::AudioParameterBoolAttributes& attributes = {})
        : juce::RangedAudioParameter (parameterId, parameterName,
                                      attributes.getAudioProcessorParameterWithIDAttributes ()),
          value (defaultOn ? 1.0f : 0.0f), defaultValue (defaultOn ? 1.0f : 0.0f),
          textFromOn (attributes.getStringFromValueFunction ()), onFromText (attributes.getValueFromStringFunction ())
    {
    }

    bool get () const noexcept { return value.load () >= 0.5f; }
    operator bool () const noexcept { return get (); }

    const juce::NormalisableRange<float>& getNormalisableRange () const override { return range; }

    float getValue () const override { return value.load (); }
    float getDefaultValue () const override { return defaultValue; }
    int getNumSteps () const override { return 2; }
    bool isDiscrete () const override { return true; }
    bool isBoolean () const override { return true; }

    juce::String getText (float normalised, int maximumLength) const override
    {
        const bool on = normalised >= 0.5f;
        if (textFromOn != nullptr)
            return textFromOn (on, maximumLength);
        return juce::String (on ? TRANS ("On") : TRANS ("Off")).substring (0, maximumLength);
    }

    float getValueForText (const juce::String& text) const override
    {
        if (onFromText != nullptr)
            return onFromText (text) ? 1.0f : 0.0f;
        const auto lower = text.trim ().toLowerCase ();
        for (const auto* on : {"on", "yes", "true"})
            if (lower == TRANS (on))
                return 1.0f;
        for (const auto* off : {"off", "no", "false"})
            if (lower == TRANS (off))
                return 0.0f;
        return text.getIntValue () != 0 ? 1.0f : 0.0f;
    }

protected:
    // Called after every value set, with the switch's state.
    virtual void valueChanged (bool) {}

private:
    void setValue (float newValue) override
    {
        value.store (newValue >= 0.5f ? 1.0f : 0.0f);
        valueChanged (get ());
    }

    const juce::NormalisableRange<float> range{0.0f, 1.0f, 1.0f};
    std::atomic<float> value;
    const float defaultValue;
    const std::function<juce::String (bool, int)> textFromOn;
    const std::function<bool (const juce::String&)> onFromText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnOffParameter)
};
} // namespace kelvo
