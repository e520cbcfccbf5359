// Front end of the adjusters and binary converters: message file, command
// line and option files, the tokenizer and option table, the file list, the
// checks and output names of each program, banner, help, completion line and
// exit status. Every message ends the run and deletes what it wrote.
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cvrun.h"
#include "hxrun.h"
#include "kzsys/cmdline.h"
#include "kzsys/toolroot.h"

namespace kzhex {

namespace {

const HxProgram kHxPrograms[] = {
    {HxTool::hexadjust, "hexadj.opt", "hex", "HEXADJUST", "VELTRIX HEX-FORMAT Adjuster %s\n", "V30L03", true, false},
    {HxTool::srecadjust, "srecadj.opt", "mhx", "SRECADJUST", "VELTRIX S-FORMAT Adjuster %s\n", "V30L07", true, true},
    {HxTool::hextobin, "hexbin.opt", "hex", "HEXTOBIN", "VELTRIX HEX-FORMAT to BINARY Converter %s\n", "V30L02", false, false},
    {HxTool::srectobin, "srecbin.opt", "mhx", "SRECTOBIN", "VELTRIX S-FORMAT to BINARY Converter %s\n", "V30L04", false, true},
};

constexpr size_t kMaxFiles = 64;
constexpr size_t kMaxLine = 1024;

enum class HxOpt {
  o, ran, p, len, m, xm, f, v, xv, help, sp, xsp, cmsg, xcmsg, cwno, xcwno, xdof, dqerr, xdqerr,
  s1, s2, s3, st, at_st, i16, i20, i32,
};

constexpr unsigned kA = 1, kB = 2, kSrecAdj = 4, kHexAdj = 8;

struct HxOptRow {
  const char* name;
  int prescan;  // values the -Xdof pre-scan skips
  HxOpt id;
  unsigned programs;
};

const HxOptRow kHxOptions[] = {
    {"-o", 1, HxOpt::o, kA | kB},         {"-ran", 2, HxOpt::ran, kA | kB},   {"-p", 1, HxOpt::p, kA | kB},
    {"-len", 1, HxOpt::len, kA},          {"-m", 1, HxOpt::m, kB},            {"-Xm", 0, HxOpt::xm, kB},
    {"-f", 0, HxOpt::f, kA | kB},         {"-V", 0, HxOpt::v, kA | kB},       {"-XV", 0, HxOpt::xv, kA | kB},
    {"-help", 0, HxOpt::help, kA | kB},   {"-sp", 2, HxOpt::sp, kB},          {"-Xsp", 0, HxOpt::xsp, kB},
    {"-cmsg", 0, HxOpt::cmsg, kA | kB},   {"-Xcmsg", 0, HxOpt::xcmsg, kA | kB}, {"-cwno", 0, HxOpt::cwno, kA | kB},
    {"-Xcwno", 0, HxOpt::xcwno, kA | kB}, {"-Xdof", 0, HxOpt::xdof, kA | kB}, {"-dqerr", 0, HxOpt::dqerr, kA | kB},
    {"-Xdqerr", 0, HxOpt::xdqerr, kA | kB}, {"-S1", 0, HxOpt::s1, kSrecAdj},  {"-S2", 0, HxOpt::s2, kSrecAdj},
    {"-S3", 0, HxOpt::s3, kSrecAdj},      {"-ST", 1, HxOpt::st, kSrecAdj | kHexAdj}, {"-@ST", 1, HxOpt::at_st, kSrecAdj | kHexAdj},
    {"-I16", 0, HxOpt::i16, kHexAdj},     {"-I20", 0, HxOpt::i20, kHexAdj},   {"-I32", 0, HxOpt::i32, kHexAdj},
};

unsigned program_bits(const HxProgram& p) {
  switch (p.tool) {
    case HxTool::hexadjust: return kA | kHexAdj;
    case HxTool::srecadjust: return kA | kSrecAdj;
    default: return kB;
  }
}

const HxOptRow* find_option(const HxProgram& p, std::string_view name) {
  for (const HxOptRow& r : kHxOptions)
    if ((r.programs & program_bits(p)) && name == r.name) return &r;
  return nullptr;
}

// The tokenizer: a token, the character that ended it, and the rest.
struct Token {
  std::string text;
  char delim = 0;  // ' ' for a blank, tab or double quote, ',' or 0 at the end
};

class Tokens {
 public:
  explicit Tokens(std::string_view t) : t_(t) {}
  Token next(bool list) {
    Token tok;
    skip();
    if (pos_ >= t_.size()) return tok;
    if (t_[pos_] == '"') {
      size_t close = t_.find('"', pos_ + 1);
      if (close == std::string_view::npos) close = t_.size();
      tok.text = t_.substr(pos_ + 1, close - pos_ - 1);
      tok.delim = close < t_.size() ? ' ' : 0;
      pos_ = std::min(close + 1, t_.size());
    } else {
      size_t end = pos_;
      while (end < t_.size() && !is_blank(t_[end]) && !(list && t_[end] == ',')) ++end;
      tok.text = t_.substr(pos_, end - pos_);
      tok.delim = end < t_.size() ? (t_[end] == ',' ? ',' : ' ') : 0;
      pos_ = std::min(end + 1, t_.size());
    }
    skip();
    if (list && tok.delim != ',' && pos_ < t_.size() && t_[pos_] == ',') {
      tok.delim = ',';
      ++pos_;
    }
    return tok;
  }

