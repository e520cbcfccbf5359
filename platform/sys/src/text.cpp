// Text encodings: code page 932 byte classes, the tools' EUC-JP to Shift-JIS
// byte conversion and iconv conversion between UTF-8, CP932 and EUC-JP.
#include "kzsys/text.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace kzsys {

namespace {

bool is_euc_lead(uint8_t b) { return b == 0x8E || (b >= 0xA1 && b <= 0xFE); }

// One JIS X 0208 character from its EUC-JP bytes to its Shift-JIS bytes.
// The arithmetic wraps in bytes, as the tools do, when b2 is not a valid
// second byte.
void jis_pair_to_sjis(uint8_t b1, uint8_t b2, uint8_t& s1, uint8_t& s2) {
  const uint8_t j1 = static_cast<uint8_t>(b1 - 0x80);
  const uint8_t j2 = static_cast<uint8_t>(b2 - 0x80);
  s1 = static_cast<uint8_t>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
  if ((j1 & 1) == 0)
    s2 = static_cast<uint8_t>(j2 + 0x7E);
  else
    s2 = static_cast<uint8_t>(j2 + (j2 <= 0x5F ? 0x1F : 0x20));
}

// Converts src[0, n) into dst, which may be src itself (the output never
// runs ahead of the input). Returns the output length.
size_t euc_to_sjis_bytes(const uint8_t* src, size_t n, uint8_t* dst) {
  size_t i = 0, o = 0;
  while (i < n) {
    const uint8_t b = src[i];
    if (is_euc_lead(b) && (i + 1 == n || src[i + 1] == 0)) {
      dst[o++] = b;  // lead byte before the terminator stays as it is
      ++i;
      continue;
    }
    if (b == 0x8E) {
      dst[o++] = src[i + 1];
      i += 2;
    } else if (b >= 0xA1 && b <= 0xFE) {
      uint8_t s1, s2;
      jis_pair_to_sjis(b, src[i + 1], s1, s2);
      dst[o++] = s1;
      dst[o++] = s2;
      i += 2;
    } else {
      dst[o++] = b;
      ++i;
    }
  }
  return o;
}

}  // namespace

std::string euc_to_sjis(std::string_view euc) {
  std::string out(euc);
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  out.resize(euc_to_sjis_bytes(p, out.size(), p));
  return out;
}

void euc_to_sjis_inplace(char* text) {
  if (!text) return;
  size_t n = 0;
  while (text[n] != 0) ++n;
  auto* p = reinterpret_cast<uint8_t*>(text);
  p[euc_to_sjis_bytes(p, n, p)] = 0;
}

bool convert_encoding(std::string_view in, const char* from, const char* to, std::string& out) {
  out.clear();
  if (!from || !to) return false;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;

  std::string buf(in.size() * 2 + 16, '\0');
  char* inp = const_cast<char*>(in.data());
  size_t inleft = in.size();
  size_t used = 0;
  bool ok = true;
  bool flushing = false;
  for (;;) {
    char* outp = buf.data() + used;
    size_t outleft = buf.size() - used;
    size_t r = flushing ? iconv(cd, nullptr, nullptr, &outp, &outleft)
                        : iconv(cd, &inp, &inleft, &outp, &outleft);
    used = static_cast<size_t>(outp - buf.data());
    if (r != static_cast<size_t>(-1)) {
      if (flushing) break;
      flushing = true;  // write any closing shift sequence
      continue;
    }
    if (errno == E2BIG) {
      buf.resize(buf.size() * 2);
      continue;
    }
    ok = false;  // EILSEQ or EINVAL: invalid or incomplete input
    break;
  }
  iconv_close(cd);
  if (!ok) return false;
  buf.resize(used);
  out = std::move(buf);
  return true;
}

namespace {

// UTF-8, CP932 and EUC-JP share the 7-bit bytes: a text of those alone is
// the same in all three, without a conversion.
bool SevenBit(std::string_view in, std::string& out) {
  for (const char c : in)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  out.assign(in);
  return true;
}

}  // namespace

bool utf8_to_sjis(std::string_view in, std::string& out) {
  return SevenBit(in, out) || convert_encoding(in, "UTF-8", "CP932", out);
}
bool utf8_to_euc(std::string_view in, std::string& out) {
  return SevenBit(in, out) || convert_encoding(in, "UTF-8", "EUC-JP", out);
}
bool sjis_to_utf8(std::string_view in, std::string& out) {
  return SevenBit(in, out) || convert_encoding(in, "CP932", "UTF-8", out);
}
bool euc_to_utf8(std::string_view in, std::string& out) {
  return SevenBit(in, out) || convert_encoding(in, "EUC-JP", "UTF-8", out);
}

namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

bool to_utf16(std::string_view in, const char* from, std::u16string& out) {
  out.clear();
  std::string bytes;
  if (!convert_encoding(in, from, kUtf16, bytes) || bytes.size() % 2 != 0) return false;
  out.resize(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return true;
}

bool from_utf16(std::u16string_view in, const char* to, std::string& out) {
  return convert_encoding(std::string_view(reinterpret_cast<const char*>(in.data()), in.size() * 2), kUtf16, to, out);
}

}  // namespace

bool sjis_to_utf16(std::string_view in, std::u16string& out) { return to_utf16(in, "CP932", out); }
bool utf16_to_sjis(std::u16string_view in, std::string& out) { return from_utf16(in, "CP932", out); }
bool utf8_to_utf16(std::string_view in, std::u16string& out) { return to_utf16(in, "UTF-8", out); }
bool utf16_to_utf8(std::u16string_view in, std::string& out) { return from_utf16(in, "UTF-8", out); }

}  // namespace kzsys
