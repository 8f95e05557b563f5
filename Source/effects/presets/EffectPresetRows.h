#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <initializer_list>
#include <vector>

// Shared by the preset table sources: rows are written like the tables a
// sound designer reads, one key header per list and one line per row.
namespace kelvo::presetrows
{
// A cell the row leaves out: the key is not part of that preset.
constexpr float absent = -1.0f;

struct Row
{
    const char* name;
    std::initializer_list<float> values; // one per key, in key order
};

using Keys = std::initializer_list<const char*>;
using List = std::vector<EffectFactoryPreset>;

// Builds each row from its name and the (key, value) pairs it sets, with the
// given mode (-1 for the lists kept per Device).
List build (Keys keys, std::initializer_list<Row> rows, int mode = -1);
void append (List& into, Keys keys, std::initializer_list<Row> rows, int mode);

// A copy of lists[device], or an empty list when device names no list.
List forDevice (std::initializer_list<const List*> lists, int device);

// Copies of the rows whose mode equals device, in table order.
List withMode (const List& table, int device);

// Tables that store the Device in every row: a negative device gives all
// rows, any other value withMode (table, device).
List allOrWithMode (const List& table, int device);

// Tables kept as one list in Device order, rowsPerDevice rows each: a negative
// device gives all rows, any other value the rows of that Device clamped to
// 0..deviceCount-1, so the answer is never empty. Modes are copied unchanged.
constexpr int rowsPerDevice = 10;
List sliced (const List& table, int device, int deviceCount);
} // namespace kelvo::presetrows
