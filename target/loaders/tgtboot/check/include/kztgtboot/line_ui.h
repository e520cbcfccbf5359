// The check's user interface as text lines, for hosts without windows:
// "window ID "TEXT"", "progress P", "close ID", "ask ID yes|no",
// "message ID "TEXT"". It never aborts unless told before which line or
// block of the first load the abort button counts as pressed.
#pragma once

#include <cstdio>
#include <string>

#include "kztgtboot/loads.h"

namespace kztgtboot {

class LineBootUi : public BootUi {
 public:
  explicit LineBootUi(std::FILE* out) : out_(out) {}
  // The abort button pressed before line or block n (counted from 1) of
  // the first load, and the answer to the question.
  void AbortAt(long n, bool yes) { abortAt_ = n, abortYes_ = yes; }

  void openProgress(const std::string& text) override;
  void setProgress(int percent) override;
  bool abortPressed() override;
  bool askAbort(const std::string& question) override;
  void closeProgress() override;
  void openWait(const std::string& text) override;
  void closeWait() override;
  void loadFinished(const std::string& text) override;
  void message(int id, const std::string& text) override;

 private:
  std::FILE* out_;
  long abortAt_ = 0;
  bool abortYes_ = false;
  long polls_ = 0;
  int loads_ = 0;
  bool progressOpen_ = false, waitOpen_ = false;
};

}  // namespace kztgtboot
