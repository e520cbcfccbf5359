// tgtboot's string table.
#include "kztgtboot/boot_strings.h"

#include "kzsys/files.h"
#include "kzsys/string_table.h"

namespace kztgtboot {

BootStrings::BootStrings()
    : texts_{
          {11100, "QE7210"},
          {11101, "QE7310"},
          {11102, "QE7320"},
          {11103, "QE7330"},
          {11104, "QE7250-05"},
          {11105, "QE7250-01"},
          {11201, "ﾛｰﾄﾞを中断しますか？"},
          {11202, "ﾓﾆﾀﾌﾟﾛｸﾞﾗﾑをﾛｰﾄﾞしています。"},
          {11203, "しばらくお待ち下さい"},
          {11204, "ﾌﾗｯｼｭﾒﾓﾘを消去しています。"},
          {13002, "ロードの終了"},
          {13003, "モニタのロード"},
          {13004, "モニタの初期化"},
          {13011, "emlfw1.hexをロードしています"},
          {13012, "中断(&A)"},
          {13013, "モニタを初期化しています"},
          {13015, "ロードが正常に終了しました。"},
      } {}

bool BootStrings::LoadTable(const std::string& path) {
  std::string data;
  if (!kzsys::read_file(path, data)) return false;
  std::map<int, std::string> texts;
  auto add = [&](uint32_t id, const std::string& text) { return texts.emplace(int(id), text).second; };
  if (!kzsys::parse_string_table(data, path, add, nullptr)) return false;
  texts_ = std::move(texts);
  return true;
}

std::string BootStrings::Text(int id) const {
  const auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

std::string ResourceLoadFailure(const std::string& path) {
  return "Unable to load the resource file " + path + ".";
}

}  // namespace kztgtboot
