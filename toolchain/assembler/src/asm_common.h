// Small helpers that several of the assembler's passes share.
#pragma once

#include <cctype>
#include <string>

#include "kzasm/messages.h"
#include "kzasm/runtime.h"

namespace kzasm {

// Ends the run (status 3) once a stop was asked for.
inline void check_cancel() {
  if (AMcancelled()) ERexit(3);
}

// s in upper case; "" for null.
inline std::string upper(const char* s) {
  std::string r = s ? s : "";
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// A failed call of the object-format library ends the run with its message.
inline void omf_check(int rc) {
  if (rc == 0) return;
  if (rc == 12) ERfatal(903, "obj-file");
  if (rc == 20) ERfatal(901, "obj-output");
  ERfatal(902, "KvOMF-Lib");
}

}  // namespace kzasm
