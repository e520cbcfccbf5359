// kzdbg/core_strings.h: the debugger core's texts by string id: the
// module's Japanese and English tables (lib/strings/dbgcore.ja.txt and
// dbgcore.en.txt of the tool root, UTF-8), message texts of error code c
// under 40000 + 10000 x bank + c. The bank is 0 when the module's language
// is Japanese, else 1.
#pragma once

#include <cstdint>
#include <string>

// The module's language (a Windows language id, primary 0x11 Japanese).
// The default follows the user's locale.
void SetCoreLanguage(uint32_t languageId);
int CoreLanguageBank();  // 0 Japanese, 1 English
// The text of the id in the module's language; empty when there is none.
std::string CoreString(uint32_t id);
// The message text of an error code in the module's language.
std::string CoreErrorText(uint16_t code);
// Reloads the tables from a folder (empty: the tool root's lib/strings/).
void LoadCoreStrings(const std::string& folder);
