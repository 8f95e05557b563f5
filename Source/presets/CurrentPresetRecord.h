#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <ostream>

namespace kelvo
{
// One text of the current-preset record. The editor writes it on the message
// thread while a host may save the state from a thread of its own, so every
// read takes a whole copy and every write exchanges the whole text: a reader
// sees the old text or the new one, never a torn one. The old text is
// released after the exchange, outside the lock.
class SharedPresetText
{
public:
    SharedPresetText () = default;
    SharedPresetText (const juce::String& initial) : text (initial) {}
    SharedPresetText (const char* initial) : text (initial) {}
    SharedPresetText (const SharedPresetText& other) : text (other.get ()) {}

    SharedPresetText& operator= (const SharedPresetText& other)
    {
        if (this != &other)
            set (other.get ());
        return *this;
    }
    SharedPresetText& operator= (const juce::String& newText)
    {
        set (newText);
        return *this;
    }
    SharedPresetText& operator= (const char* newText)
    {
        set (juce::String (newText));
        return *this;
    }

    juce::String get () const
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        return text;
    }
    operator juce::String () const { return get (); }

    void set (juce::String newText)
    {
        {
            const juce::SpinLock::ScopedLockType hold (lock);
            text.swapWith (newText);
        }
        // newText now holds the old text and releases it here.
    }

    bool isEmpty () const { return get ().isEmpty (); }
    bool isNotEmpty () const { return get ().isNotEmpty (); }

private:
    mutable juce::SpinLock lock;
    juce::String text;
};

inline bool operator== (const SharedPresetText& a, const SharedPresetText& b)
{
    return a.get () == b.get ();
}
inline bool operator== (const SharedPresetText& a, const juce::String& b)
{
    return a.get () == b;
}
inline bool operator== (const juce::String& a, const SharedPresetText& b)
{
    return a == b.get ();
}
inline bool operator== (const SharedPresetText& a, const char* b)
{
    return a.get () == b;
}
inline bool operator!= (const SharedPresetText& a, const SharedPresetText& b)
{
    return !(a == b);
}
inline bool operator!= (const SharedPresetText& a, const juce::String& b)
{
    return !(a == b);
}
inline bool operator!= (const juce::String& a, const SharedPresetText& b)
{
    return !(a == b);
}
inline bool operator!= (const SharedPresetText& a, const char* b)
{
    return !(a == b);
}
inline std::ostream& operator<< (std::ostream& out, const SharedPresetText& t)
{
    return out << t.get ();
}

// The identity of the loaded preset, saved with the plug-in state. Safe to
// read and write from any thread, one field at a time.
struct CurrentPresetRecord
{
    CurrentPresetRecord () = default;
    CurrentPresetRecord (const CurrentPresetRecord& other)
        : name (other.name), presetId (other.presetId), bankId (other.bankId), category (other.category),
          author (other.author), isFactory (other.isFactory.load ())
    {
    }

    SharedPresetText name{"Init"};
    SharedPresetText presetId;
    SharedPresetText bankId;
    SharedPresetText category;
    SharedPresetText author;
    std::atomic<bool> isFactory{false};
};
} // namespace kelvo
