// The file property sheet of the project window's Properties command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace kzprj {
class CPrjFileItem;
}

namespace kzprjmod {

// Size and last-modified time of a file: the size in bytes and the time as
// "%H:%M:%S %A, %B %d, %Y" in the C locale; false (both empty) when it
// cannot be read.
bool ReadFileSizeAndTime(const std::string& path, std::string& size, std::string& time);

// Builds the sheet over objects with the pages of mask (1 General, 2
// Dependencies, 4 Setup, 8 Output, 16 Folder, 32 Input), runs it modally:
// kIdOk or kIdCancel (nothing shown without objects).
int RunFilePropertySheet(const std::vector<kzprj::CPrjFileItem*>& objects, int mask, int edit, QWidget* parent);

}  // namespace kzprjmod
