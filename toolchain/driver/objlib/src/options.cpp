// The librarian's options: the option text assembled from the default
// option file, the command line and -f files, the option table with its
// operand handlers, and the checks made once every option is read.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "kzsys/files.h"
#include "kzsys/wildcard.h"
#include "librarian.h"

namespace kzobjlib {

using kzumsg::umsg_str;

namespace {

// Splits an option text at blanks and tabs outside double quotes; the
// quotes stay part of the token.
std::vector<std::string> tokenize(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
      continue;
    }
    cur += c;
    any = true;
  }
  if (any) out.push_back(cur);
  return out;
}

// Splits a list operand at commas, trimming blanks around each element.
std::vector<std::string> split_list(const std::string& operand) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t comma = operand.find(',', at);
    std::string e = operand.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    size_t b = e.find_first_not_of(" \t"), l = e.find_last_not_of(" \t");
    out.push_back(b == std::string::npos ? std::string() : e.substr(b, l - b + 1));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

enum class Operand : uint8_t { none, single, list };

struct OptionRow {
  const char* name;
  Operand operand;
  bool (*handler)(Librarian& lib, const std::string& operand, bool default_read);
};

bool set(Librarian& l, uint32_t bits) {
  l.opt.flags |= bits;
  return true;
}
bool clear(Librarian& l, uint32_t bits) {
  l.opt.flags &= ~bits;
  return true;
}
bool set2(Librarian& l, uint8_t bits, bool on) {
  if (on) l.opt.flags2 |= bits;
  else l.opt.flags2 &= static_cast<uint8_t>(~bits);
  return true;
}

bool objects(Librarian& l, const std::string& operand, CommandKind kind) {
  const char* what = kind == CommandKind::add ? "-a option" : "-r option";
  std::vector<std::string> items = split_list(operand);
  if (operand.empty()) {
    l.report_str(100, what, true);
    return false;
  }
  for (const std::string& item : items)
    if (item.empty()) {
      l.report_str(100, what, true);
      return false;
    }
  for (const std::string& item : items) {
    std::vector<std::string> files;
    if (item.find_first_of("*?") != std::string::npos) {
      std::string pattern = item;
      if (pattern.size() >= 2 && pattern.front() == '"' && pattern.back() == '"')
        pattern = pattern.substr(1, pattern.size() - 2);
      for (const std::string& f : kzsys::expand_wildcard(pattern)) {
        std::string leaf = std::filesystem::path(f).filename().string();
        if (leaf == "." || leaf == "..") continue;
        files.push_back(f);
      }
      if (files.empty()) {
        l.report_str(134, item, true);
        l.report_str(100, what, true);
        return false;
      }
    } else {
      files.push_back(item);
    }
    for (std::string f : files) {
      kzumsg::tool_default_extension(f, ".obj");
      l.opt.commands.push_back({kind, f, {}});
    }
  }
  l.opt.flags |= kind == CommandKind::add ? kAdd : kReplace;
  return true;
}

bool deletes(Librarian& l, const std::string& operand, bool) {
  std::vector<std::string> items = split_list(operand);
  for (const std::string& item : items)
    if (item.empty()) {
      l.report_str(100, "-d option", true);
      return false;
    }
  for (const std::string& item : items) l.opt.commands.push_back({CommandKind::remove, item, {}});
  l.opt.flags |= kDelete;
  return true;
}

bool extract(Librarian& l, const std::string& operand, bool) {
  std::vector<std::string> items = split_list(operand);
  if (operand.empty() || items.size() > 2 || items[0].empty() || (items.size() == 2 && items[1].empty())) {
    l.report_str(100, "-x option", true);
    return false;
  }
  std::string file = items.size() == 2 ? items[1] : items[0];
  kzumsg::tool_default_extension(file, ".obj");
  l.opt.commands.push_back({CommandKind::extract, items[0], file});
  l.opt.flags |= kExtract;
  return true;
}

bool listing(Librarian& l, const std::string& operand, bool) {
  if (operand.empty() || operand.find(',') != std::string::npos) {
    l.report_str(100, "-m option", true);
    return false;
  }
  l.opt.listing = operand;
  if (operand != "-") kzumsg::tool_default_extension(l.opt.listing, ".mp2");
  l.opt.flags |= kMap;
  return true;
}

bool details(Librarian& l, const std::string& operand, bool) {
  std::vector<std::string> items = split_list(operand);
  for (const std::string& item : items)
    if (item.size() != 1 || std::strchr("sdra", item[0]) == nullptr) {
      l.report_str(100, "-dt option", true);
      return false;
    }
  for (const std::string& item : items) l.opt.details += item;
  l.opt.flags |= kDetail;
  return true;
}

