// The module's own texts: one Japanese and one English table in the tool
// root's lib/strings (prjmod.ja.txt, prjmod.en.txt; "ID<TAB>TEXT" lines,
// \r \n \t \\ escapes, '#' comments), in the language the host gave
// InitDLL (primary language 0x11 Japanese, else English).
#pragma once
#include <cstdint>
#include <string>

namespace kzprjmod {

// The text of id in the module's language (UTF-8); fallback when the table
// lacks it or cannot be read.
std::string ModuleText(uint32_t id, const std::string& fallback);
// Drops the loaded tables (the next text reads them again).
void ResetModuleTexts();

}  // namespace kzprjmod
