#pragma once

// Counts calls of the global operator new (every form) made on the current
// thread while an AllocationCounter is alive. The replacement operators live
// in AllocationCounter.cpp and are linked into every test.
//
//     kelvo::test::AllocationCounter counter;
//     ... code that must not allocate ...
//     EXPECT_EQ (counter.count(), 0);

namespace kelvo::test
{
class AllocationCounter
{
public:
    AllocationCounter () noexcept;
    ~AllocationCounter ();
    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    // Allocations on this thread since construction.
    long count () const noexcept;

private:
    long start;
    bool wasCounting;
};
} // namespace kelvo::test