 private:
  void skip() {
    while (pos_ < t_.size() && is_blank(t_[pos_])) ++pos_;
  }
  std::string_view t_;
  size_t pos_ = 0;
};

// 0 valid, 1 above 0xFFFFFFFF (value 0), 2 not a number (value 0).
int parse_hx_number(std::string_view t, uint32_t& v) {
  v = 0;
  uint64_t x = 0;
  bool big = false;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    for (char c : t.substr(2)) {
      uint8_t d = kHexValueAnyCase[static_cast<uint8_t>(c)];
      if (d > 15) return 2;
      x = x * 16 + d;
      if (x > 0xFFFFFFFFu) big = true, x = 0;
    }
  } else {
    if (t.empty()) return 2;
    for (char c : t) {
      if (c < '0' || c > '9') return 2;
      x = x * 10 + static_cast<uint32_t>(c - '0');
      if (x > 0xFFFFFFFFu) big = true, x = 0;
    }
  }
  if (big) return 1;
  v = static_cast<uint32_t>(x);
  return 0;
}

bool exists(const std::string& p, bool* is_dir = nullptr) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return false;
  if (is_dir) *is_dir = S_ISDIR(st.st_mode);
  return true;
}

bool is_directory(const std::string& p) {
  bool dir = false;
  return exists(p, &dir) && dir;
}

class Parser {
 public:
  explicit Parser(HxRun& run) : r_(run), s_(run.s) {}
  void parse(std::string_view text);
  void read_option_file(const std::string& path, bool named_by_f);

 private:
  uint32_t value(Tokens& t, const char* name, bool list, Token* tok = nullptr);
  void add_file(const std::string& path, bool option_file);
  void input_name(std::string name);
  void option(const HxOptRow& row, Tokens& t);

  HxRun& r_;
  HxSettings& s_;
};

uint32_t Parser::value(Tokens& t, const char* name, bool list, Token* out) {
  Token tok = t.next(list);
  uint32_t v = 0;
  if (tok.text.empty()) r_.fail(103, name);
  int rc = parse_hx_number(tok.text, v);
  if (rc == 2) r_.fail(103, name);
  if (rc == 1) r_.fail(124, tok.text);
  if (out) *out = tok;
  return v;
}

void Parser::add_file(const std::string& path, bool option_file) {
  if (r_.files.size() >= kMaxFiles) r_.fail(101);
  if (path.size() >= 260) r_.fail(146, path);
  if (path.empty()) r_.fail(103, option_file ? "-f" : "input file name");
  r_.files.push_back({path, option_file});
}

