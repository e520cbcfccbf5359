// The analysis database's writer and bounds-checked walker.
#include "kzana/qdb.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kzsys/files.h"

namespace kzana {

// Reads a database back as views and writes one by copying phase outputs between a head and a
// terminator record. next() moves pos_ past one record per call and sets done_ at the terminator
// or the first damage, after which it keeps answering false. read_ana_database() runs it to the
// end and derives ok from its error. The views point into the caller's data, which must outlive
// them.
bool AnaRecordWalker::next(AnaRecordView& rec) {
  if (done_) return false;
  if (data_.size() - pos_ < 8) {
    done_ = true;
    error_ = "the database ends before its terminator";
    return false;
  }
  const char* head = data_.data() + pos_;
  int32_t length = static_cast<int32_t>(get_le32(head));
  std::string_view tag(head + 4, 4);
  // Tested before the length, since the terminator's own length of 0 would otherwise be reported
  // as damage.
  if (tag == "####") {
    done_ = true;
    return false;
  }
  if (length == 0) {
    done_ = true;
    error_ = "a record of length 0 before the terminator";
    return false;
  }
  // The signed test comes first, so a length with its top bit set is refused before the cast. It
  // also keeps pos_ within the data, so the subtractions cannot wrap.
  if (length < 8 || static_cast<uint32_t>(length) > data_.size() - pos_) {
    done_ = true;
    error_ = "a record length outside the data";
    return false;
  }
  rec.tag = tag;
  rec.payload = data_.substr(pos_ + 8, static_cast<size_t>(length) - 8);
  rec.offset = pos_;
  pos_ += static_cast<size_t>(length);
  return true;
}

AnaDatabase read_ana_database(std::string_view data) {
  AnaDatabase db;
  // Here and at the first-tag check, error stays empty although ok is false.
  if (data.size() < 32) return db;
  AnaRecordWalker w(data);
  AnaRecordView r;
  if (!w.next(r) || (r.tag != "#Cpp" && r.tag != "#C  ")) return db;
  db.cpp = r.tag == "#Cpp";
  while (w.next(r)) {
    if (r.tag == "#log") db.log = r.payload;
    else if (r.tag == "#mac") db.mac = r.payload;
    else if (r.tag == "#xre") db.xre = r.payload;
    else if (r.tag == "#grf") db.grf = r.payload;
    else if (r.tag == "#msg") db.msg = r.payload;
  }
  db.error = w.error();
  db.ok = db.error.empty();
  return db;
}

namespace {

std::string system_error(const std::string& what, int err) { return what + ": " + std::strerror(err); }

}  // namespace

bool merge_phase_outputs(const std::string& database, const std::vector<std::string>& inputs, std::string& error) {
  kzsys::OutputFile out;
  if (!out.open(database, true)) {
    error = system_error(database, errno);
    return false;
  }
  std::string head;
  put_le32(head, 8);
  head += "#Cpp";
  if (std::fwrite(head.data(), 1, head.size(), out.fp()) != head.size()) {
    error = system_error("write error (fwrite())", errno);
    return false;
  }
  std::vector<char> buf(1 << 16);
  for (const std::string& in : inputs) {
    std::FILE* fp = std::fopen(in.c_str(), "rb");
    if (fp == nullptr) {
      error = system_error(in, errno);
      return false;
    }
    struct stat sb;
    if (::fstat(fileno(fp), &sb) != 0 || !S_ISREG(sb.st_mode)) {
      int e = errno;
      std::fclose(fp);
      error = system_error(in, S_ISREG(sb.st_mode) ? e : EINVAL);
      return false;
    }
    // The size is fixed at this point, so bytes appended during the copy are left out.
    off_t left = sb.st_size;
    while (left > 0) {
      size_t want = static_cast<size_t>(std::min<off_t>(left, static_cast<off_t>(buf.size())));
      size_t got = std::fread(buf.data(), 1, want, fp);
      if (got != want) {
        // Saved before fclose() can change it. A file that ended early sets no errno, hence EIO.
        int e = std::ferror(fp) ? errno : EIO;
        std::fclose(fp);
        error = system_error("read error (fread())", e);
        return false;
      }
      if (std::fwrite(buf.data(), 1, got, out.fp()) != got) {
        int e = errno;
        std::fclose(fp);
        error = system_error("write error (fwrite())", e);
        return false;
      }
      left -= static_cast<off_t>(got);
    }
    std::fclose(fp);
  }
  std::string tail;
  put_le32(tail, 0);
  tail += "####";
  if (std::fwrite(tail.data(), 1, tail.size(), out.fp()) != tail.size() || !out.commit()) {
    error = system_error("write error (fwrite())", errno);
    return false;
  }
  return true;
}

}  // namespace kzana
