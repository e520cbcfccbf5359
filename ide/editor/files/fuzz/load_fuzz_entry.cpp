/*
 * Writes one fuzzer input to a file in a temporary folder and drives FileIo over it with six file
 * types and two language ids. Each attempt starts with a fresh document; what loads is saved, and
 * the saved file is given to a second load with the type the first one settled on. QuietHost
 * answers in place of the control, so no dialog can block the run.
 */
#include "load_fuzz_entry.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kzedfiles/files.h"
#include "kzedtext/document.h"
#include "kzsys/files.h"

namespace {

using kzedfiles::IllegalAnswer;

class QuietHost : public kzedfiles::FileHost {
 public:
  explicit QuietHost(IllegalAnswer a) : answer_(a) {}
  void ShowMessage(int, const std::string&, kzedtext::MessageIcon) override {}
  IllegalAnswer AskIllegalChar(uint8_t, const std::string&) override { return answer_; }
  // Ticks both boxes, so a converted load locks neither editing nor overwriting.
  bool AskConversion(bool* edit, bool* overwrite) override {
    *edit = *overwrite = true;
    return true;
  }
  void BackupCreated(const std::string&) override {}
  void Changed() override {}

 private:
  IllegalAnswer answer_;
};

}  // namespace

int edfilesLoadFuzzOne(const uint8_t* data, size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/kzedfuzzXXXXXX";
  // mkdtemp fills in the X characters in place, hence the writable string.
  if (!::mkdtemp(made.data())) return 0;
  const std::string file = made + "/input.c", saved = made + "/saved.c";
  const IllegalAnswer answers[] = {IllegalAnswer::kAbort, IllegalAnswer::kConvert, IllegalAnswer::kConvertAll};
  // An empty input has no first byte to read and takes kAbort; a first byte of 5 gives 5 % 3 = 2,
  // kConvertAll.
  const IllegalAnswer answer = answers[size ? data[0] % 3 : 0];
  int loads = 0;
  if (kzsys::write_file_atomic(file, std::string(reinterpret_cast<const char*>(data), size))) {
    for (uint16_t type = 1; type <= 6; ++type) {
      for (uint16_t language : {uint16_t(0x0411), uint16_t(0x0409)}) {
        kzedtext::EditDocument doc;
        QuietHost host(answer);
        kzedfiles::FileIo io(doc, host, language);
        bool read_only = false;
        if (!io.Load(file, type, false, &read_only)) continue;
        ++loads;
        const uint16_t kept = io.state().file_type;
        if (!io.Save(saved, kept)) continue;
        kzedtext::EditDocument again;
        kzedfiles::FileIo back(again, host, language);
        if (back.Load(saved, kept, false, &read_only)) ++loads;
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(made, ec);
  return loads;
}