void Parser::input_name(std::string name) {
  s_.input_given = true;
  if (name.size() > 260) r_.fail(146, name);
  if (!name.empty() && name.back() == '.') {
    name.pop_back();
  } else if (!path_has_extension(name)) {
    std::string with = name + "." + r_.prog.in_ext;
    if (with.size() > 259) r_.fail(146, name);
    name = with;
  }
  add_file(name, false);
}

void Parser::option(const HxOptRow& row, Tokens& t) {
  switch (row.id) {
    case HxOpt::o:
    case HxOpt::m: {
      Token tok = t.next(false);
      if (tok.text.empty()) r_.fail(103, row.name);
      if (tok.text.size() > 260) r_.fail(146, tok.text);
      (row.id == HxOpt::o ? s_.output : s_.map) = tok.text;
      (row.id == HxOpt::o ? s_.output_given : s_.map_given) = true;
      break;
    }
    case HxOpt::ran: {
      Token first;
      s_.range_start = s_.range_end = 0;
      uint32_t start = value(t, "-ran", true, &first);
      uint32_t end = start > 0xFFFF0000u ? 0xFFFFFFFFu : start + 0xFFFF;
      if (first.delim == ',') end = value(t, "-ran", true);
      s_.range_start = start;
      s_.range_end = end;
      s_.range_given = true;
      break;
    }
    case HxOpt::p: {
      Token tok;
      uint32_t v = value(t, "-p", false, &tok);
      if (v > 0xFF) r_.fail(124, tok.text);
      s_.fill = static_cast<uint8_t>(v);
      break;
    }
    case HxOpt::len: {
      uint32_t v = value(t, "-len", false);
      if (v != 16 && v != 32 && v != 64 && v != 128) r_.fail(103, "-len");
      s_.record_length = v;
      break;
    }
    case HxOpt::sp: {
      Token count;
      uint32_t n = value(t, "-sp", true, &count);
      s_.split_count = n;
      s_.split_count_text = count.text;
      s_.split_bytes = 1;
      s_.split_bytes_text.clear();
      s_.split_bytes_given = false;
      if (count.delim == ',') {
        Token bytes = t.next(true);
        if (bytes.text.empty()) r_.fail(103, "-sp");
        uint32_t b = 0;
        int rc = parse_hx_number(bytes.text, b);
        if (rc == 2) r_.fail(103, "-sp");
        if (rc == 1 || b == 0) r_.fail(124, bytes.text);
        s_.split_bytes = b;
        s_.split_bytes_text = bytes.text;
        s_.split_bytes_given = true;
      }
      s_.split_given = true;
      break;
    }
    case HxOpt::st:
    case HxOpt::at_st:
      s_.relocation = value(t, "-ST", false);
      s_.relocation_given = true;
      break;
    case HxOpt::f: {
      if (s_.inside_option_file) r_.fail(107);
      Token tok = t.next(false);
      if (tok.text.size() > 259) r_.fail(146, tok.text);
      add_file(tok.text, true);
      if (!exists(tok.text)) r_.fail(112, tok.text);
      read_option_file(tok.text, true);
      break;
    }
    case HxOpt::xdof:
      if (s_.inside_option_file) r_.fail(107);
      break;
    case HxOpt::xm: s_.map_given = false; break;
    case HxOpt::xsp: s_.split_given = false; s_.split_count = 1; break;
    case HxOpt::v: s_.banner = true; break;
    case HxOpt::xv: s_.banner = false; break;
    case HxOpt::help: s_.help = true; break;
    case HxOpt::cmsg: s_.cmsg = true; break;
    case HxOpt::xcmsg: s_.cmsg = false; break;
    case HxOpt::cwno: case HxOpt::xcwno: case HxOpt::dqerr: case HxOpt::xdqerr: break;
    case HxOpt::s1: s_.format = 1; break;
    case HxOpt::s2: s_.format = 2; break;
    case HxOpt::s3: s_.format = 3; break;
    case HxOpt::i16: s_.format = 16; break;
    case HxOpt::i20: s_.format = 20; break;
    case HxOpt::i32: s_.format = 32; break;
  }
}

