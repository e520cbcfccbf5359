// The answers of the emulator back-ends' count and step-range queries.
#include "kzemu/link_queries.h"

namespace kzemu {

const uint32_t* AccessWidths() {
  static const uint32_t kWidths[] = {1, 2, 4, 0};
  return kWidths;
}

uint32_t& StepRange() {
  static uint32_t setting = 1;
  return setting;
}

}  // namespace kzemu
