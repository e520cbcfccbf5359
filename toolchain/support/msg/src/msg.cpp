// Message table of a console tool: loading the message file, building and
// printing message lines, deferral to the message work file, help block.
#include "kzmsg/msg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kzsys/text.h"

namespace kzmsg {
namespace {

constexpr size_t kHeaderSize = 48;
constexpr uint8_t kEntryMarker = '0';

const MsgEntry kBuiltin[] = {
    {3, 60000, 9998, " Can not open file ($1)"},
    {3, 60001, 9997, " Error happend in pre-link process"},
};

// Messages whose first string gets the second one put in front of it.
bool joins_second_string(uint32_t number) {
  switch (number) {
    case 104: case 105: case 129: case 210: case 211: case 262:
      return true;
    default:
      return false;
  }
}

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

char severity_letter(int severity) {
  static const char kLetters[] = "IWEF";
  return severity >= 0 && severity <= 3 ? kLetters[severity] : '?';
}

void append_limited(std::string& line, std::string_view text) {
  if (line.size() >= kMsgLineMax) return;
  line.append(text.substr(0, kMsgLineMax - line.size()));
}

}  // namespace

const char* msg_string_arg(int index, int count, std::span<const MsgArg> slots) {
  int n = std::min<int>(count, static_cast<int>(slots.size()));
  for (int i = 0; i < n; ++i) {
    if (slots[i].kind != kMsgArgString) continue;
    if (index-- == 0) return slots[i].text;
  }
  return nullptr;
}

uint32_t msg_number_arg(int index, int count, std::span<const MsgArg> slots) {
  int n = std::min<int>(count, static_cast<int>(slots.size()));
  for (int i = 0; i < n; ++i) {
    if (slots[i].kind != kMsgArgNumber) continue;
    if (index-- == 0) return slots[i].number;
  }
  return 0;
}

const MsgEntry* msg_builtin_entry(uint32_t number) {
  for (const MsgEntry& e : kBuiltin)
    if (e.number == number) return &e;
  return nullptr;
}

void msg_expand_text(size_t column, std::string& out, std::string_view text,
                     std::span<const MsgArg> slots, int count) {
  size_t room = column < kMsgLineMax ? kMsgLineMax - column : 0;
  std::string piece;
  for (size_t i = 0; i < text.size() && piece.size() < room; ++i) {
    char c = text[i];
    bool digit_follows = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (c == '$' && digit_follows) {
      const char* s = msg_string_arg(text[++i] - '0', count, slots);
      if (s) piece += s;
    } else if (c == '#' && digit_follows) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", msg_number_arg(text[++i] - '0', count, slots));
      piece += hex;
    } else {
      piece += c;
    }
  }
  out.append(piece, 0, std::min(piece.size(), room));
}

MsgContext::MsgContext() { msg_reset_args(); }

MsgContext::~MsgContext() { kzsys::remove_work_file(work_); }

void MsgContext::msg_set_string(int slot, const char* text) {
  if (slot < 0 || slot >= kMsgSlots) return;
  args[slot].kind = kMsgArgString;
  args[slot].number = 0;
  if (!text) {
    args[slot].text = nullptr;
    return;
  }
  std::string copy(text);
  store_[slot].swap(copy);
  args[slot].text = store_[slot].c_str();
}

void MsgContext::msg_set_number(int slot, uint32_t value) {
  if (slot < 0 || slot >= kMsgSlots) return;
  args[slot].kind = kMsgArgNumber;
  args[slot].number = value;
  args[slot].text = nullptr;
}

void MsgContext::msg_reset_args() {
  msg_set_number(0, 0);
  msg_set_string(1, "");
}

void MsgContext::end_process(int status) {
  // A clean-up that itself reports a fatal message must not loop.
  if (!ending_) {
    ending_ = true;
    if (cleanup) cleanup();
    ending_ = false;
  }
  if (exit_process)
    exit_process(status);
  else
    std::exit(status);
}

