// Symbol listing of the pre-linker: reads each object's header, section,
// reference and definition records with the object-format library and turns
// them into listing lines; parses such lines back.
#include "kzprelink/listing.h"

#include <memory>
#include <string>

#include "kvomf/omf.h"
#include "lines.h"

namespace kzprelink {

namespace {

// Letter of a section definition: absolute, common, initialised data,
// uninitialised data or text.
char section_letter(const OmfSectionDef& s) {
  if (s.link == 15) return 'A';
  if (s.link == 1) return 'C';
  if (s.type != 0) return s.init == 1 ? 'D' : 'N';
  return 'T';
}

// Maps a library result to the listing's failure for this object.
[[noreturn]] void fail(int rc, const std::string& path) {
  if (rc == OMF_ERR_MEMORY) throw ListingError{9001, ""};
  if (rc == OMF_ERR_MALFORMED || rc == OMF_ERR_CHECKSUM || rc == OMF_ERR_GENERAL)
    throw ListingError{9033, path};
  throw ListingError{9016, path};
}

// One object being read: the record order state and what the entries need.
class ObjectReader {
 public:
  ObjectReader(const std::string& path, std::vector<ListingEntry>& out) : path_(path), out_(out) {}
  ~ObjectReader() {
    omf_free_record(names_, 0x82);
    omf_set_generation(0);
  }

  void read(std::FILE* f) {
    bool any = false;
    for (;;) {
      const uint8_t* body = nullptr;
      int type = 0;
      uint32_t length = 0;
      int rc = omf_read_record(f, &body, &type, &length);
      if (rc == OMF_ERR_EOF) break;
      if (rc) fail(rc, path_);
      any = true;
      if (!record(f, type, body, length)) break;
    }
    if (!any) throw ListingError{9033, path_};
  }

 private:
  void add(char letter, uint32_t value, const char* name) {
    out_.push_back(ListingEntry{letter, value, name ? name : "", path_, member_, member_kind_});
  }

  void order(bool ok) const {
    if (!ok) throw ListingError{9033, path_};
  }

  // A decoded record, freed by its type code when it goes out of scope.
  template <typename T>
  struct Decoded {
    T* rec = nullptr;
    int type = 0;
    Decoded(T* r, int t) : rec(r), type(t) {}
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    ~Decoded() { omf_free_record(rec, type); }
    T* operator->() const { return rec; }
    T& operator*() const { return *rec; }
  };

  void* parse(int type, const uint8_t* body, uint32_t length) {
    void* rec = nullptr;
    int rc = omf_parse_record(type, body, length, &rec);
    if (rc || !rec) {
      omf_free_record(rec, type);
      fail(rc == OMF_ERR_MEMORY ? rc : OMF_ERR_MALFORMED, path_);
    }
    return rec;
  }

