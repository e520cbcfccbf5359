// The link layer: frame builders, the receivers of the three formats, the
// text unpacking and the exchange with its repeats.
#include "kzcomm/framing.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kzcomm {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends b to out, doubled when it is DLE; false when it does not fit.
bool PutDoubled(uint8_t b, uint8_t* out, size_t& at, size_t capacity) {
  if (at + (b == kDLE ? 2 : 1) > capacity) return false;
  out[at++] = b;
  if (b == kDLE) out[at++] = b;
  return true;
}

}  // namespace

// The payload's byte sum on its own: summed inline beside the frame's
// building, the sum lived on the stack, a dependent load and store a byte.
[[gnu::noinline]] uint32_t ByteSum(const uint8_t* bytes, size_t n) {
  uint32_t sum = 0;
  size_t i = 0;
#if defined(__SSE2__)
  __m128i wide = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16)
    wide = _mm_add_epi64(wide, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)),
                                            _mm_setzero_si128()));
  sum = static_cast<uint32_t>(_mm_cvtsi128_si64(wide) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(wide, wide)));
#endif
  for (; i < n; ++i) sum += bytes[i];
  return sum;
}

namespace {

// The frame of a payload that is known to fit (2n + 9 bytes at most), in
// one pass: sixteen bytes at a time loaded once, stored and summed; a block
// with a DLE counts up to its first DLE (a mask from a table), the DLE goes
// out once more, and the next block starts right after it.
#if defined(__SSE2__)
alignas(16) constexpr uint8_t kLeadMask[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
#endif

size_t EncodeDleFitting(uint8_t id, uint8_t seq, const uint8_t* payload, size_t n, uint8_t* out) {
  size_t at = 0;
  out[at++] = kDLE;
  out[at++] = kSTX;
  out[at] = id;
  at += id == kDLE ? (out[at + 1] = kDLE, 2) : 1;
  out[at] = seq;
  at += seq == kDLE ? (out[at + 1] = kDLE, 2) : 1;
  uint32_t sum = uint32_t(id) + seq;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i dle = _mm_set1_epi8(static_cast<char>(kDLE));
  const __m128i zero = _mm_setzero_si128();
  __m128i wide = zero;
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(payload + i));
    // The store may run past the frame's end by the bytes still to come;
    // the room for 2n + 9 bytes holds it.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, dle)));
    if (mask == 0) {
      wide = _mm_add_epi64(wide, _mm_sad_epu8(v, zero));
      i += 16;
      at += 16;
      continue;
    }
    // Bytes up to and with the first DLE are in place.
    const unsigned k = static_cast<unsigned>(__builtin_ctz(mask)) + 1;
    const __m128i lead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeadMask + 16 - k));
    wide = _mm_add_epi64(wide, _mm_sad_epu8(_mm_and_si128(v, lead), zero));
    out[at + k] = kDLE;
    i += k;
    at += k + 1;
  }
  sum += static_cast<uint32_t>(_mm_cvtsi128_si64(wide) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(wide, wide)));
#endif
  for (; i < n; ++i) {
    const uint8_t b = payload[i];
    sum += b;
    out[at++] = b;
    if (b == kDLE) out[at++] = kDLE;
  }
  out[at++] = kDLE;
  out[at++] = kETX;
  out[at++] = static_cast<uint8_t>(~sum);  // never doubled
  return at;
}

}  // namespace

size_t EncodeDleFrame(uint8_t id, uint8_t seq, const uint8_t* payload, size_t n, uint8_t* out, size_t capacity) {
  if (n <= (SIZE_MAX - 9) / 2 && capacity >= 2 * n + 9) return EncodeDleFitting(id, seq, payload, n, out);
  // Near the capacity: byte by byte, each byte's room looked at.
  size_t at = 0;
  if (capacity < 2) return 0;
  out[at++] = kDLE;
  out[at++] = kSTX;
  if (!PutDoubled(id, out, at, capacity) || !PutDoubled(seq, out, at, capacity)) return 0;
  uint8_t sum = static_cast<uint8_t>(id + seq);
  for (size_t i = 0; i < n; ++i) {
    sum = static_cast<uint8_t>(sum + payload[i]);
    if (!PutDoubled(payload[i], out, at, capacity)) return 0;
  }
  if (at + 3 > capacity) return 0;
  out[at++] = kDLE;
  out[at++] = kETX;
  out[at++] = static_cast<uint8_t>(~sum);  // never doubled
  return at;
}

