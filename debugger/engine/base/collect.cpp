// Result arrays that grow by 100 elements.
#include "base/collect.h"

#include <cstdlib>
#include <cstring>

#include "base/services.h"

namespace {
uint32_t g_size = 0;
uint32_t g_collCount = 0;
uint8_t* g_array = nullptr;
bool g_progress = false;
bool g_taken = false;
}  // namespace

void collBegin(uint32_t elementSize, int withProgress) {
  std::free(g_array);
  g_array = nullptr;
  g_size = elementSize;
  g_collCount = 0;
  g_progress = withProgress != 0;
  g_taken = false;
}

int collAppend(const void* element) {
  if (g_size == 0 || g_taken) return -1;
  if (g_collCount % 100 == 0) {
    if (g_array && g_progress) {
      if (engServices().progressCheckAbort()) return -1;
    }
    auto* grown = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(g_collCount + 100) * g_size));
    if (!grown) return -1;
    if (g_array) std::memcpy(grown, g_array, static_cast<size_t>(g_collCount) * g_size);
    std::free(g_array);
    g_array = grown;
  }
  std::memcpy(g_array + static_cast<size_t>(g_collCount) * g_size, element, g_size);
  ++g_collCount;
  return 0;
}

void* collGetArray() { return g_taken ? nullptr : g_array; }

void* collTakeArray() {
  void* a = g_array;
  g_array = nullptr;
  g_taken = true;
  if (g_progress) engServices().progressEnd();
  return a;
}

void collEnd() {
  std::free(g_array);
  g_array = nullptr;
  if (g_progress) engServices().progressEnd();
  g_size = 0;
  g_collCount = 0;
  g_progress = false;
  g_taken = false;
}
