// The debug device's dialogs 10100-10105 on the UI framework: an Asker whose
// questions are modal dialogs.
//   kzcomm::Asker* CommDlgAsker()          the dialogs' Asker (process-wide)
#include "dialogs.h"

#define COMMDLG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace kzcommdlg;

class DialogAsker : public kzcomm::Asker {
 public:
  bool AskTwoValues(uint32_t& first, uint32_t& second) override {
    TwoValues t(first, second);
    t.d.exec();
    // Both values count whichever button ends it.
    uint64_t v = 0;
    first = kzcomm::ParseDialogNumber(t.first->text().toStdString(), 0xFFFFFFFFu, v) ? uint32_t(v) : 0;
    second = kzcomm::ParseDialogNumber(t.second->text().toStdString(), 0xFFFFFFFFu, v) ? uint32_t(v) : 0;
    return true;
  }
  bool AskStatus(StatusAnswer& answer) override {
    Status s(answer);
    if (s.d.exec() != QDialog::Accepted) return false;
    answer = s.answer;
    return true;
  }
  bool AskEntry(uint32_t index, uint32_t count, EntryAnswer& answer) override {
    Entry e(index, count);
    if (e.d.exec() != QDialog::Accepted) return false;
    answer = e.answer;
    return true;
  }
  bool AskTraceCount(uint32_t& count, uint32_t& kind) override {
    TraceCount t;
    if (t.d.exec() != QDialog::Accepted) return false;
    count = t.n;
    kind = t.k;
    return true;
  }
  bool AskTraceValue(uint32_t index, uint32_t count, uint32_t& value) override {
    TraceValue t(index, count, value);
    if (t.d.exec() != QDialog::Accepted) return false;
    value = t.v;
    return true;
  }
  bool AskMeasurement(int32_t& value) override {
    Measurement m(value);
    if (m.d.exec() != QDialog::Accepted) return false;
    value = m.v;
    return true;
  }
};

}  // namespace

COMMDLG_EXPORT kzcomm::Asker* CommDlgAsker() {
  static DialogAsker asker;
  return &asker;
}
