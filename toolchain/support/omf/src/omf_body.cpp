// Bounds-checked reading of record bodies and building of bodies for writers.
#include "omf_internal.h"

namespace omf_detail {

#if defined(OMF_FIELD_TRACE)
void (*g_field_trace)(const uint8_t* at, int width) = nullptr;
#endif

void BodyReader::skip(uint32_t n) {
  if (status_ || remaining() < n) {
    fail(OMF_ERR_MALFORMED);
    return;
  }
  pos_ += n;
}

const uint8_t* BodyReader::bytes(uint32_t n) {
  if (status_ || remaining() < n) {
    fail(OMF_ERR_MALFORMED);
    return nullptr;
  }
  const uint8_t* p = p_ + pos_;
  pos_ += n;
  return p;
}

bool BodyReader::fits(uint64_t count, uint32_t min_size) {
  if (status_) return false;
  // Entries of no size (a width of 0) cannot be counted against the body:
  // each is taken to need a byte, so a lying count never reaches an
  // allocation.
  if (min_size == 0) min_size = 1;
  if (count * static_cast<uint64_t>(min_size) > remaining()) {  // count < 2^32, no overflow
    fail(OMF_ERR_MALFORMED);
    return false;
  }
  return true;
}

const char* BodyReader::inline_name(Pool* pool) {
  uint8_t n = u8();
  const uint8_t* s = bytes(n);
  if (!s) return "";
  const char* c = reinterpret_cast<const char*>(s);
  const char* copy = pool ? pool->copy_string(c, n) : pool_string(c, n);
  if (!copy) {
    fail(OMF_ERR_MEMORY);
    return "";
  }
  return copy;
}

const char* BodyReader::debug_name() {
  uint32_t off = be32();
  if (status_) return "";
  const char* s = nullptr;
  int rc = state().format_version == 3 ? omf_debug_name_at(off, &s) : omf_name_at(off, &s);
  if (rc != 0) {
    fail(OMF_ERR_GENERAL);
    return "";
  }
  return s;
}

bool BodyBuilder::grow(size_t n) {
  if (n > kMaxSize - size_) {
    fail(OMF_ERR_MEMORY);
    return false;
  }
  size_t cap = cap_ * 2;
  if (cap < size_ + n) cap = size_ + n;
  if (cap > kMaxSize) cap = kMaxSize;
  uint8_t* p = static_cast<uint8_t*>(buf_ == local_ ? std::malloc(cap) : std::realloc(buf_, cap));
  if (!p) {
    fail(OMF_ERR_MEMORY);
    return false;
  }
  if (buf_ == local_) std::memcpy(p, local_, size_);
  buf_ = p;
  cap_ = cap;
  return true;
}

void BodyBuilder::bytes(const void* p, size_t n) {
  if (status_ || n == 0) return;
  if (n > cap_ - size_ && !grow(n)) return;
  std::memcpy(buf_ + size_, p, n);
  size_ += n;
}

void BodyBuilder::be_any(uint32_t v, int width) {
  if (width < 0 || width > 8) {
    fail(OMF_ERR_GENERAL);
    return;
  }
  if (status_ || width == 0) return;
  const size_t w = static_cast<size_t>(width);
  if (w > cap_ - size_ && !grow(w)) return;
  uint8_t* b = buf_ + size_;
  for (int i = 0; i < width; ++i) {
    int shift = 8 * (width - 1 - i);
    b[i] = shift < 32 ? static_cast<uint8_t>(v >> shift) : 0;
  }
  size_ += w;
}

void BodyBuilder::name(const char* s) {
  if (status_) return;
  uint32_t off = 0;
  int rc = omf_intern_name(s ? s : "", &off);
  if (rc) {
    fail(rc);
    return;
  }
  be32(off);
}

void BodyBuilder::debug_name(const char* s) {
  if (status_) return;
  uint32_t off = 0;
  int rc = omf_intern_debug_name(s ? s : "", &off);
  if (rc) {
    fail(rc);
    return;
  }
  be32(off);
}

int BodyBuilder::write(std::FILE* f, int type) {
  if (status_) return status_;
  // Framed in place when there is room for the check sum.
  if (size_ < cap_) return write_frame(f, buf_, size(), type);
  return omf_write_record(f, data(), size(), type, 2);
}

}  // namespace omf_detail
