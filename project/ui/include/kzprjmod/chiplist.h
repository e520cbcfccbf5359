// The chip-list files: comma-separated lines, a header whose field 1 is the
// format version, then one line per chip (field 0 the chip name, field 1
// its family). Lines are read whole, however long.
#pragma once
#include <string>
#include <vector>

namespace kzprjmod {

// 0 usable, 1 older than min_version, 2 empty file, 3 cannot be opened.
int ReadChipCsvFile(const std::string& path, int min_version);
// Field n (from 0) of a comma-separated line, trailing blanks removed first;
// empty when the line has fewer fields.
std::string GetCsvField(const std::string& line, int n);
// The same with ":" as separator.
std::string GetColonField(const std::string& text, int n);
// The chip's whole line (exact case), trailing blanks removed, when its
// family is one of families; else empty.
std::string GetChipLine(const std::string& path, const std::string& chip, const std::vector<std::string>& families);
// The distinct supported families of the file, in file order, appended.
void ListCsvFamilies(const std::string& path, const std::vector<std::string>& families,
                     std::vector<std::string>& out);
// The chips of a supported family, in file order, appended.
void ListCsvChips(const std::string& path, const std::string& family, const std::vector<std::string>& families,
                  std::vector<std::string>& out);

}  // namespace kzprjmod
