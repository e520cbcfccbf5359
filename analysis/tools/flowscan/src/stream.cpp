// The logic stream reader: the records the front end wrote, the stack of
// open files and the region state that decides each line's builder
// argument. Every length and id the stream gives is checked against the
// data, the file list and the open files.
#include <cctype>
#include <cstring>
#include <memory>

#include "builder.h"
#include "kzsys/drives.h"

namespace kzana::flow {

// Replays the front end's records over the source texts they name. StreamReader::run() decodes one
// record at a time and apply() makes it open a file, leave one, or advance the current file by a
// line, which goes to LineBuilder with an argument of 0, 1 or 2. The stack files_ gives the
// current file, while depth_ and activity_ carry the region state from one record to the next.
// Errors leave as FlowError, marked internal when the stream contradicts itself or is cut short.
void internal_error(const char* code) { throw FlowError{code, true, {}}; }

namespace {

[[noreturn]] void fatal(const std::string& text, const std::string& system = {}) {
  throw FlowError{text, false, system};
}

constexpr size_t kMaxOpenFiles = 511;

// The bytes are widened to unsigned before the shift, since a top byte of 0x80 or more shifted by
// 24 would not fit an int.
int32_t le32(const unsigned char* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}
int16_t le16(const unsigned char* p) { return static_cast<int16_t>(uint16_t{p[0]} | uint16_t{p[1]} << 8); }

// A stream name made absolute against the start folder: "/..." and "X:..."
// are kept; otherwise a leading "./" is dropped and each leading "../"
// removes a folder of the start folder.
std::string absolute_name(const std::string& start, const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return name;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return name;
  std::string folder = start;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  size_t i = 0;
  // With start "/a/b" and name "../../inc/x.h" the folder goes to "/a", then "/", and the result
  // is "/inc/x.h". Only leading parts are handled; a "../" further inside the name stays. i moves
  // only past a full match, so it cannot pass the end of name.
  for (;;) {
    if (name.compare(i, 2, "./") == 0 || name.compare(i, 2, ".\\") == 0) {
      i += 2;
    } else if (name.compare(i, 3, "../") == 0 || name.compare(i, 3, "..\\") == 0) {
      i += 3;
      size_t slash = folder.rfind('/');
      folder = slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
    } else {
      break;
    }
  }
  return (folder == "/" ? "" : folder) + "/" + name.substr(i);
}

// line and id are filled for forms 1 and 2 and name for form 2 only; otherwise they keep these
// defaults.
struct Record {
  int form = 0, code = 0;
  bool flag = false;
  int32_t line = 0;
  int32_t id = 0;
  std::string name;
};

class StreamReader {
 public:
  StreamReader(std::string_view data, const ReadSource& read_source, const FlowOptions& opts, LogicResult& out)
      : data_(data), read_source_(read_source), opts_(opts), out_(out), builder_(out.items, opts.item_listing) {
    activity_.reserve(512);
    // The bottom entry has both bits set, so a region opened at the outermost level counts as
    // active. It is never popped.
    activity_.push_back(3);
  }

  void run() {
    if (data_.size() < 4 || data_.compare(0, 4, "##pl") != 0) fatal("invalid input-file format");
    size_t end = data_.size();
    if (end > 4 && data_[end - 1] == '\n') --end;
    size_t pos = 4;
    while (pos < end) {
      Record r = decode(pos, end);
      // Listed before it is applied, so a record that makes apply() throw still appears in the
      // listing.
      if (opts_.record_listing) list(r);
      apply(r);
    }
  }

 private:
  Record decode(size_t& pos, size_t end) {
    const auto* u = reinterpret_cast<const unsigned char*>(data_.data());
    Record r;
    unsigned char h = u[pos++];
    r.form = h & 3;
    r.code = (h >> 2) & 0x1F;
    r.flag = (h & 0x80) != 0;
    if (r.form == 3) fatal("invalid input-file format");
    if (r.form >= 1) {
      if (end - pos < 6) internal_error("SL:0005");
      r.line = le32(u + pos);
      r.id = le16(u + pos + 4);
      pos += 6;
    }
    if (r.form == 2) {
      if (end - pos < 2) internal_error("SL:0005");
      int n = le16(u + pos);
      pos += 2;
      if (n < 0 || end - pos < static_cast<size_t>(n) + 1) internal_error("SL:0005");
      r.name.assign(data_.data() + pos, static_cast<size_t>(n));
      // The name ends at its first NUL, but pos still moves by the full n + 1, which keeps the
      // next record aligned.
      if (std::memchr(r.name.data(), '\0', r.name.size())) r.name.resize(std::strlen(r.name.c_str()));
      pos += static_cast<size_t>(n) + 1;
    }
    return r;
  }

  void list(const Record& r) {
    std::fprintf(opts_.record_listing, "  %1d,  %2d,  %1d,", r.form, r.code, r.flag ? 1 : 0);
    if (r.form == 1) std::fprintf(opts_.record_listing, "%10d, %5d,\n", r.line, r.id);
    else if (r.form == 2) std::fprintf(opts_.record_listing, "%10d, %5d,%5d,  %s\n", r.line, r.id,
                                       static_cast<int>(r.name.size()), r.name.c_str());
    else std::fputc('\n', opts_.record_listing);
  }

