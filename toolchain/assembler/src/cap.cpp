// CAP: reading arguments and option files into the node list, the argument
// rules of each option kind, option-file expansion with its cancel marks,
// the default option file and the handler pass.
#include "kzasm/cap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>

#include "cap_internal.h"
#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/runtime.h"
#include "kzasm/text.h"
#include "kzsys/files.h"

namespace kzasm {

namespace {

using NodeList = std::list<CapArgNode>;

constexpr int kMaxOptfileNesting = 9;

struct CapState {
  int argc = 0;
  char** argv = nullptr;
  int next_index = 0;
  const CapOptionEntry* table = nullptr;
  std::vector<const CapOptionEntry*> sorted;
  CapHandler plain_handler = nullptr;
  CapHandler defopt_handler = nullptr;
  CapErrorReporter reporter = nullptr;
  char comment_char = ';';
  std::string optfile_ext;
  bool has_optfile_ext = false;
  std::string default_optfile;
  bool has_default_optfile = false;
  bool read_default = true;

  NodeList list;
  CapArgNode* current = nullptr;

  // Argument reading.
  std::string pushed_back;
  bool has_pushed_back = false;
  bool separate = false;
  int depth = 0;
  // The option file being tokenised (read whole when opened).
  bool file_open = false;
  std::string file_text;
  size_t file_pos = 0;

