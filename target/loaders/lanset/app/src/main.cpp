// bin/lanset: reads and sets an emulator's MAC kind, IP address, port and
// subnet mask. "-e" (any case) forces the English texts.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <strings.h>

#include "kzcomm/trans.h"
#include "kzlanset/lanset_window.h"
#include "kzsys/cmdline.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"

int main(int argc, char** argv) {
  if (kzsys::AnswerHelp(argc, argv, "usage: lanset [-e]\n  reads and sets an emulator's network addresses; -e: English texts\n"))
    return 0;
  QApplication app(argc, argv);
  kzcomm::TransSetPolicy(kzcomm::LansetPolicy());
  const bool english = (argc > 1 && strcasecmp(argv[1], "-e") == 0) || kzsys::primary_language(kzsys::user_language_id()) != kzsys::primary_language(kzsys::kLangJapanese);
  app.setProperty("kzHelpFilePath", QString::fromStdString(kzlanset::LansetHelpFile(kzsys::program_path(), english)));
  bool started = false;
  kzlanset::LansetTexts texts;
  const std::string root = kzsys::tool_root();
  if (english && !texts.LoadEnglish(root + "lib/strings/lanset.en.txt"))
    QMessageBox::warning(nullptr, QString(), texts.Text(8008));
  auto message = [&window_shown = started](int id, const QString& text) {
    // Until the window is shown a message ends the start: on standard
    // error too.
    if (!window_shown) std::fprintf(stderr, "lanset: %s\n", text.simplified().toUtf8().constData());
    if (id == 8005)
      QMessageBox::information(nullptr, QString(), text);
    else
      QMessageBox::warning(nullptr, QString(), text);
  };
  kzlanset::LansetWindow window(texts, root + "lib", root + "bin/usbxfer.so", message);
  // A start that fails has said why (on standard error too).
  if (!window.LoadModels()) return 1;
  started = true;
  window.show();
  const int r = app.exec();
  kzcomm::TransCloseDevice();
  return r;
}
