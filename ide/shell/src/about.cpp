// The About box: dialog 1200 with the picture 1400 and the report in the
// read-only text 1401 (Part of the version texts).
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "kzshell/frame.h"
#include "kzshell/dialogs.h"
#include "kzshell/shell.h"
#include "kzui/dialog.h"

namespace kzshell {

namespace {

class AboutDialog : public kzui::Dialog {
 public:
  AboutDialog(ShellApp& app, int option, QWidget* parent) : kzui::Dialog(parent), app_(app), option_(option) {}

 protected:
  void build() override {
    setWindowTitle(QString::fromUtf8(app_.english() ? "Version information" : "ﾊﾞｰｼﾞｮﾝ情報"));
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    kzui::set_control_id(picture, 1400);
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed("Monospace");
    fixed.setStyleHint(QFont::TypeWriter);
    text->setFont(fixed);
    kzui::set_control_id(text, 1401);
    QStringList lines;
    for (const std::string& l : app_.about_report(option_)) lines << QString::fromUtf8(l.c_str());
    text->setPlainText(lines.join('\n'));
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_button());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(560, 420);
  }

 private:
  ShellApp& app_;
  int option_;
};

}  // namespace

int ShellApp::show_about(int option) {
  AboutDialog dialog(*this, option, frame_.get());
  return dialog.do_modal();
}

int ShellApp::run_about(int option) {
  AboutDialog dialog(*this, option, frame_.get());
  return run_shell_dialog(&dialog, 1200);
}

}  // namespace kzshell
