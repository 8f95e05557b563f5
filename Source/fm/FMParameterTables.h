#pragma once

#include "engine/ParameterRow.h"

namespace kelvo
{
// One parameter of an operator family: the ID is the operator's prefix (for
// example "op3") followed by the suffix; the name the prefix followed by the
// name suffix, or the ID itself when there is none. Mode rows stand for the
// Mode family whose ID is the prefix followed by the suffix.
struct OperatorParameterRow
{
    ParameterKind kind;
    const char* suffix;
    const char* nameSuffix;
    float start;
    float end;
    float interval;
    float skew;
    float defaults[6]; // per operator 1..6 (four-operator rows use the first four)
    ValueText text;
    const char* label;
};

struct ParameterRowTable
{
    const ParameterRow* rows;
    size_t size;
};

struct OperatorRowTable
{
    const OperatorParameterRow* rows;
    size_t size;
};

ParameterRowTable fmGlobalParameterRows ();
ParameterRowTable toneGroupParameterRows ();
OperatorRowTable fourOperatorParameterRows ();
OperatorRowTable sixOperatorParameterRows ();
} // namespace kelvo
