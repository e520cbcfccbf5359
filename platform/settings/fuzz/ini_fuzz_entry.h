// One input of the INI reader (cmnmod's setting file and every private
// profile): the bytes as the file.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads every section and key, writes a key, a section and a removal, and
// reads the written file again; gives the number of keys seen.
int settingsIniFuzzOne(const uint8_t* data, size_t size);
