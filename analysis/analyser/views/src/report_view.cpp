// The text report windows over their texts.
#include "kzanalyser/report_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <cerrno>

#include "kzanalyser/globals.h"
#include "kzanalyser/graph_painter.h"
#include "kzanalyser/text_search.h"
#include "kzprint/print.h"
#include "kzsys/files.h"
#include "kzsys/text.h"
#include "kzui/services.h"
#include "kzui/strings.h"

namespace kzanalyser {

namespace {

// The static check's help topic (the title's string id).
constexpr uint32_t kHelpStaticCheck = 2882;

// The shown text: CR LF as one break.
QString Shown(const std::string& text) {
  std::string t;
  t.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) t += text[i];
  return FromCp932(t);
}

std::string Cp932(const QString& s) {
  std::string out;
  const std::string utf8 = s.toStdString();
  if (!kzsys::utf8_to_sjis(utf8, out)) out = utf8;
  return out;
}

}  // namespace

CReportView::CReportView(ReportKind kind, const std::string& text, AnaFunction* f, ReportHost& host, bool japanese,
                         QWidget* parent)
    : QPlainTextEdit(parent), kind_(kind), function_(f), host_(host), japanese_(japanese) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(false);
  // 10 points, fixed pitch: the Japanese interface's faces, else Courier New.
  QFont font(japanese ? QString::fromUtf8(TraitsOf(kind).gothic_font ? "ＭＳ ゴシック" : "ＭＳ 明朝")
                      : QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSize(10);
  setFont(font);
  // The static check's tab stops every 2160 twips: 18 cells of the 10-point face.
  if (kind == ReportKind::kStaticCheck) setTabStopDistance(fontMetrics().horizontalAdvance(' ') * 18);
  SetReportText(text);
}

void CReportView::SetReportText(const std::string& text) {
  // The plain format first: the new text would take the caret's (a
  // heading's) format.
  document()->clear();
  setCurrentCharFormat(QTextCharFormat());
  setPlainText(Shown(text));
  moveCursor(QTextCursor::Start);
}

void CReportView::SetArgumentGraphHeadings(const ArgumentGraphLines& h) {
  headings_ = h;
  // Only the colour changes: RGB 0, 0, 255.
  QTextCharFormat blue;
  blue.setForeground(QColor(0, 0, 255));
  const std::pair<int, int> ranges[] = {{h.callee_first, h.callee_last}, {h.caller_first, h.caller_last},
                                        {h.files_first, h.files_last}};
  for (const auto& [first, last] : ranges) FormatLines(first, last, blue);
  moveCursor(QTextCursor::Start);
}

void CReportView::FormatLines(int first, int last, const QTextCharFormat& format) {
  if (first < 0 || last < first) return;
  const QTextBlock from = document()->findBlockByNumber(first), to = document()->findBlockByNumber(last);
  if (!from.isValid() || !to.isValid()) return;
  QTextCursor c(from);
  c.setPosition(to.position() + to.length() - 1, QTextCursor::KeepAnchor);
  c.mergeCharFormat(format);
}

int32_t CReportView::LineCount() const { return document()->blockCount(); }

int CReportView::LineOf(int position) const { return document()->findBlock(position).blockNumber(); }

