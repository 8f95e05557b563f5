#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvo
{
// Whether bytes are well-formed UTF-8: every sequence has the right number of
// continuation bytes, none is an overlong form, a surrogate or beyond
// U+10FFFF. The framework's own check lets overlong forms and stray
// continuation bytes through, and it then decodes them into other characters,
// so a preset that passed could not be written back and read again as the
// same document; outside text is judged by this stricter rule instead.
inline bool isStrictUtf8 (const char* text, std::size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*> (text);
    std::size_t i = 0;
    while (i < size)
    {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        std::uint32_t codePoint = 0, smallest = 0;
        if ((lead & 0xe0) == 0xc0)
            extra = 1, codePoint = lead & 0x1fu, smallest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, codePoint = lead & 0x0fu, smallest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, codePoint = lead & 0x07u, smallest = 0x10000;
        else
            return false;

        if (size - i <= (std::size_t)extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const std::uint8_t next = bytes[i + (std::size_t)k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += (std::size_t)extra + 1;
    }
    return true;
}
} // namespace kelvo
