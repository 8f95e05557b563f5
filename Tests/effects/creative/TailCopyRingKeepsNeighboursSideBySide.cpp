// The ring the Creative lines use for their cubic reads: after any number of
// writes and wraps, the four samples from at (r) are ring samples r .. r + 3
// (each taken modulo the size) for every ring index r from -size to size - 1.
#include "effects/creative/TailCopyRing.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvo;

TEST (TailCopyRing, FourNeighboursFollowEveryReadIndexThroughTheWraps)
{
    // Sizes at the minimum, just above it, and odd ones; a size below the
    // minimum is raised to it.
    for (const int asked : {3, 8, 9, 13, 64})
    {
        TailCopyRing ring;
        ring.prepare (asked);
        const int size = ring.size;
        ASSERT_EQ (size, std::max (asked, TailCopyRing::minimumSize));
        std::vector<float> plain ((size_t)size, 0.0f); // the ring as it should read
        int index = 0;
        // Two and a half turns of writes, checking after each one.
        for (int n = 0; n < size * 5 / 2; ++n)
        {
            const float x = 1.0f + (float)n;
            ring.store (index, x);
            plain[(size_t)index] = x;
            index = index + 1 == size ? 0 : index + 1;
            for (int r = -size; r < size; ++r)
            {
                const float* at = ring.at (r);
                for (int k = 0; k < 4; ++k)
                {
                    const int wanted = ((r + k) % size + size) % size;
                    ASSERT_EQ (at[k], plain[(size_t)wanted])
                        << "size " << size << " after write " << n << " index " << r << " neighbour " << k;
                }
            }
        }
        ring.clear ();
        for (int r = -size; r < size; ++r)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ (ring.at (r)[k], 0.0f);
    }
}
