// Front end of the object and text converters: the command text from the
// default option file, the command line and -f files; the option table and
// the parser; the checks after parsing; opening input and output; banner,
// deferred messages, help, clean-up, running time, completion line and exit
// status. The conversions themselves run between parsing and clean-up.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cvrun.h"
#include "kzsys/cmdline.h"
#include "kzsys/toolroot.h"

namespace kzhex {

using kzumsg::umsg_num;
using kzumsg::umsg_str;

namespace {

const CvProgram kPrograms[] = {
    {CvTool::objtohex, "objtohex", "VELTRIX KV-OMF to HEX Converter ", "V60L04", "objhex.opt", ".abs", ".hex", true},
    {CvTool::objtosrec, "objtosrec", "VELTRIX KV-OMF to S-FORMAT Converter ", "V60L04", "objsrec.opt", ".abs", ".mhx", true},
    {CvTool::objtoihex, "objtoihex", "VELTRIX KV-OMF to INTEL-HEX Converter ", "V60L03", "objihex.opt", ".abs", ".ihx", true},
    {CvTool::objtoehex, "objtoehex", "VELTRIX KV-OMF to INTEL-EXT-HEX Converter ", "V60L03", "objehex.opt", ".abs", ".ehx", true},
    {CvTool::srectoihex, "srectoihex", "VELTRIX S-FORMAT to INTEL-HEX Converter ", "V30L04", "srecihex.opt", ".mhx", ".ihx", false},
    {CvTool::srectoehex, "srectoehex", "VELTRIX S-FORMAT to INTEL-EXT-HEX Converter ", "V30L04", "srecehex.opt", ".mhx", ".ehx", false},
    {CvTool::ehextosrec, "ehextosrec", "VELTRIX INTEL-EXT-HEX to S-FORMAT Converter ", "V30L04", "ehexsrec.opt", ".ehx", ".mhx", false},
    {CvTool::ihextosrec, "ihextosrec", "VELTRIX INTEL-HEX to S-FORMAT Converter ", "V30L04", "ihexsrec.opt", ".ihx", ".mhx", false},
};

enum class Opt {
  at_v, i16, i20, i32, s1, s2, s3, st, v, xv, xcmsg, xcwno, xdof, xentry, adjust, cmsg, cwno, entry,
  f, fdi, help, len, o, objtoehex, objtoihex, p, ran, time,
};

constexpr unsigned bit(CvTool t) { return 1u << static_cast<unsigned>(t); }
constexpr unsigned kHex = bit(CvTool::objtohex);
constexpr unsigned kSrec = bit(CvTool::objtosrec);
constexpr unsigned kObj = kHex | kSrec | bit(CvTool::objtoihex) | bit(CvTool::objtoehex);
constexpr unsigned kAll = 0xFF;

struct OptRow {
  const char* name;  // without the leading '-'
  Opt id;
  unsigned programs;
};

// Sorted in byte order of the names: looked up by binary search.
const OptRow kOptions[] = {
    {"@V", Opt::at_v, kObj},          {"I16", Opt::i16, kHex},
    {"I20", Opt::i20, kHex},          {"I32", Opt::i32, kHex},
    {"S1", Opt::s1, kObj},            {"S2", Opt::s2, kObj},
    {"S3", Opt::s3, kObj},            {"ST", Opt::st, kHex | kSrec},
    {"V", Opt::v, kAll},              {"XV", Opt::xv, kAll},
    {"Xcmsg", Opt::xcmsg, kAll},      {"Xcwno", Opt::xcwno, kAll},
    {"Xdof", Opt::xdof, kAll},        {"Xentry", Opt::xentry, kHex},
    {"adjust", Opt::adjust, kHex | kSrec}, {"cmsg", Opt::cmsg, kAll},
    {"cwno", Opt::cwno, kAll},        {"entry", Opt::entry, kHex},
    {"f", Opt::f, kAll},              {"fdi", Opt::fdi, kAll},
    {"help", Opt::help, kAll},        {"len", Opt::len, kHex | kSrec},
    {"o", Opt::o, kAll},              {"objtoehex", Opt::objtoehex, kHex},
    {"objtoihex", Opt::objtoihex, kHex}, {"p", Opt::p, kAll},
    {"ran", Opt::ran, kHex | kSrec},  {"time", Opt::time, kAll},
};

const OptRow* find_option(std::string_view name, CvTool tool) {
  const OptRow* end = std::end(kOptions);
  const OptRow* it = std::lower_bound(std::begin(kOptions), end, name,
                                      [](const OptRow& r, std::string_view n) { return std::string_view(r.name) < n; });
  if (it == end || it->name != name || !(it->programs & bit(tool))) return nullptr;
  return it;
}

constexpr size_t kTextMax = 9999;  // the command text buffer holds 10000 characters

// Parses a whole number: "0x"/"0X" and hex digits, or decimal digits.
bool parse_number(std::string_view t, uint32_t& v) {
  uint64_t x = 0;
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    if (t.size() == 2) return false;
    for (char c : t.substr(2)) {
      uint8_t d = kHexValueAnyCase[static_cast<uint8_t>(c)];
      if (d > 15) return false;
      x = x * 16 + d;
      if (x > 0xFFFFFFFFu) return false;
    }
  } else {
    if (t.empty()) return false;
    for (char c : t) {
      if (c < '0' || c > '9') return false;
      x = x * 10 + static_cast<uint32_t>(c - '0');
      if (x > 0xFFFFFFFFu) return false;
    }
  }
  v = static_cast<uint32_t>(x);
  return true;
}

class FrontEnd {
 public:
  explicit FrontEnd(CvRun& run) : r_(run), s_(run.s) {}

