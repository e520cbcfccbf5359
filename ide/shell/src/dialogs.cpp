// The shell's dialogs: the key definition list.
#include "kzshell/dialogs.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <vector>

#include "kzshell/frame.h"
#include "kzshell/keys.h"
#include "kzshell/localise.h"
#include "kzshell/shell.h"
#include "kzui/dialog.h"
#include "kzui/strings.h"

namespace kzshell {

namespace {

DialogRunner& runner() {
  static DialogRunner r;
  return r;
}

class KeyListDialog : public kzui::Dialog {
 public:
  KeyListDialog(ShellApp& app, bool all, QWidget* parent) : kzui::Dialog(parent), app_(app), all_(all) {}

 protected:
  void build() override {
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    kzui::set_control_id(text, 1564);
    // A module's command (the debugger's F5, for one) is explained by the
    // string of its id in the module's own table when the shell has none.
    std::vector<kzui::ModuleStrings> tables;
    for (int slot = 0; slot < app_.count(); ++slot) {
      std::string path, version, product, internal;
      if (!app_.module_info(slot, path, version, product, internal)) continue;
      tables.emplace_back(std::filesystem::path(path).stem().string());
      std::string error;
      if (!tables.back().load("", &error)) tables.pop_back();
    }
    const kzui::Language language = app_.english() ? kzui::Language::english : kzui::Language::japanese;
    const std::string list = key_list_text(app_.keys(), app_.customise(), app_.english(), all_, [&](int32_t id) {
      std::string text = app_.text(static_cast<uint32_t>(id));
      for (const kzui::ModuleStrings& t : tables)
        if (text.empty()) text = t.table(language).text(static_cast<uint32_t>(id)).toStdString();
      return text;
    });
    text->setPlainText(QString::fromUtf8(list.c_str()).replace("\r\n", "\n"));
    auto* close = cancel_button();
    close->setText("Close");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text, 1);
    layout->addLayout(buttons);
    localise_dialog(this, 1331, app_.english(), false);
    text->setFont(fixed_font(app_.english()));
    resize(520, 400);
  }

 private:
  ShellApp& app_;
  bool all_;
};

}  // namespace

void set_dialog_runner(DialogRunner r) { runner() = std::move(r); }

int run_shell_dialog(QDialog* dialog, int id) {
  kzui::set_control_id(dialog, id);
  if (runner()) return runner()(dialog, id);
  if (auto* d = dynamic_cast<kzui::Dialog*>(dialog)) return d->do_modal();
  return kzui::run_modal(dialog);
}

int show_key_list(ShellApp& app, bool all) {
  KeyListDialog dialog(app, all, app.frame());
  return run_shell_dialog(&dialog, 1331);
}

}  // namespace kzshell
