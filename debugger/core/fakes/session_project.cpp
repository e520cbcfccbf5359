// The project manager of a headless debug session: the exports the core's
// wrapper binds by name, answered from the session of the process.
#include "kzdbg/session_project.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "debug_session.h"

namespace {

// All or nothing: the text is copied only when it fits with its terminating zero, so four
// characters need a size of 5. Otherwise the result is 0 and the buffer stays untouched. An empty
// text also gives 0, but its terminator is written.
int copySessionText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0 || text.size() + 1 > size_t(size)) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return int(text.size());
}

DebugSession* session() { return DebugSession::Current(); }

int debsupfile(char* buffer, int size) { return session() ? copySessionText(session()->SupPath(), buffer, size) : 0; }
int mcuType(char* buffer, int size) { return session() ? copySessionText(session()->Cpu(), buffer, size) : 0; }
int projectDir(char* buffer, int size) {
  if (!session()) return 0;
  return copySessionText(std::filesystem::path(session()->SupPath()).parent_path().string(), buffer, size);
}
// The callers' item buffers hold 2048 characters.
int sessionChipInfo(int item, char* buffer) {
  // The test for a negative item comes before the cast to size_t, which would turn it into a huge
  // index.
  if (!session() || !buffer || item < 0 || size_t(item) >= session()->ChipItems().size()) return 0;
  const std::string& text = session()->ChipItems()[size_t(item)];
  if (text.empty()) return 0;
  // Unlike copySessionText, a text that is too long is cut, to 2047 characters plus the
  // terminator.
  const size_t n = std::min<size_t>(text.size(), 2047);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return 1;
}
// Field n of an item's text (fields are separated by colons), trailing
// blanks removed; 1 when it is not empty.
int sessionChipItem(int field, const char* text, char* out) {
  // Field 1 of "A:B :C" drops "A:", cuts "B :C" at its next colon and trims "B " to "B". Field 3
  // runs out of colons and gives 0 with out empty. As out is cleared before text is read, the two
  // must not share a buffer.
  if (!text || !out || field < 0) return 0;
  out[0] = 0;
  std::string_view t = text;
  for (int i = 0; i < field; ++i) {
    const size_t colon = t.find(':');
    if (colon == std::string_view::npos) return 0;
    t.remove_prefix(colon + 1);
  }
  t = t.substr(0, t.find(':'));
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  std::memcpy(out, t.data(), t.size());
  out[t.size()] = 0;
  return t.empty() ? 0 : 1;
}
void sessionSaveFlag(int* save, int* ask) {
  *save = 0;
  *ask = 0;
}

}  // namespace

void* DebugSessionProjectExport(const char* name) {
  struct Entry {
    const char* name;
    void* entry;
  };
  // The casts drop the signatures, so the compiler cannot notice when a changed function no longer
  // matches the type its caller casts back to.
  static const Entry kEntries[] = {
      {"YciManDLLGetDebsupfile", reinterpret_cast<void*>(&debsupfile)},
      {"YciManDLLGetMCUType", reinterpret_cast<void*>(&mcuType)},
      {"YciManDLLGetProjectDir", reinterpret_cast<void*>(&projectDir)},
      {"YciManGetDebugEnvSaveFlag", reinterpret_cast<void*>(&sessionSaveFlag)},
      {"YciManDLLGetChipInfo", reinterpret_cast<void*>(&sessionChipInfo)},
      {"YciManDLLGetChipItem", reinterpret_cast<void*>(&sessionChipItem)},
  };
  for (const Entry& e : kEntries)
    if (std::strcmp(e.name, name) == 0) return e.entry;
  return nullptr;
}