  Context& current() {
    if (files_.empty()) internal_error("SL:0004");
    return *files_.back();
  }

  void line(int arg) {
    Context& c = current();
    ++c.line;
    builder_.build(c, static_cast<int>(files_.size()) - 1, arg);
  }

  void enter(const Record& r, const std::string& name, bool new_entry) {
    if (files_.size() >= kMaxOpenFiles) fatal("internal limitation: too nested input");
    // Held by pointer so that a Context keeps its address when files_ grows.
    auto c = std::make_unique<Context>();
    std::string native = kzsys::to_native(name);
    if (native.empty() || !read_source_(native, c->text)) fatal("cannot open file", name);
    // Makes the last line end like the others; an empty source becomes one empty line.
    if (c->text.empty() || c->text.back() != '\n') c->text += '\n';
    c->name = name;
    c->id = r.id;
    c->line = r.line;
    c->calls = r.line;
    c->flags = r.code == 7 ? 0x01 : r.code == 8 ? 0x02 : 0;
    if (new_entry) out_.files.push_back({r.id, name, static_cast<uint8_t>(r.code == 7 ? 0x80 : r.code == 8 ? 0x40 : 0)});
    files_.push_back(std::move(c));
  }

  // A flagged form 2 record opens a file by name and a flagged form 1 record with code 7 or 8
  // reopens one by id. Other flagged form 1 records leave a file. Code 11 is exempt from all three
  // and, like the remaining records, is a source line.
  void apply(const Record& r) {
    bool entering_by_name = r.form == 2 && r.flag && r.code != 11;
    bool entering_by_id = r.form == 1 && r.flag && (r.code == 7 || r.code == 8);
    bool leaving = r.form == 1 && r.flag && !entering_by_id && r.code != 11;
    if (entering_by_name || entering_by_id) {
      // The include directive is a line of the including file.
      bool counts = !(entering_by_name && (r.code == 19 || r.id == 0));
      // Must run before enter() pushes the new file, or the line would be counted in the included
      // file.
      if (counts && !files_.empty()) line(2);
      if (entering_by_name) {
        enter(r, absolute_name(opts_.start_folder, r.name), true);
      } else {
        const LogicFile* f = nullptr;
        // There is no break, so the latest entry with this id wins. f stays valid through enter()
        // because an entry by id adds nothing to out_.files.
        for (const LogicFile& e : out_.files)
          if (e.id == r.id) f = &e;
        if (f == nullptr) internal_error("SL:0002");
        enter(r, f->name, false);
      }
      return;
    }
    if (leaving) {
      if (files_.empty()) internal_error("SL:0004");
      files_.pop_back();
      if (files_.empty()) return;  // the source itself ended
      Context& back = *files_.back();
      // An id set by an earlier code 11 record takes the place of the file's own id; -1 means none
      // was set.
      if (!(back.return_id == r.id || (back.return_id == -1 && back.id == r.id))) internal_error("SL:0001");
      return;
    }
    // A source line of the current file.
    if (r.code == 11 && r.form >= 1) current().return_id = r.id;
    // The 5-bit field can hold up to 31, so 20 to 31 are refused here.
    if (r.code > 19) internal_error("SL:0003");
    line(argument(r));
  }

  int argument(const Record& r) {
    int c = r.code;
    if (c == 0) return depth_ == 0 || r.flag ? 1 : 0;
    if (c >= 1 && c <= 3) {
      ++depth_;
      uint8_t prev = activity_.back();
      // Bit 1 keeps this region's flag and bit 0 copies bit 1 of the enclosing one. From 3, an
      // unflagged region pushes 1 and gives 2; a flagged one inside it pushes 2 and gives 0.
      activity_.push_back(static_cast<uint8_t>(((prev >> 1) & 1) | (r.flag ? 2 : 0)));
      return (activity_.back() & 1) ? 2 : 0;
    }
    if (c == 4 || c == 5) return (activity_.back() & 1) ? 2 : 0;
    if (c == 6) {
      if (depth_ > 0) --depth_;
      // Read before the pop, so the closing line gets the same argument as the opening one.
      int a = (activity_.back() & 1) ? 2 : 0;
      if (activity_.size() > 1) activity_.pop_back();
      return a;
    }
    return depth_ == 0 || r.flag ? 2 : 0;
  }

  std::string_view data_;
  const ReadSource& read_source_;
  const FlowOptions& opts_;
  LogicResult& out_;
  LineBuilder builder_;
  std::vector<std::unique_ptr<Context>> files_;
  int depth_ = 0;
  std::vector<uint8_t> activity_;
};

}  // namespace
}  // namespace kzana::flow

namespace kzana {

LogicResult read_logic_stream(std::string_view stream, const ReadSource& read_source, const FlowOptions& options) {
  LogicResult out;
  flow::StreamReader(stream, read_source, options, out).run();
  return out;
}

}  // namespace kzana
