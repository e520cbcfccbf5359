// The control's side of the keyword sets: loading them from a host folder,
// switching them on and off for colouring, their colours and names.
#include "document_impl.h"
#include "kzedtext/keywords.h"
#include "kzedtext/messages.h"

namespace kzedtext {

namespace {

// Takes the mask and the modified flag by reference, so a failed load can switch the kind off in
// the caller's state. A failure that leaves the error text empty shows no message and keeps the
// mask as it is.
bool load_and_report(EditorHost& host, uint8_t& mask, bool& modified, const std::string& path,
                     uint32_t kind, int format) {
  std::string error;
  int id = 0;
  const bool ok = LoadKeywordSet(path, kind, format, &error, &id);
  if (!ok && !error.empty()) {
    host.ShowMessage(id, error, MessageIcon::kStop);
    // Only a bit that was really on counts as a property change.
    if (mask & kind) {
      mask = static_cast<uint8_t>(mask & ~kind);
      modified = true;
    }
  }
  host.Invalidate();
  return ok;
}

}  // namespace

// Takes exactly one of four kinds; any other value, a combination included, returns false before
// anything is loaded or repainted.
bool EditDocument::KWReset(std::string_view folder, uint32_t kind) {
  if (kind != kKindC && kind != kKindAsm && kind != kKindExtended && kind != kKindCpp) return false;
  return load_and_report(*host_, mask_, props_modified_, JoinKeywordPath(folder, DefaultKeywordFile(kind)),
                         kind, kKeywordFormatPlain);
}

bool EditDocument::KWResetEx(std::string_view folder, std::string_view file_name, uint32_t kind, bool match_case) {
  KeywordSet* set = KeywordSetOf(kind);
  if (!set) return false;
  // Stored before the load, so the new setting stays even when the load fails.
  set->match_case = match_case;
  return load_and_report(*host_, mask_, props_modified_, JoinKeywordPath(folder, file_name), kind,
                         kKeywordFormatExtended);
}

// Status 0 clears the kind's bit, 1 reloads the set where it can and sets the bit, and any other
// value changes nothing.
void EditDocument::HlKeyword(uint32_t kind, int status) {
  KeywordSet* set = KeywordSetOf(kind);
  if (!set) return;
  if (status == 0) {
    if (mask_ & kind) {
      mask_ = static_cast<uint8_t>(mask_ & ~kind);
      props_modified_ = true;
    }
    host_->Invalidate();
    return;
  }
  if (status != 1) return;
  const std::string path = set->path;
  // Splits at the last slash: "kw/c.txt" gives "kw" and "c.txt", while a path without a slash
  // gives an empty folder.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (kind <= kKindCpp) {
    if (path.empty()) {
      const int id = kMsgCKeywordsMissing + KindIndex(kind);
      message(id, MessageText(id), MessageIcon::kExclamation);
      return;
    }
    // The plain branch passes on only the folder, as KWReset picks the kind's default file name
    // itself.
    if (set->format == kKeywordFormatExtended)
      KWResetEx(folder, name, kind, set->match_case);
    else
      KWReset(folder, kind);
  } else if (!path.empty() && set->format == kKeywordFormatExtended) {
    KWResetEx(folder, name, kind, set->match_case);
  }
  // Kinds above kKindCpp with no path or another format get here without a reload.
  if (!(mask_ & kind)) {
    mask_ = static_cast<uint8_t>(mask_ | kind);
    props_modified_ = true;
  }
  host_->Invalidate();
}

bool EditDocument::GetHlKeyword(uint32_t kind) const { return KindIndex(kind) >= 0 && (mask_ & kind) != 0; }

void EditDocument::SetHlKeywordCol(uint32_t kind, int32_t r, int32_t g, int32_t b) {
  KeywordSet* set = KeywordSetOf(kind);
  if (!set) return;
  // Red sits in the low byte: 255, 128, 0 gives 0x0080FF. Only the low eight bits of each part
  // count, so 256 becomes 0.
  const uint32_t c = uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
  if (c != set->colour) {
    set->colour = c;
    props_modified_ = true;
    host_->Invalidate();
  }
}

uint32_t EditDocument::GetHlKeywordCol(uint32_t kind) const {
  const KeywordSet* set = KeywordSetOf(kind);
  // An unknown kind gives 0, the same value as black.
  return set ? set->colour : 0;
}

bool EditDocument::SetWideUseKeywordKindName(uint32_t kind, std::string_view name) {
  KeywordSet* set = KeywordSetOf(kind);
  if (!set || kind < kKindGeneral1) return false;
  set->display_name = std::string(name);
  return true;
}

std::string EditDocument::GetWideUseKeywordKindName(uint32_t kind) const {
  const KeywordSet* set = KeywordSetOf(kind);
  return set && kind >= kKindGeneral1 ? set->display_name : std::string();
}

}  // namespace kzedtext
