// Option processing of objlink: joining the command line, the default option
// file, option files, the scanner, the input list and the library
// directories. The option table and its handlers are in option_table.cpp.
#include "kzlink/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kzlink/state.h"
#include "kztool/tooluse.h"
#include "option_values.h"
#include "paths.h"

namespace kzlink {

namespace {

bool has_blank(std::string_view s) { return s.find_first_of(" \t") != std::string_view::npos; }

std::string quoted(std::string_view s) {
  std::string out = "\"";
  out += s;
  out += '"';
  return out;
}

// Splits at commas and rebuilds the argument with each piece quoted as the
// kind asks.
std::string quote_pieces(std::string_view arg, uint8_t kind) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t comma = arg.find(',', start);
    std::string_view piece = arg.substr(start, comma == std::string_view::npos ? arg.npos : comma - start);
    if (kind == kArgList) {
      out += has_blank(piece) ? quoted(piece) : std::string(piece);
    } else {
      size_t eq = piece.find('=');
      if (eq != std::string_view::npos && has_blank(piece.substr(eq + 1))) {
        out += piece.substr(0, eq + 1);
        out += quoted(piece.substr(eq + 1));
      } else {
        out += piece;
      }
    }
    if (comma == std::string_view::npos) break;
    out += ',';
    start = comma + 1;
  }
  return out;
}

// Cuts one line of an option file at its line end and at a comment, and
// closes a double quote left open.
void clean_option_line(std::string& line) {
  size_t cut = line.find_first_of("\n\r");
  if (cut != std::string::npos) line.resize(cut);
  bool quote = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      quote = !quote;
    } else if (line[i] == '#' && !quote) {
      line.resize(i);
      break;
    }
  }
  if (quote) line += '"';
}

void record_option_line(const std::string& text, bool in_file) {
  std::FILE* fp = g_link.option_record.fp;
  if (!fp) return;
  if (in_file) std::fputs("@ ", fp);
  std::fputs(text.c_str(), fp);
  std::fputc('\n', fp);
}

void add_one_input(const std::string& path) {
  if (g_link.inputs.listed(path.c_str())) {
    link_report(130, path.c_str());
    return;
  }
  LinkInput* in = pool_take<LinkInput>(g_link.input_pool);
  if (!in) return;
  in->path = g_link.strings.copy_string(path);
  if (!in->path) return;
  in->origin = kOriginCommandLine;
  g_link.inputs.append(in);
}

}  // namespace

// ---- Value readers -------------------------------------------------------------

const char* read_option_word(const char* p, std::string& out) {
  out.clear();
  bool quote = false;
  for (; *p; ++p) {
    if (*p == '"') {
      quote = !quote;
      continue;
    }
    if (!quote && is_blank(*p)) break;
    out += *p;
  }
  return p;
}

const char* read_list_piece(const char* p, std::string& out) {
  out.clear();
  bool quote = false;
  while (*p) {
    if (*p == '"') {
      quote = !quote;
      ++p;
      continue;
    }
    if (!quote && (is_blank(*p) || *p == ',')) break;
    // The characters up to the next quote or end of the piece, at once.
    const char* run = p;
    while (*p && *p != '"' && (quote || (!is_blank(*p) && *p != ','))) ++p;
    out.append(run, static_cast<size_t>(p - run));
  }
  return p;
}

const char* read_spaced_value(const char* p, std::string& out, std::string_view separators) {
  out.clear();
  bool quote = false;
  auto is_sep = [&](char c) { return c != '\0' && separators.find(c) != std::string_view::npos; };
  while (*p) {
    if (*p == '"') {
      quote = !quote;
      ++p;
      continue;
    }
    if (!quote && is_blank(*p)) {
      const char* next = skip_blanks(p);
      bool after_sep = !out.empty() && is_sep(out.back());
      if (is_sep(*next) || (after_sep && *next)) {
        p = next;
        continue;
      }
      break;
    }
    out += *p++;
  }
  return p;
}

// ---- Command line --------------------------------------------------------------

JoinedCommandLine join_command_line(int count, const char* const* args) {
  JoinedCommandLine r;
  uint8_t kind = kArgPlain;
  for (int i = 0; i < count; ++i) {
    std::string_view arg = args[i] ? args[i] : "";
    if (kind == kArgPlain)
      r.text += has_blank(arg) ? quoted(arg) : std::string(arg);
    else
      r.text += quote_pieces(arg, kind);
    r.text += ' ';

    uint8_t next = kArgPlain;
    if (kind == kArgPlain) {
      if (arg == "-Xdof") r.drop_default_file = true;
      if (!arg.empty() && arg[0] == '-') {
        const LinkOptionEntry* e = find_option(arg.substr(1));
        if (e) next = e->arg_kind;
      }
    }
    kind = next;
  }
  return r;
}

