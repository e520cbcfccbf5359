// The print preview (a top-level window with button bar 311 over a page
// view drawn by the print pass) and the print settings dialog 309.
#include "control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "kzedtext/keywords.h"
#include "kzsys/text.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzedctl {

namespace {

// A surface over the preview's painter: fixed screen metrics of the zoom
// level's font.
class ScreenSurface : public kzprint::PrintSurface {
 public:
  ScreenSurface(QPainter& p, int w, int h) : p_(p), w_(w), h_(h) {}
  // No device figures here: paint_preview works from preview_horz_ and the job, which
  // PreviewDocument took from the real surface.
  int caps(kzprint::Caps) const override { return 0; }
  bool start_doc(const std::string&) override { return true; }
  void end_doc() override {}
  void start_page() override {}
  void end_page() override {}
  // Remembers the spec and hands back the previous one but does not touch the painter, so the
  // whole page is drawn in the zoom level's font.
  kzprint::FontSpec select_font(const kzprint::FontSpec& f) override {
    kzprint::FontSpec old = font_;
    font_ = f;
    return old;
  }
  kzprint::Metrics metrics() const override { return {h_, w_, h_}; }
  void text(int x, int y, std::string_view sjis) override {
    const QString s = qs(std::string(sjis));
    // Characters are placed cell by cell, which keeps the width in step with extent's one cell for
    // each byte. Half-width katakana, U+FF61 to U+FF9F, are one byte in Shift-JIS and so stay
    // narrow.
    for (int i = 0; i < s.size(); ++i) {
      // One cell a byte: a double-byte character takes two.
      const bool wide = s[i].unicode() >= 0x100 && !(s[i].unicode() >= 0xFF61 && s[i].unicode() <= 0xFF9F);
      p_.drawText(QRect(x, y, (wide ? 2 : 1) * w_, h_), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s.mid(i, 1));
      x += (wide ? 2 : 1) * w_;
    }
  }
  void tabbed_text(int x, int y, std::string_view sjis, int, int) override { text(x, y, sjis); }
  int extent(std::string_view sjis, int) const override { return static_cast<int>(sjis.size()) * w_; }
  void line(int x1, int y1, int x2, int y2) override { p_.drawLine(x1, y1, x2, y2); }

 private:
  QPainter& p_;
  int w_, h_;
  kzprint::FontSpec font_;
};

}  // namespace

// The page view of the preview.
class PreviewView : public QWidget {
 public:
  PreviewView(EditorControl* c, QWidget* parent) : QWidget(parent), c_(c) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 200);
  }
  // Has to be set before the view gets input, because calling an empty std::function throws.
  // PreviewDocument sets it right after making the view.
  std::function<void(int)> command;  // a button's command by its control id

 protected:
  void paintEvent(QPaintEvent*) override { c_->paint_preview(*this); }
  void keyPressEvent(QKeyEvent* e) override {
    // The ids are those of the buttons. A key bypasses the buttons' enabled state, so
    // preview_command has to check the page and zoom limits itself.
    static const std::pair<int, int> keys[] = {{Qt::Key_P, 1044}, {Qt::Key_S, 1045}, {Qt::Key_N, 1046},
                                               {Qt::Key_V, 1047}, {Qt::Key_I, 1048}, {Qt::Key_O, 1049},
                                               {Qt::Key_C, 1050}};
    for (const auto& [k, id] : keys)
      if (e->key() == k) return command(id);
    QWidget::keyPressEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) command(1048);
    else if (e->button() == Qt::RightButton) command(1049);
  }

 private:
  EditorControl* c_;
};

