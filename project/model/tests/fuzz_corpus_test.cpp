// The project model's fuzz corpus, replayed: every project, workspace and
// option data file in it opens or is refused, and closes, without a fault;
// the sound ones open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kzsys/files.h"
#include "model_fuzz_entry.h"

namespace kzprj {
namespace {

TEST(ModelCorpus, EveryInputOpensOrIsRefused) {
  const struct {
    const char* folder;
    fuzz::Input kind;
  } kinds[] = {{"prj", fuzz::Input::project}, {"wsp", fuzz::Input::workspace}, {"dat", fuzz::Input::option_data}};
  int files = 0;
  for (const auto& k : kinds) {
    for (const auto& e : std::filesystem::directory_iterator(std::string(KZ_PRJMODEL_CORPUS) + "/" + k.folder)) {
      std::string content;
      ASSERT_TRUE(kzsys::read_file(e.path().string(), content)) << e.path();
      const int opened = fuzz::ModelFuzzOne(k.kind, reinterpret_cast<const uint8_t*>(content.data()), content.size());
      if (e.path().filename() == "sound") {
        EXPECT_EQ(opened, 1) << e.path();
      }
      ++files;
    }
    // The sound file of the process's own workspace opens as well.
    const std::string own = fuzz::TemplateText(k.kind);
    EXPECT_EQ(fuzz::ModelFuzzOne(k.kind, reinterpret_cast<const uint8_t*>(own.data()), own.size()), 1) << k.folder;
  }
  EXPECT_GE(files, 9);
}

}  // namespace
}  // namespace kzprj
