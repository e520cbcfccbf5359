// The assembler's message file, the message line and the per-statement
// message records.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"

namespace kzasm {

namespace {

std::vector<MsgTableEntry> g_table;
bool g_loaded = false;

uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

char severity_letter(int severity) {
  switch (severity) {
    case kSevInfo: return 'I';
    case kSevWarning: return 'W';
    case kSevError: return 'E';
    default: return 'F';
  }
}

uint32_t severity_base(int severity) {
  switch (severity) {
    case kSevInfo: return 0;
    case kSevWarning: return 1000;
    case kSevError: return 4000;
    default: return 9000;
  }
}

std::string shown_file(const MsgArgs& args) {
  return FILtest_path(args.file);
}

void drop_tail(std::string& line, size_t n) { line.resize(line.size() >= n ? line.size() - n : 0); }

}  // namespace

const char* MSGfile_name(int text_code) {
  switch (text_code) {
    case kTextSjis: return kMsgFileSjis;
    case kTextEuc: return kMsgFileEuc;
    default: return kMsgFileEnglish;
  }
}

int MSGload(const std::string& path) {
  MSGunload();
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return -1;
  uint8_t header[kMsgHeaderSize];
  bool ok = std::fread(header, 1, sizeof header, fp) == sizeof header;
  std::vector<MsgTableEntry> table;
  if (ok) {
    const uint32_t count = (be16(header + 16) + be16(header + 20)) & 0xFFFF;
    table.reserve(count);
    while (table.size() < count) {
      uint8_t head[7];
      if (std::fread(head, 1, sizeof head, fp) != sizeof head) {
        ok = false;
        break;
      }
      const size_t len = head[6];
      char text[256];
      if (std::fread(text, 1, len, fp) != len) {
        ok = false;
        break;
      }
      if (head[0] != ' ') continue;
      MsgTableEntry e;
      e.kind = head[1];
      e.number = static_cast<uint16_t>(be16(head + 2));
      e.display = static_cast<uint16_t>(be16(head + 4));
      e.text.assign(text, strnlen(text, len));
      table.push_back(std::move(e));
    }
  }
  std::fclose(fp);
  if (!ok) return -1;
  g_table = std::move(table);
  g_loaded = true;
  return 0;
}

void MSGunload() {
  g_table.clear();
  g_loaded = false;
}

bool MSGloaded() { return g_loaded; }

const MsgTableEntry* MSGfind(uint32_t number) {
  auto it = std::lower_bound(g_table.begin(), g_table.end(), number,
                             [](const MsgTableEntry& e, uint32_t n) { return e.number < n; });
  return it != g_table.end() && it->number == number ? &*it : nullptr;
}

std::string MSGformat(const MsgTableEntry* entry, const MsgArgs& args, int severity) {
  if (!entry) return kMsgInternalErrorLine;
  std::string line = "*** ";
  const std::string file = args.has_file ? shown_file(args) : std::string();
  if (args.has_file) {
    if (AMopt_given(kOptQuoteNames)) {
      line += '"' + file + '"';
    } else {
      line += file;
    }
  }
  if (args.has_line && args.line != 0 && args.line != 0xFFFFFFFFu) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "(%u) ", args.line);
    line += buf;
  } else if (args.has_file) {
    // Without a line the file name still stands apart from the number.
    line += ' ';
  }
  char code[24];
  std::snprintf(code, sizeof code, "%c%uA: ", severity_letter(severity),
                entry->display + severity_base(severity));
  line += code;
  const std::string& t = entry->text;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if ((c == '$' || c == '#') && i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '9') {
      const size_t d = static_cast<size_t>(t[i + 1] & 0x0F);
      ++i;
      if (c == '$') {
        if (d == 0 && args.has_file) {
          line += file;
        } else if (d >= 1 && d <= args.texts.size()) {
          line += args.texts[d - 1];
        } else {
          // A missing text drops the two characters before it and the one
          // after it, so that "($1)" or " '$1'" goes away whole.
          drop_tail(line, 2);
          if (i + 1 < t.size()) ++i;
        }
      } else {
        char buf[16];
        if (d == 0 && args.has_line) {
          std::snprintf(buf, sizeof buf, "0x%X", args.line);
          line += buf;
        } else if (d >= 1 && d <= args.numbers.size()) {
          std::snprintf(buf, sizeof buf, "0x%X", args.numbers[d - 1]);
          line += buf;
        }
      }
      continue;
    }
    line += c;
  }
  return line;
}

const MsgTableEntry* MSGprint(uint32_t number, const MsgArgs& args, int severity) {
  if (!g_loaded) return nullptr;
  const MsgTableEntry* e = MSGfind(number);
  if (!e) {
    std::fprintf(g_run.out, "%s\n\n", kMsgInternalErrorLine);
    return nullptr;
  }
  const std::string line = MSGformat(e, args, severity);
  std::fprintf(g_run.out, "%s\n", line.c_str());
  return e;
}

const MsgTableEntry* MSGprint_noarg(uint32_t number) {
  const MsgTableEntry* e = g_loaded ? MSGfind(number) : nullptr;
  return MSGprint(number, MsgArgs{}, e ? std::min<int>(e->kind, kSevFatal) : kSevFatal);
}

std::string MSGdir() {
  if (const char* env = ENVget("MSG604")) {
    const std::string dir = FILwith_separator(env);
    if (FILexists((dir + kMsgFileEnglish).c_str())) return dir;
  }
  if (FILexists((g_run.lib_dir + kMsgFileEnglish).c_str())) return g_run.lib_dir;
  return g_run.program_dir;
}

StmtMessage* MSGattach(StmtMessage** list, const MsgTableEntry* entry, const char* text,
                       uint32_t line, int severity) {
  if (!list) return nullptr;
  auto* m = new StmtMessage;
  m->entry = entry;
  if (text && *text) {
    m->text = text;
    m->has_text = true;
  }
  m->line = line;
  m->severity = severity;
  StmtMessage** at = list;
  while (*at) at = &(*at)->next;
  *at = m;
  return m;
}

void MSGfree_records(StmtMessage*& list) {
  while (list) {
    StmtMessage* next = list->next;
    delete list;
    list = next;
  }
}

}  // namespace kzasm
