// The ruled print of a report list: the title on every page, one table row
// per item with long cells wrapped at the column limits, a frame around
// each row (closed at the page end) and the page number at the bottom.
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

#include "kzanalyser/class_views.h"
#include "kzanalyser/paths.h"
#include "kzprint/print.h"
#include "kzsys/text.h"

namespace kzanalyser {

namespace {

std::string Cp932(const QString& s) {
  std::string out;
  const std::string utf8 = s.toStdString();
  if (!kzsys::utf8_to_sjis(utf8, out)) out = utf8;
  return out;
}

struct PrintLine {
  std::vector<std::string> cells;
  int count = 0;  // the row's printed lines on its first line, 0 on the others
};

}  // namespace

std::string ShortenPrintTitle(const std::string& title) {
  const size_t open = title.find('[');
  std::string part = open == std::string::npos ? title : title.substr(open);
  if (part.size() <= 35) return part;
  size_t head = 14, tail = 14;
  if (IsInsideDoubleByteChar(part, head)) head = 15;
  if (IsInsideDoubleByteChar(part, part.size() - tail)) tail = 15;
  return part.substr(0, head) + "..." + part.substr(part.size() - tail);
}

int PrintRuledList(kzprint::PrintSurface& surface, const QTreeWidget& list, const RuledListForm& form,
                   const std::string& face, bool japanese) {
  const int cols = std::min<int>(list.columnCount(), static_cast<int>(form.limits.size()));
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> head;
  std::vector<size_t> width(static_cast<size_t>(cols), 0);
  for (int c = 0; c < cols; ++c) {
    head.push_back(Cp932(list.headerItem()->text(c)));
    width[static_cast<size_t>(c)] = head.back().size();
  }
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    std::vector<std::string> cells;
    for (int c = 0; c < cols; ++c) {
      cells.push_back(Cp932(list.topLevelItem(i)->text(c)));
      width[static_cast<size_t>(c)] = std::max(width[static_cast<size_t>(c)], cells.back().size());
    }
    rows.push_back(std::move(cells));
  }
  for (int c = 0; c < cols; ++c)
    width[static_cast<size_t>(c)] = std::max<size_t>(1, std::min(width[static_cast<size_t>(c)], form.limits[static_cast<size_t>(c)]));
  std::vector<PrintLine> lines;
  std::vector<std::string> padded_head;
  {
    PrintLine l;
    for (int c = 0; c < cols; ++c) {
      std::string t = head[static_cast<size_t>(c)];
      t.resize(std::max(t.size(), width[static_cast<size_t>(c)] + 1), ' ');
      l.cells.push_back(t);
      padded_head.push_back(t);
    }
    l.count = 1;
    lines.push_back(l);
  }
  for (const auto& cells : rows) {
    std::vector<std::vector<std::string>> pieces;
    size_t n = 1;
    for (int c = 0; c < cols; ++c) {
      pieces.push_back(SplitTextToWidth(cells[static_cast<size_t>(c)], static_cast<int>(width[static_cast<size_t>(c)]) + 1));
      n = std::max(n, pieces.back().size());
    }
    for (size_t k = 0; k < n; ++k) {
      PrintLine l;
      for (int c = 0; c < cols; ++c) {
        std::string t = k < pieces[static_cast<size_t>(c)].size() ? pieces[static_cast<size_t>(c)][k] : std::string();
        t.resize(std::max(t.size(), width[static_cast<size_t>(c)] + 1), ' ');
        l.cells.push_back(t);
      }
      l.count = k == 0 ? static_cast<int>(n) : 0;
      lines.push_back(std::move(l));
    }
  }

  const int dpi = surface.caps(kzprint::kLogPixelsY);
  const int height = japanese ? 9 * dpi / 72 : 8 * dpi / 72;
  const kzprint::FontSpec normal{face, height, 0, 400, false}, bold{face, height, 0, 700, false};
  if (!surface.start_doc(form.title)) return 0;
  const kzprint::FontSpec old = surface.select_font(normal);
  const kzprint::Metrics m = surface.metrics();
  const int lh = std::max(1, m.height), cw = std::max(1, m.ave_width);
  const int x0 = 5 * cw, y0 = 3 * lh;
  const int C = surface.caps(kzprint::kHorzRes) / cw;
  const int R = surface.caps(kzprint::kVertRes) / (lh + 5);
  const int L = std::max(1, R - 5);
  const int T = static_cast<int>(lines.size());
  const int P = T / L + 1;
  const int digits = static_cast<int>(std::to_string(P).size());
  const int buffer = digits + 5;
  const int title_x = form.centred_title ? std::max(0, (C / 2 - static_cast<int>(form.title.size()) / 2) * cw) : (C / 2 - 4) * cw;
  const int page_x = (C / 2 - buffer / 2) * cw;
  std::vector<int> xs{x0};
  for (int c = 0; c < cols; ++c) xs.push_back(xs.back() + surface.extent(padded_head[static_cast<size_t>(c)]) + 2 * cw);
  surface.select_font(old);
  for (int p = 1; p <= P; ++p) {
    surface.start_page();
    const kzprint::FontSpec before = surface.select_font(normal);
    surface.select_pen(0, 0, 0);
    const int first = L * (p - 1), last = p < P ? L * p : T;
    surface.text(title_x, 0, form.title);
    char number[32];
    std::snprintf(number, sizeof number, form.page_format.c_str(), p);
    surface.text(page_x, (L + 1) * (lh + 5) + y0 + 4, number);
    for (int i = first; i < last; ++i) {
      const PrintLine& l = lines[static_cast<size_t>(i)];
      const int top = y0 + (i - first) * (lh + 5);
      if (l.count != 0) {
        surface.line(xs.front(), top, xs.back(), top);
        const int bottom = top + std::min(l.count, last - i) * (lh + 5);
        surface.line(xs.front(), bottom, xs.back(), bottom);
      }
      const bool is_head = p == 1 && i == 0;
      if (is_head) surface.select_font(bold);
      for (int c = 0; c < cols; ++c) surface.text(xs[static_cast<size_t>(c)] + 4, top + 4, l.cells[static_cast<size_t>(c)]);
      if (is_head) surface.select_font(normal);
      for (int x : xs) surface.line(x, top, x, top + lh + 5);
    }
    surface.select_font(before);
    surface.end_page();
  }
  surface.end_doc();
  return P;
}

}  // namespace kzanalyser