bool EditorControl::PreviewDocument() {
  // A second call while the preview exists leaves it as it is, with its page, zoom and job; new
  // settings need ClosePreview and then another call.
  if (preview_) return true;
  std::unique_ptr<kzprint::PrinterSurface> printer;
  // print_surface_ goes first if it is set; else the default printer is opened for this call. That
  // one is released on return, so what painting needs later is kept in members.
  kzprint::PrintSurface* s = print_surface_.get();
  if (!s) {
    printer = kzprint::PrinterSurface::default_printer();
    if (!printer) {
      Message(1448, String(1448), kzui::kMbIconInformation);
      return false;
    }
    s = printer.get();
  }
  preview_job_ = print_job(*s);
  preview_horz_ = s->caps(kzprint::kHorzRes);
  preview_vert_ = s->caps(kzprint::kVertRes);
  // At least 1, so that preview_page_ = 1 is in range even when the count is 0.
  preview_pages_ = std::max(1, page_count(*s));
  preview_page_ = 1, preview_zoom_ = 1;
  auto* frame = new QWidget(nullptr, Qt::Window);
  // Closing the window by its frame must not delete it, as preview_ and preview_view_ still point
  // into it; ClosePreview does the deleting.
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  frame->setWindowTitle(english_ ? QStringLiteral("Preview") : QString::fromUtf8("ﾌﾟﾚﾋﾞｭｰ"));
  auto* v = new QVBoxLayout(frame);
  v->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QWidget(frame);
  kzui::set_control_id(bar, 311);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(2, 2, 2, 2);
  static const char* const ja[] = {"印刷(&P)", "設定(&S)...", "次ﾍﾟｰｼﾞ(&N)", "前ﾍﾟｰｼﾞ(&V)", "ｽﾞｰﾑｲﾝ(&I)", "ｽﾞｰﾑｱｳﾄ(&O)", "閉じる(&C)"};
  static const char* const en[] = {"&Print", "&Settings...", "&Next Page", "Pre&v Page", "Zoom &In", "Zoom &Out", "&Close"};
  auto* view = new PreviewView(this, frame);
  view->command = [this](int id) { preview_command(id); };
  for (int i = 0; i < 7; ++i) {
    auto* b = new QPushButton(QString::fromUtf8(english_ ? en[i] : ja[i]), bar);
    kzui::set_control_id(b, 1044 + i);
    // A copy of its own for each lambda, which runs long after the loop: the third button keeps
    // 1046.
    const int id = 1044 + i;
    QObject::connect(b, &QPushButton::clicked, frame, [this, id] { preview_command(id); });
    h->addWidget(b);
  }
  h->addStretch();
  v->addWidget(bar);
  v->addWidget(view, 1);
  frame->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
  preview_ = frame;
  preview_view_ = view;
  // Comes after preview_ is set, as it returns at once without it.
  preview_states();
  frame->show();
  return true;
}

void EditorControl::ClosePreview() {
  if (preview_) {
    preview_->hide();
    // Deferred, because the call can come from the click of a button inside this window, which
    // must outlive its own signal.
    preview_->deleteLater();
  }
  preview_ = nullptr;
  preview_view_ = nullptr;
  setFocus();
}

// Disables the steps that preview_command would ignore: next on the last page, previous on the
// first, and zoom beyond the range 1 to 3.
void EditorControl::preview_states() {
  if (!preview_) return;
  auto enable = [&](int id, bool on) {
    if (auto* b = kzui::find_control_as<QPushButton>(preview_, id)) b->setEnabled(on);
  };
  const bool many = preview_pages_ > 1;
  enable(1046, many && preview_page_ != preview_pages_);
  enable(1047, many && preview_page_ != 1);
  enable(1048, preview_zoom_ != 3);
  enable(1049, preview_zoom_ != 1);
}

void EditorControl::preview_command(int id) {
  switch (id) {
    case 1044: PrintDocument(); break;
    // Returns without the refresh below: after OK the settings dialog closes the preview and
    // builds a new one itself, and after Cancel there is nothing new to show.
    case 1045: EditPrintSettings(); return;
    case 1046:
      if (preview_page_ < preview_pages_) ++preview_page_;
      break;
    case 1047:
      if (preview_page_ > 1) --preview_page_;
      break;
    case 1048:
      if (preview_zoom_ < 3) ++preview_zoom_;
      break;
    case 1049:
      if (preview_zoom_ > 1) --preview_zoom_;
      break;
    case 1050: ClosePreview(); return;
  }
  preview_states();
  if (preview_view_) preview_view_->update();
}

