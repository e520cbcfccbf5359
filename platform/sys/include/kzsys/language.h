// The user's language as a Windows language id: Japanese (0x0411) when the
// locale of LC_ALL, LC_MESSAGES or LANG (the first of them that is set and
// not empty) starts with "ja", else English (0x0409).
#pragma once

#include <cstdint>

namespace kzsys {

inline constexpr uint16_t kLangJapanese = 0x0411;
inline constexpr uint16_t kLangEnglish = 0x0409;

uint16_t user_language_id();
// The primary language of an id (0x11 Japanese, 0x09 English).
constexpr uint16_t primary_language(uint16_t id) { return static_cast<uint16_t>(id & 0x3FF); }

}  // namespace kzsys
