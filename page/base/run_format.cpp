/*
 * Packs a run header and two byte strings into one record and splits such a record again. Both
 * directions walk runHeaderFields, HeaderWriter putting each field and HeaderReader taking it and
 * checking its range, so they share one field order. Reading goes front to back through magic,
 * format byte, header and two sections, and must end on the last byte. The sections come back as
 * views, so the record's bytes must outlive them.
 */
#include "base/run_format.h"

#include <cmath>

namespace game {

namespace {
constexpr char MAGIC[4] = {'V', 'X', 'R', 'R'};

// The header's fields, once: the writer and the reader walk the same list.
template <class Io>
void runHeaderFields(Io& io, RunHeader& h) {
  // The sequence of these calls is the byte layout: moving, adding or retyping one makes existing
  // records unreadable under the same RUN_RECORD_FORMAT.
  io.text(h.version, RUN_MAX_VERSION_BYTES);
  io.raw(h.buildId);
  io.count(h.checkEvery, 1, RUN_MAX_CHECK_EVERY);
  io.word(h.campaignSeed);
  for (uint32_t& w : h.play) io.word(w);
  io.count(h.start, 0, RUN_LEVELS - 1);
  io.text(h.callsign, RUN_MAX_CALLSIGN_BYTES);
  io.size(h.W, false);
  io.size(h.H, false);
  for (double& v : h.stickHeight) io.size(v, true);
  io.clock(h.last);
  io.count(h.keys, 0, UINT64_MAX);
  for (double& v : h.sticks) io.unit(v);
  for (auto& owner : h.owners) io.owner(owner);
  io.pad(h.pad);
  io.flags(h.resizePending, h.scoreDialogOpen);
}

struct HeaderWriter {
  Bytes& out;
  // The limits go unused when writing; a header outside them is written as it is and refused by
  // readRunRecord.
  void text(const std::string& s, std::size_t) { putText(out, s); }
  void raw(uint64_t v) { putRaw64(out, v); }
  void count(uint64_t v, uint64_t, uint64_t) { putVarint(out, v); }
  void word(uint32_t v) { putVarint(out, v); }
  void size(double v, bool) { putDouble(out, v); }
  void clock(double v) { putDouble(out, v); }
  void unit(double v) { putDouble(out, v); }
  // Zero means no owner, so ids shift up by one: id 0 is stored as 1, and id -1, zigzag 1, as 2.
  void owner(const std::optional<int>& v) { putVarint(out, v ? zigzag(*v) + 1 : 0); }
  void pad(const std::vector<float>& values) {
    putVarint(out, values.size());
    for (float v : values) putFloat(out, v);
  }
  void flags(bool a, bool b) { putByte(out, static_cast<uint8_t>((a ? 1 : 0) | (b ? 2 : 0))); }
};

// Reads each field and notes the first one out of its range.
struct HeaderReader {
  ByteReader& in;
  const char* bad = nullptr;  // the first field out of range

  void refuse(const char* what) {
    // Reading goes on after a refusal, so later complaints must not replace the first.
    if (!bad) bad = what;
  }
  void text(std::string& s, std::size_t most) {
    s = in.text();
    if (s.size() > most) refuse("a text field is too long");
  }
  void raw(uint64_t& v) { v = in.raw64(); }
  void count(uint64_t& v, uint64_t least, uint64_t most) {
    v = in.varint();
    if (v < least || v > most) refuse("a count is out of range");
  }
  void word(uint32_t& v) {
    const uint64_t w = in.varint();
    if (w > UINT32_MAX) refuse("a seed is out of range");
    v = static_cast<uint32_t>(w);
  }
  void size(double& v, bool zeroAllowed) {
    v = in.number();
    if (!plausiblePageSize(v) || (!zeroAllowed && v == 0)) refuse("a size no page can have");
  }
  void clock(double& v) {
    v = in.number();
    if (!plausibleClock(v)) refuse("a time stamp no page can have");
  }
  void unit(double& v) {
    v = in.number();
    // Written as a negated test so that NaN, which fails the comparison, is refused too.
    if (!(std::fabs(v) <= 1)) refuse("a stick beyond its travel");
  }
  void owner(std::optional<int>& v) {
    const uint64_t w = in.varint();
    if (w > UINT32_MAX) refuse("a pointer id out of range");
    if (w > 0) v = static_cast<int>(unzigzag(w - 1));
  }
  void pad(std::vector<float>& values) {
    const uint64_t n = in.varint();
    if (n != 0 && n != RUN_PAD_VALUES) {
      // Leaves before the resize, so a huge count in the bytes cannot cause a huge allocation.
      refuse("a malformed gamepad reading");
      return;
    }
    values.resize(static_cast<std::size_t>(n));
    for (float& v : values) {
      v = in.single();
      if (!(std::fabs(v) <= 1)) refuse("a gamepad value beyond its range");
    }
  }
  void flags(bool& a, bool& b) {
    const uint8_t f = in.byte();
    if (f > 3) refuse("unknown flags");
    a = f & 1;
    b = f & 2;
  }
};

// A section of the record: its length, then its bytes.
std::optional<ByteReader> section(ByteReader& r) {
  const uint64_t n = r.varint();
  // The length is compared as 64 bits before the casts below, which could cut it short where
  // size_t has 32.
  if (r.failed || n > r.left()) return std::nullopt;
  ByteReader s{r.data + r.pos, static_cast<std::size_t>(n), 0, false};
  r.pos += static_cast<std::size_t>(n);
  return s;
}
}  // namespace

bool plausiblePageSize(double v) {
  return v >= 0 && v <= RUN_MAX_PAGE_PX;  // false for NaN too
}

bool plausibleClock(double v) {
  return std::fabs(v) <= RUN_MAX_CLOCK_MS;
}

Bytes writeRunRecord(const RunHeader& header, const Bytes& calls, const Bytes& reads) {
  Bytes out;
  out.reserve(64 + calls.size() + reads.size() + 16);
  out.insert(out.end(), std::begin(MAGIC), std::end(MAGIC));
  putByte(out, RUN_RECORD_FORMAT);
  // runHeaderFields takes a mutable header because the reader fills it, so the writer passes a
  // copy.
  RunHeader copy = header;
  HeaderWriter writer{out};
  runHeaderFields(writer, copy);
  putVarint(out, calls.size());
  out.insert(out.end(), calls.begin(), calls.end());
  putVarint(out, reads.size());
  out.insert(out.end(), reads.begin(), reads.end());
  return out;
}

std::optional<std::string> readRunRecord(const Bytes& bytes, RunRecordParts& parts) {
  ByteReader r = readerOf(bytes);
  for (char c : MAGIC)
    if (r.byte() != static_cast<uint8_t>(c)) return "not a run record";
  const uint8_t format = r.byte();
  if (r.failed) return "truncated header";
  if (format != RUN_RECORD_FORMAT)
    return "record format " + std::to_string(format) + " is not supported";
  HeaderReader reader{r};
  // A fresh header matters because owner() leaves its field untouched when the record stores 0; an
  // id from an earlier read would survive.
  parts.header = RunHeader{};
  runHeaderFields(reader, parts.header);
  if (r.failed) return "truncated header";
  if (reader.bad) return std::string("malformed header: ") + reader.bad;
  auto calls = section(r);
  auto reads = calls ? section(r) : std::nullopt;
  if (!calls || !reads) return "truncated record";
  if (!r.atEnd()) return "bytes after the record";
  // Set only once the whole record is accepted; after a refusal parts.header may already be
  // overwritten.
  parts.calls = *calls;
  parts.reads = *reads;
  return std::nullopt;
}

}  // namespace game
