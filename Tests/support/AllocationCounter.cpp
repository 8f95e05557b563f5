/*
 * Routes the replaced global operator new and delete through malloc-based helpers that add to a
 * thread-local total while counting is switched on. An AllocationCounter turns the switch on and
 * reports how far the total has moved since its construction. The total is not reset, so nested
 * counters on one thread each measure their own span. Deletes end in std::free, which suits both
 * malloc and aligned_alloc memory.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc (0) may return null, which the loop below would take for exhausted memory.
    if (size == 0)
        size = 1;
    for (;;)
    {
        if (void* p = std::malloc (size))
            return p;
        // The handler may free memory, so malloc is tried again after it; without a handler the
        // loop ends in bad_alloc.
        auto handler = std::get_new_handler ();
        if (handler == nullptr)
            throw std::bad_alloc ();
        handler ();
    }
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;
    const auto a = static_cast<std::size_t> (alignment);
    if (size == 0)
        size = a;
    // Rounds up to a multiple of the alignment for aligned_alloc: 20 bytes at 16 become 35 / 16 *
    // 16 = 32.
    size = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc (a, size))
        return p;
    throw std::bad_alloc ();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

namespace kelvo::test
{
AllocationCounter::AllocationCounter () noexcept : start (allocations), wasCounting (counting)
{
    counting = true;
}

AllocationCounter::~AllocationCounter ()
{
    // Restores the earlier state instead of false, so an enclosing counter goes on counting.
    counting = wasCounting;
}

long AllocationCounter::count () const noexcept
{
    return allocations - start;
}
} // namespace kelvo::test