void Parser::parse(std::string_view text) {
  Tokens t(text);
  for (;;) {
    r_.poll_cancel();
    Token tok = t.next(false);
    if (tok.text.empty()) return;
    if (tok.text[0] != '-') {
      input_name(tok.text);
      continue;
    }
    if (const HxOptRow* row = find_option(r_.prog, tok.text)) {
      option(*row, t);
      continue;
    }
    if (tok.text.compare(0, 2, "--") == 0) {
      input_name(tok.text.substr(1));
      continue;
    }
    r_.fail(102, tok.text);
  }
}

void Parser::read_option_file(const std::string& path, bool named_by_f) {
  if (is_directory(path)) {
    if (named_by_f) r_.fail(103, "-f");
    return;
  }
  std::FILE* fp = std::fopen(path.c_str(), "r");
  if (!fp) r_.fail(113, path);
  std::string text, line;
  bool failed = false, too_long = false;
  int c;
  auto end_line = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) too_long = true;
    bool quoted = false;
    size_t cut = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == '#' && !quoted) {
        cut = i;
        break;
      }
    }
    text.append(line, 0, cut);
    text += ' ';
    line.clear();
  };
  bool pending = false;
  while (!too_long && (c = std::fgetc(fp)) != EOF) {
    pending = true;
    if (c == '\n') {
      end_line();
      pending = false;
    } else {
      line += static_cast<char>(c);
    }
  }
  if (pending) end_line();
  failed = std::ferror(fp) != 0;
  std::fclose(fp);
  if (too_long) r_.fail(101);
  if (failed) r_.fail(115, path);
  if (!text.empty()) text.pop_back();
  bool was_inside = s_.inside_option_file;
  s_.inside_option_file = true;
  parse(text);
  s_.inside_option_file = was_inside;
}

// The -Xdof pre-scan of the joined command line.
bool prescan_xdof(const HxProgram& p, std::string_view text) {
  Tokens t(text);
  for (;;) {
    Token tok = t.next(false);
    if (tok.text.empty()) return false;
    if (tok.text[0] != '-') continue;
    const HxOptRow* row = find_option(p, tok.text);
    if (!row) continue;
    if (row->id == HxOpt::xdof) return true;
    if (row->prescan == 1) t.next(false);
    if (row->prescan == 2) {
      Token v = t.next(true);
      if (v.delim == ',') t.next(true);
    }
  }
}

std::string with_slash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// Folder of a path (up to and including its last '/').
std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// -o or -m: a trailing '.' means no extension, none gets the default one.
std::string output_name(HxRun& run, std::string path, const char* ext) {
  if (path.size() >= 260) run.fail(146, path);
  if (!path.empty() && path.back() == '.') {
    path.pop_back();
  } else if (!path_has_extension(path)) {
    std::string with = path + "." + ext;
    if (with.size() < 260) path = with;
  }
  if (path.size() >= 260) run.fail(146, path);
  return path;
}

void check_inputs(HxRun& run) {
  for (const std::string& in : run.inputs()) {
    bool dir = false;
    if (!exists(in, &dir)) run.fail(112, in);
    if (dir) run.fail(113, in);  // a folder cannot be opened
  }
}

// The outputs must be files of their own: no input named again.
void check_identity(HxRun& run) {
  std::vector<std::string> ins = run.inputs();
  for (const std::string& out : run.output_paths) {
    if (is_directory(out)) run.fail(103, "-o");
    for (const std::string& in : ins)
      if (kzsys::same_file(in, out)) run.fail(111, in);
  }
  if (!run.s.map_given) return;
  if (is_directory(run.s.map)) run.fail(103, "-m");
  for (const std::string& out : run.output_paths)
    if (out == run.s.map || kzsys::same_file(out, run.s.map)) run.fail(145, run.s.map);
  for (const std::string& in : ins)
    if (kzsys::same_file(in, run.s.map)) run.fail(145, run.s.map);
}

void check_range(HxRun& run) {
  const HxSettings& s = run.s;
  if (!s.input_given || run.inputs().empty()) run.fail(104);
  if (!s.range_given) run.fail(143);
  if (s.range_end < s.range_start) run.fail(123, "-ran", true, s.range_start, s.range_end);
}

