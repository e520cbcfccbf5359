// Engine error codes that several parts of the core push.
#pragma once

#include <cstdint>

constexpr uint16_t kErrParameter = 6;
constexpr uint16_t kErrNoMemory = 264;
constexpr uint16_t kErrCannotOpen = 515;
constexpr uint16_t kErrVoltage = 1036;
constexpr uint16_t kErrSetupSyntax = 8706;
constexpr uint16_t kErrNoWorker = 8707;