// The current page at the zoom level: the print pass in screen units.
void EditorControl::paint_preview(QWidget& view) {
  QPainter p(&view);
  p.fillRect(view.rect(), QColor(128, 128, 128));
  // A cell is 2 by 4 pixels at zoom 1, 4 by 8 at zoom 2 and 6 by 12 at zoom 3.
  const int w = 2 * preview_zoom_, h = 4 * preview_zoom_;
  const PrintJob& pj = preview_job_;
  const int page_left = preview_zoom_ == 1 ? 75 : preview_zoom_ == 2 ? 50 : 25, page_top = 50;
  const int per_width = std::max(1, preview_horz_ / pj.ave_w);
  const int page_w = (per_width + 5) * w, page_h = (pj.lines_per_column + 6) * h;
  const QRect page(page_left, page_top, page_w, page_h);
  p.fillRect(page.adjusted(-5, -5, 5, 5), Qt::white);
  // Printer units for each screen pixel, used to scale the margins. With preview_horz_ 2100 and
  // ave_w 20 there are 105 columns; at zoom 1 the page is 220 pixels wide, hf is 110 * 20 / 220 =
  // 10, and a left margin of 200 becomes 20 pixels.
  const int hf = std::max(1, (per_width + 5) * pj.ave_w / page_w);
  const int vf = std::max(1, (pj.lines_per_column + 6) * pj.line_h / page_h);
  // Scaled in a copy, so preview_job_ keeps the printer's figures for the next paint at another
  // zoom.
  PrintJob j = pj;
  j.line_h = h, j.ave_w = w;
  j.num_w = print_.numbers ? 10 * w : 0;
  j.rule_w = std::max(1, (preview_horz_ - print_.left) / pj.ave_w) * w;
  j.left = print_.left / hf + page_left;
  j.top = print_.top / vf + page_top;
  QFont f(QStringLiteral("monospace"));
  f.setPixelSize(h);
  p.setFont(f);
  p.setPen(Qt::black);
  ScreenSurface s(p, w, h);
  const int current = preview_page_;
  // The user's setting is changed for this pass alone and has to be put back at the end.
  const int emph = print_.emphasis;
  print_.emphasis = -1;  // no emphasis in the preview
  // The pass is given the whole document, and the lambda accepts just the current page by its
  // number.
  print_pass(s, j, 0, doc_.LineCount(), [current](int n) { return n == current; });
  print_.emphasis = emph;
}