void CReportView::keyPressEvent(QKeyEvent* event) {
  if (kind_ == ReportKind::kCrossReference) {
    // Only Delete is swallowed; the text is read-only all the same.
    if (event->key() == Qt::Key_Delete) return;
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  // F1 in the static check: its help (the framework's).
  if (kind_ == ReportKind::kStaticCheck && event->key() == Qt::Key_F1) {
    OnCommand(kCmdHelp);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
      QPlainTextEdit::keyPressEvent(event);
      return;
    default: return;
  }
}

void CReportView::mousePressEvent(QMouseEvent* event) {
  // A right press activates the report's frame first.
  if (event->button() == Qt::RightButton) setFocus(Qt::MouseFocusReason);
  QPlainTextEdit::mousePressEvent(event);
}

void CReportView::mouseDoubleClickEvent(QMouseEvent* event) {
  const int pos = cursorForPosition(event->pos()).position();
  JumpAtLine(LineOf(pos));
}

void CReportView::JumpAtLine(int index) {
  if (kind_ == ReportKind::kConstCheck || kind_ == ReportKind::kGlobalVariable) return;
  const QTextBlock block = document()->findBlockByNumber(index);
  if (!block.isValid()) return;
  // The whole line is selected.
  QTextCursor c(block);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  setTextCursor(c);
  // Only a line that has a next one.
  if (!block.next().isValid()) return;
  std::string file;
  int32_t number = 0;
  const bool found = kind_ == ReportKind::kArgumentGraph && headings_
                         ? ArgumentGraphJumpTarget(*headings_, index, Cp932(block.text()), file, number)
                         : ReportJumpTarget(kind_, index, Cp932(block.text()), file, number, !show_ || shown_[3]);
  if (found) host_.OpenFileAtLine(file, number);
}

void CReportView::contextMenuEvent(QContextMenuEvent* event) { ContextMenuAt(event->globalPos()); }

void CReportView::ContextMenuAt(const QPoint& global) { host_.ContextMenu(TraitsOf(kind_).submenu, global); }

int CReportView::FindNext(bool down) {
  if (find_text.empty()) {
    host_.Box(kind_ == ReportKind::kStaticCheck ? 0x30 : 0x40, kMsgFindTextEmpty, host_.Text(kMsgFindTextEmpty));
    return 0;
  }
  const QString all = toPlainText();
  const std::u16string text(reinterpret_cast<const char16_t*>(all.utf16()), static_cast<size_t>(all.size()));
  const QString pattern = FromCp932(find_text);
  const std::u16string pat(reinterpret_cast<const char16_t*>(pattern.utf16()), static_cast<size_t>(pattern.size()));
  int64_t at = textCursor().selectionStart() + (down ? 1 : -1);
  const int r = down ? SearchForward<char16_t>(text, pat, at, match_case != 0)
                     : SearchBackward<char16_t>(text, pat, at, match_case != 0);
  if (!r) {
    std::string msg = host_.Text(kMsgFindNotFound);
    for (const char* hole : {"%1", "%s"})
      if (const size_t p = msg.find(hole); p != std::string::npos) {
        msg.replace(p, 2, find_text);
        break;
      }
    host_.Box(0x40, kMsgFindNotFound, msg);
    return 0;
  }
  QTextCursor c(document());
  c.setPosition(static_cast<int>(at));
  c.setPosition(static_cast<int>(at) + static_cast<int>(pat.size()), QTextCursor::KeepAnchor);
  setTextCursor(c);
  return 1;
}

void CReportView::SetTables(const bool rows[4], TableText show) {
  for (int i = 0; i < 4; ++i) rows_[i] = shown_[i] = rows[i];
  show_ = std::move(show);
  ShowTables();
}

void CReportView::ShowTables() {
  std::vector<TextRange> headings;
  const std::string text = show_(shown_, headings);
  SetReportText(text);
  QTextCharFormat heading;
  heading.setFontWeight(QFont::Bold);
  heading.setForeground(QColor(0, 0, 255));
  heading.setFontPointSize(10);
  if (japanese_) heading.setFontFamilies({QString::fromUtf8("ＭＳ ゴシック")});
  // Each range is one line (up to its line feed): its block gets the format.
  for (const TextRange& r : headings) {
    if (r.end <= r.start || r.start >= text.size()) continue;
    auto line_of = [&text](size_t at) {
      return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    };
    FormatLines(line_of(r.start), line_of(r.end - 1), heading);
  }
  moveCursor(QTextCursor::Start);
}

int CReportView::TableOf(uint32_t id) {
  switch (id) {
    case 32914: return 0;
    case 32915: return 1;
    case 32921: return 2;
    case 32916: return 3;
    default: return -1;
  }
}

bool CReportView::CommandChecked(uint32_t id) const {
  const int t = TableOf(id);
  return t >= 0 && show_ && shown_[t];
}

bool CReportView::Handles(uint32_t id) const {
  if (id == kCmdFileSave || id == kCmdFileSaveAs || id == kCmdHelp) return kind_ == ReportKind::kStaticCheck;
  // The logic chart only where a report is about a function, the tables
  // only in the cross reference: elsewhere no handler takes them.
  if (id == 32892)
    return kind_ == ReportKind::kArgumentGraph || kind_ == ReportKind::kFunctionSummary ||
           kind_ == ReportKind::kCrossReference;
  if (TableOf(id) >= 0) return kind_ == ReportKind::kCrossReference;
  return HandlesCommand(id);
}

bool CReportView::CommandEnabled(uint32_t id) const {
  if (id == kCmdFileSave || id == kCmdFileSaveAs || id == kCmdHelp) return kind_ == ReportKind::kStaticCheck;
  if (const int t = TableOf(id); t >= 0) return show_ && rows_[t];
  if (id == 32924 || id == 32923) return !find_text.empty();
  if (id == 32892)
    return function_ && (kind_ == ReportKind::kArgumentGraph || kind_ == ReportKind::kFunctionSummary ||
                         kind_ == ReportKind::kCrossReference);
  if (id == 57634) return textCursor().hasSelection();
  return true;
}

bool CReportView::OnCommand(uint32_t id) {
  if (const int t = TableOf(id); t >= 0) {
    if (!CommandEnabled(id)) return true;
    shown_[t] = !shown_[t];
    ShowTables();
    return true;
  }
  switch (id) {
    case 32896: {
      std::string text = find_text;
      int mc = match_case, down = search_down;
      if (!host_.FindDialog(text, mc, down)) return true;
      find_text = text;
      match_case = mc;
      search_down = down;
      FindNext(search_down != 0);
      return true;
    }
    case 32924: FindNext(true); return true;
    case 32923: FindNext(false); return true;
    case 32892:
      if (CommandEnabled(32892)) host_.LogicChart(function_);
      return true;
    case kCmdFileSave: case kCmdFileSaveAs: {
      if (kind_ != ReportKind::kStaticCheck) return false;
      // Save goes to the file of the last save; the first one, and Save
      // As, ask for the name (the title proposed).
      std::string path = id == kCmdFileSave ? saved_path_ : std::string();
      if (path.empty() && !host_.SaveFileName(Cp932(windowTitle()), path)) return true;
      if (SaveText(path)) saved_path_ = path;
      return true;
    }
    case kCmdHelp:
      if (kind_ != ReportKind::kStaticCheck) return false;
      kzui::show_help(kHelpStaticCheck);
      return true;
    case 57635: case 57637: return true;  // cut and paste: nothing
    case 57634: copy(); return true;
    case 57607: case 57608: case 57609: {
      // The job holds the view weakly: the global variable report leaves
      // the frame's printing flag clear, so closing the main window during
      // its preview closes the report under the job.
      const QPointer<CReportView> self(this);
      ReportHost& host = host_;
      const bool frame_flag = kind_ != ReportKind::kGlobalVariable;
      return kzprint::RunPrintCommand(
          id, window(), kzui::ui_language() != kzui::Language::japanese,
          [self](kzprint::PrintSurface& s) {
            if (self) self->Print(s);
          },
          [self, &host, frame_flag](bool on) {
            if (self) self->SetPrinting(on);
            else if (frame_flag) host.FramePrinting(on);
          });
    }
    default: return false;
  }
}

void CReportView::SetPrinting(bool on) {
  printing_ = on;
  if (kind_ != ReportKind::kGlobalVariable) host_.FramePrinting(on);
}

int CReportView::SaveText(const std::string& native_path) {
  std::string body;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    body += Cp932(b.text());
    if (b.next().isValid()) body += "\r\n";
  }
  errno = 0;
  if (kzsys::write_file_atomic(native_path, body)) return 1;
  const int error = errno;
  // The file error's box (its cause and the path); the old file stays.
  struct Prompts : AnaPrompts {
    explicit Prompts(ReportHost& h) : h(h) {}
    ReportHost& h;
    int Box(int kind, int id, const std::string& text) override { return h.Box(kind, id, text); }
  } prompts(host_);
  const int cause = error == ENOENT || error == ENOTDIR                ? 2
                    : error == EACCES || error == EPERM || error == EROFS ? 5
                    : error == ENOSPC                                   ? 13
                                                                        : 1;
  ReportFileException(cause, native_path, prompts, [this](int id) { return host_.Text(id); });
  return 0;
}