  void build_text(int argc, char** argv);
  void parse();
  void check();
  void open_files();

 private:
  void append(std::string_view piece);
  // Reads an option file into the text; false when it cannot be opened.
  bool read_option_file(const std::string& path, bool is_default);
  std::string read_word();
  void skip_blanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  }
  void option(const OptRow& row, const std::string& word);
  // Reads the values of -p, -ran, -ST or -len; false (103 reported) when
  // they are invalid.
  bool values(const std::string& word, int wanted, bool single_allowed, uint32_t* out, int* got);
  void set_input(const std::string& name);
  uint32_t fill_limit() const;

  CvRun& r_;
  CvSettings& s_;
  std::string text_;
  bool overflow_ = false;
  size_t pos_ = 0;
};

void FrontEnd::append(std::string_view piece) {
  if (overflow_) return;
  if (text_.size() + piece.size() > kTextMax) {
    text_.append(piece.substr(0, kTextMax - text_.size()));
    overflow_ = true;
    r_.report(101, {}, true);
    return;
  }
  text_.append(piece);
}

bool FrontEnd::read_option_file(const std::string& path, bool is_default) {
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return false;
  struct stat st;
  if (::fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(fp);
    return is_default;  // a folder in place of the default file is no file
  }
  // The text family reads lines in pieces of at most 1022 characters.
  const size_t piece_max = r_.prog.object_family ? SIZE_MAX : 1022;
  std::string line;
  auto flush_line = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string kept;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      if (c == '#' && !quoted) break;
      kept += c;
    }
    kept += ' ';
    append(kept);
    line.clear();
  };
  int c;
  bool any = false;
  while ((c = std::fgetc(fp)) != EOF) {
    any = true;
    if (c == '\n') {
      flush_line();
      any = false;
      continue;
    }
    line += static_cast<char>(c);
    if (line.size() >= piece_max) {
      flush_line();
      any = false;
    }
  }
  if (any) flush_line();
  if (std::ferror(fp)) r_.report(115, {umsg_str(path)});
  std::fclose(fp);
  return true;
}

void FrontEnd::build_text(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-Xdof") == 0) s_.skip_dof = true;
  if (!s_.skip_dof) {
    const char* opt = std::getenv("OPT");
    std::string path = opt ? std::string(opt) : r_.tool_root + "lib";
    if (!path.empty() && path.back() != '/') path += '/';
    read_option_file(path + r_.prog.option_file, true);
  }
  for (int i = 1; i < argc; ++i) {
    if (r_.highest() >= 2 && (!r_.prog.object_family || !s_.skip_dof)) break;
    std::string_view a = argv[i];
    if (a == "-f") {
      if (i + 1 >= argc || argv[i + 1][0] == '-') {
        r_.report(103, {umsg_str("-f")}, true);
        break;
      }
      std::string name = argv[++i];
      if (!read_option_file(name, false)) {
        r_.report(113, {umsg_str(name)}, true);
        break;
      }
      continue;
    }
    std::string piece;
    if (a.find_first_of(" \t") != std::string_view::npos)
      piece = "\"" + std::string(a) + "\"";
    else
      piece = a;
    append(piece + " ");
  }
}

std::string FrontEnd::read_word() {
  skip_blanks();
  std::string w;
  bool quoted = false;
  for (; pos_ < text_.size(); ++pos_) {
    char c = text_[pos_];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && is_blank(c)) break;
    w += c;
  }
  return w;
}

