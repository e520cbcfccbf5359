// Allocation failures on demand for the tests of what a program does when
// memory runs out: the next allocation through operator new of exactly the
// size armed, or the allocation with a given number counted from now,
// throws std::bad_alloc (the nothrow form answers null), once. A test
// program that uses it takes this library's operator new (plain malloc and
// free otherwise).
#pragma once

#include <cstddef>

namespace kztest {

void fail_next_allocation_of(std::size_t bytes);
// Whether the armed failure is still to come (0 armed: none).
bool allocation_failure_pending();

// Counts the allocations from now on; the one numbered `index` (0 the
// next) fails. Counting ends with stop_counting_allocations, which says
// whether that allocation was reached (false: fewer were made).
void fail_allocation_number(long index);
bool stop_counting_allocations();

}  // namespace kztest