  int text_code = 0;
  std::string lang_env = "KVLANG";
  std::string cmdline;
};

CapState& S() {
  static CapState s;
  return s;
}

bool is_option_text(const std::string& a) {
  return !a.empty() && (a[0] == '-' || static_cast<uint8_t>(a[0]) == 0xFF);
}

void report(int error, const std::string* text) {
  CapState& s = S();
  if (s.reporter) {
    s.reporter(error, text ? text->c_str() : nullptr);
    return;
  }
  std::fprintf(g_run.out, "*** %s", CAPget_errmsg(error));
  if (text) std::fprintf(g_run.out, " (%s)", text->c_str());
  std::fputc('\n', g_run.out);
}

void push_back(const std::string& text) {
  CapState& s = S();
  s.pushed_back = text;
  s.has_pushed_back = true;
}

// The next word of the open option file; "" at its end.
std::string next_file_word() {
  CapState& s = S();
  const std::string& t = s.file_text;
  const size_t n = t.size();
  size_t& p = s.file_pos;
  std::string word;
  bool started = false;
  bool quoted = false;
  while (p < n) {
    const auto b = static_cast<uint8_t>(t[p]);
    if (p + 1 < n && AMis_dbcs_pair(b, static_cast<uint8_t>(t[p + 1]))) {
      word.append(t, p, 2);
      p += 2;
      started = true;
      continue;
    }
    if (b == '\\' && p + 1 < n && (t[p + 1] == '"' || t[p + 1] == '\\')) {
      word += t[p + 1];
      p += 2;
      started = true;
      continue;
    }
    if (b == '"') {
      quoted = !quoted;
      ++p;
      started = true;
      continue;
    }
    if (quoted) {
      word += static_cast<char>(b);
      ++p;
      continue;
    }
    if (b == ' ' || b == '\t' || b == '\n' || b == '\r') {
      ++p;
      if (started) break;
      continue;
    }
    const bool line_comment =
        b == '#' || static_cast<char>(b) == s.comment_char || (b == '/' && p + 1 < n && t[p + 1] == '/');
    const bool block_comment = b == '/' && p + 1 < n && t[p + 1] == '*';
    if (line_comment || block_comment) {
      if (started) break;
      if (line_comment) {
        while (p < n && t[p] != '\n') ++p;
      } else {
        const size_t end = t.find("*/", p + 2);
        p = end == std::string::npos ? n : end + 2;
      }
      continue;
    }
    word += static_cast<char>(b);
    ++p;
    started = true;
  }
  return word;
}

// The next argument: a pushed-back text (attached), else the next word of
// the open option file or vector element (separate); "" at the end.
std::string read_arg() {
  CapState& s = S();
  if (s.has_pushed_back) {
    s.has_pushed_back = false;
    s.separate = false;
    return std::move(s.pushed_back);
  }
  s.separate = true;
  if (s.file_open) return next_file_word();
  if (s.next_index < s.argc && s.argv[s.next_index]) return s.argv[s.next_index++];
  return {};
}

std::string value_text(const CapOptionEntry* e, const std::string& value) {
  std::string t = "-";
  t += e->name;
  if (!value.empty()) {
    if (S().separate) t += ' ';
    t += value;
  }
  return t;
}

void table_error(const char* name, const char* detail, int kind) {
  std::string line = "*** -CAP- CAPテーブルの定義ミスです. オプション名: ";
  line += name;
  line += '\n';
  char buf[160];
  std::snprintf(buf, sizeof buf, detail, kind);
  line += buf;
  std::fputs(cap_japanese(line, S().text_code == kTextEuc ? kTextEuc : kTextSjis).c_str(), g_run.out);
}

// Whether the text is entirely a number (base prefixes, a sign allowed).
bool read_number(const std::string& text, int32_t& value) {
  const char* end = nullptr;
  value = STRtol(text.c_str(), &end, 0);
  const char* digits = text.c_str();
  if (*digits == '+' || *digits == '-') ++digits;
  return !text.empty() && end > digits && *end == '\0';
}

bool satisfies(const CapRangeRule* rules, int32_t v) {
  if (!rules) return true;
  for (const CapRangeRule* r = rules; r->type != 0; ++r) {
    if (r->type == 1 && v == r->low) return true;
    if (r->type == 2 && v >= r->low && v <= r->high) return true;
  }
  return false;
}

int32_t end_value(const CapRangeRule* rules) {
  const CapRangeRule* r = rules;
  while (r->type != 0) ++r;
  return r->low;
}

uint32_t keyword_end_value(const CapKeyword* k) {
  while (k->text) ++k;
  return k->value;
}

bool is_symbol(const std::string& t) {
  if (t.empty()) return false;
  auto alpha = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(static_cast<unsigned char>(t[0]))) return false;
  for (unsigned char c : t)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

CapArgNode make_node(const CapOptionEntry* e, uint8_t kind) {
  CapArgNode n;
  n.kind = kind;
  n.entry = e;
  return n;
}

// Applies the kind's argument rule; appends one node on success.
void parse_option(NodeList& out, const CapOptionEntry* e) {
  CapState& s = S();
  switch (e->kind) {
    case CAP_SWITCH:
    case CAP_XOPTFILES:
    case CAP_XDEFOPT:
      out.push_back(make_node(e, e->kind));
      break;

    case CAP_NUM:
    case CAP_NUM_OPT: {
      const bool optional = e->kind == CAP_NUM_OPT;
      std::string value = read_arg();
      int32_t number = 0;
      if (value.empty()) {
        if (!optional) {
          std::string text = value_text(e, {});
          report(kCapErrBadForm, &text);
          return;
        }
        push_back(value);
        number = e->ranges ? end_value(e->ranges) : 0;
      } else {
        const bool whole = read_number(value, number);
        if (!whole) {
          if (optional && s.separate) {
            push_back(value);
            number = e->ranges ? end_value(e->ranges) : STRtol(value.c_str(), nullptr, 0);
            value.clear();
          } else {
            std::string text = value_text(e, value);
            report(kCapErrBadValue, &text);
            return;
          }
        }
      }
      if (!satisfies(e->ranges, number)) {
        std::string text = value_text(e, value);
        report(kCapErrBadValue, &text);
        return;
      }
      CapArgNode n = make_node(e, e->kind);
      n.number = number;
      out.push_back(std::move(n));
      break;
    }

    case CAP_KEY:
    case CAP_KEY_OPT: {
      if (!e->keywords) {
        table_error(e->name, "    -CAP- 予約文字型には,必ずルール表を定義してください.\n", 0);
        return;
      }
      const bool optional = e->kind == CAP_KEY_OPT;
      std::string value = read_arg();
      uint32_t key = 0;
      if (value.empty()) {
        if (!optional) {
          std::string text = value_text(e, {});
          report(kCapErrBadForm, &text);
          return;
        }
        push_back(value);
        key = keyword_end_value(e->keywords);
      } else {
        const std::string up = CAPupper(value);
        const CapKeyword* k = e->keywords;
        for (; k->text; ++k)
          if (up == k->text) break;
        if (k->text) {
          key = k->value & 0xFFFF;
        } else if (optional && s.separate) {
          push_back(value);
          key = keyword_end_value(e->keywords);
        } else {
          std::string text = value_text(e, value);
          report(kCapErrBadKeyword, &text);
          return;
        }
      }
      CapArgNode n = make_node(e, e->kind);
      n.key = key & 0xFFFF;
      out.push_back(std::move(n));
      break;
    }

    case CAP_SYMBOL:
    case CAP_STR:
    case CAP_STR_OPT:
    case CAP_OPTFILE:
    case CAP_LIST: {
      std::string value = read_arg();
      if (value.empty() || (s.separate && is_option_text(value))) {
        if (e->kind == CAP_STR_OPT) {
          push_back(value);
          out.push_back(make_node(e, e->kind));
          return;
        }
        std::string text = value_text(e, {});
        report(kCapErrBadForm, &text);
        return;
      }
      if (e->kind == CAP_SYMBOL && !is_symbol(value)) {
        std::string text = value_text(e, value);
        report(kCapErrBadForm, &text);
        return;
      }
      CapArgNode n = make_node(e, e->kind);
      if (e->kind == CAP_LIST) {
        size_t start = 0;
        while (start <= value.size()) {
          size_t comma = value.find(',', start);
          if (comma == std::string::npos) comma = value.size();
          if (comma > start) n.list.push_back(value.substr(start, comma - start));
          start = comma + 1;
        }
      } else {
        n.has_text = true;
        n.text = std::move(value);
      }
      out.push_back(std::move(n));
      break;
    }

    case CAP_DEFINE: {
      std::string value = read_arg();
      if (value.empty()) {
        std::string text = value_text(e, {});
        report(kCapErrBadForm, &text);
        return;
      }
      const size_t eq = value.find('=');
      const std::string name = value.substr(0, eq);
      if (!is_symbol(name)) {
        std::string text = value_text(e, value);
        report(kCapErrBadForm, &text);
        return;
      }
      CapArgNode n = make_node(e, e->kind);
      n.has_text = true;
      n.text = name;
      if (eq != std::string::npos) {
        n.has_text2 = true;
        n.text2 = value.substr(eq + 1);
      }
      out.push_back(std::move(n));
      break;
    }

    default:
      table_error(e->name, "    -CAP- タイプの指定に誤りがあります. タイプ: %d\n", e->kind);
      break;
  }
}

const CapOptionEntry* lookup(const std::string& name, bool& exact) {
  CapState& s = S();
  auto it = std::lower_bound(s.sorted.begin(), s.sorted.end(), name,
                             [](const CapOptionEntry* e, const std::string& n) {
                               return std::strcmp(e->name, n.c_str()) < 0;
                             });
  if (it != s.sorted.end() && name == (*it)->name) {
    exact = true;
    return *it;
  }
  exact = false;
  for (size_t i = s.sorted.size(); i-- > 0;) {
    const CapOptionEntry* e = s.sorted[i];
    if (e->kind == CAP_SWITCH || e->kind == CAP_XOPTFILES || e->kind == CAP_XDEFOPT) continue;
    const size_t len = std::strlen(e->name);
    if (len > 0 && len < name.size() && name.compare(0, len, e->name) == 0) return e;
  }
  return nullptr;
}

void run_handler(CapArgNode* node) {
  CapState& s = S();
  CapArgNode* saved = s.current;
  s.current = node;
  switch (node->kind) {
    case CAP_ARG:
      if (s.plain_handler) s.plain_handler(node);
      break;
    case CAP_DEFOPTFILE:
      if (s.defopt_handler) s.defopt_handler(node);
      break;
    case CAP_USAGE:
    case CAP_HEADING:
    case CAP_BADOPTFILE:
      break;
    case CAP_LIST:
      node->list_cursor = 0;
      [[fallthrough]];
    default:
      if (node->entry && node->entry->handler) node->entry->handler(node);
      break;
  }
  s.current = saved;
}

// Reads arguments until the end into out.
void parse_arguments(NodeList& out) {
  for (;;) {
    std::string a = read_arg();
    if (a.empty()) return;
    if (!is_option_text(a)) {
      CapArgNode n;
      n.kind = CAP_ARG;
      n.has_text = true;
      n.text = std::move(a);
      out.push_back(std::move(n));
      continue;
    }
    bool exact = false;
    const CapOptionEntry* e = lookup(a.substr(1), exact);
    if (!e) {
      report(kCapErrBadName, &a);
      continue;
    }
    if (!exact) push_back(a.substr(1 + std::strlen(e->name)));
    const size_t before = out.size();
    parse_option(out, e);
    if (e->immediate && out.size() > before) run_handler(&out.back());
  }
}

// Cancel marks of a list: -Xf disables the option files before it, -x and
// -Xdof stop the default option file.
void apply_cancel_marks(NodeList& list) {
  CapState& s = S();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->pending) continue;
    if (it->kind == CAP_XOPTFILES) {
      for (auto jt = list.begin(); jt != it; ++jt) {
        if (jt->kind == CAP_OPTFILE) {
          jt->pending = false;
          jt->enabled = false;
        }
      }
    } else if (it->kind == CAP_XDEFOPT) {
      s.read_default = false;
    }
  }
}

