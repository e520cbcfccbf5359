// bench/covwnd: the coverage window's fill of a maximised pane (1920 x 1080
// at the system's fixed font: the grid's rows from a line source of our own,
// written onto the cell buffer and painted), and beside it a QPlainTextEdit
// of the same size given the same text and painted, in the same run; each
// round moves the top by a page so that every fill asks the source again.
// Prints the best and the median time of a fill and the ratio.
#include <QApplication>
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../../debugger/ui/tests/fake_cov_source.h"
#include "kzdbgui/cmnview.h"
#include "kzdbgui/cov_grid.h"

namespace {

constexpr int kRounds = 200, kWidth = 1920, kHeight = 1080;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FakeCovSource source;
  CovGrid grid(&source);
  CCmnView model(0);
  CCmnViewWidget widget(&model);
  widget.resize(kWidth, kHeight);
  widget.show();
  QApplication::processEvents();
  const int columns = widget.viewport()->width() / std::max(1, model.m_nCharWidth);
  const int rows = widget.viewport()->height() / std::max(1, model.m_nCharHeight);
  model.ResizeBuffer(columns + 1, rows + 1);
  model.SetLineCount(rows + 1);
  grid.Relayout(columns, rows);
  std::vector<std::string> lines;
  std::vector<double> ours, peer;
  std::vector<std::string> texts;
  uint64_t top = 0;
  for (int i = 0; i < kRounds; ++i) {
    top = (top + uint64_t(grid.Step()) * uint64_t(rows)) % 0x100000000ull;
    const double t0 = now();
    grid.Fill(&lines, &top);
    // Each row written whole (padded), as the pane clears what it does not fill.
    for (int r = 0; r <= rows; ++r) {
      std::string row = size_t(r) < lines.size() ? lines[size_t(r)] : std::string();
      row.resize(size_t(columns), ' ');
      model.PutTextAt(0, r, row);
    }
    widget.viewport()->repaint();
    ours.push_back(now() - t0);
    std::string text;
    for (const std::string& l : lines) text += l + '\n';
    texts.push_back(std::move(text));
  }
  QPlainTextEdit edit;
  edit.setFont(widget.font());
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.resize(kWidth, kHeight);
  edit.show();
  QApplication::processEvents();
  for (const std::string& text : texts) {
    const double t0 = now();
    edit.setPlainText(QString::fromLatin1(text.data(), int(text.size())));
    edit.viewport()->repaint();
    peer.push_back(now() - t0);
  }
  const double ourBest = *std::min_element(ours.begin(), ours.end()), peerBest = *std::min_element(peer.begin(), peer.end());
  std::printf("coverage pane %dx%d cells, %d rows of %d cells: fill best %.3f ms median %.3f ms\n", columns, rows,
              int(lines.size()), grid.cellsPerLine, ourBest * 1e3, median(ours) * 1e3);
  std::printf("QPlainTextEdit with the same text: best %.3f ms median %.3f ms\n", peerBest * 1e3, median(peer) * 1e3);
  std::printf("ratio (median): %.2f (target at most 2)\n", median(ours) / median(peer));
  return 0;
}