// A number operand in [low, high] (or 0 when zero_ok).
bool number(Librarian& l, const std::string& operand, const char* what, uint32_t low, uint32_t high,
            bool zero_ok, uint32_t& out) {
  uint32_t v = 0;
  if (operand.empty() || kzumsg::tool_parse_whole_number(operand.c_str(), &v) != 0) {
    l.report_str(100, what, true);
    return false;
  }
  if (!(zero_ok && v == 0) && (v < low || v > high)) {
    l.report_str(127, operand, true);
    return false;
  }
  out = v;
  return true;
}

const OptionRow kOptions[] = {
    {"-a", Operand::list, [](Librarian& l, const std::string& o, bool) { return objects(l, o, CommandKind::add); }},
    {"-r", Operand::list, [](Librarian& l, const std::string& o, bool) { return objects(l, o, CommandKind::replace); }},
    {"-d", Operand::list, deletes},
    {"-x", Operand::list, extract},
    {"-c", Operand::none, [](Librarian& l, const std::string&, bool) { return set(l, kCheck); }},
    {"-O", Operand::none, [](Librarian& l, const std::string&, bool) { return set(l, kOptimize); }},
    {"-g", Operand::none, [](Librarian& l, const std::string&, bool) { return set(l, kDebug); }},
    {"-Xg", Operand::none, [](Librarian& l, const std::string&, bool) { return clear(l, kDebug); }},
    {"-b", Operand::none, [](Librarian& l, const std::string&, bool) { return set(l, kBackup); }},
    {"-Xb", Operand::none, [](Librarian& l, const std::string&, bool) { return clear(l, kBackup); }},
    {"-m", Operand::single, listing},
    {"-Xm", Operand::none, [](Librarian& l, const std::string&, bool) { return clear(l, kMap); }},
    {"-dt", Operand::list, details},
    {"-pl", Operand::single,
     [](Librarian& l, const std::string& o, bool) {
       return number(l, o, "-pl option", 20, 255, true, l.opt.page_length) && set(l, kPageLength);
     }},
    {"-pw", Operand::single,
     [](Librarian& l, const std::string& o, bool) {
       return number(l, o, "-pw option", 80, 1023, false, l.opt.page_width) && set(l, kPageWidth);
     }},
    {"-cpu", Operand::single, [](Librarian& l, const std::string& o, bool d) { return l.select_cpu(o, d); }},
    {"-cif", Operand::single, [](Librarian& l, const std::string&, bool) { return set2(l, kCifSeen, true); }},
    {"-omcl", Operand::single,
     [](Librarian& l, const std::string& o, bool) {
       return number(l, o, "-omcl option", 0, 2, true, l.opt.compat_level);
     }},
    {"-@NCTK", Operand::none, [](Librarian& l, const std::string&, bool) { return set2(l, kNoFamilyCheck, true); }},
    {"-@Xmc", Operand::none, [](Librarian& l, const std::string&, bool) { return set2(l, kAcceptModel, true); }},
    {"-V", Operand::none, [](Librarian& l, const std::string&, bool) { return set(l, kBanner); }},
    {"-XV", Operand::none, [](Librarian& l, const std::string&, bool) { return clear(l, kBanner); }},
    {"-@V", Operand::none, [](Librarian& l, const std::string&, bool) { return set(l, kBanner); }},
    {"-cmsg", Operand::none, [](Librarian& l, const std::string&, bool) { return set2(l, kCompletion, true); }},
    {"-Xcmsg", Operand::none, [](Librarian& l, const std::string&, bool) { return set2(l, kCompletion, false); }},
    {"-cwno", Operand::none, [](Librarian& l, const std::string&, bool) { return set2(l, kCountWarnings, true); }},
    {"-Xcwno", Operand::none, [](Librarian& l, const std::string&, bool) { return set2(l, kCountWarnings, false); }},
    {"-help", Operand::none,
     [](Librarian& l, const std::string&, bool) {
       l.opt.help = true;
       return true;
     }},
    {"-Xdof", Operand::none, [](Librarian& l, const std::string&, bool) { return set2(l, kNoDefaultFile, true); }},
    {"-exectime", Operand::none, [](Librarian& l, const std::string&, bool) { return set(l, kExecTime); }},
    {"-nocuttmp", Operand::none, [](Librarian& l, const std::string&, bool) { return set(l, kNoCutTmp); }},
};

