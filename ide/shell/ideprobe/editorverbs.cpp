// ideprobe's verbs of cmnmod's editor windows: "editor ..." and
// "bookmarks", through cmnmod's CmnEditorReport. A message box raised
// during such a line prints box "TEXT" and takes the line's last word as
// its answer when that is ok, cancel, yes or no, else OK.
#include <string>
#include <vector>

#include "kzui/dialog.h"
#include "kzui/services.h"
#include "probe.h"

namespace ideprobe {

namespace {

// A word not wrapped in double quotes comes back unchanged. Inside quotes, \n, \r and \t become
// control characters and a backslash before another character yields that character, so "a\"b"
// gives a"b.
std::string unquoted(const std::string& w) {
  if (w.size() < 2 || w.front() != '"' || w.back() != '"') return w;
  std::string out;
  for (size_t i = 1; i + 1 < w.size(); ++i) {
    char c = w[i];
    // The bound leaves a backslash directly before the closing quote as a plain character, so the
    // escape never consumes that quote.
    if (c == '\\' && i + 2 < w.size()) {
      c = w[++i];
      if (c == 'n') c = '\n';
      else if (c == 'r') c = '\r';
      else if (c == 't') c = '\t';
    }
    out += c;
  }
  return out;
}

// Replaces the message box service for the lifetime of the object. The destructor puts the
// previous one back, so nested objects must end in reverse order.
class LineBoxes : public kzui::MessageBoxService {
 public:
  LineBoxes(Probe& p, int answer) : probe_(p), answer_(answer) { previous_ = kzui::set_message_box_service(this); }
  ~LineBoxes() override { kzui::set_message_box_service(previous_); }
  int show(QWidget*, const QString& text, const QString&, uint32_t, uint32_t) override {
    probe_.out("box " + Probe::quote(text.toStdString(), false));
    return answer_;
  }

 private:
  Probe& probe_;
  int answer_;
  kzui::MessageBoxService* previous_;
};

bool run(Probe& p, const std::vector<std::string>& w, size_t from, std::string& e) {
  using Report = const char* (*)(const char*);
  using Error = const char* (*)();
  auto report = reinterpret_cast<Report>(p.app().export_of(0, "CmnEditorReport"));
  auto error = reinterpret_cast<Error>(p.app().export_of(0, "CmnEditorError"));
  if (!report || !error) return e = "slot 0 has no editor windows", false;
  std::string request;
  const std::string last = w.empty() ? std::string() : w.back();
  for (size_t i = from; i < w.size(); ++i) {
    // Joining with 0x1F rather than a space keeps the word boundaries of arguments that contain
    // spaces or newlines.
    if (i > from) request += '\x1f';
    request += unquoted(w[i]);
  }
  // Compared before unquoting, so yes in quotes counts as text and gives OK. The answer word also
  // stays in the request.
  const int answer = last == "cancel" ? kzui::kIdCancel : last == "yes" ? kzui::kIdYes
                     : last == "no"   ? kzui::kIdNo
                                      : kzui::kIdOk;
  // Must exist before report runs, since boxes raised in that call need the answer. Both returns
  // below restore the earlier service.
  LineBoxes boxes(p, answer);
  const char* r = report(request.c_str());
  if (!r) return e = error(), false;
  std::string t = r;
  size_t at = 0;
  // Prints newline-terminated lines: "a\nb\n" gives two, an empty reply none.
  for (size_t nl; (nl = t.find('\n', at)) != std::string::npos; at = nl + 1) p.out(t.substr(at, nl - at));
  return true;
}

}  // namespace

void add_editor_verbs() {
  Probe::add_verb("editor", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    if (w.size() < 2) return e = "editor open|list|activate|invoke|command|save|close|check|panes|options|euc|dialog|modal|wait|pump", false;
    return run(p, w, 1, e);
  });
  Probe::add_verb("bookmarks", [](Probe& p, const std::vector<std::string>& w, std::string& e) {
    if (w.size() != 1) return e = "bookmarks", false;
    return run(p, {"bookmarks"}, 0, e);
  });
}

}  // namespace ideprobe