std::string default_option_file_path() {
  std::string path;
  const char* dir = std::getenv("OPT604");
  if (dir && *dir)
    path = join_path(dir, "objlink.opt");
  else if (!g_link.tool_root.empty())
    path = join_path(g_link.tool_root, "lib/604/objlink.opt");
  else
    path = "objlink.opt";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return path;
}

void process_options(int argc, const char* const* argv) {
  reset_option_defaults();
  std::string def = default_option_file_path();
  JoinedCommandLine joined = join_command_line(argc > 0 ? argc - 1 : 0, argv + (argc > 0 ? 1 : 0));
  g_link.drop_default_file = joined.drop_default_file;
  if (!def.empty() && !joined.drop_default_file) {
    g_link.reading_default_file = true;
    // Recorded like a file of -f: its name, its options, an empty line.
    if (read_option_file(def.c_str(), true) == 0) record_option_line("", false);
    g_link.reading_default_file = false;
    if (g_link.opt.test_mode)
      std::printf("Test mode information : Successful default option file analyze.(%s)\n", def.c_str());
  }
  scan_options(joined.text);
}

// ---- Option files -------------------------------------------------------------

int read_option_file(const char* path, bool record) {
  struct stat st;
  if (::stat(path, &st) != 0) {
    link_report(errno == ENOENT || errno == ENOTDIR ? 113 : 115, path);
    return 1;
  }
  if (S_ISDIR(st.st_mode)) {
    link_report(113, path);
    return 1;
  }
  std::FILE* fp = std::fopen(path, "r");
  if (!fp) {
    link_report(115, path);
    return 1;
  }
  if (record && g_link.option_record.fp) {
    std::fputs("-f ", g_link.option_record.fp);
    std::fputs(path, g_link.option_record.fp);
    std::fputc('\n', g_link.option_record.fp);
  }

  // One buffer of the file's size (at least 50000 bytes); a longer line is
  // read in pieces, which are joined by blanks like lines.
  size_t size = std::max<size_t>(static_cast<size_t>(st.st_size), 50000) + 1;
  std::vector<char> buf(size);
  std::string text, line;
  while (std::fgets(buf.data(), static_cast<int>(std::min<size_t>(size, 0x7FFFFFFF)), fp)) {
    line.assign(buf.data());
    clean_option_line(line);
    text += line;
    text += ' ';
  }
  std::fclose(fp);

  bool was_in_file = g_link.reading_option_file;
  g_link.reading_option_file = true;
  scan_options(text);
  g_link.reading_option_file = was_in_file;
  return 0;
}

// ---- Scanner --------------------------------------------------------------------

void scan_options(std::string_view text) {
  std::string owned(text);  // handlers work on a NUL-terminated text
  const char* p = owned.c_str();
  std::string word;
  for (;;) {
    p = skip_blanks(p);
    if (!*p) break;
    if (*p == '-') {
      p = read_option_word(p, word);
      p = skip_blanks(p);
      const LinkOptionEntry* e = find_option(std::string_view(word).substr(1));
      OptionCall call;
      call.text = word;
      if (e) {
        if (!option_keeps_mode(e)) g_link.mode_setting |= kModeOptionSeen;
        p = e->handler(p, call);
      } else {
        g_link.mode_setting |= kModeOptionSeen;
        link_report(941, word.c_str());
      }
      record_option_line(call.text, g_link.reading_option_file);
    } else {
      p = read_list_piece(p, word);
      if (!word.empty()) add_input(word.c_str());
      if (*p == ',') {
        word += ',';
        link_report(937, word.c_str());
        ++p;
      }
    }
  }
}

// ---- Inputs and library directories ----------------------------------------------

void add_input(const char* name) {
  g_link.mode_setting |= kModeOptionSeen;
  std::string path = with_default_extension(name, ".obj");
  if (!has_wildcard(path)) {
    add_one_input(path);
    return;
  }
  std::vector<std::string> found;
  if (kztool::tool_expand_wildcards(g_link.msg, path, found)) return;
  if (found.empty()) {
    link_report(9047, path.c_str());
    return;
  }
  for (const std::string& f : found) add_one_input(f);
}

void add_library_directories_from_environment() {
  std::vector<const char*>& dirs = g_link.opt.library_dirs;
  auto listed = [&](std::string_view d) {
    return std::any_of(dirs.begin(), dirs.end(), [&](const char* x) { return d == x; });
  };
  if (const char* env = std::getenv("LIB604")) {
    std::string_view rest = env;
    while (!rest.empty()) {
      size_t semi = rest.find(';');
      std::string_view piece = rest.substr(0, semi);
      if (!piece.empty() && !listed(piece)) {
        if (const char* copy = g_link.strings.copy_string(piece)) dirs.push_back(copy);
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  if (const char* copy = g_link.strings.copy_string(join_path(g_link.tool_root, "lib/604")))
    dirs.push_back(copy);
}

}  // namespace kzlink