size_t EncodeTextFrame(uint8_t id, uint8_t seq, const uint8_t* payload, size_t n, uint8_t* out, size_t capacity) {
  if (2 * n + 10 > capacity) return 0;
  size_t at = 0;
  uint8_t sum = 0;
  auto digits = [&](uint8_t b) {
    const uint8_t hi = static_cast<uint8_t>(kHex[b >> 4]), lo = static_cast<uint8_t>(kHex[b & 15]);
    out[at++] = hi;
    out[at++] = lo;
    sum = static_cast<uint8_t>(sum + hi + lo);
  };
  out[at++] = kDLE;
  out[at++] = kSTX;
  digits(id);
  digits(seq);
  for (size_t i = 0; i < n; ++i) digits(payload[i]);
  out[at++] = kDLE;
  out[at++] = kETB;
  const uint8_t check = static_cast<uint8_t>(~sum);
  out[at++] = static_cast<uint8_t>(kHex[check >> 4]);
  out[at++] = static_cast<uint8_t>(kHex[check & 15]);
  return at;
}

size_t EncodeLengthFrame(uint8_t id, uint8_t seq, const uint8_t* payload, size_t n, uint8_t* out,
                         size_t capacity) {
  if (n + 4 > capacity || n + 4 > 0xFFFF) return 0;
  out[0] = static_cast<uint8_t>((n + 4) >> 8);
  out[1] = static_cast<uint8_t>(n + 4);
  out[2] = id;
  out[3] = seq;
  if (n) std::memcpy(out + 4, payload, n);
  return n + 4;
}

size_t EncodeFrame(int32_t format, bool binary, uint8_t id, uint8_t seq, const uint8_t* payload, size_t n,
                   uint8_t* out, size_t capacity) {
  if (format == 2) {
    if (n > capacity) return 0;
    if (n) std::memcpy(out, payload, n);
    return n;
  }
  if (!binary) return EncodeTextFrame(id, seq, payload, n, out, capacity);
  if (format == 1) return EncodeLengthFrame(id, seq, payload, n, out, capacity);
  return EncodeDleFrame(id, seq, payload, n, out, capacity);
}

size_t EncodeAck(uint8_t id, uint8_t seq, uint8_t* out, size_t capacity) {
  const uint8_t zero = 0;
  return EncodeDleFrame(id, seq, &zero, 1, out, capacity);
}

int LinkLayer::SendFrame(CTransDev& device, const TransMessage& area, int32_t format) {
  if (area.sendLength < 0 || area.sendLength > kMessageBytes) return 12;
  // A plain-text request of nothing writes nothing; any frame has a header.
  const size_t n = static_cast<size_t>(area.sendLength);
  const size_t length = EncodeFrame(format, binary, linkId, sequence, area.sendBytes, n, frame_, sizeof frame_);
  if (length == 0 && (format != 2 || n != 0)) return 12;
  return device.Write(frame_, static_cast<int32_t>(length));
}

void LinkLayer::SendAck(CTransDev& device) {
  uint8_t ack[16];
  const size_t length = EncodeAck(linkId, sequence, ack, sizeof ack);
  device.Write(ack, static_cast<int32_t>(length));
}

