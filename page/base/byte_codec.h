// Compact binary writing and bounds-checked reading for the run record:
// LEB128 varints, zigzag signed values, raw little-endian numbers and
// "milli" numbers that take one or two bytes when they sit on a 1/1000 grid.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace game {

using Bytes = std::vector<uint8_t>;

inline uint64_t zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t unzigzag(uint64_t v) {
  return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

inline uint64_t doubleBits(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// A value on the 1/1000 grid (most page times and pointer coordinates are)
// as its whole thousandths, when that reproduces it bit for bit.
inline bool milliTicks(double v, int64_t* ticks) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e12) return false;
  const int64_t k = std::llround(v * 1000);
  if (doubleBits(static_cast<double>(k) / 1000) != doubleBits(v)) return false;
  *ticks = k;
  return true;
}

inline void putByte(Bytes& out, uint8_t b) {
  out.push_back(b);
}
inline void putVarint(Bytes& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}
inline void putSigned(Bytes& out, int64_t v) {
  putVarint(out, zigzag(v));
}
inline void putRaw64(Bytes& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void putDouble(Bytes& out, double v) {
  putRaw64(out, doubleBits(v));
}
inline void putFloat(Bytes& out, float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}
inline void putText(Bytes& out, std::string_view s) {
  putVarint(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}
// A number as the change of its thousandths from *base (which it then
// becomes), or as its raw bits when it is off that grid.
inline void putMilli(Bytes& out, double v, int64_t* base) {
  int64_t k = 0;
  if (milliTicks(v, &k)) {
    putVarint(out,
              zigzag(static_cast<int64_t>(static_cast<uint64_t>(k) - static_cast<uint64_t>(*base)))
                  << 1);
    *base = k;
  } else {
    putVarint(out, 1);
    putDouble(out, v);
  }
}

// Reads what the put functions wrote. Reading past the end, or a malformed
// varint, sets failed and answers zeros from then on: callers check failed
// once after a group of reads, never loop on data without checking it.
struct ByteReader {
  const uint8_t* data = nullptr;
  std::size_t size = 0, pos = 0;
  bool failed = false;

  bool atEnd() const { return failed || pos >= size; }
  std::size_t left() const { return failed ? 0 : size - pos; }
  uint8_t byte() {
    if (failed || pos >= size) {
      failed = true;
      return 0;
    }
    return data[pos++];
  }
  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = byte();
      if (failed) return 0;
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return v;
    }
    failed = true;  // more than ten bytes: not a varint this format writes
    return 0;
  }
  int64_t signedVarint() { return unzigzag(varint()); }
  uint64_t raw64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(byte()) << (8 * i);
    return failed ? 0 : v;
  }
  double number() {
    const uint64_t bits = raw64();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  float single() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(byte()) << (8 * i);
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return failed ? 0 : v;
  }
  std::string text() {
    const uint64_t n = varint();
    if (failed || n > left()) {
      failed = true;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(data + pos), static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
    return s;
  }
  double milli(int64_t* base) {
    const uint64_t u = varint();
    if (failed) return 0;
    if (u & 1) return number();
    const int64_t k = static_cast<int64_t>(static_cast<uint64_t>(*base) +
                                           static_cast<uint64_t>(unzigzag(u >> 1)));
    *base = k;
    return static_cast<double>(k) / 1000;
  }
};

inline ByteReader readerOf(const Bytes& bytes) {
  return ByteReader{bytes.data(), bytes.size(), 0, false};
}

// Standard base64 with padding, as records travel in text (JSON, storage).
std::string base64Encode(const Bytes& bytes);
// The bytes of standard padded base64 text; false for anything else.
bool base64Decode(std::string_view text, Bytes* out);

}  // namespace game