// The print settings dialog 309; margins in millimetres.
void EditorControl::EditPrintSettings() {
  // Keeps a second dialog from opening while the first is still running. Both ways out below have
  // to clear the flag, or the dialog could not be opened again.
  if (settings_open_) return;
  settings_open_ = true;
  QDialog d(this);
  // Texts of template 309 in the control's language (its statics and the
  // list's items have no ids: 65528-65534 and 60000 + item).
  auto text = [this](int id) { return DialogText(309, id); };
  d.setWindowTitle(text(0));
  auto* g = new QGridLayout(&d);
  auto* cols = new QGroupBox(text(65530), &d);
  auto* cl = new QVBoxLayout(cols);
  QRadioButton* radios[4];
  for (int i = 0; i < 4; ++i) {
    radios[i] = new QRadioButton(text(1025 + i), cols);
    kzui::set_control_id(radios[i], 1025 + i);
    cl->addWidget(radios[i]);
  }
  // The clamp keeps the index within the four buttons if columns holds another value.
  radios[std::clamp(print_.columns, 1, 4) - 1]->setChecked(true);
  g->addWidget(cols, 0, 0, 2, 1);
  auto check = [&](int id, bool on, QWidget* parent) {
    auto* b = new QCheckBox(text(id), parent);
    kzui::set_control_id(b, id);
    b->setChecked(on);
    return b;
  };
  QCheckBox* header = check(1029, print_.header, &d);
  auto* hbox = new QGroupBox(text(65531), &d);
  auto* hl = new QVBoxLayout(hbox);
  // hparts and fparts hold one bit for each box: 1, 2 and 4.
  QCheckBox* hp[3] = {check(1030, print_.hparts & 1, hbox), check(1031, print_.hparts & 2, hbox),
                      check(1032, print_.hparts & 4, hbox)};
  for (auto* b : hp) hl->addWidget(b);
  QCheckBox* footer = check(1037, print_.footer, &d);
  auto* fbox = new QGroupBox(text(65532), &d);
  auto* fl = new QVBoxLayout(fbox);
  QCheckBox* fp[3] = {check(1038, print_.fparts & 1, fbox), check(1039, print_.fparts & 2, fbox),
                      check(1040, print_.fparts & 4, fbox)};
  for (auto* b : fp) fl->addWidget(b);
  g->addWidget(header, 0, 1);
  g->addWidget(hbox, 1, 1);
  g->addWidget(footer, 0, 2);
  g->addWidget(fbox, 1, 2);
  QCheckBox* numbers = check(1033, print_.numbers, &d);
  g->addWidget(numbers, 2, 0);
  auto field = [&](int id, int value) {
    // The settings hold tenths of a millimetre: 250 is shown as 25. The division drops the
    // remainder, so 254 also shows 25 and becomes 250 on OK.
    auto* e = new QLineEdit(QString::number(value / 10), &d);
    kzui::set_control_id(e, id);
    return e;
  };
  QLineEdit* top = field(1034, print_.top);
  QLineEdit* left = field(1041, print_.left);
  auto* top_label = new QLabel(text(65534), &d);
  top_label->setBuddy(top);
  g->addWidget(top_label, 3, 0);
  g->addWidget(top, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("mm"), &d), 3, 2);
  g->addWidget(new QLabel(text(65529), &d), 4, 0);
  g->addWidget(left, 4, 1);
  g->addWidget(new QLabel(QStringLiteral("mm"), &d), 4, 2);
  auto* ebox = new QGroupBox(text(65533), &d);
  auto* el = new QVBoxLayout(ebox);
  QCheckBox* emph = check(1035, print_.emphasis != -1, ebox);
  auto* list = new QComboBox(ebox);
  kzui::set_control_id(list, 1036);
  el->addWidget(emph);
  auto* list_label = new QLabel(text(65528), ebox);
  list_label->setBuddy(list);
  el->addWidget(list_label);
  el->addWidget(list);
  g->addWidget(ebox, 5, 0, 1, 3);
  // The fixed sets (C++ only with C++ support), then a separator and the
  // general sets that have a display name.
  for (int i = 0; i < (cpp_support_ ? 4 : 3); ++i) list->addItem(text(60000 + i), i);
  bool separator = false;
  // An item's data is the set's bit number, which is what emphasis holds; the separator has -1.
  for (int k = 4; k < 8; ++k) {
    const kzedtext::KeywordSet* set = kzedtext::KeywordSetOf(1u << k);
    if (!set || set->display_name.empty()) continue;
    if (!separator) list->addItem(QStringLiteral("----------------"), -1), separator = true;
    list->addItem(qs(set->display_name), k);
  }
  // -1 is tested first, because findData(-1) could find the separator. If the set is not in the
  // list, findData itself gives -1 and nothing is selected.
  list->setCurrentIndex(print_.emphasis == -1 ? -1 : list->findData(print_.emphasis));
  // The separator cannot stay chosen: selecting it moves on to the next item, which exists because
  // the separator is added just ahead of a set.
  QObject::connect(list, &QComboBox::currentIndexChanged, &d, [list](int i) {
    if (i >= 0 && list->itemData(i).toInt() == -1 && i + 1 < list->count()) list->setCurrentIndex(i + 1);
  });
  // Captures the widget pointers by copy; it runs once below for the starting state and then at
  // each toggle.
  auto states = [=] {
    list->setEnabled(emph->isChecked());
    for (auto* b : hp) b->setEnabled(header->isChecked());
    for (auto* b : fp) b->setEnabled(footer->isChecked());
  };
  QObject::connect(emph, &QCheckBox::toggled, &d, states);
  QObject::connect(header, &QCheckBox::toggled, &d, states);
  QObject::connect(footer, &QCheckBox::toggled, &d, states);
  states();
  auto* buttons = new QHBoxLayout;
  auto button = [&](int id) {
    auto* b = new QPushButton(text(id), &d);
    kzui::set_control_id(b, id);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* ok = button(kzui::kIdOk);
  QPushButton* cancel = button(kzui::kIdCancel);
  QPushButton* help = button(9);
  g->addLayout(buttons, 6, 0, 1, 3);
  QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.done(kzui::kIdCancel); });
  QObject::connect(help, &QPushButton::clicked, &d, [] { kzui::show_help(1458); });
  QObject::connect(ok, &QPushButton::clicked, &d, [&] {
    bool ok_top = false, ok_left = false;
    // An empty field, a minus sign or a decimal point fails the conversion, and the dialog stays
    // open.
    const uint32_t t = top->text().toUInt(&ok_top), l = left->text().toUInt(&ok_left);
    if (!ok_top || !ok_left) {
      Message(0, english_ ? "Enter a whole number." : "整数を入力してください。", kzui::kMbIconExclamation);
      return;
    }
    // Margins that leave no line or no column are refused.
    if (preview_) {
      const int64_t horz = preview_horz_, vert = preview_vert_;
      // Uses 64 bits so that a huge entry cannot overflow. One column and one line must remain,
      // after five lines are taken off the height: with vert 2970 and line_h 40, a top margin of
      // 273 passes and 274 is refused.
      if (horz - int64_t(l) * 10 < preview_job_.ave_w || vert - 5 * preview_job_.line_h - int64_t(t) * 10 < preview_job_.line_h) {
        Message(0, english_ ? "The margins leave no room for the text." : "ﾏｰｼﾞﾝが大きすぎて印刷できません。",
                kzui::kMbIconExclamation);
        return;
      }
    }
    d.done(kzui::kIdOk);
  });
  const int r = RunDialog(309, &d);
  // print_ is written after OK alone; another result leaves the settings as they were.
  if (r == kzui::kIdOk) {
    for (int i = 0; i < 4; ++i)
      if (radios[i]->isChecked()) print_.columns = i + 1;
    print_.header = header->isChecked(), print_.footer = footer->isChecked(), print_.numbers = numbers->isChecked();
    print_.top = static_cast<int>(top->text().toUInt() * 10), print_.left = static_cast<int>(left->text().toUInt() * 10);
    print_.emphasis = emph->isChecked() && list->currentIndex() >= 0 ? static_cast<int16_t>(list->currentData().toInt()) : -1;
    // With the header off its parts keep their former bits, so the choice is still there when it
    // is switched on again; the footer works alike.
    if (print_.header) print_.hparts = (hp[0]->isChecked() ? 1 : 0) | (hp[1]->isChecked() ? 2 : 0) | (hp[2]->isChecked() ? 4 : 0);
    if (print_.footer) print_.fparts = (fp[0]->isChecked() ? 1 : 0) | (fp[1]->isChecked() ? 2 : 0) | (fp[2]->isChecked() ? 4 : 0);
    settings_open_ = false;
    if (preview_) {
      // The preview's job and page count are computed in PreviewDocument, so it is built anew and
      // starts again at page 1 and zoom 1.
      ClosePreview();
      PreviewDocument();
    }
    return;
  }
  settings_open_ = false;
}

