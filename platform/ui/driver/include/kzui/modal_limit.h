// The modal limit of the GUI test aids: a modal dialog that no step of the
// script answers is closed after the limit, named on standard error with the
// aid's name, and kept for the aid to fail the script line that showed it.
#pragma once

#include <QObject>

#include <string>

namespace kzui {

class ModalLimit : public QObject {
 public:
  // limit_ms <= 0: no limit; aid names the aid in the message.
  ModalLimit(const char* aid, int limit_ms);
  ~ModalLimit() override;
  // The dialogs closed for the limit since the last call ("dialog ID
  // "TITLE"", comma-separated); empty when none was.
  std::string take_closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const char* aid_;
  int limit_ms_;
  std::string closed_;
};

}  // namespace kzui