void MsgContext::msg_load_table() {
  deferred = true;
  table_loaded = false;
  table_.clear();
  help_pos_ = 0;
  to_sjis_ = euc_ = false;
  const char* lang = std::getenv("KVLANG");
  std::string_view kvlang = lang ? lang : "";
  try {
    path_ = tool_root;
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_ += lib_folder;
    path_ += stem;
    path_ += kvlang == "EUC" || kvlang == "SJIS" ? "_e.msg" : "_a.msg";
  } catch (const std::bad_alloc&) {
    path_.clear();
    msg_reset_args();
    msg_set_string(2, "memory");
    msg_print(60000, args, 3, true);
    return;
  }
  to_sjis_ = kvlang == "SJIS";
  euc_ = kvlang == "EUC";

  std::FILE* fp = std::fopen(path_.c_str(), "rb");
  bool ok = fp && load_file(fp);
  if (fp) std::fclose(fp);
  if (!ok) {
    table_.clear();
    help_pos_ = 0;
    msg_reset_args();
    msg_set_string(2, path_.c_str());
    msg_print(60000, args, 3, false);
    return;
  }
  table_loaded = true;
}

// Reads the header, the message entries and the position of the help block.
// False when the file is too short to hold a header.
bool MsgContext::load_file(std::FILE* fp) {
  uint8_t header[kHeaderSize];
  if (std::fread(header, 1, kHeaderSize, fp) != kHeaderSize) return false;
  uint32_t count = uint32_t{be16(header + 16)} + be16(header + 22);
  uint32_t help_offset = uint32_t{be16(header + 46)} * 256;

  table_.reserve(std::min<uint32_t>(count, 4096));
  uint8_t head[7];
  char text[256];
  while (table_.size() < count) {
    if (std::fread(head, 1, sizeof head, fp) != sizeof head) break;  // truncated: keep what we have
    size_t n = head[6];
    if (std::fread(text, 1, n, fp) != n) break;
    if (head[0] != kEntryMarker) continue;
    MsgEntry e;
    e.level = head[1];
    e.number = be16(head + 2);
    e.displayed = be16(head + 4);
    e.text.assign(text, strnlen(text, n));
    if (to_sjis_) e.text = kzsys::euc_to_sjis(e.text);
    table_.push_back(std::move(e));
  }

  if (help_offset != 0 && std::fseek(fp, help_offset, SEEK_SET) == 0) {
    for (;;) {
      int tag = std::fgetc(fp);
      if (tag == EOF) break;
      long length_pos = std::ftell(fp);
      uint8_t len[2];
      if (length_pos < 0 || std::fread(len, 1, 2, fp) != 2) break;
      if (tag == kMsgHelpTag) {
        help_pos_ = static_cast<uint32_t>(length_pos);
        break;
      }
      if (std::fseek(fp, be16(len), SEEK_CUR) != 0) break;
    }
  }
  return true;
}

const MsgEntry* MsgContext::msg_find(uint32_t number) const {
  auto it = std::lower_bound(table_.begin(), table_.end(), number,
                             [](const MsgEntry& e, uint32_t n) { return e.number < n; });
  return it != table_.end() && it->number == number ? &*it : nullptr;
}

int MsgContext::msg_report(uint32_t number, const char* first, const char* second, int32_t value) {
  int count = 2;
  if (first) {
    msg_set_string(2, first);
    count = 3;
    if (second) {
      msg_set_string(3, second);
      count = 4;
    }
  } else if (value != 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    msg_set_string(2, digits);
    count = 3;
  }
  int severity = msg_print(number, args, count, deferred);
  if (out_of_memory) end_process(exit_status);
  return severity;
}

