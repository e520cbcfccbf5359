// The debugger core's user interface on platform/ui.
#include "kzdbg/core_ui_qt.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolBar>
#include <QWidget>

#include "kzdbg/console_input.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/value_field.h"
#include "kzui/dispatcher.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "kzui/strings.h"
#include "kzui/thread.h"

namespace {

// The input terminal's texts in the core's tables (dialog 2249).
constexpr uint32_t kStrConsoleCaption = 2249, kStrConsolePrompt = 3531, kStrConsoleAscii = 3532,
                   kStrConsoleBinary = 3535, kStrConsoleEnter = 3538;
constexpr int kConsoleTextMax = 2048;

uint32_t boxType(DebBoxButtons buttons) {
  switch (buttons) {
    case kBoxOkCancel: return kzui::kMbOkCancel;
    case kBoxYesNoCancel: return kzui::kMbYesNoCancel | kzui::kMbIconQuestion;
    case kBoxYesNo: return kzui::kMbYesNo | kzui::kMbIconQuestion;
    default: return kzui::kMbOk | kzui::kMbIconExclamation;
  }
}

int cancelAnswer(DebBoxButtons buttons) {
  switch (buttons) {
    case kBoxOk: return kAnswerOk;
    case kBoxOkCancel: return kAnswerCancel;
    case kBoxYesNo: return kAnswerNo;
    default: return kAnswerCancel;
  }
}

}  // namespace

QtCoreUi::QtCoreUi(CommandWindow commandWindow) : commandWindow_(std::move(commandWindow)) {}

QtCoreUi::~QtCoreUi() { delete progress_; }

bool QtCoreUi::onUiThread(const std::function<void()>& f) {
  if (kzui::on_ui_thread()) {
    f();
    return true;
  }
  return kzui::UiDispatcher::instance().invoke_blocking(f) == kzui::UiDispatcher::Result::done;
}

void QtCoreUi::statusPane(int32_t index, const std::string& text) {
  onUiThread([&] {
    if (kzui::MainFrame* f = kzui::main_frame(); f && index >= 0 && index < f->pane_count())
      f->set_pane_text(index, QString::fromUtf8(text.c_str()));
  });
}

void QtCoreUi::debugBars(bool enabled) {
  onUiThread([&] {
    kzui::MainFrame* f = kzui::main_frame();
    if (!f) return;
    for (uint32_t id : {0xE822u, 0xE823u}) {
      if (QWidget* bar = f->toolbar(id)) bar->setEnabled(enabled);
      else if (QWidget* dock = f->dock(id)) dock->setEnabled(enabled);
    }
  });
}

bool QtCoreUi::hasMainWindow() { return QApplication::instance() != nullptr; }

int QtCoreUi::commandLine(const std::string& text) {
  int answer = 0;
  if (commandWindow_) onUiThread([&] { answer = commandWindow_(text, true); });
  return answer;
}

int QtCoreUi::commandText(const std::string& text) {
  int answer = 0;
  if (commandWindow_) onUiThread([&] { answer = commandWindow_(text, false); });
  return answer;
}

void QtCoreUi::echoLine(const std::string&) {}

int QtCoreUi::fileDialog(bool save, int fileKind, std::string* folder, std::string* name) {
  kzui::FileDialogRequest request;
  request.open = !save;
  request.folder = QString::fromUtf8(folder->c_str());
  if (fileKind == kFileCoverage) {
    request.filter = "Coverage file (*.cov)|*.cov|All files (*.*)|*.*||";
    request.default_ext = "cov";
  } else {
    request.filter = "All files (*.*)|*.*||";
  }
  kzui::FileDialogResult result;
  if (!onUiThread([&] { result = kzui::common_dialogs().choose_file(nullptr, request); }) || !result.ok ||
      result.paths.isEmpty())
    return kAnswerCancel;
  const std::string path = result.paths.front().toStdString();
  *name = path;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) *folder = path.substr(0, slash);
  return kAnswerOk;
}

int QtCoreUi::messageBox(const std::string& text, DebBoxButtons buttons, uint32_t helpId) {
  int answer = cancelAnswer(buttons);
  onUiThread([&] {
    answer = kzui::message_box(QString::fromUtf8(text.c_str()), QString(), boxType(buttons), nullptr, helpId);
  });
  return answer;
}

