// custbar's CDllManage: the binding, the hidden command window with the
// button and menu commands, the bar, the table in the debug setup file and
// the running of a button.
#include "custbar.h"

#include <sys/stat.h>

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>

#include "kzsettings/ini.h"
#include "kzsys/drives.h"
#include "kzui/commands.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"

namespace custbar {

namespace {

constexpr const char* kSection = "Custombar";
constexpr const char* kKeys[7] = {"Number", "PRCFileName", "Parameter", "DlgCheck", "IconCheck", "Kind", "Explain"};

std::string key(int k, int32_t n) { return std::string(kKeys[k]) + std::to_string(n); }

// The leading decimal digits of a text (with its sign), as the profile's
// integer reading takes them.
int32_t leading_int(const std::string& s) { return static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 10)); }

// A hammer with the button's number, 16 x 15.
QIcon button_icon(int n) {
  QPixmap p(16, 15);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing, false);
  g.setPen(QPen(QColor(150, 90, 30), 2));
  g.drawLine(2, 13, 7, 6);                       // the handle
  g.fillRect(3, 1, 8, 4, QColor(70, 70, 90));    // the head
  g.fillRect(9, 2, 2, 2, QColor(160, 160, 180));  // its face
  QFont f = g.font();
  f.setPixelSize(n == 10 ? 7 : 9);
  f.setBold(true);
  g.setFont(f);
  g.setPen(QColor(0, 0, 160));
  g.drawText(QRect(6, 5, 10, 10), Qt::AlignRight | Qt::AlignBottom, QString::number(n));
  return QIcon(p);
}

}  // namespace

void CInterface::bind(ModuleRef common) {
  auto in = [](ModuleRef m) {
    return [m](const char* name) -> void* { return m ? m->symbol(name) : nullptr; };
  };
  cmn.bind(in(common));
  frm.bind(in(common));
  man.bind(in(cmn.YciCmnGetDLLInstance.bound() ? cmn.YciCmnGetDLLInstance(1) : nullptr));
}

CDllManage::~CDllManage() { delete bar_; }

bool CDllManage::debug_mode() const { return calls_.frm.YciFrmGetDebugMode() != 0; }

std::string CDllManage::project_dir() const {
  char dir[260] = {};
  if (calls_.man.YciManDLLGetProjectDir(dir, static_cast<int32_t>(sizeof dir)) == 0) return {};
  dir[sizeof dir - 1] = 0;
  return kzsys::to_native(dir);
}

std::string CDllManage::setup_file() const {
  char path[260] = {};
  if (calls_.man.YciManDLLGetDebsupfile(path, static_cast<int32_t>(sizeof path)) == 0) return {};
  path[sizeof path - 1] = 0;
  return kzsys::to_native(path);
}

bool CDllManage::create_window() {
  if (!window_.create()) return false;
  window_.widget()->setObjectName(QString::number(kHiddenId));
  kzui::CommandMap& m = window_.commands();
  for (int n = 1; n <= 10; ++n) {
    const uint32_t id = kFirstButton + static_cast<uint32_t>(n) - 1;
    m.on(id, [this, n] { RunCustomButton(n); });
    m.on_update(id, [this, n](kzui::CmdUI& ui) { ui.enable(enabled_[static_cast<size_t>(n) - 1] && debug_mode()); });
  }
  m.on(kDisplay, [this] {
    kzui::MainFrame* f = kzui::main_frame();
    if (bar_ && f) bar_->setVisible(!bar_->isVisible());
  });
  m.on_update(kDisplay, [this](kzui::CmdUI& ui) {
    ui.enable(true);
    ui.set_check(bar_ && bar_->isVisible() ? 1 : 0);
  });
  m.on(kSettings, [this] { run_settings(*this); });
  m.on_update(kSettings, [this](kzui::CmdUI& ui) { ui.enable(debug_mode()); });
  return true;
}

void CDllManage::customise_menu() {
  const std::string popup = text_local(12500), settings = text_local(12592), display = text_local(12593);
  window_.customise_menu(2, {{0, 0, popup.c_str()}, {1, kSettings, settings.c_str()}, {1, kDisplay, display.c_str()}});
}

void CDllManage::create_bar() {
  kzui::MainFrame* f = kzui::main_frame();
  if (!f || bar_) return;
  bar_ = f->add_toolbar(kBarId, text(8007));
  if (!bar_) return;
  kzui::set_control_id(bar_, static_cast<int>(kBarId));
  bar_->setIconSize(QSize(16, 15));
  for (int n = 1; n <= 10; ++n) {
    if (n > 1 && n % 2 == 1) bar_->addSeparator();
    const uint32_t id = kFirstButton + static_cast<uint32_t>(n) - 1;
    QAction* a = f->commands().add_tool_button(bar_, id, QString::fromStdString(tip(n)));
    a->setIcon(button_icon(n));
    a->setText(QString::number(n));
  }
  renew_tips();
}

