// chkprobe's "view" verbs of the option dialogs, on the frame that "frame
// start" made: each runs the dialog's own command with the next modal
// dialog answered from the line.
//   view optsheet ok|cancel [member] [[T:]KEY=VALUE...]  -> result N, wrote "PATH"...
//   view compdlg ok|cancel [member] [[T:]KEY=VALUE...]   -> result N, wrote "PATH"...
//   view custom edit|log|msg FACE SIZE ok|cancel [KEY=VALUE...] [ufunbrowse]
//        -> message 2037 "log"|"msglist", recalc log, result N
//   view incenv T [browse FOLDER] [add FOLDER] [KEY=VALUE...] [ok|cancel]
//        -> include T N "PATH"..., result N
//   view filemenu 32802|32808 ok|cancel [[T:]KEY=VALUE...]  -> done
//        (the source page's file menu of the marked files, its item chosen)
//   view shot FILE optsheet|compdlg|custom|incenv
// T: is a family's page (0 KZ, 1 KZ-V, 2 ANSI; default the current
// target's); a value sets the control named KEY: a check box 0 or 1, a
// list or spin box by number, a line edit or font box by text, a key list
// by its entries separated by ";", a colour as a number.
#include "probe_view_options.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "kzanaintedit/colour_swatch.h"
#include "kzchk/app.h"
#include "kzchkui/frame.h"
#include "kzchkui/option_dialogs.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace chkprobe {