// Hunts DLE STX, then reads the body into the frame buffer. Binary coding:
// the checksum follows DLE ETX; text coding: two hex digits follow DLE ETB.
// The runs of data bytes that the device already holds are taken from it
// in place, a byte at a time without a call each.
int LinkLayer::ReceiveDle(CTransDev& device, size_t& count) {
  uint8_t b = 0;
  bool afterDle = false;
  for (;;) {
    if (const int r = device.ReadByte(&b, kReadStream)) return r;
    if (b == kNAK && !afterDle) return 33;
    if (b == kSTX) break;
    afterDle = b == kDLE;
  }
  const uint32_t saved = bodyTimeoutMs ? device.GetTimeOut() : 0;
  if (bodyTimeoutMs) device.SetTimeOut(bodyTimeoutMs);
  auto fail = [&](int code) {
    if (bodyTimeoutMs) device.SetTimeOut(saved);
    return code;
  };
  // Kept local: the frame buffer's stores could alias count's.
  size_t got = 0;
  uint8_t sum = 0;
  for (;;) {
    size_t held = 0;
    const uint8_t* at = device.Held(held);
    if (held > sizeof frame_ - got) held = sizeof frame_ - got;
    size_t k = 0;
    for (; k < held && at[k] != kDLE; ++k) {
      frame_[got + k] = at[k];
      sum = static_cast<uint8_t>(sum + at[k]);
    }
    got += k;
    device.Consume(k);
    if (const int r = device.ReadByte(&b, kReadStream)) return fail(r);
    if (b != kDLE) {
      if (got == sizeof frame_) return fail(12);
      frame_[got++] = b;
      sum = static_cast<uint8_t>(sum + b);
      continue;
    }
    if (const int r = device.ReadByte(&b, kReadStream)) return fail(r);
    if (b == kSTX) {
      got = 0;
      sum = 0;
    } else if (b == kDLE || (b == kETX && !binary) || (b == kETB && binary)) {
      if (got == sizeof frame_) return fail(12);
      frame_[got++] = b;
      sum = static_cast<uint8_t>(sum + b);
    } else if (b == kETX) {
      if (bodyTimeoutMs) device.SetTimeOut(saved);
      count = got;
      uint8_t check = 0;
      if (const int r = device.ReadByte(&check, kReadStream)) return r;
      return check == static_cast<uint8_t>(~sum) ? 0 : 29;
    } else if (b == kETB) {
      count = got;
      uint8_t hi = 0, lo = 0;
      if (const int r = device.ReadByte(&hi, kReadStream)) return fail(r);
      if (const int r = device.ReadByte(&lo, kReadStream)) return fail(r);
      const int h = HexValue(hi), l = HexValue(lo);
      if (h < 0 || l < 0) return fail(9);
      if (static_cast<uint8_t>(h * 16 + l) != static_cast<uint8_t>(~sum)) return fail(29);
      return fail(0);
    } else {
      return fail(7);
    }
  }
}

int LinkLayer::ReceiveLength(CTransDev& device, size_t& count) {
  uint8_t hi = 0, lo = 0;
  if (const int r = device.ReadByte(&hi, kReadBlock)) return r;
  if (const int r = device.ReadByte(&lo, kReadBlock)) return r;
  const size_t length = static_cast<size_t>(hi) * 256 + lo;
  // The length counts itself, the link id and the sequence byte.
  if (length < 4) return 12;
  count = length - 2;
  return device.ReadBytes(frame_, count, kReadBlock);
}

int LinkLayer::ReceivePlain(CTransDev& device, TransMessage& area) {
  const size_t capacity = static_cast<size_t>(area.receiveLength < 0 ? 0 : area.receiveLength);
  size_t count = 0;
  auto data = [&](uint8_t d) {
    if (count == sizeof frame_) return false;
    frame_[count++] = d;
    return true;
  };
  uint8_t b = 0;
  int held = 0;  // 1 after T, 2 after T M
  for (;;) {
    if (const int r = device.ReadByte(&b, kReadStream)) return r;
    if (held == 2 && b == '>') break;
    if (held == 1 && b == 'M') {
      held = 2;
      continue;
    }
    if (held > 0) {
      // The held-back bytes and this one are data; this one starts nothing.
      if (!data('T') || (held == 2 && !data('M')) || !data(b)) return 12;
      held = 0;
      continue;
    }
    if (b == 'T') {
      held = 1;
      continue;
    }
    if (!data(b)) return 12;
  }
  const size_t n = count < capacity ? count : capacity;
  std::memcpy(area.receiveBytes, frame_, n);
  area.receiveLength = static_cast<int32_t>(n);
  return 0;
}

