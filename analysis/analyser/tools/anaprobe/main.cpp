// anaprobe: the analyser's headless core and its windows driven from a
// script, one command a line (blank and "#" lines skipped; words split at
// blanks, "..." with \\ \" \n \r \t \xHH). Each line is echoed as "> line" and
// followed by its output, fields separated by tabs, control and non-ASCII
// bytes as \xHH. Status 0, 1 when a line failed ("error: ..."), 2 on bad use.
// The verbs live in groups beside this file (see probe.h).
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include <QPixmap>

#include "kzanalyser/compiler.h"
#include "kzsettings/registry.h"
#include "kztest/aid_root.h"
#include "probe.h"

namespace anaprobe {

std::string g_shots;
int g_max_extent = 0;

bool save_shot(QPixmap shot, const std::string& name, std::string& reported) {
  if (g_max_extent > 0 && (shot.width() > g_max_extent || shot.height() > g_max_extent))
    shot = shot.scaled(g_max_extent, g_max_extent, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  std::string path = name;
  reported.clear();
  if (!g_shots.empty() && name.find('/') == std::string::npos && name.find('.') == std::string::npos) {
    path = g_shots + "/" + name + ".png";
    reported = "shot " + name + ".png " + std::to_string(shot.width()) + " " + std::to_string(shot.height());
  }
  return shot.save(QString::fromStdString(path), "PNG");
}

std::string shown(std::string_view t) {
  std::string s;
  static const char hex[] = "0123456789ABCDEF";
  for (char ch : t) {
    auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u >= 0x7F) {
      s += "\\x";
      s += hex[u >> 4];
      s += hex[u & 15];
    } else {
      s += ch;
    }
  }
  return s;
}

void out(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += '\t';
    line += shown(fields[i]);
  }
  std::cout << line << '\n';
}

static int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool split_words(const std::string& line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          w += c;
          continue;
        }
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
          case 'n': w += '\n'; break;
          case 'r': w += '\r'; break;
          case 't': w += '\t'; break;
          case '\\': w += '\\'; break;
          case '"': w += '"'; break;
          case 'x': {
            int h = i < line.size() ? hexval(line[i]) : -1;
            int l = i + 1 < line.size() ? hexval(line[i + 1]) : -1;
            if (h < 0 || l < 0) {
              error = "bad \\x escape";
              return false;
            }
            w += static_cast<char>(h * 16 + l);
            i += 2;
            break;
          }
          default: error = std::string("unknown escape \\") + e; return false;
        }
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
    }
    words.push_back(w);
  }
  return true;
}

bool to_int(const std::string& s, int& v) {
  char* end = nullptr;
  long x = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || x < -1000000 || x > 1000000) return false;
  v = static_cast<int>(x);
  return true;
}

std::string record_print(const std::vector<std::string>& w,
                         const std::function<std::optional<int>(kzprint::RecordingSurface&)>& print, const std::string& none) {
  int v[5] = {4800, 6600, 10, 20, 600};
  if (w.size() != 1 && w.size() != 6) return "print FILE [HORZ VERT CW LH DPI]";
  for (size_t i = 1; i < w.size(); ++i)
    if (!to_int(w[i], v[i - 1]) || v[i - 1] < 0) return "print FILE [HORZ VERT CW LH DPI]";
  kzprint::RecordingSurface surface(v[0], v[1], v[2], v[3], v[4]);
  const std::optional<int> pages = print(surface);
  if (!pages) return none;
  if (!write_lines(w[0], surface.lines)) return "print: cannot write " + w[0];
  out({"printed " + std::to_string(*pages)});
  return {};
}

bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream f(path, std::ios::binary);
  for (const std::string& l : lines) f << l << '\n';
  return static_cast<bool>(f);
}

}  // namespace anaprobe

