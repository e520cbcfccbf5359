// The shell's dialogs: the key definition list.
#include "kzshell/dialogs.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kzshell/frame.h"
#include "kzshell/keys.h"
#include "kzshell/localise.h"
#include "kzshell/shell.h"
#include "kzui/dialog.h"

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
    const std::string list = key_list_text(app_.keys(), app_.customise(), app_.english(), all_,
                                           [this](int32_t id) { return app_.text(static_cast<uint32_t>(id)); });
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
