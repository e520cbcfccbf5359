// What the layouts of msgc share: the limits of a message file and the
// layouts kept in source files of their own.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kHeaderSize = 48;
constexpr size_t kMaxText = 254;  // the length byte counts the NUL too
constexpr size_t kMaxHelp = 65534;

// Layouts kept in source files of their own; each takes over the run.
int msgc_utility_layout(const std::string& table_path, const std::string& stem);
