// bench/tracewin: the trace window's listing over a fake frame source of
// 10^5 and 10^6 frames: line, page and thumb scrolls (each step a fill of
// the window's rows onto the cell buffer, and a repaint of the widget),
// time per step and frames read per step; beside it a plain Qt QListView
// over a lazy QAbstractListModel with as many rows, scrolled the same way
// in the same run. Then the save of 10^5 frames into a file, and the memory
// per cached frame. (objdump -d of as many lines is the save's peer: see
// bench/tracewin/run.)
#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QScrollBar>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../../debugger/ui/tests/fake_trace_source.h"
#include "kzdbgui/cmnview.h"
#include "kzdbgui/trc_listing.h"

namespace {

constexpr int kRows = 40;

// The model's rows formatted when asked, as the trace formats its frames.
class LazyModel : public QAbstractListModel {
 public:
  explicit LazyModel(int rows) : rows_(rows) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return QVariant();
    ++asked;
    char b[64];
    std::snprintf(b, sizeof b, "F%d.0", index.row() - rows_ + 1);
    return QString::fromLatin1(b);
  }
  mutable uint64_t asked = 0;

 private:
  int rows_;
};

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Result {
  double nsPerStep;
  double readsPerStep;
};

// The listing on a cell view in a widget: a step scrolls, fills the rows,
// writes them and repaints.
Result runListing(int32_t frames, int code, int steps) {
  FakeTraceSource source(frames);
  TrcFrameCache cache(&source);
  cache.Reload();
  TrcListing listing(&cache);
  listing.visibleRows = kRows;
  CCmnView model(0);
  CCmnViewWidget widget(&model);
  widget.resize(640, kRows * 16 + 20);
  widget.show();
  model.ResizeBuffer(120, kRows + 1);
  model.SetLineCount(kRows + 1);
  std::vector<std::string> rows;
  std::mt19937 random(7);
  listing.topPos = {cache.First(), 0};
  listing.Fill(&rows);
  source.reads = 0;
  const double start = now();
  for (int i = 0; i < steps; ++i) {
    if (code == kSbThumbPosition) listing.VScroll(code, int32_t(random() % 16385));
    else if (!listing.VScroll(code, 0)) listing.topPos = {cache.First(), 0};
    listing.Fill(&rows);
    for (int r = 0; r < kRows && r < int(rows.size()); ++r) model.PutTextAt(0, r, rows[size_t(r)]);
    widget.viewport()->repaint();
  }
  const double t = now() - start;
  return {t * 1e9 / steps, double(source.reads) / steps};
}

Result runPeer(int32_t frames, int code, int steps) {
  LazyModel model(frames);
  QListView view;
  view.setUniformItemSizes(true);
  view.setModel(&model);
  view.resize(640, kRows * 16 + 20);
  view.show();
  QScrollBar* bar = view.verticalScrollBar();
  QApplication::processEvents();
  std::mt19937 random(7);
  model.asked = 0;
  const double start = now();
  for (int i = 0; i < steps; ++i) {
    switch (code) {
      case kSbLineDown: bar->setValue(bar->value() + 1 > bar->maximum() ? 0 : bar->value() + 1); break;
      case kSbPageDown: bar->setValue(bar->value() + kRows - 1 > bar->maximum() ? 0 : bar->value() + kRows - 1); break;
      default: bar->setValue(int(uint64_t(random() % 16385) * uint64_t(bar->maximum()) / 16384)); break;
    }
    view.viewport()->repaint();
  }
  const double t = now() - start;
  return {t * 1e9 / steps, double(model.asked) / steps};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* out = argc > 1 ? argv[1] : "/dev/null";
  std::printf("%-10s %-6s %14s %12s %14s %12s %7s\n", "frames", "step", "trace ns/step", "reads/step", "peer ns/step",
              "peer rows/st", "ratio");
  const struct {
    const char* name;
    int code;
    int steps;
  } kinds[] = {{"line", kSbLineDown, 3000}, {"page", kSbPageDown, 1000}, {"thumb", kSbThumbPosition, 1000}};
  for (int32_t frames : {100000, 1000000})
    for (const auto& k : kinds) {
      const Result ours = runListing(frames, k.code, k.steps);
      const Result peer = runPeer(frames, k.code, k.steps);
      std::printf("%-10d %-6s %14.0f %12.1f %14.0f %12.1f %7.2f\n", frames, k.name, ours.nsPerStep, ours.readsPerStep,
                  peer.nsPerStep, peer.readsPerStep, ours.nsPerStep / peer.nsPerStep);
    }
  // The save: 10^5 frames, one line each, through the listing's walk.
  FakeTraceSource source(100000);
  TrcFrameCache cache(&source);
  cache.Reload();
  TrcListing listing(&cache);
  FILE* f = std::fopen(out, "w");
  const double start = now();
  uint64_t lines = 0;
  listing.WalkAll([&](const std::string& line) {
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    ++lines;
    return true;
  });
  std::fclose(f);
  const double saved = now() - start;
  std::printf("save %llu lines: %.3f s\n", static_cast<unsigned long long>(lines), saved);
  std::printf("memory per cached frame: %.1f bytes\n", double(cache.CachedBytes()) / cache.Count());
  return 0;
}
