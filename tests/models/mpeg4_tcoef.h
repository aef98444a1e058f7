// Scalar models of the MPEG-4 texture coefficient coders (ISO/IEC 14496-2 7.4.1): a decoder that matches each
// code against the rows of Tables B-16, B-17 and B-23 one bit at a time, forwards and, for the reversible code,
// backwards, and an encoder that chooses codes and escapes by searching the rows.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "models/mpeg4_coeffs.h"

namespace oxavc::model {

#include "../../src/common/tables/scans.inc"
#include "../../src/mpeg4/tables/mpeg4.inc"

// The scan of an argument: 0 zigzag, 1 alternate vertical, 2 alternate horizontal; anything else `other`.
inline const std::uint8_t* scanMPEG4(int scan, const std::uint8_t* other) {
  switch (scan) {
    case 0: return kZigzagScan8x8;
    case 1: return kAlternateVerticalScan8x8;
    case 2: return kAlternateHorizontalScan8x8;
    default: return other;
  }
}

struct Mpeg4Rows {
  const LastRunLevelCode* rows;
  std::size_t count;
};

inline Mpeg4Rows rowsMPEG4(bool intra, bool reversible) {
  if (reversible)
    return intra ? Mpeg4Rows{kRvlcIntraCodesMPEG4, std::size(kRvlcIntraCodesMPEG4)}
                 : Mpeg4Rows{kRvlcInterCodesMPEG4, std::size(kRvlcInterCodesMPEG4)};
  return intra ? Mpeg4Rows{kTcoefIntraCodesMPEG4, std::size(kTcoefIntraCodesMPEG4)}
               : Mpeg4Rows{kTcoefCodesH263, std::size(kTcoefCodesH263)};
}

// LMAX: the largest level of (last, run), 0 where there is none; RMAX: the largest run of (last, level), -1 where
// there is none.
inline int lmaxOf(const Mpeg4Rows& t, int last, int run) {
  int most = 0;
  for (std::size_t k = 0; k < t.count; ++k)
    if (t.rows[k].last == last && t.rows[k].run == run && t.rows[k].level > most) most = t.rows[k].level;
  return most;
}
inline int rmaxOf(const Mpeg4Rows& t, int last, int level) {
  int most = -1;
  for (std::size_t k = 0; k < t.count; ++k)
    if (t.rows[k].last == last && t.rows[k].level == level && t.rows[k].run > most) most = t.rows[k].run;
  return most;
}
inline const LastRunLevelCode* findRow(const Mpeg4Rows& t, int last, int run, int level) {
  for (std::size_t k = 0; k < t.count; ++k)
    if (t.rows[k].last == last && t.rows[k].run == run && t.rows[k].level == level) return &t.rows[k];
  return nullptr;
}

struct Triple {
  int last, run, level;
};

// One table code and its sign, matched a bit at a time; false where none matches within 15 bits or an escape
// prefix (0000011, or 00001 for the reversible code) comes first.
inline bool matchCode(BitReader& r, const Mpeg4Rows& t, bool reversible, Triple& out) {
  std::uint32_t code = 0;
  for (int length = 1; length <= 15; ++length) {
    code = code << 1 | std::uint32_t(r.next());
    if ((!reversible && length == 7 && code == 3) || (reversible && length == 5 && code <= 1)) return false;
    for (std::size_t k = 0; k < t.count; ++k)
      if (t.rows[k].code.length == length && t.rows[k].code.bits == code) {
        out = {t.rows[k].last, t.rows[k].run, r.next() ? -t.rows[k].level : t.rows[k].level};
        return true;
      }
  }
  return false;
}

// Decodes forwards from scan position start + 1 into a zeroed block (coefficient 0 is `dc` where start is 0);
// levels go to order[p]. On an error the last index is the last position stored or the one a run reached.
inline Decoded decodeMPEG4(const std::uint8_t* stream, int bit, bool intra, bool reversible, int start,
                           const std::uint8_t* order, std::int16_t dc = 0) {
  Decoded d;
  if (start == 0) d.block[0] = dc;
  const Mpeg4Rows t = rowsMPEG4(intra, reversible);
  BitReader r{stream, bit};
  int p = start;
  auto fail = [&] {
    d.status = StatusStreamSyntax, d.last = p, d.endBit = bit;
    return d;
  };
  for (;;) {
    Triple c{};
    const long at = r.bit;
    if (!matchCode(r, t, reversible, c)) {
      r.bit = at;
      if (reversible) {
        if (r.take(5) != 1) return fail();
        c.last = int(r.take(1)), c.run = int(r.take(6));
        if (!r.take(1)) return fail();
        const int m = int(r.take(11));
        if (!m || !r.take(1)) return fail();
        const std::uint32_t tail = r.take(5);
        if (tail > 1) return fail();
        c.level = tail ? -m : m;
      } else {
        if (r.take(7) != 3) return fail();
        if (!r.next()) {
          if (!matchCode(r, t, false, c)) return fail();
          const int add = lmaxOf(t, c.last, c.run);
          c.level += c.level < 0 ? -add : add;
        } else if (!r.next()) {
          if (!matchCode(r, t, false, c)) return fail();
          c.run += rmaxOf(t, c.last, std::abs(c.level)) + 1;
        } else {
          c.last = int(r.take(1)), c.run = int(r.take(6));
          if (!r.take(1)) return fail();
          const int v = int(r.take(12));
          c.level = v >= 2048 ? v - 4096 : v;
          if (!r.take(1) || c.level == 0 || c.level == -2048) return fail();
        }
      }
    }
    p += c.run + 1;
    if (p > 63) return fail();
    d.block[order[p]] = std::int16_t(c.level);
    if (c.last) {
      d.last = p, d.endBit = r.bit;
      return d;
    }
  }
}

inline int bitAt(const std::uint8_t* stream, long i) { return stream[i / 8] >> (7 - i % 8) & 1; }

// Decodes a reversible block backwards from the sign bit at `sign` (counted from stream[0]); the block is in scan
// order. endBit is the sign bit of the previous block's last code word, or `sign` on an error.
inline Decoded decodeBackwardMPEG4(const std::uint8_t* stream, long sign, bool intra, int start, std::int16_t dc) {
  Decoded d;
  if (start == 0) d.block[0] = dc;
  const Mpeg4Rows t = rowsMPEG4(intra, true);
  std::int16_t found[64] = {};
  int p = 63;
  long at = sign;
  auto fail = [&] {
    for (int i = 0; i < 64; ++i)
      if (i > start) d.block[i] = found[i];
    d.status = StatusStreamSyntax, d.last = p, d.endBit = sign;
    return d;
  };
  for (bool first = true;; first = false) {
    // The bits before the sign, the nearest first.
    auto before = [&](int from, int n) {
      std::uint32_t v = 0;
      for (int i = from + n; i > from; --i) v = v << 1 | std::uint32_t(bitAt(stream, at - i));
      return v;
    };
    Triple c{};
    int length = 0;
    if (before(0, 4) == 0) {
      if (before(4, 1) != 1 || before(16, 1) != 1 || before(23, 6) >> 1 != 1) return fail();
      const int m = int(before(5, 11));
      if (!m) return fail();
      c = {int(before(23, 1)), int(before(17, 6)), m};
      length = 30;
    } else {
      for (int n = 1; n <= 15 && !length; ++n)
        for (std::size_t k = 0; k < t.count; ++k)
          if (t.rows[k].code.length == n && t.rows[k].code.bits == before(0, n)) {
            c = {t.rows[k].last, t.rows[k].run, t.rows[k].level};
            length = n + 1;
            break;
          }
      if (!length) return fail();
    }
    if (bitAt(stream, at)) c.level = -c.level;
    if (!first && c.last) break;
    if (first && !c.last) return fail();
    if (p <= start) return fail();
    found[p] = std::int16_t(c.level);
    p -= c.run + 1;
    if (p < start) return fail();
    at -= length;
  }
  const int shift = p - start;
  for (int q = p + 1; q < 64; ++q) d.block[q - shift] = found[q];
  d.last = 63 - shift, d.endBit = at;
  return d;
}

// Encodes the first `count` non-zero coefficients from scan position start, the last with LAST = 1.
inline BitWriter encodeMPEG4(const std::int16_t* block, int count, bool intra, bool reversible, int start,
                             const std::uint8_t* order) {
  BitWriter w;
  const Mpeg4Rows t = rowsMPEG4(intra, reversible);
  auto put = [&](int last, int run, int level, int sign) {
    const LastRunLevelCode* row = findRow(t, last, run, level);
    if (!row) return false;
    w.put(row->code.bits, row->code.length), w.put(std::uint32_t(sign), 1);
    return true;
  };
  walkRunLevels(block, count, start, order, [&](int last, int run, int c) {
    const int a = std::abs(c), s = c < 0;
    if (put(last, run, a, s)) {
    } else if (reversible) {
      w.put(1, 5), w.put(std::uint32_t(last), 1), w.put(std::uint32_t(run), 6), w.put(1, 1);
      w.put(std::uint32_t(a) & 2047, 11), w.put(1, 1), w.put(0, 4), w.put(std::uint32_t(s), 1);
    } else {
      const int lmax = lmaxOf(t, last, run), rmax = rmaxOf(t, last, a);
      if (lmax && a <= 2 * lmax) {
        w.put(3, 7), w.put(0, 1), put(last, run, a - lmax, s);
      } else if (rmax >= 0 && run - rmax - 1 <= rmax) {
        w.put(3, 7), w.put(2, 2), put(last, run - rmax - 1, a, s);
      } else {
        w.put(3, 7), w.put(3, 2), w.put(std::uint32_t(last), 1), w.put(std::uint32_t(run), 6), w.put(1, 1);
        w.put(std::uint32_t(c) & 4095, 12), w.put(1, 1);
      }
    }
  });
  return w;
}

}  // namespace oxavc::model