void CDllManage::renew_tips() {
  if (!bar_) return;
  for (QAction* a : bar_->actions()) {
    const uint32_t id = static_cast<uint32_t>(kzui::command_id(a));
    if (id >= kFirstButton && id < kFirstButton + 10) a->setToolTip(QString::fromStdString(tip(static_cast<int>(id - kFirstButton) + 1)));
  }
}

std::string CDllManage::tip(int n) const {
  for (const CustomButtonRecord& r : table_) {
    if (r.Number != n) continue;
    if (!r.menu()) return r.PRCFileName;
    return r.Explain.empty() ? r.PRCFileName : r.Explain;
  }
  return "Nothing";
}

void CDllManage::enable_from_table() {
  enabled_.fill(false);
  for (const CustomButtonRecord& r : table_)
    if (r.Number >= 1 && r.Number <= 10) enabled_[static_cast<size_t>(r.Number) - 1] = true;
}

void CDllManage::debugger_info(int32_t kind) {
  if (kind == 11 && debug_mode()) LoadCustomBar();
  else if (kind == 14) SaveCustomBar();
}

void CDllManage::LoadCustomBar() {
  const std::string path = setup_file();
  // Without a setup file there is nothing to read: the table stays.
  if (path.empty()) return;
  kzsettings::IniFile ini(path);
  table_.clear();
  enabled_.fill(false);
  char v[7][260];
  for (int32_t n = 1; n <= 10; ++n) {
    for (int k = 0; k < 7; ++k) {
      const bool number = k == 3 || k == 4 || k == 5;
      ini.read_string(kSection, key(k, n), number ? "0" : "", v[k], sizeof v[k]);
    }
    if (!v[0][0]) continue;
    CustomButtonRecord r;
    r.Number = leading_int(v[0]);
    r.PRCFileName = v[1];
    r.Parameter = v[2];
    r.DlgCheck = leading_int(v[3]);
    r.IconCheck = leading_int(v[4]);
    r.Kind = leading_int(v[5]);
    r.Explain = v[6];
    r.suffix = n;
    table_.push_back(r);
  }
  // A button is enabled by a record of its number (one numbered outside 1
  // to 10 has no button).
  enable_from_table();
  renew_tips();
}

void CDllManage::SaveCustomBar() {
  const std::string path = setup_file();
  if (path.empty()) return;
  kzsettings::IniFile ini(path);
  ini.remove_section(kSection);
  for (const CustomButtonRecord& r : table_) {
    const int32_t n = r.Number >= 1 && r.Number <= 10 ? r.Number : r.suffix;
    const std::string values[7] = {std::to_string(r.Number), r.PRCFileName, r.Parameter, std::to_string(r.DlgCheck),
                                   std::to_string(r.IconCheck), std::to_string(r.Kind), r.Explain};
    for (int k = 0; k < 7; ++k) ini.write_string(kSection, key(k, n), values[k]);
  }
}

void CDllManage::RunCustomButton(int n) {
  kzui::MainFrame* frame = kzui::main_frame();
  for (const CustomButtonRecord& r : table_) {
    if (r.Number != n) continue;
    if (r.menu()) {
      const uint32_t id = calls_.frm.YciFrmFuncNameToMsg(r.PRCFileName.c_str());
      if (id == 0) {
        kzui::message_box(text(8010));
        return;
      }
      calls_.frm.YciFrmSendMsg(id);
      continue;
    }
    // A relative name is the project folder's.
    std::string file = kzsys::to_native(r.PRCFileName);
    if (!file.empty() && file[0] != '/') {
      const std::string dir = project_dir();
      if (!dir.empty()) file = dir + "/" + file;
    }
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0) {
      kzui::message_box(text(8012));
      return;
    }
    std::string parameter = r.Parameter;
    if (r.DlgCheck == 1 && !ask_parameter(r.PRCFileName, parameter, frame)) continue;
    const std::string line =
        parameter.empty() ? "batch \"" + r.PRCFileName + "\"" : "batch \"" + r.PRCFileName + "\"," + parameter;
    if (r.IconCheck && frame) frame->showMinimized();
    calls_.frm.YciDebExecCommand(line.c_str());
    if (r.IconCheck && frame) frame->showNormal();
  }
}

ButtonTable CDllManage::take_table() {
  ButtonTable t;
  t.swap(table_);
  return t;
}

void CDllManage::set_table(ButtonTable table) {
  table_ = std::move(table);
  enable_from_table();
  renew_tips();
}

std::vector<std::string> CDllManage::report(const std::string& item) const {
  std::vector<std::string> lines;
  if (item != "table") return lines;
  auto q = [](const std::string& s) { return "\"" + s + "\""; };
  for (const CustomButtonRecord& r : table_)
    lines.push_back("button " + std::to_string(r.Number) + " kind " + std::to_string(r.Kind) + " " + q(r.PRCFileName) + " " +
                    q(r.Parameter) + " " + std::to_string(r.DlgCheck) + " " + std::to_string(r.IconCheck) + " " +
                    q(r.Explain));
  std::string e = "enabled";
  for (bool b : enabled_) e += b ? " 1" : " 0";
  lines.push_back(e);
  return lines;
}

}  // namespace custbar