int MsgContext::msg_print(uint32_t number, std::span<const MsgArg> slots, int count,
                          bool to_work_file) {
  count = std::clamp(count, 0, static_cast<int>(slots.size()));
  // The joined first string lives in a copy of the slots, so that printing
  // the same slots again does not join twice.
  std::vector<MsgArg> local;
  std::string joined;
  if (joins_second_string(number) && slots.size() > 3 && slots[3].kind == kMsgArgString &&
      slots[3].text) {
    local.assign(slots.begin(), slots.end());
    joined = std::string(slots[3].text) + " / " + (slots[2].text ? slots[2].text : "");
    local[2].kind = kMsgArgString;
    local[2].text = joined.c_str();
    slots = local;
  }

  if (number == 936) out_of_memory = true;

  const MsgEntry* entry = number >= kMsgFirstBuiltin ? msg_builtin_entry(number) : msg_find(number);
  std::string line;
  int severity;
  if (!entry) {
    line = "*** F9999 : Internal Error ( Error Message Table )";
    line[9] = tool_letter;
    severity = 3;
  } else {
    severity = entry->level % 10;
    bool exempt = number >= 1368 && number <= 1373;
    if (severity <= 1 && !exempt && entry->level >= 10 * warning_level) return 0;

    line = "***";
    if (position_prefix) {
      const char* file = msg_string_arg(0, count, slots);
      if (file && *file) {
        line += ' ';
        append_limited(line, in_message_code(file).c_str());
        uint32_t at = msg_number_arg(0, count, slots);
        if (at != 0) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "(%u)", at);
          append_limited(line, buf);
        }
      }
    }
    char head[16];
    std::snprintf(head, sizeof head, " %c%04u%c:", severity_letter(severity),
                  static_cast<unsigned>(entry->displayed % 10000), tool_letter);
    append_limited(line, head);
    msg_expand_text(line.size(), line, entry->text, slots, count);
    if (severity == 2 || severity == 3) ++error_count;
  }

  write_line(line, to_work_file);
  account(severity);
  if (severity == 3 && !to_work_file) {
    exit_status = 3;
    end_process(3);
  }
  return severity;
}

// The source file of a message line is a native name (UTF-8): Japanese
// messages carry it in their own code (CP932 or EUC-JP), so that the line
// is one text in one code and the error jump finds the file it names. A
// name without such a form, or ASCII messages, keep it as it is.
std::string MsgContext::in_message_code(const char* file) const {
  std::string out;
  if (to_sjis_ && kzsys::utf8_to_sjis(file, out)) return out;
  if (euc_ && kzsys::utf8_to_euc(file, out)) return out;
  return file;
}

void MsgContext::account(int severity) {
  if (phase >= 20) {
    if (severity == 1) ++warning_count;
    if (severity == 2) ++late_error_count;
  }
  int* target = &exit_status;
  switch (phase) {
    case 20: target = &phase_max_severity[0]; break;
    case 30: target = &phase_max_severity[1]; break;
    case 40: target = &phase_max_severity[2]; break;
    case 50: target = &phase_max_severity[3]; break;
    default: break;
  }
  *target = std::max(*target, severity);
}

bool MsgContext::open_work_file() {
  if (work_.fp) return true;
  std::string folder = work_folder;
  if (folder.empty()) {
    const char* tmp = std::getenv("TMP");
    if (tmp) folder = tmp;
  }
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return kzsys::create_work_file(folder + work_prefix + "XXXXXX", work_);
}

void MsgContext::write_line(const std::string& line, bool to_work_file) {
  // A work file that cannot be made must not swallow the message.
  std::FILE* fp = to_work_file && open_work_file() ? work_.fp : out;
  std::fputs(line.c_str(), fp);
  std::fputc('\n', fp);
  if (list_file) {
    std::fputs(line.c_str(), list_file);
    std::fputc('\n', list_file);
  }
}

void MsgContext::msg_replay_file() {
  deferred = false;
  if (work_.fp) {
    std::fflush(work_.fp);
    std::rewind(work_.fp);
    char buf[kMsgLineMax + 1];
    while (std::fgets(buf, sizeof buf, work_.fp)) std::fputs(buf, out);
    std::fflush(out);
    kzsys::remove_work_file(work_);
  }
  if (after_replay) after_replay();
}

void MsgContext::msg_print_help() {
  if (help_pos_ == 0) return;
  std::FILE* fp = std::fopen(path_.c_str(), "rb");
  if (!fp) return;
  std::string text;
  bool no_memory = false;
  uint8_t len[2];
  if (std::fseek(fp, help_pos_, SEEK_SET) == 0 && std::fread(len, 1, 2, fp) == 2) {
    try {
      text.resize(be16(len));
      text.resize(std::fread(text.data(), 1, text.size(), fp));
      text.resize(strnlen(text.data(), text.size()));
      if (to_sjis_) text = kzsys::euc_to_sjis(text);
    } catch (const std::bad_alloc&) {
      no_memory = true;
    }
  }
  std::fclose(fp);
  if (no_memory) {
    msg_reset_args();
    msg_report(936);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

}  // namespace kzmsg