bool read_whole(const std::string& path, std::string& out) {
  std::FILE* fp = std::fopen(path.c_str(), "r");
  if (!fp) return false;
  out.clear();
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
  std::fclose(fp);
  return true;
}

void expand_option_files(NodeList& list) {
  CapState& s = S();
  apply_cancel_marks(list);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->pending || (it->kind != CAP_OPTFILE && it->kind != CAP_DEFOPTFILE)) continue;
    it->pending = false;
    const char* opt_name = it->entry ? it->entry->name : nullptr;
    if (s.depth >= kMaxOptfileNesting) {
      std::string text = opt_name ? "-" + std::string(opt_name) + " " + it->text : it->text;
      report(kCapErrNesting, &text);
      it->kind = CAP_BADOPTFILE;
      it->enabled = false;
      continue;
    }
    if (s.has_optfile_ext && FILext_pos(it->text) == std::string::npos) it->text += s.optfile_ext;
    std::string contents;
    if (!read_whole(it->text, contents)) {
      std::string text = opt_name ? "-" + std::string(opt_name) + " " + it->text : it->text;
      report(kCapErrOpenFile, &text);
      it->kind = CAP_BADOPTFILE;
      it->enabled = false;
      continue;
    }
    ++s.depth;
    it->level = static_cast<uint8_t>(s.depth);
    NodeList inner;
    s.file_open = true;
    s.file_text = std::move(contents);
    s.file_pos = 0;
    s.has_pushed_back = false;
    parse_arguments(inner);
    s.file_open = false;
    s.file_text.clear();
    s.has_pushed_back = false;
    expand_option_files(inner);
    list.splice(std::next(it), inner);
    --s.depth;
  }
}

