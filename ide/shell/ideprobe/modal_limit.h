// The modal limit (modal_limit.cpp): a modal dialog that no step answers is
// closed after the limit and named.
#pragma once

#include <QObject>

#include <string>

namespace ideprobe {

class ModalLimit : public QObject {
 public:
  // limit_ms <= 0: no limit.
  explicit ModalLimit(int limit_ms);
  ~ModalLimit() override;
  // The dialogs closed for the limit since the last call ("dialog ID
  // "TITLE"", comma-separated); empty when none was.
  std::string take_closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int limit_ms_;
  std::string closed_;
};

}  // namespace ideprobe