void adjuster_checks(HxRun& run) {
  HxSettings& s = run.s;
  check_range(run);
  uint32_t limit = 0xFFFFFFFF;
  if (run.prog.tool == HxTool::srecadjust) {
    if (s.format == 0) s.format = 3;
    limit = s.format == 1 ? 0xFFFF : s.format == 2 ? 0xFFFFFF : 0xFFFFFFFF;
  } else {
    if (s.format == 0) s.format = 32;
    limit = s.format == 16 ? 0xFFFF : s.format == 20 ? 0xFFFFF : 0xFFFFFFFF;
  }
  if (limit != 0xFFFFFFFF) {
    if (s.relocation_given) {
      uint32_t moved_end = s.range_end + (s.relocation - s.range_start);
      if (moved_end > limit) run.fail(122, "-ST", true, s.relocation, moved_end);
    } else if (s.range_end > limit) {
      run.fail(122, "-ran", true, s.range_start, s.range_end);
    }
  }
  check_inputs(run);
  const char* ext = run.prog.tool == HxTool::srecadjust ? "ahx" : "aix";
  std::string out;
  if (s.output_given) {
    out = output_name(run, s.output, ext);
  } else {
    std::string first = run.inputs().front();
    out = folder_of(first) + path_stem(first) + "." + ext;
    if (out.size() >= 260) run.fail(146, first);
  }
  run.output_paths = {out};
  check_identity(run);
}

void binary_checks(HxRun& run) {
  HxSettings& s = run.s;
  check_range(run);
  uint64_t size = static_cast<uint64_t>(s.range_end) - s.range_start + 1;
  if (s.split_given) {
    if (s.split_count > 16 || s.split_count < 2) run.fail(124, s.split_count_text);
    if (static_cast<uint64_t>(s.split_count - 1) * s.split_bytes >= size) run.fail(124, s.split_bytes_text);
  } else {
    s.split_count = 1;
  }
  check_inputs(run);
  run.output_paths.clear();
  char suffix[8];
  if (s.output_given) {
    if (s.split_given) {
      if (s.output.size() + 4 > 259) run.fail(146, s.output);
      for (uint32_t i = 1; i <= s.split_count; ++i) {
        std::snprintf(suffix, sizeof suffix, ".b%02u", i);
        run.output_paths.push_back(s.output + suffix);
      }
    } else {
      std::string out = s.output;
      if (!out.empty() && out.back() == '.')
        out.pop_back();
      else if (!path_has_extension(out))
        out += ".bin";
      if (out.size() > 259) run.fail(146, out);
      if (out.empty()) run.fail(103, "-o");
      run.output_paths.push_back(out);
    }
  } else {
    std::string first = run.inputs().front();
    std::string base = folder_of(first) + path_stem(first);
    if (base.size() + 4 > 259) run.fail(146, first);
    if (s.split_given) {
      for (uint32_t i = 1; i <= s.split_count; ++i) {
        std::snprintf(suffix, sizeof suffix, ".b%02u", i);
        run.output_paths.push_back(base + suffix);
      }
    } else {
      run.output_paths.push_back(base + ".bin");
    }
  }
  if (s.map_given) s.map = output_name(run, s.map, "mp3");
  check_identity(run);
}

bool load_messages(HxRun& run) {
  std::string path = kzumsg::umsg_file_path(kzsys::tool_root());
  switch (run.table.load(path, kzumsg::kUMsgConverter, kzumsg::umsg_kvlang_sjis())) {
    case kzumsg::UMsgLoad::ok:
      return true;
    case kzumsg::UMsgLoad::cannot_open:
      try {
        run.fail(60000, path);
      } catch (const HxStop&) {
      }
      return false;
    case kzumsg::UMsgLoad::short_read:
      std::fputs("*** F9999U: Internal Error (Message file read)\n\n", stdout);
      return false;
    case kzumsg::UMsgLoad::no_memory:
      std::fputs("*** F9999U: Internal Error (Insufficient memory)\n\n", stdout);
      return false;
  }
  return false;
}