void FrontEnd::set_input(const std::string& name) {
  if (s_.input_given) {
    r_.report(105, {umsg_str(name)}, true);
    return;
  }
  s_.input_given = true;
  s_.input = name;
  if (!path_has_extension(s_.input)) s_.input += r_.prog.in_ext;
  if (!s_.output_given) {
    s_.output = path_stem(s_.input) + r_.prog.out_ext;
    s_.output_given = true;
  }
}

bool FrontEnd::values(const std::string& word, int wanted, bool single_allowed, uint32_t* out, int* got) {
  skip_blanks();
  size_t begin = pos_;
  *got = 0;
  auto echo = [&] {
    std::string e = word + " " + text_.substr(begin, pos_ - begin);
    while (!e.empty() && is_blank(e.back())) e.pop_back();
    return e;
  };
  auto fail = [&] {
    std::string e = echo();
    if (word == "-p") s_.fill_echo = e;
    r_.report(103, {umsg_str(e)}, true);
    return false;
  };
  for (int i = 0; i < wanted; ++i) {
    if (i > 0) {
      size_t save = pos_;
      skip_blanks();
      if (pos_ >= text_.size() || text_[pos_] != ',') {
        pos_ = save;
        if (i == 1 && single_allowed) break;
        return fail();
      }
      ++pos_;
      skip_blanks();
    }
    size_t start = pos_;
    while (pos_ < text_.size() && !std::strchr(" \t,;", text_[pos_])) ++pos_;
    if (!parse_number(std::string_view(text_).substr(start, pos_ - start), out[i])) return fail();
    ++*got;
  }
  if (pos_ < text_.size() && !is_blank(text_[pos_])) {
    // A further value or any other character right after the last one.
    while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
    return fail();
  }
  if (word == "-p") s_.fill_echo = echo();
  return true;
}

void FrontEnd::option(const OptRow& row, const std::string& word) {
  uint32_t v[3] = {0, 0, 0};
  int got = 0;
  switch (row.id) {
    case Opt::at_v: s_.banner = s_.library_line = true; break;
    case Opt::v: s_.banner = true; break;
    case Opt::xv: s_.banner = s_.library_line = false; break;
    case Opt::i16: s_.mode = IhxMode::i16; break;
    case Opt::i20: s_.mode = IhxMode::i20; break;
    case Opt::i32: s_.mode = IhxMode::i32; break;
    case Opt::objtoihex: s_.mode = IhxMode::ihex_form; s_.entry = false; break;
    case Opt::objtoehex: s_.mode = IhxMode::ehex_form; s_.entry = false; break;
    case Opt::s1: s_.srec_type = 1; break;
    case Opt::s2: s_.srec_type = 2; break;
    case Opt::s3: s_.srec_type = 3; break;
    case Opt::entry: s_.entry = true; break;
    case Opt::xentry: s_.entry = false; break;
    case Opt::adjust: s_.adjust = true; break;
    case Opt::cmsg: s_.cmsg = true; break;
    case Opt::xcmsg: s_.cmsg = false; break;
    case Opt::cwno: r_.msg.count_warnings = true; break;
    case Opt::xcwno: r_.msg.count_warnings = false; break;
    case Opt::xdof: break;  // seen before the text was built
    case Opt::fdi: s_.keep_temps = true; break;
    case Opt::help: s_.help = true; break;
    case Opt::time: s_.time = true; break;
    case Opt::f:
      r_.report(107, {}, true);
      read_word();
      break;
    case Opt::o: {
      skip_blanks();
      if (pos_ >= text_.size() || text_[pos_] == '-') {
        r_.report(103, {umsg_str("-o")}, true);
        break;
      }
      s_.output = read_word();
      if (!path_has_extension(s_.output)) s_.output += r_.prog.out_ext;
      s_.output_given = true;
      break;
    }
    case Opt::p: {
      bool single = r_.prog.tool == CvTool::objtohex || r_.prog.tool == CvTool::objtosrec;
      if (!values(word, 3, single, v, &got)) break;
      s_.fill_given = true;
      s_.fill_single = got == 1;
      s_.fill_byte = static_cast<uint8_t>(v[0]);
      s_.fill_start = v[1];
      s_.fill_end = v[2];
      break;
    }
    case Opt::ran:
      if (!values(word, 2, false, v, &got)) break;
      s_.ran_given = true;
      s_.ran_start = v[0];
      s_.ran_end = v[1];
      break;
    case Opt::st:
      if (!values(word, 1, false, v, &got)) break;
      s_.st_given = true;
      s_.st = v[0];
      break;
    case Opt::len:
      if (!values(word, 1, false, v, &got)) break;
      s_.len_given = true;
      s_.len = v[0];
      break;
  }
}

