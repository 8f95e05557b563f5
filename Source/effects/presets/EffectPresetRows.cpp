/*
 * Turns a key header and lines of cells into preset lists, and picks out the rows of a table that
 * belong to one Device. build reserves the space and leaves the pairing of keys and cells to
 * append, which can also extend a list block by block. The selectors return copies, so a caller
 * may change the result without touching the table.
 */
#include "effects/presets/EffectPresetRows.h"

#include <algorithm>

namespace kelvo::presetrows
{
void append (List& into, Keys keys, std::initializer_list<Row> rows, int mode)
{
    for (const auto& row : rows)
    {
        // A row with fewer or more cells than keys is a mistake in the table.
        jassert (row.values.size () == keys.size ());
        EffectPresetValues values;
        values.reserve (keys.size ());
        auto key = keys.begin ();
        // Key and cell advance together even past an absent cell, so in {25, 15, 25, absent,
        // absent, 33.3} the last value still goes to the sixth key.
        for (auto value = row.values.begin (); value != row.values.end () && key != keys.end (); ++value, ++key)
            if (*value != absent)
                values.push_back (makeEffectValueFloat (*key, *value));
        into.emplace_back (row.name, std::move (values), mode);
    }
}

List build (Keys keys, std::initializer_list<Row> rows, int mode)
{
    List list;
    list.reserve (rows.size ());
    append (list, keys, rows, mode);
    return list;
}

List forDevice (std::initializer_list<const List*> lists, int device)
{
    if (device < 0 || device >= (int)lists.size ())
        return {};
    return *lists.begin ()[device];
}

List withMode (const List& table, int device)
{
    List result;
    for (const auto& row : table)
        if (row.mode == device)
            result.push_back (row);
    return result;
}
List allOrWithMode (const List& table, int device)
{
    return device < 0 ? table : withMode (table, device);
}

List sliced (const List& table, int device, int deviceCount)
{
    // The table holds deviceCount blocks of rowsPerDevice rows.
    jassert (table.size () == (size_t)(deviceCount * rowsPerDevice));
    if (device < 0)
        return table;
    // With four Devices, device 2 gives rows 20 to 29, and device 9 becomes 3 and gives rows 30 to
    // 39.
    const auto d = (size_t)std::min (device, deviceCount - 1);
    const auto first = std::min (table.size (), d * (size_t)rowsPerDevice);
    const auto last = std::min (table.size (), first + (size_t)rowsPerDevice);
    return List (table.begin () + (std::ptrdiff_t)first, table.begin () + (std::ptrdiff_t)last);
}
} // namespace kelvo::presetrows
