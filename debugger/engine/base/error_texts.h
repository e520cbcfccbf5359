// Message texts of the engine's error codes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kzdbg {

struct ErrorText {
  uint16_t code;
  const char* japanese;  // UTF-8
  const char* english;
};

// In ascending code order.
extern const ErrorText kErrorTexts[];
extern const size_t kErrorTextCount;

}  // namespace kzdbg
