// The engine-wide result array: fixed-size results gathered one by one,
// optionally under the core's progress display (cancel ends the append).
#pragma once

#include <cstdint>

void collBegin(uint32_t elementSize, int withProgress);
// 0, or -1 before collBegin, after collTakeArray, without memory or when
// the user cancelled.
int collAppend(const void* element);
void* collGetArray();
// Hands the array to the caller (released with std::free).
void* collTakeArray();
void collEnd();
