// The user's language id from the locale variables.
#include "kzsys/language.h"

#include <cstdlib>
#include <initializer_list>

namespace kzsys {

uint16_t user_language_id() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    return v[0] == 'j' && v[1] == 'a' ? kLangJapanese : kLangEnglish;
  }
  return kLangEnglish;
}

}  // namespace kzsys