namespace {

int usage() {
  std::cerr << "anaprobe: usage: anaprobe [--root DIR] [--lang en|ja] [--system-lang en|ja] [--shots DIR] "
               "[--max-extent N] [--modal-limit MS] SCRIPT|-\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace anaprobe;
  std::string script, root;
  bool ui_ja = false, sys_ja = false;
  int modal_limit_ms = 10000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--modal-limit" && i + 1 < argc) {
      char* end = nullptr;
      const long ms = std::strtol(argv[++i], &end, 10);
      if (*argv[i] == 0 || *end != 0 || ms < 0 || ms > INT_MAX) return usage();
      modal_limit_ms = static_cast<int>(ms);
    } else if ((a == "--shots" || a == "--max-extent") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--shots") g_shots = v;
      else if ((g_max_extent = std::atoi(v.c_str())) <= 0) return usage();
    } else if (a == "--root" || a == "--lang" || a == "--system-lang") {
      if (i + 1 >= argc) return usage();
      std::string v = argv[++i];
      if (a == "--root") root = v;
      else if (v != "en" && v != "ja") return usage();
      else if (a == "--lang") ui_ja = v == "ja";
      else sys_ja = v == "ja";
    } else if (script.empty() && (a == "-" || a[0] != '-')) {
      script = a;
    } else {
      return usage();
    }
  }
  if (script.empty()) return usage();
  std::ifstream file;
  std::istream* in = &std::cin;
  if (script != "-") {
    file.open(script, std::ios::binary);
    if (!file) {
      std::cerr << "anaprobe: cannot read " << script << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    in = &file;
  }
  // The interface strings are the program's own: those of the aid's tool
  // root (KVTOOL, else found from the aid's place); --root stands for the
  // application's tool root setting, which defaults to the same.
  const std::string own_root = kztest::aid_tool_root("");
  if (kztest::aid_string_folder("anaprobe", own_root).empty()) return 2;
  Probe probe;
  probe.modal_limit_ms = modal_limit_ms;
  probe.prompts.strings.Load(own_root, !ui_ja);
  probe.state.tool_root = kzsys::from_native(root.empty() ? own_root : root);
  probe.ide.japanese_ui = ui_ja;
  probe.state.english_texts = !ui_ja;
  probe.state.japanese_defaults = ui_ja && sys_ja;
  probe.app.japanese_environment = ui_ja && sys_ja;
  probe.user_language = ui_ja ? 0x0411 : 0x0409;
  probe.system_language = sys_ja ? 0x0411 : 0x0409;
  probe.app.tool_root = probe.state.tool_root;
  probe.app.registry = &kzsettings::Registry::user();
  probe.app.text = [&probe](int id) { return probe.text_of(id); };
  {
    std::string inc;
    GetDefaultIncludeFolder(probe.state, inc, 0);
    probe.app.standard_include = inc;
  }
  ResetProject(probe.app);
  int status = 0;
  std::string line;
  while (std::getline(*in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::cout << "> " << shown(line) << '\n' << std::flush;
    std::vector<std::string> words;
    std::string error;
    if (!split_words(line, words, error) || words.empty()) {
      std::cout << "error: " << (error.empty() ? "empty command" : error) << '\n';
      status = 1;
      continue;
    }
    error = probe.run(words);
    if (!error.empty()) {
      std::cout << "error: " << error << '\n';
      status = 1;
    }
    if (const std::string closed = probe.modal_limit ? probe.modal_limit->take_closed() : std::string(); !closed.empty()) {
      std::cout << "error: " << shown(closed) << " not answered: closed\n";
      status = 1;
    }
    // Each line's output as it ends, for a reader on a pipe.
    std::cout.flush();
  }
  if (probe.frame && !probe.frame->close()) std::cout << "open\n";
  probe.class_views.reset();
  probe.views.reset();
  probe.frame.reset();
  // The windows are closed and every write is done; the loaded model and
  // the rest of the state are not taken apart one record at a time only to
  // be dropped with the process.
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
