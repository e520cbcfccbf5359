// rlprobe [--root KVTOOL] [--lang en|ja] [--shots DIR] SCRIPT ("-": standard input): the
// viewer's real main window in-process (offscreen unless a display is
// named); every script line is echoed "> line", then its output. Status 0,
// 1 when a line failed, 2 on bad use.
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "kzramlens/window.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kztest/aid_root.h"
#include "kzui/strings.h"

namespace {

using namespace ramlens;

// Pads to the digits the bit width needs, rounded up to whole hex digits: 8 bits give 2, 12 give
// 3, 16 give 4. A larger value is not cut, it prints longer.
std::string hex(uint32_t v, int bits) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", (bits + 3) / 4, v);
  return b;
}

std::string base(const std::string& p) {
  const size_t s = p.find_last_of('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// The whole word has to be used up, so "12x" fails. *out is already overwritten by then; callers
// read it only on true.
bool number(const std::string& t, int radix, uint64_t* out) {
  if (t.empty()) return false;
  char* end = nullptr;
  *out = std::strtoull(t.c_str(), &end, radix);
  return *end == 0;
}

class Probe {
 public:
  Probe(MainWindow& w, std::string shots) : w_(w), shots_(std::move(shots)) {
    // What the window passes to box becomes an output line, so the script's output shows the
    // message text.
    w_.box = [](const QString& text) { std::printf("box \"%s\"\n", text.toStdString().c_str()); };
  }
  // "" when the line worked, else what failed.
  std::string run(const std::vector<std::string>& a) {
    // Needs at least one word; main skips lines that have none.
    const std::string& verb = a[0];
    const Log& log = w_.log();
    if (verb == "open" && a.size() == 2) {
      std::string reason;
      if (!w_.OpenLog(a[1], &reason)) {
        std::printf("refused \"%s\"\n", reason.c_str());
        // The reason is already printed, but the line still counts as failed and sets the exit
        // status to 1.
        return "refused";
      }
      // This is the first file's layout; continuations are accepted only when their format,
      // interval and channels agree with it.
      const ramlog::LogLayout& f = log.Layout();
      std::printf("log format %s layout %s order %s version %d.%d.%d channels %d interval %u files %zu samples %" PRIu64 "\n",
                  f.csv ? "csv" : "raw", f.stopMarked ? "stop" : "plain", f.bigEndian ? "big" : "little", f.major, f.minor,
                  f.revision, log.Channels(), f.interval, log.Files().size(), log.Samples());
      for (size_t i = 0; i < log.Files().size(); ++i) {
        const FileInfo& file = log.Files()[i];
        std::printf("file %zu \"%s\" samples %" PRIu64 " start %" PRIu64 "\n", i, base(file.path).c_str(), file.samples, file.start);
      }
      for (int c = 0; c < log.Channels(); ++c) {
        const ramlog::LogChannel& ch = f.channels[size_t(c)];
        std::printf("channel %d %08X %d \"%s\"\n", c, ch.address, log.Bits(c), ch.name.c_str());
      }
      return {};
    }
    if (verb == "sample" && a.size() == 2) {
      // Log::At reads mapped pages, which a file cut short since opening can no longer back, so
      // this check comes before any sample access.
      if (!w_.Intact()) return "log closed";
      uint64_t k = 0;
      // With no log open Samples() is 0, so this also refuses every index.
      if (!number(a[1], 10, &k) || k >= log.Samples()) return "no sample " + a[1];
      const Sample s = log.At(k);
      // stop and run stay -1 in a log without stop marking and print as "-"; hex() would turn -1
      // into FFFFFFFF.
      std::string line = "sample " + std::to_string(k) + " " + std::to_string(s.time) + " valid " + std::to_string(s.valid) +
                         " stop " + (s.stop < 0 ? "-" : std::to_string(s.stop)) + " run " +
                         (s.run < 0 ? "-" : hex(uint32_t(s.run), 16)) + " events " + hex(s.events, 16) + " values";
      for (size_t c = 0; c < s.values.size(); ++c) line += " " + hex(s.values[c], log.Bits(int(c)));
      std::printf("%s\n", line.c_str());
      return {};
    }
    if (verb == "cursor" && a.size() == 1) {
      const int64_t k = w_.chart()->Cursor();
      // TimeOf needs a real sample index, so a negative cursor is sorted out first.
      if (k < 0) std::printf("cursor none\n");
      else std::printf("cursor %" PRId64 " %" PRIu64 "\n", k, log.TimeOf(uint64_t(k)));
      return {};
    }
    if (verb == "goto" && a.size() == 2) {
      uint64_t t = 0;
      if (!number(a[1], 10, &t)) return "bad time " + a[1];
      w_.GotoTime(t);
      return {};
    }
    if (verb == "view" && a.size() == 1) {
      std::printf("view %" PRIu64 " %" PRIu64 "\n", w_.chart()->First(), w_.chart()->Last());
      return {};
    }
    if (verb == "zoom" && a.size() == 2 && (a[1] == "in" || a[1] == "out" || a[1] == "IN" || a[1] == "OUT")) {
      w_.chart()->Zoom(a[1] == "in" || a[1] == "IN");
      return {};
    }
    if (verb == "lanes" && a.size() == 3 && (a[2] == "bits" || a[2] == "value")) {
      w_.chart()->SetBits(std::atoi(a[1].c_str()), a[2] == "bits");
      return {};
    }
    if (verb == "find" && a.size() == 5 && (a[4] == "next" || a[4] == "prev")) {
      Match m;
      const int ch = std::atoi(a[2].c_str());
      // For an event the third word is "op" or "data", not a channel, and ch is unused. Testing
      // this kind first keeps the channel range check below from refusing an event search in a log
      // without channels.
      if (a[1] == "event") {
        const int n = std::atoi(a[3].c_str());
        if ((a[2] != "op" && a[2] != "data") || n < 1 || n > 8) return "bad event";
        // "op 3" becomes mask 0004 and "data 3" mask 0400.
        m = EventMatch(a[2] == "op", n);
      } else if (ch < 0 || ch >= log.Channels()) {
        return "no channel " + a[2];
      } else if (a[1] == "value") {
        uint64_t v = 0;
        if (!number(a[3], 16, &v)) return "bad value " + a[3];
        m = ValueMatch(ch, log.Bits(ch), uint32_t(v));
      } else if (a[1] != "bits" || !PatternMatch(a[3], ch, log.Bits(ch), &m)) {
        // Reached for an unknown kind of search and for a pattern that is not exactly as long as
        // the channel is wide.
        return "bad search";
      }
      // A search without a hit prints "none" and still counts as a line that worked.
      const int64_t hit = w_.Find(m, a[4] == "next");
      if (hit == kNoSample) std::printf("none\n");
      else std::printf("hit %" PRId64 " %" PRIu64 "\n", hit, log.TimeOf(uint64_t(hit)));
      return {};
    }
    if (verb == "export" && a.size() == 4) {
      uint64_t from = 0, to = 0, written = 0;
      std::string reason;
      if (!number(a[1], 10, &from) || !number(a[2], 10, &to)) return "bad time";
      if (!w_.Export(from, to, a[3], &written, &reason)) {
        // Sends the failure text through the same callback the constructor replaced, so it appears
        // as a box line ahead of the failed line.
        w_.box(w_.ExportFailed(reason, a[3]));
        return "export " + reason;
      }
      std::printf("wrote \"%s\" samples %" PRIu64 "\n", a[3].c_str(), written);
      return {};
    }
    if (verb == "drop" && a.size() == 2) {
      QMimeData data;
      // A drop names the file by its full path.
      data.setUrls({QUrl::fromLocalFile(QFileInfo(QString::fromStdString(a[1])).absoluteFilePath())});
      w_.DropData(data);
      // Prints the state after the drop, whatever the drop did: the first file's name if a log is
      // open, else "empty".
      std::printf("%s\n", log.IsOpen() ? ("opened \"" + base(log.Files()[0].path) + "\"").c_str() : "empty");
      return {};
    }
    if (verb == "recent" && a.size() == 1) {
      for (const std::string& p : w_.Recent()) std::printf("recent \"%s\"\n", base(p).c_str());
      return {};
    }
    if (verb == "key" && a.size() == 2) {
      static const std::pair<const char*, int> keys[] = {{"left", Qt::Key_Left}, {"right", Qt::Key_Right}, {"home", Qt::Key_Home},
                                                         {"end", Qt::Key_End}, {"pageup", Qt::Key_PageUp}, {"pagedown", Qt::Key_PageDown}};
      for (const auto& [name, key] : keys)
        if (a[1] == name) {
          QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
          // Delivered straight to the chart and handled before the call returns, so keyboard focus
          // does not matter and the next script line sees the result. The event may live on the
          // stack because sendEvent does not take ownership.
          QApplication::sendEvent(w_.chart(), &e);
          return {};
        }
      return "bad key " + a[1];
    }
    if (verb == "files" && a.size() == 1) {
      for (const std::string& p : w_.Related()) std::printf("related \"%s\"\n", base(p).c_str());
      return {};
    }
    if (verb == "shot" && (a.size() == 2 || a.size() == 3)) {
      const std::string what = a.size() == 3 ? a[2] : "chart";
      // "chart" takes the whole main window, not just the chart widget.
      QWidget* widget = what == "chart" ? static_cast<QWidget*>(&w_)
                        : what == "find" ? static_cast<QWidget*>(w_.findDialog())
                        : what == "export" ? static_cast<QWidget*>(w_.exportDialog())
                                           : nullptr;
      if (!widget) return "bad shot " + what;
      if (widget != &w_) widget->show();
      // Pending layout and paint events have to run before the grab, above all for a dialog shown
      // just now.
      QApplication::processEvents();
      const QPixmap shot = widget->grab();
      if (widget != &w_) widget->hide();
      // With --shots out, "a.png" goes to out/a.png; a path starting with '/' is used as it is.
      const std::string path = shots_.empty() || a[1][0] == '/' ? a[1] : shots_ + "/" + a[1];
      if (!shot.save(QString::fromStdString(path), "PNG")) return "cannot write " + path;
      return {};
    }
    // Also the answer to a known verb with the wrong number of words.
    return "bad line";
  }

 private:
  // Not owned: the window has to outlive the probe, which main ensures by declaring it first.
  MainWindow& w_;
  std::string shots_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string root, lang, shots, script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last, without its value, matches none of these branches and ends as a bad
    // argument.
    if (a == "--root" && i + 1 < argc) root = argv[++i];
    else if (a == "--lang" && i + 1 < argc) lang = argv[++i];
    else if (a == "--shots" && i + 1 < argc) shots = argv[++i];
    else if (script.empty() && (a == "-" || a[0] != '-')) script = a;
    else return std::fprintf(stderr, "rlprobe: bad argument %s\n", a.c_str()), 2;
  }
  if (script.empty() || (!lang.empty() && lang != "en" && lang != "ja"))
    return std::fprintf(stderr, "rlprobe: usage: rlprobe [--root KVTOOL] [--lang en|ja] [--shots DIR] SCRIPT\n"), 2;
  std::ifstream file;
  if (script != "-") {
    file.open(script);
    if (!file) return std::fprintf(stderr, "rlprobe: cannot read %s\n", script.c_str()), 2;
  }
  std::istream& in = script == "-" ? std::cin : file;
  root = kztest::aid_tool_root(root);
  const std::string strings = kztest::aid_string_folder("rlprobe", root);
  // Without a string table folder there is no run; this is status 2, like bad use.
  if (strings.empty()) return 2;
  kzui::set_string_table_folder(strings);
  // Qt picks its platform when QApplication is constructed, so the variable has to be set before
  // that. A platform or display already named is left alone.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qt(argc, argv);
  if (!lang.empty()) kzui::set_ui_language_override(lang == "ja" ? kzui::Language::japanese : kzui::Language::english);
  // The user's profile (the tests name a registry of their own): recent files persist.
  kzsettings::Profile profile(kzsettings::Registry::user(), ramlens::kProfileKey);
  // The window keeps using the profile, so the profile is declared first and destroyed after it.
  // Both come after QApplication, which must exist before any widget.
  ramlens::MainWindow window(&profile);
  window.show();
  QApplication::processEvents();
  Probe probe(window, shots);
  int status = 0;
  std::string line;
  while (std::getline(in, line)) {
    // Lets a script with CRLF line ends run the same as one with LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> a;
    // Words split at white space with no quoting, so a path containing a space arrives as two
    // words.
    for (std::string w; words >> w;) a.push_back(w);
    // Blank lines and "#" comments are neither echoed nor run.
    if (a.empty() || a[0][0] == '#') continue;
    std::printf("> %s\n", line.c_str());
    // A failed line does not end the script; the status stays 1 whatever follows.
    const std::string failed = probe.run(a);
    if (!failed.empty()) {
      std::printf("failed \"%s\"\n", failed.c_str());
      status = 1;
    }
    // Flushed per line, so a reader on a pipe gets each result at once and a crash in a later line
    // loses nothing already printed.
    std::fflush(stdout);
  }
  return status;
}