void print_help(HxRun& run) {
  std::string text;
  if (run.table.read_help(text)) std::fwrite(text.data(), 1, text.size(), stdout);
}

void print_banner(const HxRun& run) {
  std::printf(run.prog.title, run.prog.version);
  std::printf("Copyright (C) 2024 kzsuite project. All rights reserved.\n");
  std::printf("Licensed for use with the KZ family tool chain.\n");
}

}  // namespace

void HxRun::fail(uint32_t number, std::string_view item, bool with_range, uint32_t start, uint32_t end) {
  std::signal(SIGINT, SIG_IGN);
  std::vector<kzumsg::UMsgArg> args = kzumsg::umsg_args({kzumsg::umsg_str(item)});
  if (with_range) {
    args.push_back(kzumsg::umsg_num(start));
    args.push_back(kzumsg::umsg_num(end));
  }
  const kzumsg::UMsgEntry* e = number < kzumsg::kUMsgFirstBuiltin ? table.find(number) : kzumsg::umsg_builtin_entry(number);
  if (!e) {
    std::printf("%s\n\n", kzumsg::kUMsgInternalError);
  } else {
    char head[16];
    std::snprintf(head, sizeof head, "*** F%04uU:", static_cast<unsigned>(e->displayed % 10000));
    std::string line = head;
    kzumsg::umsg_expand_text(line, e->text, args, 1023);
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
  throw HxStop{};
}

void HxRun::poll_cancel() {
  if (cv_cancel_requested()) throw HxStop{};
}

std::vector<std::string> HxRun::inputs() const {
  std::vector<std::string> v;
  for (const HxFileEntry& f : files)
    if (!f.option_file) v.push_back(f.path);
  return v;
}

void hx_run_program(HxRun& run) {
  if (run.prog.adjuster)
    adjuster_checks(run);
  else
    binary_checks(run);
  hx_read_inputs(run);
  switch (run.prog.tool) {
    case HxTool::srecadjust: srec_adjust_write(run); break;
    case HxTool::hexadjust: hex_adjust_write(run); break;
    default: bin_write(run); break;
  }
}

int hx_main(HxTool tool, int argc, char** argv) {
  kzsys::AcceptLongHelp(argc, argv);
  HxRun run(kHxPrograms[static_cast<size_t>(tool)]);
  std::signal(SIGINT, SIG_IGN);
  if (!load_messages(run)) return 3;
  if (argc < 2) {
    print_help(run);
    return 0;
  }
  cv_start_cancel_watcher(argc, argv, cv_request_cancel);
  bool failed = false;
  try {
    std::string text;
    for (int i = 1; i < argc; ++i) {
      if (i > 1) text += ' ';
      std::string a = argv[i];
      text += a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
    }
    Parser parser(run);
    if (!prescan_xdof(run.prog, text)) {
      std::string path;
      if (const char* opt = std::getenv("OPT"))
        path = with_slash(opt) + run.prog.option_file;
      else if (const char* root = std::getenv("KVTOOL"))
        path = with_slash(root) + "lib/" + run.prog.option_file;
      if (!path.empty() && exists(path)) parser.read_option_file(path, false);
    }
    parser.parse(text);
    if (run.s.help) {
      if (run.s.banner) print_banner(run);
      print_help(run);
    } else {
      if (run.s.banner) print_banner(run);
      if (!(run.s.banner && argc == 2 && std::strcmp(argv[1], "-V") == 0)) hx_run_program(run);
    }
  } catch (const HxStop&) {
    failed = true;
    if (cv_cancel_requested()) {
      // A stop ends the run without the completion line.
      run.outputs.clear();
      std::fflush(stdout);
      return 3;
    }
  }
  run.outputs.clear();
  run.image.clear();
  run.table.clear();
  if (run.s.cmsg) std::printf("%s COMPLITED, FOUND %s", run.prog.name, failed ? "ERRORS" : "NO ERROR");
  std::fflush(stdout);
  return failed ? 3 : 0;
}

}  // namespace kzhex
