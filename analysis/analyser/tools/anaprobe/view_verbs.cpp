// anaprobe's verbs of the analysis windows: the call graph and its tiles
// and zoom, the function list, the call tree, the text reports, the logic
// chart and their printing, over the probe's model; the save names come from
// "answer file", the call tree's second function from "answer second".
#include <algorithm>
#include <climits>
#include <map>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>

#include "kzanalyser/graph_marks.h"
#include "kzanalyser/logic_view.h"
#include "kzanalyser/report_view.h"
#include "kzanalyser/view_support.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzui/dialog.h"
#include "probe.h"

namespace anaprobe {

// The save dialogs answered by "answer file PATH" (once), else cancelled.
struct ProbeGraphHost : FrameGraphHost {
  ProbeGraphHost(AnalysisViews& v, ProjectPrompts& p) : FrameGraphHost(v), prompts(p) {}
  // Held by reference, so a file answer given after the views were made is still seen; the prompts
  // must outlive the host.
  ProjectPrompts& prompts;
  bool BitmapFileName(std::string& path) override { return prompts.take_file(path); }
};

struct ProbeListHost : FrameListHost {
  ProbeListHost(AnalysisViews& v, ProjectPrompts& p) : FrameListHost(v), prompts(p) {}
  ProjectPrompts& prompts;
  bool CsvFileName(const std::string& proposed, std::string& path) override {
    // Printed before the answer is looked at, so the proposed name shows even when the dialog
    // counts as cancelled.
    out({"csvname " + proposed});
    return prompts.take_file(path);
  }
};

// The call tree's save name from "answer file", its second function
// (dialog 721) from "answer second NAME" when one is given.
struct ProbeTreeHost : FrameTreeHost {
  ProbeTreeHost(AnalysisViews& v, ProjectPrompts& p, std::string& second) : FrameTreeHost(v), prompts(p), second(second) {}
  ProjectPrompts& prompts;
  // A reference to the probe's own string: clearing it here spends the script's answer.
  std::string& second;
  bool TextFileName(const std::string&, std::string& path) override {
    out({"textname"});
    return prompts.take_file(path);
  }
  AnaFunction* SecondFunction(AnaFunction* pressed, bool show_external) override {
    // Without an answer the program's own choice runs.
    if (second.empty()) return FrameTreeHost::SecondFunction(pressed, show_external);
    const std::string name = second;
    // Spent before the search, so a name that matches no function is used up too and gives null.
    // The first function of that name is taken, whatever show_external says.
    second.clear();
    for (const auto& f : views_.model().functions())
      if (f->name == name) return f.get();
    return nullptr;
  }
};

// The static check's save name from "answer file" (the proposed name shown).
struct ProbeReportHost : FrameReportHost {
  ProbeReportHost(AnalysisViews& v, ProjectPrompts& p) : FrameReportHost(v), prompts(p) {}
  ProjectPrompts& prompts;
  bool SaveFileName(const std::string& proposed, std::string& path) override {
    out({"savename " + proposed});
    return prompts.take_file(path);
  }
};

// Runs when a verb first needs the views. The AnalysisViews object must exist before the hosts,
// which are built on it, and the hosts hold references to project_prompts and second_function.
void Probe::make_views() {
  views = std::make_unique<AnalysisViews>(*frame, model, layout);
  views->tree_host = std::make_unique<ProbeTreeHost>(*views, project_prompts, second_function);
  views->graph_host = std::make_unique<ProbeGraphHost>(*views, project_prompts);
  views->list_host = std::make_unique<ProbeListHost>(*views, project_prompts);
  views->report_host = std::make_unique<ProbeReportHost>(*views, project_prompts);
  // Copied once here; the "view" verbs copy show_external again before they open a window.
  views->state.show_external = show_external;
  views->state.selected = selected;
  views->globals = &globals;
  // Called when the settings are needed, so later changes to stack or the tool root are picked up.
  // The tool root is converted to native form on a copy, and stack itself stays as it is.
  views->stack_settings = [this] {
    StackRunSettings s = stack;
    s.tool_root = kzsys::to_native(state.tool_root);
    return s;
  };
  // Prints the paths that would be analysed and starts no analysis.
  views->analyse = [](std::vector<CSourcePathInfo> sources) {
    std::string l = "analyse";
    for (const CSourcePathInfo& s : sources) l += " " + s.full_path;
    out({l});
  };
  // Prints the command and its function, "-" for none, and returns true without carrying the
  // command out.
  views->request = [](uint32_t command, AnaFunction* f) {
    out({"request " + std::to_string(command) + " " + (f ? f->name : std::string("-"))});
    return true;
  };
}

static GraphRect rect_of(const std::vector<std::string>& w, size_t at, bool& ok) {
  int v[4];
  ok = w.size() >= at + 4;
  // Stops at the first word that is missing or no number. v is read only when all four were
  // parsed; otherwise the result is a default rectangle with ok false.
  for (int i = 0; ok && i < 4; ++i) ok = to_int(w[at + static_cast<size_t>(i)], v[i]);
  return ok ? GraphRect{v[0], v[1], v[2], v[3]} : GraphRect{};
}

// The same order in which rect_of reads its four words.
static std::string rect_text(const GraphRect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

// tiles, zoom (no window); graph..., rows list, rowclick list, colclick,
// print, view (the window's analysis views).
// The text reports and the call tree: view tree|report KIND, text,
// textkey, textformat, textsel, textclick, rows calltree, rowclick calltree, activate.
std::string Probe::text_view_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken) {
  // graph_verb asks here first. taken goes back to false for a verb that is not handled here; a
  // handled verb keeps it true even when it fails, so its error text is the final answer.
  taken = true;
  // "print" belongs here only while the call tree, a report or a logic chart is active. ActiveView
  // is checked for null first, because tree() is null without a tree window and two nulls would
  // compare equal.
  const bool mine = (verb == "view" && !w.empty() && (w[0] == "tree" || w[0] == "report")) || verb == "text" ||
                    verb == "logic" || verb == "logicpress" || verb == "logicrec" ||
                    verb == "textkey" || verb == "textformat" || verb == "textsel" || verb == "textclick" || verb == "activate" ||
                    ((verb == "rows" || verb == "rowclick") && !w.empty() && w[0] == "calltree") ||
                    (verb == "print" && views && views->ActiveView() &&
                     (views->ActiveView() == views->tree() || dynamic_cast<CReportView*>(views->ActiveView()) ||
                      dynamic_cast<CLogicView*>(views->ActiveView())));
  if (!mine) {
    taken = false;
    return {};
  }
  if (!frame) return "no frame: run frame first";
  // Made on demand, so these verbs work directly after "frame".
  if (!views) make_views();
  if (verb == "view") {
    // Brought up to date here because make_views copied it once, and the script may have changed
    // it since.
    views->state.show_external = show_external;
    QWidget* v = nullptr;
    if (w[0] == "tree" && w.size() == 1) {
      v = views->Open("CGraphTDoc");
    } else if (w[0] == "report" && w.size() == 2) {
      // The script's words for the report kinds; the usage text below repeats them, so a new kind
      // has to be added in both places.
      static const std::map<std::string, ReportKind> kinds = {
          {"argcheck", ReportKind::kArgumentCheck}, {"arggraph", ReportKind::kArgumentGraph},
          {"const", ReportKind::kConstCheck},       {"inline", ReportKind::kInlineCheck},
          {"static", ReportKind::kStaticCheck},     {"dupfunc", ReportKind::kDuplicateFunction},
          {"global", ReportKind::kGlobalVariable},  {"summary", ReportKind::kFunctionSummary},
          {"xref", ReportKind::kCrossReference}};
      auto it = kinds.find(w[1]);
      if (it == kinds.end()) return "view report argcheck|arggraph|const|inline|static|dupfunc|global|summary|xref";
      v = views->OpenReport(it->second);
    } else {
      return "view tree | view report KIND";
    }
    // Open may give no window. Otherwise the view's parent is its MDI window, which is maximised
    // so that the view fills the frame.
    if (v)
      if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->showMaximized();
    QApplication::processEvents();
    return {};
  }
  if (verb == "activate" && w.size() == 1) {
    // The first match in creation order wins, so with several windows of one class the oldest is
    // activated.
    for (QMdiSubWindow* sub : frame->mdi()->subWindowList(QMdiArea::CreationOrder))
      if (sub->property("docClass").toString().toStdString() == w[0]) {
        frame->mdi()->setActiveSubWindow(sub);
        QApplication::processEvents();
        return {};
      }
    return "activate: no window of " + w[0];
  }
  if (verb == "print") {
    // record_print gets the verb's words and a callback that prints the active view to a recording
    // surface. The last cast needs no null check: the test at the top let "print" through only for
    // a tree, a chart or a report.
    return record_print(
        w,
        [&](kzprint::RecordingSurface& surface) -> std::optional<int> {
          QWidget* active = views->ActiveView();
          auto* chart = dynamic_cast<CLogicView*>(active);
          return active == views->tree() ? views->tree()->Print(surface, !state.english_texts)
                 : chart                 ? chart->Print(surface, !state.english_texts)
                                         : dynamic_cast<CReportView*>(active)->Print(surface);
        },
        {});
  }
  if (verb == "rows" || verb == "rowclick") {
    CGraphTView* tree = views->tree();
    if (!tree) return "no call tree window";
    // Depth first, collapsed items too.
    std::vector<std::pair<QTreeWidgetItem*, int>> rows;
    std::vector<std::pair<QTreeWidgetItem*, int>> stack;
    // An explicit stack replaces recursion. Items are pushed last to first so that they come off
    // in display order: with A holding a1 and a2, followed by B, the rows are A, a1, a2, B. The
    // second value is the depth, 0 for a top item.
    for (int i = tree->topLevelItemCount(); i-- > 0;) stack.push_back({tree->topLevelItem(i), 0});
    while (!stack.empty()) {
      auto top = stack.back();
      stack.pop_back();
      rows.push_back(top);
      for (int i = top.first->childCount(); i-- > 0;) stack.push_back({top.first->child(i), top.second + 1});
    }
    // The number printed for each row is the N that "rowclick calltree" expects, so both count
    // collapsed rows alike. It holds as long as the tree is not rebuilt in between.
    if (verb == "rows" && w.size() == 1) {
      for (size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* it = rows[i].first;
        std::string l = "row " + std::to_string(i) + " " + std::to_string(rows[i].second) + " " +
                        std::to_string(tree->ImageOf(it)) + " " + cp(it->text(0));
        if (it == tree->currentItem()) l += " caret";
        if (it->isExpanded()) l += " expanded";
        out({l});
      }
      return {};
    }
    int n = 0;
    // An N outside the rows fails this test and ends in the usage text.
    if (w.size() >= 2 && w.size() <= 3 && to_int(w[1], n) && n >= 0 && static_cast<size_t>(n) < rows.size()) {
      QTreeWidgetItem* it = rows[static_cast<size_t>(n)].first;
      // Activates the tree's window first, as a click in it would, so a following "print" goes to
      // the tree.
      if (auto* sub = qobject_cast<QMdiSubWindow*>(tree->parentWidget())) frame->mdi()->setActiveSubWindow(sub);
      const std::string mode = w.size() == 3 ? w[2] : "";
      if (mode == "right") {
        // The press is placed at the middle of the row, in screen coordinates.
        tree->RightPress(it, tree->viewport()->mapToGlobal(tree->visualItemRect(it).center()));
      } else if (mode.empty() || mode == "double") {
        tree->setCurrentItem(it);
        // Expansion is switched by hand, since no real double click is sent.
        if (mode == "double") it->setExpanded(!it->isExpanded());
      } else {
        return "rowclick calltree N [double|right]";
      }
      QApplication::processEvents();
      return {};
    }
    return "rows calltree | rowclick calltree N [double|right]";
  }
  if (verb == "logic" || verb == "logicpress" || verb == "logicrec") {
    // The three logic verbs work on the active window, so a chart that lies behind another is not
    // found.
    auto* chart = dynamic_cast<CLogicView*>(views->ActiveView());
    if (!chart) return "no logic chart is active";
    const CLogicDoc& d = chart->doc();
    int a = 0, b = 0;
    if (verb == "logic" && (w.empty() || (w.size() == 2 && to_int(w[0], a) && to_int(w[1], b)))) {
      // Without a range all rows are listed. The range includes both ends: "logic 3 5" prints the
      // lines of rows 3, 4 and 5.
      if (w.empty()) a = 0, b = INT_MAX;
      // Printed for the whole chart, whatever range was asked for.
      out({"logic rows=" + std::to_string(d.row_count()) + " width=" + std::to_string(d.max_width()) +
           " shift=" + std::to_string(d.scroll_shift()) + " top=" + std::to_string(chart->top_row()) +
           " left=" + std::to_string(chart->left_column()) + " groups=" + std::to_string(d.hit_group_count())});
      for (size_t i = 0; i < d.lines().size(); ++i) {
        const LogicLine& l = d.lines()[i];
        if (l.row < a || l.row > b) continue;
        std::string t = "line " + std::to_string(l.row) + " " + std::to_string(l.depth) + " " +
                        std::to_string(l.kind) + " " + std::to_string(l.flags) + " \"" + LogicPrefix(l) + "\" \"" +
                        l.text + "\"";
        // A hit is marked "current" when its line is in the group the chart stands on, else "hit".
        if (l.hit) t += d.InCurrentGroup(i) ? " current" : " hit";
        if (l.bold) t += " bold";
        if (l.missing) t += " missing";
        out({t});
      }
      return {};
    }
    if (verb == "logicpress" && w.size() == 2 && to_int(w[0], a) && to_int(w[1], b)) {
      // Turns a chart cell into a viewport point by taking off the scrolled part; the extra 1 puts
      // it inside the cell, off its edge. With a left column of 10 and cells 8 wide, column 12
      // gives x = 2 * 8 + 1 = 17.
      const QPoint at((a - chart->left_column()) * chart->cell_width() + 1, (b - chart->top_row()) * chart->row_height() + 1);
      chart->RightPress(at, chart->viewport()->mapToGlobal(at));
      QApplication::processEvents();
      return {};
    }
    if (verb == "logicrec" && (w.size() == 1 || w.size() == 3)) {
      // Cell width and line height handed to DrawRows when the script names none.
      int cw = 6, lh = 12;
      if (w.size() == 3 && (!to_int(w[1], cw) || !to_int(w[2], lh))) return "logicrec FILE [CW LH]";
      // The rows are drawn into a recorder, which keeps each drawing call as a line of text for
      // the file.
      LogicRecorder rec;
      chart->DrawRows(rec, cw, lh);
      if (!write_lines(w[0], rec.lines)) return "logicrec: cannot write " + w[0];
      out({"recorded " + std::to_string(rec.lines.size())});
      return {};
    }
    return "logic [FROM TO] | logicpress COL ROW | logicrec FILE [CW LH]";
  }
  // The verbs left at this point need a text report as the active window.
  auto* report = dynamic_cast<CReportView*>(views->ActiveView());
  if (!report) return "no text report is active";
  if (verb == "textformat" && w.empty()) {
    // The lines whose first character is not in the view's plain format.
    for (QTextBlock b = report->document()->begin(); b.isValid(); b = b.next()) {
      // An empty line has no first character whose format could be read.
      if (b.text().isEmpty()) continue;
      QTextCursor c(b);
      // A cursor reports the format of the character before it, so it has to step over the first
      // one.
      c.movePosition(QTextCursor::NextCharacter);
      const QTextCharFormat f = c.charFormat();
      const bool bold = f.fontWeight() >= QFont::Bold;
      // Asks whether a colour was set at all; the foreground brush alone would not tell an unset
      // colour from a set one.
      const bool coloured = f.hasProperty(QTextFormat::ForegroundBrush);
      if (!bold && !coloured) continue;
      const QStringList families = f.fontFamilies().toStringList();
      out({"format " + std::to_string(b.blockNumber()) + " bold=" + (bold ? "1" : "0") + " color=" +
           (coloured ? f.foreground().color().name().toStdString() : "-") +
           " face=" + (families.isEmpty() ? "-" : cp(families.front()))});
    }
    return {};
  }
  if (verb == "text" && w.empty()) {
    // Each line starts with "| ", which keeps empty lines and leading blanks visible in the
    // output.
    for (QTextBlock b = report->document()->begin(); b.isValid(); b = b.next()) out({"| " + cp(b.text())});
    const QTextCursor c = report->textCursor();
    // sel is the start and the length: a selection from 4 to 9 prints as 4,5.
    out({"text lines=" + std::to_string(report->LineCount()) + " sel=" + std::to_string(c.selectionStart()) + "," +
         std::to_string(c.selectionEnd() - c.selectionStart())});
    return {};
  }
  if (verb == "textkey" && w.size() == 1) {
    static const std::map<std::string, int> keys = {
        {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},         {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},     {"Delete", Qt::Key_Delete},       {"Backspace", Qt::Key_Backspace},
        {"Return", Qt::Key_Return}, {"End", Qt::Key_End},             {"Home", Qt::Key_Home},
        {"F1", Qt::Key_F1}};
    int key = 0;
    QString text;
    if (auto it = keys.find(w[0]); it != keys.end()) {
      key = it->second;
      // Return and Backspace carry their control characters as text, as a real key press does.
      if (key == Qt::Key_Return) text = "\r";
      if (key == Qt::Key_Backspace) text = QString(QChar(8));
    } else if (w[0].size() == 1) {
      // The key code is that of the capital letter while the text stays as typed: "a" sends Key_A
      // with the text "a". The test is on one byte, so a character of several UTF-8 bytes ends in
      // the usage text.
      key = QChar(w[0][0]).toUpper().unicode();
      text = QString::fromStdString(w[0]);
    } else {
      return "textkey Left|Right|Up|Down|Delete|Backspace|Return|End|Home|CHAR";
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // Sent straight to the report, so it need not have the keyboard focus.
    QApplication::sendEvent(report, &press);
    QApplication::processEvents();
    return {};
  }
  int a = 0, b = 0;
  if (verb == "textsel" && w.size() == 2 && to_int(w[0], a) && to_int(w[1], b) && a >= 0 && b >= 0) {
    QTextCursor c(report->document());
    // characterCount includes the closing paragraph mark, so the last cursor position is one less.
    // Both ends are held to it: with end at 10, "textsel 8 5" selects from 8 to 10.
    const int end = report->document()->characterCount() - 1;
    c.setPosition(std::min(a, end));
    c.setPosition(std::min(a + b, end), QTextCursor::KeepAnchor);
    report->setTextCursor(c);
    return {};
  }
  if (verb == "textclick" && w.size() == 2 && to_int(w[0], a) && a >= 0) {
    // "double" jumps from line N; "right" opens the menu near the view's top left corner, whatever
    // N is.
    if (w[1] == "double") report->JumpAtLine(a);
    else if (w[1] == "right") report->ContextMenuAt(report->mapToGlobal(QPoint(5, 5)));
    else return "textclick N double|right";
    QApplication::processEvents();
    return {};
  }
  return "bad arguments for " + verb;
}

// The entry for the window verbs. It returns an error text, or "" when the verb went well; taken
// tells the caller whether the verb was one of these at all.
std::string Probe::graph_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken) {
  taken = true;
  {
    std::string e = text_view_verb(verb, w, taken);
    if (taken) return e;
    // text_view_verb has just set it to false; from here it holds for this function's own verbs.
    taken = true;
  }
  if (verb == "tiles" && (w.size() == 4 || w.size() == 8)) {
    int W = 0, H = 0, tw = 0, th = 0;
    // "-" leaves the grid without an extent. The word for H must still be there, but it is not
    // read.
    const bool no_extent = w[0] == "-";
    if ((!no_extent && (!to_int(w[0], W) || !to_int(w[1], H))) || !to_int(w[2], tw) || !to_int(w[3], th))
      return "tiles W|- H TW TH [L T R B]";
    ensure_qt();
    CTileGrid grid;
    grid.SetTileSize(tw, th);
    // A GraphError is printed as a result of the verb and not returned as an error, so a script
    // can check for it; lines printed before it stay.
    try {
      if (!no_extent) grid.SetExtent(W, H);
      for (size_t i = 0; i < grid.tiles().size(); ++i) out({"tile " + std::to_string(i) + " " + rect_text(grid.tiles()[i].rect)});
      if (w.size() == 8) {
        bool ok = false;
        const GraphRect r = rect_of(w, 4, ok);
        if (!ok) return "tiles: bad rectangle";
        // UpdateVisible must run before the loop below, which lists the tiles it has left in use.
        std::string line = std::string("visible ") + (grid.UpdateVisible(r) ? "1" : "0");
        for (size_t i = 0; i < grid.tiles().size(); ++i)
          if (grid.tiles()[i].in_use) line += " " + std::to_string(i);
        out({line});
      }
    } catch (const GraphError& e) {
      out({"thrown " + std::to_string(e.code)});
    }
    return {};
  }
  if (verb == "zoom" && w.size() == 3) {
    int z = 0, x = 0, y = 0;
    if (!to_int(w[0], z) || !to_int(w[1], x) || !to_int(w[2], y)) return "zoom Z X Y";
    CMarkList m;
    m.SetZoom(z);
    const GraphSize s = GetZoomScale(z);
    // Both directions start from the same X and Y, so "tomark" is not the way back from "toview".
    const GraphPoint v = m.MarkToView(x, y), k = m.ViewToMark(x, y);
    out({"scale " + std::to_string(s.cx) + " " + std::to_string(s.cy)});
    out({"toview " + std::to_string(v.x) + " " + std::to_string(v.y)});
    out({"tomark " + std::to_string(k.x) + " " + std::to_string(k.y)});
    return {};
  }
  if (verb == "nodelist" && !w.empty()) {
    // Dialog 720 over a root NAME:FLAGS and its entries (the root among
    // them), run with the queued steps.
    if (!frame) return "no frame: run frame first";
    // Owns the entries while the dialog runs; root and the lists between entries are plain
    // pointers into it. It is declared before the dialog and so is destroyed after it.
    std::vector<std::unique_ptr<CallNodeEntry>> entries;
    for (const std::string& e : w) {
      // The last colon separates the flags, so a name may hold colons itself: "A::b:3" is the name
      // "A::b" with flags 3.
      const size_t colon = e.rfind(':');
      int flags = 0;
      if (colon == std::string::npos || !to_int(e.substr(colon + 1), flags)) return "nodelist NAME:FLAGS...";
      entries.push_back(std::make_unique<CallNodeEntry>());
      entries.back()->name = e.substr(0, colon);
      entries.back()->flags = static_cast<uint32_t>(flags);
    }
    // The first entry is the root and is also put into its own list.
    for (auto& e : entries) entries.front()->entries.push_back(e.get());
    CCallNodeListDlg d(frame.get());
    d.root = entries.front().get();
    const int r = d.do_modal();
    out({"nodelist " + std::string(r == kzui::kIdOk ? "ok" : "cancel") + " " + (d.chosen ? d.chosen->name : "-")});
    return {};
  }
  // "view" and "print" are taken here without a further test, because text_view_verb has already
  // handled the tree, report and chart cases.
  const bool mine = verb == "graph" || verb == "graphrec" || verb == "graphclick" || verb == "graphmove" ||
                    verb == "graphtip" || verb == "graphscroll" || verb == "colclick" || verb == "print" || verb == "view" ||
                    ((verb == "rows" || verb == "rowclick") && !w.empty() && w[0] == "list");
  if (!mine) {
    taken = false;
    return {};
  }
  if (!frame) return "no frame: run frame first";
  if (!views) make_views();
  if (verb == "view" && w.size() == 1 && (w[0] == "graph" || w[0] == "list")) {
    // Brought up to date as for the other "view" verbs, since the script may have changed it after
    // the views were made.
    views->state.show_external = show_external;
    QWidget* v = views->Open(w[0] == "graph" ? "CAnaDoc" : "CFunctionListDoc");
    if (v)
      if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->showMaximized();
    QApplication::processEvents();
    return {};
  }
  if (verb == "print" && (w.size() == 1 || w.size() == 6)) {
    return record_print(
        w,
        [&](kzprint::RecordingSurface& surface) -> std::optional<int> {
          QWidget* active = views->ActiveView();
          // The null test comes first: with no active view and no graph window both sides would be
          // null and compare equal, and Print would be called on nothing.
          if (active && active == views->graph()) return views->graph()->Print(surface);
          if (active && active == views->list()) return views->list()->Print(surface, !state.english_texts);
          // No value means that there was nothing to print.
          return std::nullopt;
        },
        "print: no graph or list window is active");
  }
  if (verb == "rows" || verb == "rowclick" || verb == "colclick") {
    CFuncListViewEx* list = views->list();
    if (!list) return "no function list";
    if (verb == "rows" && w.size() == 1) {
      for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = list->topLevelItem(i);
        // The first field holds the row number and its selection, followed by one field for each
        // of the seven columns.
        std::vector<std::string> f{"row " + std::to_string(i) + " " + (it->isSelected() ? "selected" : "-")};
        for (int c = 0; c < 7; ++c) f.push_back(it->text(c).toStdString());
        out(f);
      }
      return {};
    }
    int n = 0;
    if (verb == "colclick" && w.size() == 1 && to_int(w[0], n)) {
      // Goes through the list's own handler for a click on a column header.
      list->ColumnClick(n);
      return {};
    }
    // As for the call tree, an N outside the rows ends in the usage text.
    if (verb == "rowclick" && (w.size() == 2 || w.size() == 3) && to_int(w[1], n) && n >= 0 &&
        n < list->topLevelItemCount()) {
      const std::string mode = w.size() == 3 ? w[2] : "";
      QTreeWidgetItem* it = list->topLevelItem(n);
      if (mode == "right") {
        // The row is made current before its menu opens, so that the menu's commands find it
        // selected.
        list->setCurrentItem(it);
        list->ContextMenu(list->viewport()->mapToGlobal(list->visualItemRect(it).center()));
      } else {
        list->setCurrentItem(it);
        // The signal is sent by hand, with column 0, since no mouse event takes place.
        if (mode == "double") emit list->itemDoubleClicked(it, 0);
        else if (!mode.empty()) return "rowclick list N [double|right]";
      }
      QApplication::processEvents();
      return {};
    }
    return "rows list | rowclick list N [double|right] | colclick N";
  }
  // The remaining verbs all work on the call graph's window.
  CAnaView* g = views->graph();
  if (!g) return "no call graph window";
  if (verb == "graph" && w.empty()) {
    const GraphSize size = g->graph_size();
    const GraphPoint sc = g->scroll_position();
    out({"graph zoom=" + std::to_string(g->zoom()) + " font=" + std::to_string(g->font_height()) +
         " level=" + std::to_string(g->focus_level()) + " size=" + std::to_string(size.cx) + "," +
         std::to_string(size.cy) + " scroll=" + std::to_string(sc.x) + "," + std::to_string(sc.y) +
         " marks=" + std::to_string(g->marks().marks().size())});
    for (const auto& [f, r] : g->drawing().Boxes()) {
      std::string l = "node " + f->name + " " + rect_text(r);
      if (f == views->state.selected) l += " selected";
      if (f == views->state.hovered) l += " hover";
      // focus_function counts only while a focus level is set; at level 0 no node is marked.
      if (g->focus_level() != 0 && f == g->drawing().focus_function) l += " focus";
      out({l});
    }
    return {};
  }
  if (verb == "graphrec" && (w.size() == 1 || w.size() == 3)) {
    // The character width and line height the recorder starts from; the script may give its own,
    // which must both be numbers.
    int cw = 6, lh = 12;
    if (w.size() == 3 && (!to_int(w[1], cw) || !to_int(w[2], lh))) return "graphrec FILE [CW LH]";
    RecordingPainter rec(cw, lh);
    // What was recorded up to an error is still written below, so the file shows how far the
    // drawing came.
    try {
      g->DrawWhole(rec);
    } catch (const GraphError& e) {
      out({"thrown " + std::to_string(e.code)});
    }
    if (!write_lines(w[0], rec.lines)) return "graphrec: cannot write " + w[0];
    out({"recorded " + std::to_string(rec.lines.size())});
    return {};
  }
  int x = 0, y = 0;
  if ((verb == "graphclick" || verb == "graphmove") && w.size() >= 2 && to_int(w[0], x) && to_int(w[1], y)) {
    if (verb == "graphmove" && w.size() == 2) {
      g->Move(x, y);
    } else {
      const std::string mode = w.size() == 3 ? w[2] : "";
      // An unknown mode also gives a left press here, but the check below turns it away before
      // Click is called.
      CAnaView::Press p = mode.empty()        ? CAnaView::Press::left
                          : mode == "right"   ? CAnaView::Press::right
                          : mode == "double"  ? CAnaView::Press::left_double
                          : mode == "rdouble" ? CAnaView::Press::right_double
                                              : CAnaView::Press::left;
      if (!mode.empty() && mode != "right" && mode != "double" && mode != "rdouble")
        return "graphclick X Y [right|double|rdouble]";
      g->Click(x, y, p);
    }
    // Lets repaints and the events posted by the click or move run before the script goes on.
    QApplication::processEvents();
    return {};
  }
  if (verb == "graphscroll" && w.size() == 2 && to_int(w[0], x) && to_int(w[1], y)) {
    g->ScrollViewTo(x, y);
    QApplication::processEvents();
    return {};
  }
  if (verb == "graphtip" && w.empty()) {
    // The tip depends on what the pointer is over, so a script first moves there with "graphmove".
    const std::string tip = g->HoverTip();
    out({tip.empty() ? std::string("graphtip none") : "graphtip " + tip});
    return {};
  }
  return "bad arguments for " + verb;
}

}  // namespace anaprobe