int CReportView::Print(kzprint::PrintSurface& surface) {
  const int dpi = surface.caps(kzprint::kLogPixelsY) > 0 ? surface.caps(kzprint::kLogPixelsY) : 600;
  kzprint::FontSpec font;
  font.face = "Courier New";
  font.height = dpi * 10 / 72;
  const kzprint::FontSpec old = surface.select_font(font);
  const int lh = surface.metrics().height > 0 ? surface.metrics().height : 48;
  // Margins in twips: left 1000, top 1000, right 1000, bottom 500.
  const int left = dpi * 1000 / 1440, top = dpi * 1000 / 1440, bottom = dpi * 500 / 1440;
  const int per_page = surface.caps(kzprint::kVertRes) / lh;
  const int pages = ReportPageCount(LineCount(), per_page);
  const int body = std::max(1, (surface.caps(kzprint::kVertRes) - top - bottom) / lh);
  // Printed only while the printing flag is set (the print and preview
  // commands set it around the job; a direct call sets it for its own).
  const bool own = !printing_;
  if (own) SetPrinting(true);
  if (!surface.start_doc(Cp932(windowTitle()))) {
    if (own) SetPrinting(false);
    surface.select_font(old);
    return 0;
  }
  int printed = 0;
  for (QTextBlock b = document()->begin(); b.isValid();) {
    surface.start_page();
    ++printed;
    for (int k = 0; k < body && b.isValid(); ++k, b = b.next()) surface.text(left, top + k * lh, Cp932(b.text()));
    surface.end_page();
  }
  surface.end_doc();
  if (own) SetPrinting(false);
  surface.select_font(old);
  (void)printed;
  return pages;
}

}  // namespace kzanalyser
