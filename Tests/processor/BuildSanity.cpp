/*
 * Checks that a freshly constructed processor reports its name and tail length.
 */
#include <gtest/gtest.h>
#include "fm/FMProcessor.h"

TEST (ProcessorIdentity, NameAndTail)
{
    kelvo::FMProcessor p;
    EXPECT_EQ (p.getName(), "Kelvo Vorrel");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 4.0);
}
