#pragma once

#include <algorithm>
#include <vector>

namespace kelvo
{
// A ring of `size` samples with its first three stored again after its end,
// so that the four neighbours of a cubic read always lie side by side in
// memory: a read at a ring index r in -size .. size - 1 starts at at (r) and
// takes ring samples r .. r + 3. Unlike a fully mirrored ring it costs three
// samples more than the ring itself, not twice its size.
struct TailCopyRing
{
    std::vector<float> data;
    int size = 0;

    // Rings shorter than this would let a read reach past the copies.
    static constexpr int minimumSize = 8;
    static constexpr int copies = 3;

    // Size (at least minimumSize) and zero-fill; keeps the capacity when the
    // size is unchanged.
    void prepare (int newSize)
    {
        size = std::max (newSize, minimumSize);
        data.assign ((size_t)(size + copies), 0.0f);
    }

    void clear () noexcept { std::fill (data.begin (), data.end (), 0.0f); }

    // Ring index 0 .. size - 1.
    void store (int index, float x) noexcept
    {
        float* d = data.data ();
        d[index] = x;
        if (index < copies)
            d[index + size] = x;
    }

    // The storage element for ring index -size .. size - 1.
    const float* at (int ringIndex) const noexcept
    {
        return data.data () + (ringIndex < 0 ? ringIndex + size : ringIndex);
    }
};
} // namespace kelvo