std::string EditorControl::preview_query(const std::vector<std::string>& a) {
  // Opens the preview if needed; one already open keeps the page and zoom it had.
  if (!preview_ && !PreviewDocument()) return "none\n";
  std::string out;
  kzprint::ScriptedPrintDialogs scripted;
  for (size_t i = 1; i < a.size(); ++i) {
    static const std::pair<const char*, int> steps[] = {{"print", 1044}, {"settings", 1045}, {"next", 1046},
                                                         {"prev", 1047},  {"zoomin", 1048},   {"zoomout", 1049},
                                                         {"close", 1050}};
    bool known = false;
    for (const auto& [name, id] : steps) {
      if (a[i] != name) continue;
      known = true;
      // After a close step the remaining names are still checked, but the steps do nothing.
      if (!preview_) break;
      if (id == 1044) {
        // Queued before the click, as click runs the whole command before it returns.
        scripted.answers.push_back(kzprint::PrintChoice{});
        if (recording_) recording_->lines.clear();
      }
      auto* b = kzui::find_control_as<QPushButton>(preview_, id);
      // Goes through the button rather than preview_command, so a step whose button is disabled,
      // such as next on the last page, has no effect.
      if (b && b->isEnabled()) b->click();
      if (id == 1044 && recording_)
        for (const std::string& l : recording_->lines) out += l + "\n";
    }
    // The steps before the unknown one have already been carried out; their output is dropped.
    if (!known) return "fail unknown step " + a[i] + "\n";
  }
  if (!preview_) return out + "closed\n";
  char b[96];
  std::snprintf(b, sizeof b, "page %d of %d zoom %d rows %d\n", preview_page_, preview_pages_, preview_zoom_,
                preview_job_.lines_per_sheet);
  return out + b;
}

}  // namespace kzedctl
