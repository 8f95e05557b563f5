#pragma once

#include "ui/performance/VirtualKeyboard.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kelvo::test
{
// Every message the keyboard sends, as its bytes.
struct MidiLog
{
    std::vector<std::vector<int>> messages;
    void attach (VirtualKeyboard& keyboard)
    {
        keyboard.onMidiMessage = [this] (const juce::MidiMessage& m)
        {
            std::vector<int> bytes;
            for (int i = 0; i < m.getRawDataSize (); ++i)
                bytes.push_back (m.getRawData ()[i]);
            messages.push_back (bytes);
        };
    }
    void clear () { messages.clear (); }
};

using Bytes = std::vector<std::vector<int>>;

// A key query that reports the keys of a chosen set of table characters as
// down and, when given a layout, what each key types (position to the
// unshifted and shifted characters); the window has the focus unless the
// test gives a focus of its own. It counts the reads of the key state.
struct FakeKeys : PhysicalKeyState
{
    using Layout = std::map<std::pair<int, int>, std::pair<char32_t, char32_t>>;
    explicit FakeKeys (std::set<char32_t>& downSet, const Layout* layoutMap = nullptr,
                       const Focus* focusOfTheWindow = nullptr, int* readCounter = nullptr)
        : down (downSet), layout (layoutMap), focus (focusOfTheWindow), reads (readCounter)
    {
    }
    void refresh () override
    {
        if (reads != nullptr)
            ++*reads;
    }
    Focus focusOfWindow (void*) override { return focus != nullptr ? *focus : Focus::inside; }
    bool isKeyDown (const KeyPosition& key) const override { return down.count (key.character) != 0; }
    char32_t typedCharacter (const KeyPosition& key, bool shifted) const override
    {
        if (layout == nullptr)
            return 0;
        const auto it = layout->find ({key.row, key.column});
        return it == layout->end () ? 0 : (shifted ? it->second.second : it->second.first);
    }
    bool refreshLayout () override { return false; }
    std::set<char32_t>& down;
    const Layout* layout;
    const Focus* focus;
    int* reads;
};

// The centre of a key's lower half (below the black keys for a white key).
inline juce::Point<float> pointOnKey (const VirtualKeyboard& keyboard, juce::juce_wchar key)
{
    for (const auto* table : {&upperKeyRow, &lowerKeyRow})
        for (int i = 0; i < 17; ++i)
            if ((*table)[(size_t)i].key == key)
            {
                const auto row = table == &upperKeyRow ? keyboard.upperRowBounds () : keyboard.lowerRowBounds ();
                const auto r = VirtualKeyboard::keyRectangle (*table, i, row);
                const bool black = (*table)[(size_t)i].black != 0;
                return {r.getCentreX (), black ? r.getCentreY () : r.getY () + r.getHeight () * 0.8f};
            }
    ADD_FAILURE () << "no key " << (int)key;
    return {};
}
} // namespace kelvo::test