// Link id and sequence byte of a frame body, then the reply cut to the
// capacity.
int LinkLayer::TakeBody(const uint8_t* body, size_t count, TransMessage& area) {
  if (count < 2) return 12;
  if (body[0] != linkId) return 8;
  if (body[1] != sequence) return body[1] == static_cast<uint8_t>(sequence - 1) ? 5 : 6;
  const size_t capacity = static_cast<size_t>(area.receiveLength < 0 ? 0 : area.receiveLength);
  size_t n = count - 2;
  if (n > capacity) n = capacity;
  std::memmove(area.receiveBytes, body + 2, n);
  area.receiveLength = static_cast<int32_t>(n);
  return 0;
}

int LinkLayer::Unpack(size_t count, TransMessage& area) {
  const size_t bytes = count / 2;  // an odd last digit is ignored
  for (size_t i = 0; i < bytes; ++i) {
    const int h = HexValue(frame_[2 * i]), l = HexValue(frame_[2 * i + 1]);
    if (h < 0 || l < 0) return 9;
    frame_[i] = static_cast<uint8_t>(h * 16 + l);
  }
  return TakeBody(frame_, bytes, area);
}

int LinkLayer::ReceiveFrame(CTransDev& device, TransMessage& area, int32_t format) {
  size_t count = 0;
  // Text frames carry formats 0 and 1 alike.
  if (!binary && format != 2) {
    if (const int r = ReceiveDle(device, count)) return r;
    return Unpack(count, area);
  }
  if (format == 0) {
    if (const int r = ReceiveDle(device, count)) return r;
  } else {
    if (const int r = ReceiveLength(device, count)) return r;
  }
  return TakeBody(frame_, count, area);
}

int LinkLayer::ReceiveReply(CTransDev& device, TransMessage& area, int32_t format, int32_t protocol) {
  if (protocol == 0 && format == 2) return ReceivePlain(device, area);
  if (protocol == 0) return ReceiveFrame(device, area, format);
  const int32_t capacity = area.receiveLength;
  // The target's acknowledgement of the request: a frame whose first byte
  // is 0x00 (format 2 acknowledges with length-prefixed frames).
  const int32_t framed = format == 2 ? 1 : format;
  if (const int r = ReceiveFrame(device, area, framed)) return r;
  if (area.receiveLength < 1 || area.receiveBytes[0] != 0x00) return 33;
  area.receiveLength = capacity;
  return ReceiveFrame(device, area, framed);
}

int LinkLayer::Exchange(CTransDev& device, TransMessage& area, bool waiting, int32_t format, int32_t protocol,
                        const Hooks& hooks) {
  copyLength_ = area.sendLength;
  copyCapacity_ = area.receiveLength;
  if (hooks.cancel) hooks.cancel->reset();
  device.ClearAbort();
  auto restore = [&] {
    area.sendLength = copyLength_;
    area.receiveLength = copyCapacity_;
  };
  for (int32_t attempt = 1;; ++attempt) {
    int r = SendFrame(device, area, format);
    for (int32_t again = 1; r != 0 && r != 12 && again < frameWrites; ++again) r = SendFrame(device, area, format);
    if (r == 0 && hooks.afterWrite) r = hooks.afterWrite(device);
    if (r != 0) {
      device.Purge();
      ++sequence;
      if (hooks.sent) hooks.sent();
      return r;
    }
    if (hooks.sent) hooks.sent();
    for (;;) {
      r = ReceiveReply(device, area, format, protocol);
      if (r == 5) {
        restore();
        continue;
      }
      if (r == 0) {
        if (protocol == 1) SendAck(device);
        break;
      }
      if (waiting || !hooks.cancel) break;
      // A line hung up while the reply is awaited ends the wait: no reply
      // can come.
      if (hooks.cancel->wait(0) || (hooks.stop && hooks.stop->load()) || !device.IsConnected()) return r;
      restore();
    }
    device.Purge();
    if (r == 0) {
      ++sequence;
      return 0;
    }
    if (const int s = device.Resync()) return s;
    if (attempt >= attempts) {
      ++sequence;
      return r;
    }
    restore();
  }
}

}  // namespace kzcomm
