// The "#log" record: the file part (one entry per file entered by name) and
// the item part (a group head when there are items, 24 bytes per item, the
// end-of-list marker and the record's final marker).
#include "kzana/flowscan.h"
#include "kzana/qdb.h"

namespace kzana {
namespace {

void put_le16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

}  // namespace

std::string write_logic_record(const LogicResult& result) {
  std::string files;
  for (const LogicFile& f : result.files) {
    size_t n = f.name.size();
    size_t length = 16 + 4 * (n / 4);
    put_le32(files, static_cast<uint32_t>(length));
    put_le16(files, f.id == 0 ? 0x10 : 0x11);
    files += static_cast<char>(f.flags);
    files += '\0';
    put_le32(files, static_cast<uint32_t>(f.id));
    std::string name = f.name;
    name.resize(length - 12, '\0');
    files += name;
  }
  put_le32(files, 0);
  put_le32(files, 0x210);

  std::string items;
  if (!result.items.empty()) {
    put_le32(items, static_cast<uint32_t>(24 * result.items.size() + 16));
    put_le16(items, 0x60);
    put_le16(items, 0);
    put_le32(items, 0);
    put_le32(items, static_cast<uint32_t>(result.items.size()));
    for (const LogicItem& it : result.items) {
      items += static_cast<char>(it.kind);
      items += '\0';
      items += static_cast<char>(it.nest);
      items += static_cast<char>(it.include_depth);
      put_le32(items, static_cast<uint32_t>(it.file_id));
      put_le32(items, static_cast<uint32_t>(it.line));
      put_le16(items, 0);
      items += static_cast<char>(it.flags);
      items += static_cast<char>(it.number);
      put_le32(items, static_cast<uint32_t>(it.start));
      put_le32(items, static_cast<uint32_t>(it.end));
    }
  }
  put_le32(items, 0);
  put_le32(items, 0x210);

  std::string record;
  size_t file_part = 16 + files.size();
  size_t item_part = 8 + items.size();
  put_le32(record, static_cast<uint32_t>(file_part + item_part + 8));
  record += "#log";
  put_le32(record, static_cast<uint32_t>(file_part - 8));
  put_le32(record, 1);
  record += files;
  put_le32(record, static_cast<uint32_t>(item_part));
  put_le32(record, 0x10);
  record += items;
  put_le32(record, 0);
  put_le32(record, 0x10000000);
  return record;
}

}  // namespace kzana
