// The check's user interface as text lines.
#include "kztgtboot/line_ui.h"

namespace kztgtboot {
namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out + "\"";
}

}  // namespace

void LineBootUi::openProgress(const std::string& text) {
  // A progress window of a load (not the closing 100 % of 11203) counts
  // the loads for AbortAt.
  if (text.find('\n') != std::string::npos) ++loads_, polls_ = 0;
  progressOpen_ = true;
  std::fprintf(out_, "window 13003 %s\n", Quoted(text).c_str());
}
void LineBootUi::setProgress(int percent) {
  if (percent > 100) percent = 100;
  std::fprintf(out_, "progress %d\n", percent);
}
bool LineBootUi::abortPressed() {
  if (loads_ != 1 || abortAt_ <= 0) return false;
  return ++polls_ == abortAt_;
}
bool LineBootUi::askAbort(const std::string& question) {
  (void)question;
  std::fprintf(out_, "ask 11201 %s\n", abortYes_ ? "yes" : "no");
  return abortYes_;
}
void LineBootUi::closeProgress() {
  if (progressOpen_) std::fprintf(out_, "close 13003\n");
  progressOpen_ = false;
}
void LineBootUi::openWait(const std::string& text) {
  waitOpen_ = true;
  std::fprintf(out_, "window 13004 %s\n", Quoted(text).c_str());
}
void LineBootUi::closeWait() {
  if (waitOpen_) std::fprintf(out_, "close 13004\n");
  waitOpen_ = false;
}
void LineBootUi::loadFinished(const std::string& text) {
  std::fprintf(out_, "window 13002 %s\nclose 13002\n", Quoted(text).c_str());
}
void LineBootUi::message(int id, const std::string& text) {
  std::fprintf(out_, "message %d %s\n", id, Quoted(text).c_str());
}

}  // namespace kztgtboot
