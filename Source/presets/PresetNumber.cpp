#include "presets/PresetNumber.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace kelvo
{
namespace
{
// strtod with "." as the decimal point whatever locale the host has set.
double classicStrtod (const char* text, char** end)
{
    static const locale_t classic = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    if (classic != static_cast<locale_t> (nullptr))
        return strtod_l (text, end, classic);

    // The classic locale always exists; should the system still refuse the
    // object, switch only this thread to it for the call.
    const locale_t previous = uselocale (LC_GLOBAL_LOCALE);
    const double value = std::strtod (text, end);
    uselocale (previous);
    return value;
}
} // namespace

bool parsePresetNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim ();
    if (trimmed.isEmpty ())
        return false;

    const char* start = trimmed.toRawUTF8 ();
    char* end = nullptr;
    errno = 0;
    const double value = classicStrtod (start, &end);
    if (end == start || *end != '\0')
        return false;
    if (errno == ERANGE)
        return false;
    if (!std::isfinite (value))
        return false;

    result = value;
    return true;
}

juce::String formatPresetValue (float value)
{
    // std::to_chars with the general format and a precision is defined as
    // printf's %.*g in the "C" locale, so no locale state is involved.
    char buffer[64];
    const auto res =
        std::to_chars (buffer, buffer + sizeof (buffer), static_cast<double> (value), std::chars_format::general, 9);
    return juce::String (buffer, static_cast<size_t> (res.ptr - buffer));
}

juce::String formatPresetMeasurement (double value)
{
    char buffer[64];
    const auto res = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 6);
    return juce::String (buffer, static_cast<size_t> (res.ptr - buffer));
}

juce::String formatExactDouble (double value)
{
    char buffer[64];
    const auto res = std::to_chars (buffer, buffer + sizeof (buffer), value);
    return juce::String (buffer, static_cast<size_t> (res.ptr - buffer));
}

double readPresetNumberPrefix (const juce::String& text)
{
    const auto trimmed = text.trimStart ();
    const char* start = trimmed.toRawUTF8 ();
    char* end = nullptr;
    const double value = classicStrtod (start, &end);
    return end == start ? 0.0 : value;
}

double presetNumberOr (const juce::String& text, double fallback)
{
    double value = 0.0;
    return parsePresetNumber (text, value) ? value : fallback;
}
} // namespace kelvo