std::string resolve_default(const char* name, const char* home_env) {
  std::string n = name;
  if (n.find('/') != std::string::npos) return n;
  const char* home = std::getenv(home_env ? home_env : "HOME");
  if (!home && home_env) home = std::getenv("HOME");
  if (!home) return n;
  std::string path = home;
  path += '/';
  return path + n;
}

}  // namespace

int CAPmain(int argc, char** argv, int start_index, const char* default_optfile,
            const char* home_env, const CapOptionEntry* table, CapHandler plain_handler,
            void (*no_arg_handler)(), CapErrorReporter reporter, char comment_char,
            const char* optfile_ext) {
  CapState& s = S();
  const std::string lang_env = s.lang_env;
  std::string cmdline = std::move(s.cmdline);
  s = CapState{};
  s.lang_env = lang_env;
  s.cmdline = std::move(cmdline);
  s.argc = argc;
  s.argv = argv;
  s.next_index = start_index;
  s.table = table;
  s.plain_handler = plain_handler;
  s.reporter = reporter;
  s.comment_char = comment_char;
  if (optfile_ext) {
    s.has_optfile_ext = true;
    s.optfile_ext = optfile_ext;
  }
  size_t count = 0;
  for (const CapOptionEntry* e = table; e && e->name; ++e)
    if (e->kind > CAP_HEADING) ++count;
  if (count == 0) return 0;
  s.text_code = CAPget_msgcode();
  if (argc < 2) {
    if (no_arg_handler) {
      no_arg_handler();
    } else {
      CAPhelp(table, 0);
    }
    return 0;
  }
  try {
    if (default_optfile) {
      s.default_optfile = resolve_default(default_optfile, home_env);
      s.has_default_optfile = true;
    }
    for (const CapOptionEntry* e = table; e->name; ++e) {
      if (e->kind <= CAP_HEADING) continue;
      s.sorted.push_back(e);
      if (e->kind == CAP_OPTFILE) s.defopt_handler = e->handler;
    }
    std::sort(s.sorted.begin(), s.sorted.end(), [](const CapOptionEntry* a, const CapOptionEntry* b) {
      return std::strcmp(a->name, b->name) < 0;
    });
    parse_arguments(s.list);
    expand_option_files(s.list);
    if (s.has_default_optfile && s.read_default && FILexists(s.default_optfile.c_str())) {
      CapArgNode n;
      n.kind = CAP_DEFOPTFILE;
      n.has_text = true;
      n.text = s.default_optfile;
      s.list.push_front(std::move(n));
      expand_option_files(s.list);
      apply_cancel_marks(s.list);
    }
    for (CapArgNode& n : s.list)
      if (n.enabled) run_handler(&n);
  } catch (const std::bad_alloc&) {
    report(kCapErrMemory, nullptr);
    return -1;
  }
  s.current = nullptr;
  return 0;
}

