/*
 * Converts bytes to padded base64 and back, moving each group of three bytes through a 24-bit
 * number that is cut into four 6-bit digits.
 */
#include "base/byte_codec.h"

namespace game {

namespace {
constexpr char ABC[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string base64Encode(const Bytes& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Missing bytes count as zero and their digits become '=': the single byte 0x4D gives
    // 0x4D0000, digits 19 and 16, so "TQ==".
    const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 |
                       (i + 1 < bytes.size() ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += ABC[n >> 18 & 63];
    out += ABC[n >> 12 & 63];
    out += i + 1 < bytes.size() ? ABC[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? ABC[n & 63] : '=';
  }
  return out;
}

// Empty text succeeds with no bytes. On failure out may already hold the groups decoded so far, so
// use it only when the result is true.
bool base64Decode(std::string_view text, Bytes* out) {
  out->clear();
  if (text.size() % 4 != 0) return false;
  out->reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding only at the very end: "xx==" or "xxx=".
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      // Only counted padding is skipped; an '=' anywhere else reaches sextet, gets -1 and fails
      // the decode.
      const int v = k >= 4 - pad ? 0 : sextet(text[i + k]);
      if (v < 0) return false;
      n = n << 6 | static_cast<uint32_t>(v);
    }
    out->push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2) out->push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) out->push_back(static_cast<uint8_t>(n));
  }
  return true;
}

}  // namespace game
