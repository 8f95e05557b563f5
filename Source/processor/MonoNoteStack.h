#pragma once

namespace kelvo
{
// The keys held in Mono and Legato play, oldest at the bottom, newest on top.
// Holds eight; a ninth key drops the oldest.
struct MonoNoteStack
{
    static constexpr int capacity = 8;

    struct Entry
    {
        int note = 0;
        int channel = 1;
        int velocity = 0;
    };

    Entry entries[capacity];
    int count = 0;

    void clear () noexcept { count = 0; }

    // Index of the entry with this note and channel, or -1.
    int find (int note, int channel) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (entries[i].note == note && entries[i].channel == channel)
                return i;
        return -1;
    }

    // A held key moves to the top with its new velocity; a new key goes on top.
    void press (int note, int channel, int velocity) noexcept
    {
        const int existing = find (note, channel);
        if (existing >= 0)
        {
            removeAt (existing);
        }
        else if (count == capacity)
        {
            removeAt (0);
        }
        entries[count++] = {note, channel, velocity};
    }

    void removeAt (int index) noexcept
    {
        if (index < 0 || index >= count)
            return;
        for (int i = index; i < count - 1; ++i)
            entries[i] = entries[i + 1];
        --count;
    }

    const Entry& top () const noexcept { return entries[count - 1]; }
};
} // namespace kelvo