void QtCoreUi::progressOpen(const std::string& abortCaption) {
  onUiThread([&] {
    if (!progress_) progress_ = new QProgressDialog();
    progress_->setCancelButtonText(QString::fromUtf8(abortCaption.c_str()));
    progress_->setMinimumDuration(0);
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    progress_->setRange(0, 10);
    progress_->setValue(0);
    progress_->show();
  });
}

void QtCoreUi::progressRange(uint32_t low, uint32_t high) {
  onUiThread([&] {
    if (progress_) progress_->setRange(static_cast<int>(low), static_cast<int>(high));
  });
}

void QtCoreUi::progressPosition(uint32_t position) {
  onUiThread([&] {
    if (progress_) progress_->setValue(static_cast<int>(position));
    QCoreApplication::processEvents();
  });
}

void QtCoreUi::progressHeading(const std::string& text) {
  onUiThread([&] {
    if (progress_) progress_->setWindowTitle(QString::fromUtf8(text.c_str()));
  });
}

void QtCoreUi::progressText(const std::string& text) {
  onUiThread([&] {
    if (progress_) progress_->setLabelText(QString::fromUtf8(text.c_str()));
  });
}

void QtCoreUi::progressClose() {
  onUiThread([&] {
    delete progress_;
    progress_ = nullptr;
  });
}

bool QtCoreUi::progressAbortPressed() {
  bool pressed = false;
  onUiThread([&] {
    QCoreApplication::processEvents();
    pressed = progress_ && progress_->wasCanceled();
  });
  return pressed;
}

bool QtCoreUi::consoleInput(bool binary, ConsoleEntry* entry) {
  bool ok = false;
  onUiThread([&] {
    auto text = [](uint32_t id) { return QString::fromUtf8(CoreString(id).c_str()); };
    QDialog dialog;
    dialog.setWindowTitle(text(kStrConsoleCaption));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(text(kStrConsolePrompt), &dialog));
    auto* ascii = new QLineEdit(&dialog);
    auto* binaryEdit = new QLineEdit(&dialog);
    ascii->setObjectName("ascii");
    binaryEdit->setObjectName("binary");
    ascii->setMaxLength(kConsoleTextMax);
    binaryEdit->setMaxLength(kConsoleTextMax);
    ascii->setMinimumWidth(ascii->fontMetrics().averageCharWidth() * 32);
    // The input entered before and not taken yet, under its field.
    auto* pendingAscii = new QLabel(QString::fromUtf8(ConsolePendingText().c_str()), &dialog);
    auto* pendingBinary = new QLabel(QString::fromUtf8(ConsolePendingValuesText().c_str()), &dialog);
    pendingAscii->setObjectName("pendingAscii");
    pendingBinary->setObjectName("pendingBinary");
    for (QLabel* pending : {pendingAscii, pendingBinary}) {
      pending->setTextFormat(Qt::PlainText);
      pending->setWordWrap(true);
      pending->setMinimumHeight(pending->fontMetrics().height());
    }
    form->addRow(text(kStrConsoleAscii), ascii);
    form->addRow(QString(), pendingAscii);
    form->addRow(text(kStrConsoleBinary), binaryEdit);
    form->addRow(QString(), pendingBinary);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* input = buttons->addButton(text(kStrConsoleEnter), QDialogButtonBox::AcceptRole);
    buttons->addButton(kzui::framework_string(kzui::kStrCancel), QDialogButtonBox::RejectRole);
    input->setDefault(true);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Only the field of the request is open.
    ascii->setEnabled(!binary);
    binaryEdit->setEnabled(binary);
    QLineEdit* open = binary ? binaryEdit : ascii;
    open->setFocus();
    open->selectAll();
    for (;;) {
      if (dialog.exec() != QDialog::Accepted) return;
      ConsoleEntry got;
      got.ascii = ascii->text().toStdString();
      if (binary && ConsoleParseValues(binaryEdit->text().toStdString(), &got.values) != 0) {
        ErrorsShow();  // empty or not a value list: the dialog stays
        binaryEdit->setFocus();
        binaryEdit->selectAll();
        continue;
      }
      *entry = std::move(got);
      ok = true;
      return;
    }
  });
  return ok;
}
