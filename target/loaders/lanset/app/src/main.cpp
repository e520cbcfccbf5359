// bin/lanset: reads and sets an emulator's MAC kind, IP address, port and
// subnet mask. "-e" (any case) forces the English texts.
#include <QApplication>
#include <QMessageBox>

#include <cstring>
#include <strings.h>

#include "kzcomm/trans.h"
#include "kzlanset/lanset_window.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kzcomm::TransSetPolicy(kzcomm::LansetPolicy());
  const bool english = (argc > 1 && strcasecmp(argv[1], "-e") == 0) || kzsys::primary_language(kzsys::user_language_id()) != kzsys::primary_language(kzsys::kLangJapanese);
  app.setProperty("kzHelpFilePath", QString::fromStdString(kzlanset::LansetHelpFile(kzsys::program_path(), english)));
  kzlanset::LansetTexts texts;
  const std::string root = kzsys::tool_root();
  if (english && !texts.LoadEnglish(root + "lib/strings/lanset.en.txt"))
    QMessageBox::warning(nullptr, QString(), texts.Text(8008));
  auto message = [](int id, const QString& text) {
    if (id == 8005)
      QMessageBox::information(nullptr, QString(), text);
    else
      QMessageBox::warning(nullptr, QString(), text);
  };
  kzlanset::LansetWindow window(texts, root + "lib", root + "bin/usbxfer.so", message);
  if (!window.LoadModels()) return 0;
  window.show();
  const int r = app.exec();
  kzcomm::TransCloseDevice();
  return r;
}
