// The shell's text and path functions.
#include "kzshell/pathtext.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "kzsys/drives.h"

namespace kzshell {

int sjis_lead_length(const char* p) {
  const auto c = static_cast<unsigned char>(p[0]);
  const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  return lead && p[1] != '\0' ? 2 : 0;
}

const char* find_extension(const char* path) {
  const char* dot = nullptr;
  for (const char* p = path; *p;) {
    if (int n = sjis_lead_length(p)) {
      p += n;
      continue;
    }
    if (*p == '.') dot = p;
    else if (*p == '\\' || *p == '/') dot = nullptr;
    ++p;
  }
  return dot;
}

bool search_path_list(const char* folders, std::string& name) {
  const char* p = folders;
  while (*p) {
    const char* end = std::strchr(p, ';');
    std::string folder = end ? std::string(p, end) : std::string(p);
    if (folder.empty()) return false;
    // Both separators end a folder here; only a missing one gets the '\'.
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    std::string full = folder + name;
    const std::string native = kzsys::to_native(full);
    std::error_code ec;
    if (!native.empty() && std::filesystem::exists(native, ec)) {
      // The answer goes to the file system: its native form.
      name = native;
      return true;
    }
    if (!end) break;
    p = end + 1;
  }
  return false;
}

std::string quote_path(const std::string& source) {
  if (!source.empty() && source[0] == '"') return source;
  return "\"" + source + "\"";
}

}  // namespace kzshell
