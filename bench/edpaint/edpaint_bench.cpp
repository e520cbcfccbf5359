// edpaint_bench: the editor control's painting and printing. In one run:
//   keystroke to paint: a character typed into a 10,000-line C file with
//     keywords, comments and line numbers on, then a synchronous repaint;
//     median and p99 over 300 keys, beside a QPlainTextEdit whose
//     QSyntaxHighlighter colours the same words;
//   pagination of 50,000 lines to the recording surface and to PDF, beside
//     "pr -l 66" and QTextDocument::print to PDF;
// and the peak memory of the process.
//
//   edpaint_bench [WORK_FOLDER]   (QT_QPA_PLATFORM=offscreen)
#include <sys/resource.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control.h"
#include "kzui/dialog.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kWords[] = {"int", "char", "return", "if", "else", "for", "while", "static", "void", "struct"};

std::string c_text(int lines) {
  std::string t;
  for (int i = 0; i < lines; ++i) {
    switch (i % 5) {
      case 0: t += "static int f" + std::to_string(i) + "(void) {\r\n"; break;
      case 1: t += "\tint x = " + std::to_string(i) + "; /* a comment */\r\n"; break;
      case 2: t += "\tfor (x = 0; x < 10; x++) if (x) return x; // note\r\n"; break;
      case 3: t += "\tchar *s = \"text\"; while (*s) s++;\r\n"; break;
      default: t += "}\r\n"; break;
    }
  }
  return t;
}

class Highlighter : public QSyntaxHighlighter {
 public:
  explicit Highlighter(QTextDocument* d) : QSyntaxHighlighter(d) {
    QString p;
    for (const char* w : kWords) p += (p.isEmpty() ? "" : "|") + QString(w);
    re_ = QRegularExpression("\\b(" + p + ")\\b");
  }

 protected:
  void highlightBlock(const QString& text) override {
    QTextCharFormat k;
    k.setForeground(Qt::gray);
    for (auto it = re_.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), k);
    }
    const qsizetype c = text.indexOf("/*");
    if (c >= 0) {
      QTextCharFormat f;
      f.setForeground(Qt::darkGreen);
      setFormat(static_cast<int>(c), static_cast<int>(text.size() - c), f);
    }
  }

 private:
  QRegularExpression re_;
};

// Messages answered OK, dialogs left to be cancelled.
struct Site : kzui::ControlSite {
  int message(int, const std::string&, uint32_t) override { return kzui::kIdOk; }
  void modal(int, QDialog*) override {}
};

struct Stats {
  double median = 0, p99 = 0;
};

Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)]};
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

template <class Widget>
Stats keys(Widget* w, int count) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 1, 0, 0, "a");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 1, 0, 0, "a");
    const auto t = Clock::now();
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    w->repaint();
    times.push_back(seconds_since(t) * 1e3);
  }
  return stats(times);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("LC_ALL", "ja_JP.UTF-8", 1);  // the control's own (Japanese) texts
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "edpaint_bench";
  fs::create_directories(work);
  {
    std::ofstream kw(work / "CKWFile.txt", std::ios::binary);
    for (const char* w : kWords) kw << w << '\0';
  }
  const std::string text = c_text(10000);

  Site site;
  kzedctl::EditorControl ctl(nullptr, &site);
  ctl.resize(800, 600);
  ctl.show();
  QApplication::processEvents();
  ctl.put_Text(text);
  ctl.KWReset(work.string(), 1);
  ctl.HlCKeyWd(true);
  ctl.HlComment(true);
  ctl.DispNum(true);
  ctl.JumpLine(5000);
  ctl.repaint();
  const Stats ours = keys(&ctl, 300);

  QPlainTextEdit edit;
  edit.resize(800, 600);
  edit.setPlainText(QString::fromStdString(text));
  Highlighter hl(edit.document());
  edit.show();
  QTextCursor cur(edit.document()->findBlockByNumber(5000));
  edit.setTextCursor(cur);
  QApplication::processEvents();
  const Stats base = keys(edit.viewport(), 300);
  std::printf("keystroke to paint (ms): control median %.3f p99 %.3f; QPlainTextEdit+QSyntaxHighlighter median %.3f p99 %.3f; ratio %.2f (target <= 1)\n",
              ours.median, ours.p99, base.median, base.p99, ours.median / base.median);

  // Pagination of 50,000 lines.
  const std::string big = c_text(50000);
  ctl.put_Text(big);
  ctl.HlCKeyWd(false);
  auto t = Clock::now();
  ctl.query("printer 4800 6600 40 80");
  ctl.query("print all");
  const double rec = seconds_since(t);
  const std::string pdf = (work / "control.pdf").string();
  t = Clock::now();
  ctl.query("printer pdf " + pdf);
  ctl.query("print all");
  const double ours_pdf = seconds_since(t);
  {
    std::ofstream f(work / "big.txt", std::ios::binary);
    f << big;
  }
  t = Clock::now();
  const std::string cmd = "pr -l 66 '" + (work / "big.txt").string() + "' > '" + (work / "big.pr").string() + "'";
  const int pr_status = std::system(cmd.c_str());
  const double pr = seconds_since(t);
  QTextDocument doc;
  doc.setPlainText(QString::fromStdString(big));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((work / "qt.pdf").string()));
  printer.setResolution(600);
  t = Clock::now();
  doc.print(&printer);
  const double qt_pdf = seconds_since(t);
  std::printf("pagination of 50,000 lines (s): recording %.3f; PDF %.3f; pr -l 66 %.3f%s; QTextDocument::print PDF %.3f; PDF ratio %.2f (target <= 1.5)\n",
              rec, ours_pdf, pr, pr_status ? " (failed)" : "", qt_pdf, ours_pdf / qt_pdf);
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("peak memory: %ld MB\n", u.ru_maxrss / 1024);
  return 0;
}
