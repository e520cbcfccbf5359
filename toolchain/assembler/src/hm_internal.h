// The hard-simulator output (phase "DMY"): memory images of the assembled
// program as text files of hexadecimal words, each line with its word
// address, for a hardware simulator.
#pragma once

#include <cstdint>
#include <string>

namespace kzasm {

// Parts of the program a file holds.
inline constexpr uint32_t kHmPartCode = 1;  // CODE sections
inline constexpr uint32_t kHmPartData = 2;  // every other section
inline constexpr uint32_t kHmPartBoth = kHmPartCode | kHmPartData;

// Writes the files the -HSO, -code_* and -data_* options ask for: the
// combined file "<source name>.hso" in the current directory, then the code
// part file, then the data part file.
void HMmain();

// Writes one file of words of width 16 or 32 bits holding the selected
// parts; fatal 952 when it cannot be made, 903 when it cannot be completed.
void HMwrite(const std::string& name, uint32_t word_bits, uint32_t parts);

}  // namespace kzasm
