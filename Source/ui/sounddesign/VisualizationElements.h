#pragma once

// The moving parts of the sound visualization, each kept in a list of fixed
// capacity, oldest entry first.

#include <array>

namespace kelvo
{
struct VisualizationRing
{
    static constexpr int numPoints = 64;
    std::array<float, numPoints> radius{};
    float depth = 9.0f;
    float brightness = 0.0f;
    float pitchPosition = 0.0f;
};

struct PolygonParticle
{
    float depth = 0.0f;
    float pitchPosition = 0.0f;
    float velocity = 0.2f;
    float angle = 0.0f; // radians
    float spin = 0.0f;  // radians per second
    int sides = 3;
};

struct VoiceTrail
{
    float note = 0.0f;
    float velocity = 0.0f;
    float pressure = 0.0f;
    float depth = 0.0f;
    float age = 0.0f; // seconds
    int voice = -1;   // -1: no longer follows a voice
};

struct ShootingStar
{
    float startX = 0.0f; // fraction of the width
    float startY = 0.0f; // fraction of the sky height
    float directionX = 0.0f;
    float directionY = 0.0f;
    float age = 0.0f; // 0..1 of its duration
    float duration = 1.0f;
    float trailLength = 0.0f; // fraction of the width
    float travel = 0.0f;      // fraction of the width
};

struct Twinkle
{
    float x = 0.0f; // fraction of the width
    float y = 0.0f; // fraction of the sky height
    float age = 0.0f;
    float duration = 1.0f;
    float size = 1.0f;
};

struct LightBeam
{
    float x = 0.0f;
    float heightFactor = 0.0f;
    float age = 0.0f;
    float pitchPosition = 0.0f;
};

struct WarpStar
{
    float x = 0.0f;
    float y = 0.0f;
    float depth = 1.0f;
    float hue = 0.0f;
};

// A list of at most Capacity entries in age order, oldest first.
template <typename Element, int Capacity> struct ElementList
{
    static constexpr int capacity = Capacity;

    std::array<Element, Capacity> items{};
    int count = 0;

    bool isFull () const noexcept { return count >= Capacity; }
    void clear () noexcept { count = 0; }

    // Adds at the end; a full list first drops its oldest entry.
    void pushEvictingOldest (const Element& element) noexcept
    {
        if (count >= Capacity)
        {
            for (int i = 1; i < count; ++i)
                items[static_cast<size_t> (i - 1)] = items[static_cast<size_t> (i)];
            --count;
        }
        items[static_cast<size_t> (count++)] = element;
    }

    // Adds only when there is room.
    bool pushIfRoom (const Element& element) noexcept
    {
        if (count >= Capacity)
            return false;
        items[static_cast<size_t> (count++)] = element;
        return true;
    }

    // Keeps, in their order, the entries for which keep is true.
    template <typename Predicate> void keepIf (Predicate keep)
    {
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (keep (items[static_cast<size_t> (i)]))
                items[static_cast<size_t> (kept++)] = items[static_cast<size_t> (i)];
        count = kept;
    }

    Element& operator[] (int i) noexcept { return items[static_cast<size_t> (i)]; }
    const Element& operator[] (int i) const noexcept { return items[static_cast<size_t> (i)]; }
    Element* begin () noexcept { return items.data (); }
    Element* end () noexcept { return items.data () + count; }
    const Element* begin () const noexcept { return items.data (); }
    const Element* end () const noexcept { return items.data () + count; }
};
} // namespace kelvo