// Appends the lines of an option file to text: '#' outside quotes starts a
// comment, "-f" inside is refused. False when the file cannot be read.
bool append_option_file(Librarian& l, const std::string& path, std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    l.report_str(130, path, true);
    return true;  // the run goes on
  }
  std::string line;
  int c;
  bool ok = true;
  auto flush = [&] {
    bool quoted = false;
    size_t cut = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == '#' && !quoted) {
        cut = i;
        break;
      }
    }
    line.resize(cut);
    for (const std::string& t : tokenize(line)) {
      if (t == "-f") {
        l.report(115, {}, true);
        continue;
      }
      text += t;
      text += ' ';
    }
    line.clear();
    l.check_interrupt();
  };
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') flush();
    else line += static_cast<char>(c);
  }
  if (std::ferror(f)) {
    l.report_str(131, path);
    ok = false;
  }
  if (!line.empty()) flush();
  std::fclose(f);
  return ok;
}

bool library_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

bool Librarian::read_options(int argc, char** argv) {
  // Assemble the option text.
  bool no_default = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-Xdof") == 0) no_default = true;
  std::string text;
  bool default_read = false;
  if (!no_default) {
    const char* env = std::getenv("OPT");
    std::string path;
    if (env && *env) {
      path = env;
      if (path.back() != '/') path += '/';
      path += "objlib.opt";
    } else {
      path = root + "lib/objlib.opt";
    }
    if (library_exists(path)) {
      if (!append_option_file(*this, path, text)) return false;
      default_read = true;
    }
  }
  for (int i = 1; i < argc; ++i) {
    check_interrupt();
    std::string a = argv[i];
    if (a == "-f") {
      if (i + 1 >= argc || argv[i + 1][0] == '-') {
        report_str(100, "-f option", true);
        break;
      }
      if (!append_option_file(*this, argv[++i], text)) return false;
      continue;
    }
    if (a.find_first_of(" \t") != std::string::npos) a = '"' + a + '"';
    text += a;
    text += ' ';
  }

  std::vector<std::string> tokens = tokenize(text);
  for (const std::string& t : tokens) {
    if (t == "-V") opt.flags |= kBanner, opt.extended_banner = false;
    if (t == "-XV") opt.flags &= ~kBanner, opt.extended_banner = false;
    if (t == "-@V") opt.flags |= kBanner, opt.extended_banner = true;
  }
  if (msg.highest >= 2) return false;

  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (t[0] != '-') {
      if (!opt.library.empty()) {
        report_str(129, t, true);
        if (msg.highest > 2) return false;
        continue;
      }
      opt.library = t;
      kzumsg::tool_default_extension(opt.library, ".lib");
      continue;
    }
    const OptionRow* row = nullptr;
    for (const OptionRow& r : kOptions)
      if (t == r.name) row = &r;
    if (!row) {
      report_str(101, t, true);
      if (msg.highest > 2) return false;
      continue;
    }
    std::string operand;
    if (row->operand != Operand::none && i + 1 < tokens.size()) {
      operand = tokens[++i];
      // "a.obj , b.obj" is one operand.
      while (row->operand == Operand::list && i + 1 < tokens.size() && tokens[i + 1][0] != '-' &&
             (operand.back() == ',' || tokens[i + 1][0] == ','))
        operand += tokens[++i];
    }
    if (!row->handler(*this, operand, default_read)) return false;
  }
  if (opt.flags2 & kCountWarnings) msg.count_warnings = true;

  // Checks once every option is read.
  const uint32_t commands = kCheck | kMap | kOptimize | kDebug | kAdd | kReplace | kDelete | kExtract | kBackup |
                            kPageWidth | kPageLength | kDetail;
  uint32_t f = opt.flags;
  if (opt.library.empty()) {
    if ((f & ~kBanner) != 0) {
      report(f & kBanner ? 118 : 128, {}, true);
      return false;
    }
  } else if ((f & commands) == 0) {
    if (!(f & (kExecTime | kNoCutTmp | kBanner))) {
      report(118, {}, true);
      return false;
    }
    if (!library_exists(opt.library)) {
      report_str(130, opt.library, true);
      return false;
    }
  }
  if ((f & kCheck) && (f & commands & ~kCheck)) {
    report(117, {}, true);
    return false;
  }
  if ((f & kOptimize) && (f & commands & ~kOptimize)) {
    report(116, {}, true);
    return false;
  }
  if (!(f & kMap)) opt.flags &= ~(kPageWidth | kPageLength);
  if ((f & kDebug) && !(f & (kAdd | kReplace))) {
    report(114, {}, true);
    opt.flags &= ~kDebug;
  }
  if ((f & (kCheck | kOptimize | kBackup)) && !opt.library.empty() && !library_exists(opt.library)) {
    report_str(130, opt.library, true);
    return false;
  }
  if (!(opt.flags2 & kCpuGiven)) {
    report(9052, {}, true);
    return false;
  }
  return true;
}

}  // namespace kzobjlib