namespace viewopt {

std::string q(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

struct Setting {
  int page = -1;
  std::string key, value;
};

// "[T:]KEY=VALUE" words from index i on; false at a word of another form.
bool settings(const std::vector<std::string>& w, size_t i, std::vector<Setting>& out, std::vector<std::string>& rest) {
  for (; i < w.size(); ++i) {
    const size_t eq = w[i].find('=');
    if (eq == std::string::npos || eq == 0) {
      rest.push_back(w[i]);
      continue;
    }
    Setting s;
    std::string key = w[i].substr(0, eq);
    if (key.size() > 2 && key[1] == ':' && key[0] >= '0' && key[0] <= '2') {
      s.page = key[0] - '0';
      key = key.substr(2);
    }
    s.key = key;
    s.value = w[i].substr(eq + 1);
    out.push_back(s);
  }
  return true;
}

std::vector<std::string> split_list(const std::string& v) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= v.size() && !v.empty()) {
    size_t end = v.find(';', start);
    if (end == std::string::npos) end = v.size();
    if (end > start) out.push_back(v.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Sets the control named key below root; false when there is none.
bool set_control(QWidget* root, const Setting& s) {
  const QString key = QString::fromStdString(s.key), value = QString::fromStdString(s.value);
  // Classes of our own carry no meta-object of theirs: found by name, then
  // told apart by their C++ type.
  QWidget* named = root->findChild<QWidget*>(key);
  if (auto* l = dynamic_cast<kzchkui::CKeyList*>(named)) return l->set_values(split_list(s.value)), true;
  if (auto* c = dynamic_cast<kzanaintedit::CColorSwatchButton*>(named))
    return c->SetColor(static_cast<uint32_t>(std::strtoul(s.value.c_str(), nullptr, 10))), true;
  if (auto* f = root->findChild<QFontComboBox*>(key)) {
    f->setEditText(value);
    return true;
  }
  if (auto* c = root->findChild<QComboBox*>(key)) return c->setCurrentIndex(value.toInt()), true;
  if (auto* c = root->findChild<QCheckBox*>(key)) return c->setChecked(value == "1"), true;
  if (auto* b = root->findChild<QSpinBox*>(key)) return b->setValue(value.toInt()), true;
  if (auto* e = root->findChild<QLineEdit*>(key)) {
    e->setText(value);
    e->setModified(true);
    return true;
  }
  return false;
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Presses OK (refused: the dialog stays, then Cancel) or Cancel.
void answer(QDialog* d, bool ok) {
  if (!ok) return d->reject();
  if (auto* b = dynamic_cast<QAbstractButton*>(kzui::find_control(d, kzui::kIdOk)); b && b->isEnabled()) b->click();
  else d->accept();
  if (d->isVisible()) {
    std::printf("refused\n");
    d->reject();
  }
}

void print_wrote(int result, const std::vector<std::string>& wrote) {
  std::printf("result %d\n", result);
  for (const std::string& p : wrote) std::printf("wrote %s\n", viewopt::q(p).c_str());
}

bool shot(QWidget* w, const std::string& path) {
  w->show();
  settle();
  const bool ok = w->grab().save(QString::fromStdString(path));
  std::printf("shot %s %s\n", viewopt::q(path).c_str(), ok ? "saved" : "failed");
  w->hide();
  return ok;
}

}  // namespace viewopt

using namespace viewopt;

int ViewOptionsVerb(const std::vector<std::string>& w, const std::string& shots) {
  if (w.size() < 2) return -1;
  const std::string& v = w[1];
  const bool shot_verb = v == "shot" && w.size() > 3 &&
                         (w[3] == "optsheet" || w[3] == "compdlg" || w[3] == "custom" || w[3] == "incenv");
  if (v != "optsheet" && v != "compdlg" && v != "custom" && v != "incenv" && v != "filemenu" && !shot_verb) return -1;
  kzchkui::CMainFrame* f = kzchkui::main_frame();
  if (!f) return std::printf("! no frame (frame start first)\n"), 0;
  kzchk::CheckerApp& app = f->app();

  if (shot_verb) {
    std::string path = w[2];
    if (!shots.empty() && path.find('/') == std::string::npos && path.find('.') == std::string::npos)
      path = shots + "/" + path + ".png";
    const std::string& what = w[3];
    if (what == "optsheet") {
      kzchkui::COptionSheet sheet(app, f, app.current_target);
      return shot(&sheet, path) ? 1 : 0;
    }
    if (what == "compdlg") {
      kzchkui::CCompilerOptionDlg dlg(app, f);
      kzui::push_modal_hook([&](QDialog* d) {
        viewopt::settle();
        shot(d, path);
        d->reject();
      });
      dlg.do_modal();
      return 1;
    }
    if (what == "custom") {
      // Both pages: the editor page beside FILE as FILE-editor.png.
      kzchkui::CCustomSheet sheet(app, f);
      if (!shot(&sheet, path)) return 0;
      sheet.set_active_page(1);
      std::string second = path;
      const size_t dot = second.rfind(".png");
      second.insert(dot == std::string::npos ? second.size() : dot, "-editor");
      return shot(&sheet, second) ? 1 : 0;
    }
    kzchkui::CIncludeEnvDlg dlg(app, f, app.current_target);
    kzui::push_modal_hook([&](QDialog* d) {
      viewopt::settle();
      shot(d, path);
      d->reject();
    });
    dlg.do_modal();
    return 1;
  }

  if (v == "optsheet" || v == "compdlg" || v == "filemenu") {
    const bool menu = v == "filemenu";
    const size_t at = menu ? 3 : 2;
    if (w.size() < at + 1) return std::printf("! %s needs ok or cancel\n", v.c_str()), 0;
    const bool ok = w[at] == "ok";
    std::vector<Setting> set;
    std::vector<std::string> rest;
    settings(w, at + 1, set, rest);
    const bool member = !rest.empty() && rest[0] == "member";
    const uint32_t menu_id = menu ? static_cast<uint32_t>(std::atoi(w[2].c_str())) : 0;
    const bool sheet = menu ? menu_id == 32802 : v == "optsheet";
    kzui::push_modal_hook([&, ok, sheet](QDialog* d) {
      // Words without a page go to the page the dialog opened on.
      const int first = sheet ? static_cast<kzchkui::COptionSheet*>(d)->active_index()
                              : static_cast<kzchkui::CCompilerOptionDlg*>(d)->tabs()->currentIndex();
      for (const Setting& s : set) {
        QWidget* page = nullptr;
        if (sheet) {
          auto* os = static_cast<kzchkui::COptionSheet*>(d);
          const int t = s.page >= 0 ? s.page : first;
          os->set_active_page(t);
          page = os->family_page(t);
        } else {
          auto* cd = static_cast<kzchkui::CCompilerOptionDlg*>(d);
          cd->tabs()->setCurrentIndex(s.page >= 0 ? s.page : first);
          page = cd->tabs()->currentWidget();
        }
        if (!set_control(page, s)) std::printf("! no control %s\n", s.key.c_str());
      }
      // What the first page's lists show.
      QWidget* shown = sheet ? static_cast<QWidget*>(static_cast<kzchkui::COptionSheet*>(d)->family_page(first))
                             : static_cast<kzchkui::CCompilerOptionDlg*>(d)->tabs()->widget(first);
      if (shown)
        for (QWidget* c : shown->findChildren<QWidget*>())
          if (auto* l = dynamic_cast<kzchkui::CKeyList*>(c))
            for (int i = 0; i < l->list()->count(); ++i)
              std::printf("shown %s %s\n", l->objectName().toStdString().c_str(),
                          viewopt::q(l->list()->item(i)->text().toStdString()).c_str());
      answer(d, ok);
    });
    if (menu) {
      // The page's menu opens; once it shows, its item is chosen.
      kzchkui::CPrjFrame* pf = f->project_frame();
      if (!pf || !pf->source()) return std::printf("! no project page\n"), 0;
      // The menu is found once it shows (the next passes of its own loop).
      auto choose = std::make_shared<std::function<void(int)>>();
      *choose = [menu_id, pf, choose](int passes) {
        QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
          for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(t); m && m->isVisible()) popup = m;
        if (!popup) {
          if (passes > 0) QTimer::singleShot(0, pf, [choose, passes] { (*choose)(passes - 1); });
          return;
        }
        for (QAction* a : popup->actions())
          if (a->text() == kzchkui::T(static_cast<int>(menu_id))) {
            std::printf("item %u enabled %d\n", menu_id, a->isEnabled() ? 1 : 0);
            if (!a->isEnabled()) break;
            // Chosen as a person does: the item made current, then Return.
            popup->setActiveAction(a);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(popup, &press);
            return;
          }
        popup->close();
      };
      QTimer::singleShot(0, pf, [choose] { (*choose)(1000); });
      pf->source()->RunMenu({32803, 32809, 0, 32802, 32808, 32904}, pf->source()->mapToGlobal(QPoint(10, 10)));
      viewopt::settle();
      kzui::drop_last_modal_hook();
      std::printf("done\n");
      return 1;
    }
    std::vector<std::string> wrote;
    int r;
    if (member) {
      kzchkui::CPrjFrame* pf = f->project_frame();
      r = kzchkui::RunMemberOptions(app, sheet ? 32802 : 32808, f, [&app, pf] {
        app.members.SaveFileLists(app);
        if (pf && pf->source()) pf->source()->LoadFiles();
      }, &wrote);
    } else {
      r = sheet ? kzchkui::RunCheckerOptions(app, f, &wrote) : kzchkui::RunCompilerOptions(app, f, &wrote);
    }
    print_wrote(r, wrote);
    return 1;
  }

  if (v == "custom") {
    if (w.size() < 6) return std::printf("! custom needs edit|log|msg FACE SIZE ok|cancel\n"), 0;
    const std::string what = w[2] == "edit" ? "Edit" : w[2] == "log" ? "Log" : "Msg";
    const bool ok = w[5] == "ok";
    const std::string lang = app.japanese_resources ? "JF" : "EF";
    std::vector<Setting> set{{-1, lang + "Name" + what, w[3]}, {-1, lang + "Size" + what, w[4]}};
    std::vector<std::string> rest;
    settings(w, 6, set, rest);
    const bool ufun_browse = std::find(rest.begin(), rest.end(), "ufunbrowse") != rest.end();
    kzui::push_modal_hook([&, ok, ufun_browse](QDialog* d) {
      auto* cs = static_cast<kzchkui::CCustomSheet*>(d);
      for (const Setting& s : set) {
        // Font keys on the first page, the others on the editor page.
        const bool font = s.key.size() > 2 && (s.key.compare(2, 4, "Name") == 0 || s.key.compare(2, 4, "Size") == 0);
        cs->set_active_page(font ? 0 : 1);
        if (!set_control(font ? cs->font_page() : cs->editor_page(), s)) std::printf("! no control %s\n", s.key.c_str());
      }
      // The user function file's Browse (the next queued file answer).
      if (ufun_browse) {
        cs->set_active_page(1);
        if (auto* b = cs->editor_page()->findChild<QPushButton*>("UFunFileBrowse")) b->click();
        if (auto* e = cs->editor_page()->findChild<QLineEdit*>("UFunFile"))
          std::printf("ufunfile %s\n", viewopt::q(e->text().toStdString()).c_str());
      }
      answer(d, ok);
    });
    kzchkui::CustomTargets t;
    t.log_list = f->log_list();
    t.message_list = static_cast<QWidget*>(f->GetMessageFrame());
    t.trace = [](const char* what) {
      if (std::string(what) == "recalc") std::printf("recalc log\n");
      else std::printf("message 2037 %s\n", viewopt::q(what).c_str());
    };
    std::printf("result %d\n", kzchkui::RunCustomize(app, f, t));
    return 1;
  }

  // incenv
  if (w.size() < 3) return std::printf("! incenv needs a family\n"), 0;
  const int target = std::atoi(w[2].c_str());
  std::vector<Setting> set;
  std::vector<std::string> rest;
  settings(w, 3, set, rest);
  bool ok = true;
  kzui::ScriptedCommonDialogs folders;
  std::vector<std::pair<std::string, std::string>> clicks;  // button, folder
  for (size_t i = 0; i < rest.size(); ++i) {
    if ((rest[i] == "browse" || rest[i] == "add") && i + 1 < rest.size()) {
      clicks.push_back({rest[i] == "browse" ? "CompInsDirBrowse" : "IncAdd", rest[i + 1]});
      ++i;
    } else if (rest[i] == "cancel") {
      ok = false;
    }
  }
  kzui::push_modal_hook([&, target, ok](QDialog* d) {
    auto* dlg = static_cast<kzchkui::CIncludeEnvDlg*>(d);
    dlg->tabs()->setCurrentIndex(target);
    QWidget* page = dlg->tabs()->currentWidget();
    for (const Setting& s : set)
      if (!set_control(page, s)) std::printf("! no control %s\n", s.key.c_str());
    for (const auto& [button, folder] : clicks) {
      folders.folders.push_back(QString::fromStdString(folder));
      if (auto* b = page->findChild<QPushButton*>(QString::fromStdString(button))) b->click();
    }
    // What the page shows, then the folders it keeps.
    std::printf("shown folder %s family %s\n",
                viewopt::q(page->findChild<QLineEdit*>("CompInsDir")->text().toStdString()).c_str(),
                viewopt::q(page->findChild<QLineEdit*>("FamilyInclude")->text().toStdString()).c_str());
    if (auto* l = page->findChild<QListWidget*>("IncList"))
      for (int i = 0; i < l->count(); ++i) std::printf("shown include %s\n", viewopt::q(l->item(i)->text().toStdString()).c_str());
    const std::vector<std::string> inc = dlg->Includes(target);
    for (size_t i = 0; i < inc.size(); ++i) std::printf("include %d %zu %s\n", target, i, viewopt::q(inc[i]).c_str());
    answer(d, ok);
  });
  std::printf("result %d\n", kzchkui::RunIncludeEnv(app, f));
  return 1;
}

}  // namespace chkprobe