void FrontEnd::parse() {
  pos_ = 0;
  for (;;) {
    skip_blanks();
    if (pos_ >= text_.size()) break;
    std::string word = read_word();
    if (!word.empty() && word[0] == '-') {
      if (const OptRow* row = find_option(std::string_view(word).substr(1), r_.prog.tool))
        option(*row, word);
      else
        r_.report(102, {umsg_str(word)}, true);
      continue;
    }
    if (!word.empty()) set_input(word);
  }
}

uint32_t FrontEnd::fill_limit() const {
  switch (r_.prog.tool) {
    case CvTool::objtoihex: case CvTool::srectoihex: case CvTool::ihextosrec: return 0xFFFF;
    case CvTool::objtoehex: case CvTool::srectoehex: case CvTool::ehextosrec: return 0xFFFFF;
    case CvTool::objtosrec: return 0xFFFFFFFF;
    case CvTool::objtohex: break;
  }
  switch (s_.mode) {
    case IhxMode::i16: case IhxMode::ihex_form: return 0xFFFF;
    case IhxMode::i20: case IhxMode::ehex_form: return 0xFFFFF;
    default: return 0xFFFFFFFF;
  }
}

void FrontEnd::check() {
  bool fill3 = s_.fill_given && !s_.fill_single;
  bool skip_rest = false;
  if (r_.prog.object_family) {
    if (!s_.adjust) {
      if (s_.fill_given && s_.fill_single) r_.report(103, {umsg_str(s_.fill_echo)}, true);
      if (s_.st_given) r_.report(102, {umsg_str("-ST")}, true);
      if (s_.ran_given) r_.report(102, {umsg_str("-ran")}, true);
      if (s_.len_given) r_.report(102, {umsg_str("-len")}, true);
    } else if (fill3) {
      r_.report(102, {umsg_str("-p")}, true);
      skip_rest = true;
    }
  }
  if (skip_rest) return;
  if (s_.input_given && fill3) {
    uint32_t limit = fill_limit();
    if (s_.fill_start > limit || s_.fill_end > limit)
      r_.report(122, {umsg_str("-p"), umsg_num(s_.fill_start), umsg_num(s_.fill_end)}, true);
    if (s_.fill_start > s_.fill_end)
      r_.report(123, {umsg_str("-p"), umsg_num(s_.fill_start), umsg_num(s_.fill_end)}, true);
  }
  if (!s_.input_given && !s_.banner && !s_.help) r_.report(104, {}, true);
}

void FrontEnd::open_files() {
  if (r_.highest() >= 2 || s_.help || !s_.input_given) return;
  // The same file under another spelling counts as equal too.
  if (s_.input == s_.output || kzsys::same_file(s_.input, s_.output)) {
    r_.report(r_.prog.object_family ? 111 : 138, {umsg_str(s_.input)}, true);
    return;
  }
  if (r_.prog.tool == CvTool::objtohex && s_.mode == IhxMode::i16 && s_.entry) r_.report(503);
  r_.in = std::fopen(s_.input.c_str(), "rb");
  struct stat st;
  if (r_.in && ::fstat(fileno(r_.in), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(r_.in);
    r_.in = nullptr;
  }
  if (!r_.in) {
    r_.report(113, {umsg_str(s_.input)}, true);
    return;
  }
  if (s_.adjust) {
    r_.mid_path = kzumsg::tool_make_temp_name(r_.tmp_dir);
    r_.mid = r_.mid_path.empty() ? nullptr : std::fopen(r_.mid_path.c_str(), "wb");
    if (!r_.mid) {
      r_.report(113, {umsg_str(s_.output)}, true);
      return;
    }
    r_.out.attach(r_.mid);
  } else {
    if (!r_.out_file.open(s_.output)) {
      r_.report(113, {umsg_str(s_.output)}, true);
      return;
    }
    r_.out.attach(r_.out_file.fp());
  }
}

void remove_temps(CvRun& run) {
  bool keep = run.s.keep_temps;
  run.msg.remove_deferred(keep);
  if (!keep) {
    if (!run.adjust_option_path.empty()) std::remove(run.adjust_option_path.c_str());
    if (!run.mid_path.empty()) std::remove(run.mid_path.c_str());
  }
}

// Cancel clean-up: the output goes, the input closes, temporaries go.
int cancel_cleanup(CvRun& run) {
  if (run.in) std::fclose(run.in);
  run.in = nullptr;
  run.out_file.discard();
  if (run.mid) std::fclose(run.mid);
  run.mid = nullptr;
  remove_temps(run);
  run.msg.free_table();
  return 3;
}

void print_banner(const CvRun& run) {
  std::printf("%s%s\n", run.prog.title, run.prog.version);
  std::printf("Copyright (C) 2024 kzsuite project. All rights reserved.\n");
  std::printf("Licensed for use with the KZ family tool chain.\n");
  if (run.s.library_line) std::printf("KvOMF Library V03L01R05\n");
}

}  // namespace

