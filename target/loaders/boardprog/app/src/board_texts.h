// boardprog's texts: lib/strings/boardprog.ja.txt or .en.txt.
#pragma once

#include <map>
#include <string>

#include "kzsys/files.h"
#include "kzsys/string_table.h"

namespace kzboardprog {

inline std::map<int, std::string> LoadBoardTexts(const std::string& folder, bool japanese) {
  std::map<int, std::string> texts;
  std::string data;
  const std::string path = folder + "/boardprog." + (japanese ? "ja" : "en") + ".txt";
  if (!kzsys::read_file(path, data)) return texts;
  kzsys::parse_string_table(
      data, path,
      [&](uint32_t id, std::string text) {
        // "\n" in a table text stands for a line break.
        for (size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
        return texts.emplace(int(id), text).second;
      },
      nullptr);
  return texts;
}

}  // namespace kzboardprog