void CAPfree() {
  CapState& s = S();
  s.list.clear();
  s.sorted.clear();
  s.file_text.clear();
  s.pushed_back.clear();
  s.cmdline.clear();
  s.current = nullptr;
}

std::string CAPget_cmdline(int first) {
  CapState& s = S();
  s.cmdline.clear();
  for (int i = first; i >= 0 && i < s.argc; ++i) {
    if (!s.argv[i]) break;
    if (i > first) s.cmdline += ' ';
    s.cmdline += s.argv[i];
  }
  return s.cmdline;
}

const char* CAPget_errmsg(int error) {
  static const char* const kTexts[] = {
      "Source filename not specified\001ソースファイル名の指定がありません",
      "Invalid option-name\001オプション名に誤りがあります",
      "Invalid vaule\001指定値が不正です",
      "Invalid sub-parameter\001サブパラメタに誤りがあります",
      "Invalid parameter description\001指定形式に誤りがあります",
      "Cannot open option-file\001オプションファイルがオープンできません",
      "Nested option-file exceeds 8\001オプションファイルのネストレベルが8を越えました",
      "Insufficient memory\001メモリ不足です",
  };
  if (error >= 1 && error <= 8) return CAPmsg(kTexts[error - 1]);
  std::fprintf(g_run.out, "*** -CAP- %s%d\n",
               CAPmsg("Invalid error no. error-no:\001エラー番号が間違っています。 エラー番号:"),
               error);
  return "";
}