const CvProgram& cv_program(CvTool tool) { return kPrograms[static_cast<size_t>(tool)]; }

bool CvRun::emit() {
  if (out.pump()) return true;
  report(114, {umsg_str(s.output)});
  return false;
}

void CvRun::poll_cancel() {
  if (cv_cancel_requested()) throw CvCancelled{};
}

void CvRun::address_warning(uint32_t address) {
  if (range_warned) return;
  range_warned = true;
  report(141, {umsg_num(address)});
}

void CvRun::wrap_warning() {
  if (range_warned) return;
  range_warned = true;
  report(142);
}

void CvRun::note_block(uint32_t first, uint32_t last) {
  any_block = true;
  block_low = std::min(block_low, first);
  block_high = std::max(block_high, last);
}

int cv_main(CvTool tool, int argc, char** argv) {
  kzsys::AcceptLongHelp(argc, argv);
  CvRun run(cv_program(tool));
  cv_start_cancel_watcher(argc, argv, cv_request_cancel);
  std::time_t started = std::time(nullptr);
  run.tool_root = kzsys::tool_root();
  const char* tmp = std::getenv("TMP");
  run.tmp_dir = tmp && *tmp ? tmp : ".";
  std::fflush(stdout);

  try {
    if (run.msg.load_table(run.tool_root, 60001)) {
      if (!run.msg.reserve_deferred(run.tmp_dir)) {
        run.report(60000, {umsg_str(run.tmp_dir + "/__XXXXXX")});
      } else if (run.prog.object_family) {
        run.adjust_option_path = kzumsg::tool_make_temp_name(run.tmp_dir);
        if (run.adjust_option_path.empty()) run.report(60000, {umsg_str(run.tmp_dir + "/__XXXXXX")});
      }
    }
    FrontEnd fe(run);
    if (run.highest() < 2) {
      if (argc < 2) {
        run.s.help = true;
      } else {
        fe.build_text(argc, argv);
        fe.parse();
        fe.check();
        fe.open_files();
        if (run.s.banner) print_banner(run);
        if (!run.s.help) run.msg.replay_deferred(run.s.keep_temps);
      }
    }
    if (run.s.help) {
      run.msg.print_help();
      run.s.cmsg = false;
    } else if (run.s.input_given && run.highest() < 2 && run.in) {
      switch (tool) {
        case CvTool::objtohex: case CvTool::objtosrec: case CvTool::objtoihex: case CvTool::objtoehex:
          obj_convert(run);
          break;
        case CvTool::srectoihex: case CvTool::srectoehex:
          srec2ihx_convert(run);
          break;
        case CvTool::ehextosrec: case CvTool::ihextosrec:
          ihx2srec_convert(run);
          break;
      }
    }
    run.poll_cancel();
    // Finish the output: what is buffered goes out first.
    if ((run.out_file.is_open() || run.mid) && !run.out.finish() && run.highest() < 2)
      run.report(114, {umsg_str(run.s.output)});
    if (run.mid) {
      if (std::fclose(run.mid) != 0 && run.highest() < 2) run.report(114, {umsg_str(run.s.output)});
      run.mid = nullptr;
      if (run.highest() < 2) adj_run(run);
    }
    run.poll_cancel();
  } catch (const CvCancelled&) {
    std::fflush(stdout);
    return cancel_cleanup(run);
  }

  if (run.in && std::fclose(run.in) != 0) run.report(116, {umsg_str(run.s.input)});
  run.in = nullptr;
  if (run.out_file.is_open()) {
    // A failed conversion leaves no output behind.
    if (run.highest() >= 2)
      run.out_file.discard();
    else if (!run.out_file.commit(kzsys::OutputFile::Replace::quick))
      run.report(114, {umsg_str(run.s.output)});
  }
  run.msg.free_table();
  remove_temps(run);
  if (run.s.time) {
    uint32_t secs = static_cast<uint32_t>(std::time(nullptr) - started);
    std::printf("### Running time is  %uh ", secs / 3600);
    std::printf("%02um %02us", secs % 3600 / 60, secs % 60);
  }
  if (run.s.cmsg)
    std::printf("%s%s", run.prog.name, run.highest() > 0 ? " completed, found error.\n" : " completed, found no error.\n");
  std::fflush(stdout);
  return run.highest();
}

}  // namespace kzhex