  // Handles one record; false when the object's symbols end here.
  bool record(std::FILE* f, int type, const uint8_t* body, uint32_t length) {
    switch (type) {
      case 0x80:
      case 0x81: {
        omf_free_record(parse(type, body, length), type);
        header_ = true;
        names_seen_ = module_ = unit_ = section_ = false;
        return true;
      }
      case 0x82: {
        order(header_);
        void* rec = parse(type, body, length);
        omf_free_record(names_, 0x82);
        names_ = rec;
        names_seen_ = true;
        return true;
      }
      case 0x04:
      case 0x84: {
        order(omf_get_generation() == 1 ? header_ : names_seen_);
        Decoded<OmfModuleHeader> h(static_cast<OmfModuleHeader*>(parse(type, body, length)), type);
        if (h->kind == 2) member_kind_ = 1;
        else if (h->kind == 0) member_kind_ = 2;
        else if (h->kind == 1) member_kind_ = 3;
        member_ = h->module_name ? h->module_name : "";
        add('F', 0, h->module_name);
        module_ = true;
        return true;
      }
      case 0x10:
      case 0x90: {
        order(module_);
        Decoded<OmfUnitHeader> h(static_cast<OmfUnitHeader*>(parse(type, body, length)), type);
        letters_.clear();
        unit_ = true;
        section_ = false;
        return true;
      }
      case 0x12:
      case 0x92: {
        order(unit_);
        Decoded<OmfSectionDef> s(static_cast<OmfSectionDef*>(parse(type, body, length)), type);
        letters_.push_back(section_letter(*s));
        section_ = true;
        return true;
      }
      case 0x14:
      case 0x94: {
        order(section_);
        Decoded<OmfExtRefList> l(static_cast<OmfExtRefList*>(parse(type, body, length)), type);
        for (uint32_t i = 0; i < l->count; ++i) add('U', 0, l->entries[i].name);
        return true;
      }
      case 0x16:
      case 0x96: {
        order(section_);
        Decoded<OmfExtDefList> l(static_cast<OmfExtDefList*>(parse(type, body, length)), type);
        for (uint32_t i = 0; i < l->count; ++i) {
          const OmfExtDef& d = l->entries[i];
          char letter;
          if (d.kind == 3 || d.kind == 5) letter = 'A';
          else if (d.kind == 0xFF) letter = ' ';
          else if (d.section < letters_.size()) letter = letters_[d.section];
          else throw ListingError{9033, path_};  // a definition in a section the unit lacks
          add(letter, d.value, d.name);
        }
        return true;
      }
      case 0x22: case 0x24: case 0x30: case 0x97: case 0xA2: case 0xA4: case 0xB0:
        return false;
      case 0x60:
      case 0xE0:
        // A library: its first member follows the directory.
        member_kind_ = 4;
        if (omf_seek_record(f, 0x81) != OMF_OK) return false;
        return true;
      default:
        return true;
    }
  }

  const std::string& path_;
  std::vector<ListingEntry>& out_;
  void* names_ = nullptr;
  bool header_ = false, names_seen_ = false, module_ = false, unit_ = false, section_ = false;
  std::string member_;
  int member_kind_ = 1;
  std::string letters_;
};

}  // namespace

void list_object(const std::string& path, std::vector<ListingEntry>& out) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) throw ListingError{9015, path};
  omf_set_generation(0);
  ObjectReader reader(path, out);
  reader.read(f.get());
}

std::string format_entry(const ListingEntry& e) {
  std::string line = e.object + ": ";
  if (e.member_kind != 1) line += e.member + ": ";
  char buf[32];
  if (e.letter == 'U' || e.letter == 'u')
    std::snprintf(buf, sizeof buf, "         %c ", e.letter);
  else
    std::snprintf(buf, sizeof buf, "%08x %c ", static_cast<unsigned>(e.value), e.letter);
  return line + buf + e.name + "\n";
}

bool parse_listing_line(const std::string& line, ListedLine& out) {
  out = ListedLine{};
  size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  // A ':' not followed by a blank belongs to the name (a drive letter).
  if (colon + 1 < line.size() && line[colon + 1] != ' ') {
    colon = line.find(':', colon + 1);
    if (colon == std::string::npos) return false;
  }
  out.object = line.substr(0, colon);
  size_t p = colon + 1;
  if (p < line.size() && line[p] == ' ') ++p;
  size_t next = line.find(':', p);
  if (next != std::string::npos) {
    out.member = line.substr(p, next - p);
    out.has_member = true;
    p = next + 1;
    if (p < line.size() && line[p] == ' ') ++p;
  }
  // The value up to the next blank, then blanks, the letter and one blank.
  while (p < line.size() && line[p] != ' ') ++p;
  while (p < line.size() && line[p] == ' ') ++p;
  if (p >= line.size()) return false;
  const char letter = line[p];
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return false;
  if (p + 1 >= line.size() || line[p + 1] != ' ') return false;
  out.letter = letter;
  out.name = line.substr(p + 2);
  if (!out.name.empty() && out.name[0] == '_') out.name.erase(0, 1);
  return true;
}

}  // namespace kzprelink