void CAPset_langenv(const char* name) { S().lang_env = name ? name : "KVLANG"; }

int CAPget_msgcode() {
  const char* v = std::getenv(S().lang_env.c_str());
  if (!v) return kTextAscii;
  if (std::strcmp(v, "SJIS") == 0) return kTextSjis;
  if (std::strcmp(v, "EUC") == 0) return kTextEuc;
  return kTextAscii;
}

void CAPset_msgcode(int code) { S().text_code = code; }
int CAPtext_code() { return S().text_code; }

const char* CAPget_defoptfile() {
  CapState& s = S();
  return s.has_default_optfile ? s.default_optfile.c_str() : nullptr;
}

CapArgNode* CAPcurrent_node() { return S().current; }

const char* CAPget_str() {
  CapArgNode* n = S().current;
  if (!n) return nullptr;
  switch (n->kind) {
    case CAP_ARG: case CAP_SYMBOL: case CAP_STR: case CAP_STR_OPT: case CAP_OPTFILE:
    case CAP_DEFOPTFILE:
      return n->has_text ? n->text.c_str() : nullptr;
    case CAP_LIST:
      return n->list_cursor < n->list.size() ? n->list[n->list_cursor++].c_str() : nullptr;
    default:
      return nullptr;
  }
}

uint32_t CAPget_strlen() {
  CapArgNode* n = S().current;
  if (!n || !n->has_text) return 0;
  switch (n->kind) {
    case CAP_ARG: case CAP_SYMBOL: case CAP_STR: case CAP_STR_OPT: case CAP_OPTFILE:
    case CAP_DEFOPTFILE:
      return static_cast<uint32_t>(n->text.size());
    default:
      return 0;
  }
}

int32_t CAPget_num() {
  CapArgNode* n = S().current;
  return n && (n->kind == CAP_NUM || n->kind == CAP_NUM_OPT) ? n->number : 0;
}

uint32_t CAPget_key() {
  CapArgNode* n = S().current;
  return n && (n->kind == CAP_KEY || n->kind == CAP_KEY_OPT) ? n->key : 0;
}

const char* CAPget_defname() {
  CapArgNode* n = S().current;
  return n && n->kind == CAP_DEFINE ? n->text.c_str() : nullptr;
}

uint32_t CAPget_defnamelen() {
  CapArgNode* n = S().current;
  return n && n->kind == CAP_DEFINE ? static_cast<uint32_t>(n->text.size()) : 0;
}

const char* CAPget_defval() {
  CapArgNode* n = S().current;
  return n && n->kind == CAP_DEFINE && n->has_text2 ? n->text2.c_str() : nullptr;
}

uint32_t CAPget_defvallen() {
  CapArgNode* n = S().current;
  return n && n->kind == CAP_DEFINE && n->has_text2 ? static_cast<uint32_t>(n->text2.size()) : 0;
}

int CAPget_optfile_nest() {
  CapArgNode* n = S().current;
  if (!n || (n->kind != CAP_OPTFILE && n->kind != CAP_DEFOPTFILE)) return 0;
  return n->level > 0 ? n->level - 1 : 0;
}

uint32_t CAPget_optno() {
  CapArgNode* n = S().current;
  if (!n || !n->entry) return 0;
  return static_cast<uint32_t>(n->entry->group) << 8 | n->entry->number;
}

uint32_t CAPget_optdef() {
  CapArgNode* n = S().current;
  return n && n->entry ? n->entry->defval : 0;
}

std::string CAPupper(const std::string& text) {
  std::string up = text;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return up;
}

}  // namespace kzasm
