// The measured side of bench/logicchart/run: a logic chart of 50,000 lines
// (a C database's "#log" record over a source of as many lines) paged
// through in its window, beside a plain QPlainTextEdit holding the same
// lines paged the same way; every step is painted at once.
//   logicchart_bench DIR   prints: chart-seconds-per-step peer-seconds-per-step steps
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "kzanalyser/logic_view.h"
#include "kzanatest/log_builder.h"
#include "kzsys/drives.h"

using namespace kzanalyser;

namespace {

constexpr int kLines = 50000, kSteps = 300;

class Host : public LogicHost {
 public:
  std::string Text(int) override { return {}; }
  int Box(int, int, const std::string&) override { return 1; }
  void ContextMenu(const QPoint&) override {}
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: logicchart_bench DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  QApplication app(argc, argv);
  // The source, its records (kinds 0, 4 and 6 in turn, nested 0 to 3).
  std::string text;
  kzanatest::LogBuilder log;
  std::vector<kzanatest::LogRecord> records;
  QString peer_text;
  for (int i = 1; i <= kLines; ++i) {
    const std::string line = "  value_" + std::to_string(i) + " = compute(value_" + std::to_string(i - 1) + ", " +
                             std::to_string(i % 97) + ");";
    kzanatest::LogRecord r;
    r.kind = static_cast<uint8_t>(i % 3 == 0 ? 4 : i % 7 == 0 ? 6 : 0);
    r.nest = static_cast<uint8_t>(i % 4);
    r.line = i;
    r.start = static_cast<int32_t>(text.size());
    r.end = static_cast<int32_t>(text.size() + line.size()) - 1;
    records.push_back(r);
    text += line + "\n";
    peer_text += QString::fromStdString(line) + '\n';
  }
  std::ofstream(dir + "/a.c", std::ios::binary) << text;
  log.file(0, dir + "/a.c").block(records);
  kzanatest::QdbBuilder b;
  b.source("a.c").file(0, "a.c");
  b.function(1, b.function_entry("main"), 0, {}, 1, 4);
  std::ofstream(dir + "/a.q", std::ios::binary) << log.into(b.build());
  AnalysisModel model;
  model.SetOutputFolder(kzsys::from_native(dir));
  model.SetDatabasePathsFromSources({"C:\\src\\a.c"});
  if (model.LoadAndLinkAnalysis() != 1) return 1;
  Host host;
  auto doc = std::make_unique<CLogicDoc>(host);
  if (!doc->Open(*model.files().front(), nullptr, nullptr, "a.c", dir, false)) return 1;
  CLogicView chart(std::move(doc), dir + "/a.q", host);
  chart.resize(800, 600);
  chart.show();
  QPlainTextEdit peer;
  peer.setLineWrapMode(QPlainTextEdit::NoWrap);
  peer.setFont(chart.viewport()->font());
  peer.setPlainText(peer_text);
  peer.resize(800, 600);
  peer.show();
  app.processEvents();
  const double a = Now();
  for (int i = 0; i < kSteps; ++i) {
    chart.ScrollRows(chart.visible_rows());
    chart.viewport()->repaint();
  }
  const double b2 = Now();
  for (int i = 0; i < kSteps; ++i) {
    peer.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    peer.viewport()->repaint();
  }
  const double c = Now();
  std::printf("%.6f %.6f %d %d\n", (b2 - a) / kSteps, (c - b2) / kSteps, kSteps, chart.top_row());
  return 0;
}
