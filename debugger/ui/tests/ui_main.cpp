// The GUI tests run inside one application object, offscreen, in the
// Japanese interface.
#include <QApplication>

#include <gtest/gtest.h>

#include "kzui/strings.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The windows' captions as written (the English ones are walked through
  // the IDE's tests in English).
  kzui::set_ui_language_override(kzui::Language::japanese);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
