// Allocation failures on demand for the tests of what a program does when
// memory runs out: the next allocation through operator new of exactly the
// size armed throws std::bad_alloc (the nothrow form answers null), once. A test program that uses it takes
// this library's operator new (plain malloc and free otherwise).
#pragma once

#include <cstddef>

namespace kztest {

void fail_next_allocation_of(std::size_t bytes);
// Whether the armed failure is still to come (0 armed: none).
bool allocation_failure_pending();

}  // namespace kztest
