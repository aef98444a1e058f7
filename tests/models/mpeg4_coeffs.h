// Scalar models of the H.261 and H.263 coefficient coders: a bit-at-a-time reader and writer, and a decoder that
// matches each code against the rows of the standard's table one bit at a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "oxavc/types.h"

namespace oxavc::model {

using u8 = std::uint8_t;
using i32 = std::int32_t;

struct Code {
  std::uint32_t bits;
  int length;
};
struct RunLevelCode {
  int run;
  int level;
  Code code;
};

struct LastRunLevelCode {
  int last;
  int run;
  int level;
  Code code;
};

#include "../../src/mpeg4/tables/h261.inc"
#include "../../src/mpeg4/tables/h263.inc"

// Bits of a stream, most significant first, counted from a byte.
struct BitReader {
  const std::uint8_t* bytes;
  long bit;  // bits consumed from bytes[0]
  int next() {
    const int b = bytes[bit / 8] >> (7 - bit % 8) & 1;
    ++bit;
    return b;
  }
  std::uint32_t take(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | std::uint32_t(next());
    return v;
  }
};

struct BitWriter {
  std::vector<int> bits;
  void put(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back(int(value >> i & 1));
  }
  // The bytes from the position's byte, whose first `lead` bits are those of `first`, zeros after the end.
  std::vector<std::uint8_t> bytes(std::uint8_t first, int lead) const {
    std::vector<int> all;
    for (int i = 0; i < lead; ++i) all.push_back(first >> (7 - i) & 1);
    all.insert(all.end(), bits.begin(), bits.end());
    std::vector<std::uint8_t> out((all.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < all.size(); ++i) out[i / 8] |= std::uint8_t(all[i] << (7 - i % 8));
    return out;
  }
};

struct Decoded {
  PrimStatus status = StatusOk;
  std::array<std::int16_t, 64> block{};
  i32 last = 0;
  long endBit = 0;  // where the position ends, in bits from the start byte
};

// H.261 inverse quantisation (H.261 6.2.4).
inline std::int16_t dequantiseH261(int level, int qp) {
  int m = 2 * qp * std::abs(level) + (qp % 2 ? qp : qp - 1);
  int v = level < 0 ? -m : m;
  return std::int16_t(v < -2048 ? -2048 : v > 2047 ? 2047 : v);
}

// Decodes an H.261 block. order maps scan positions to indices; qp 0 stores levels as they are.
inline Decoded decodeH261(const std::uint8_t* stream, int bit, bool intra, const std::uint8_t* order, int qp) {
  Decoded d;
  BitReader r{stream, bit};
  const long start = bit;
  auto store = [&](int p, int level) { d.block[order[p]] = std::int16_t(qp ? dequantiseH261(level, qp) : level); };
  int p = -1;
  if (intra) {
    const int dc = int(r.take(8));
    if (dc == 0 || dc == 128) {
      d.status = StatusStreamSyntax, d.last = -1, d.endBit = start;
      return d;
    }
    d.block[0] = std::int16_t(qp ? 8 * (dc == 255 ? 128 : dc) : (dc == 255 ? 128 : dc));
    p = 0;
  }
  const long loopStart = qp ? start : r.bit;
  if (!intra && (stream[r.bit / 8] >> (7 - r.bit % 8) & 1)) {
    r.next();
    store(0, r.next() ? -1 : 1);
    p = 0;
  }
  auto fail = [&] {
    d.status = StatusStreamSyntax, d.last = p, d.endBit = loopStart;
    return d;
  };
  for (;;) {
    std::uint32_t code = 0;
    int length = 0, run = -1, level = 0;
    bool matched = false;
    while (!matched && length < 13) {
      code = code << 1 | std::uint32_t(r.next());
      ++length;
      if (length == 2 && code == 0b10) {
        d.last = p, d.endBit = r.bit;
        return d;
      }
      if (length == 6 && code == 1) {
        run = int(r.take(6));
        level = std::int8_t(r.take(8));
        if (level == 0 || level == -128) return fail();
        matched = true;
        break;
      }
      for (const RunLevelCode& row : kTcoeffCodesH261)
        if (row.code.length == length && row.code.bits == code) {
          run = row.run, level = r.next() ? -row.level : row.level, matched = true;
          break;
        }
    }
    if (!matched) return fail();
    if (p + run + 1 > 63) return fail();
    p += run + 1;
    store(p, level);
  }
}

// Encodes an H.261 block as a writer would, bit by bit.
inline BitWriter encodeH261(const std::int16_t* block, int count, bool intra, const std::uint8_t* order) {
  BitWriter w;
  auto code = [&](int run, int c) {
    const int m = c < 0 ? -c : c;
    const bool escaped = (run == 1 && (m == 6 || m == 7)) || (run == 2 && m == 5);
    if (!escaped)
      for (const RunLevelCode& row : kTcoeffCodesH261)
        if (row.run == run && row.level == m) {
          w.put(row.code.bits, row.code.length);
          w.put(c < 0, 1);
          return;
        }
    w.put(1, 6), w.put(std::uint32_t(run), 6), w.put(std::uint32_t(c) & 255, 8);
  };
  int coded = 0, run = 0;
  if (intra) {
    w.put(block[0] == 128 ? 255 : std::uint32_t(block[0]) & 255, 8);
    coded = 1;
  } else if (block[0] == 1 || block[0] == -1) {
    w.put(1, 1), w.put(block[0] < 0, 1), coded = 1;
  } else if (block[0]) {
    code(0, block[0]), coded = 1;
  } else {
    run = 1;
  }
  for (int q = 1; q < 64 && coded < count; ++q) {
    const int c = block[order[q]];
    if (!c) {
      ++run;
      continue;
    }
    code(run, c), run = 0, ++coded;
  }
  w.put(0b10, 2);
  return w;
}

// H.263 levels as they are stored: plain, inverse quantised (clipped, or the low 16 bits with
// modified quantisation), or advanced intra (2 QP L, low 16 bits).
enum class H263Store { Plain, Dequantised, Unclipped, AdvancedIntra };
inline std::int16_t storedH263(int level, int qp, H263Store store) {
  const int m = qp * (2 * std::abs(level) + 1) - (qp % 2 ? 0 : 1);
  const int v = level < 0 ? -m : m;
  switch (store) {
    case H263Store::Plain: return std::int16_t(level);
    case H263Store::Dequantised: return std::int16_t(v < -2048 ? -2048 : v > 2047 ? 2047 : v);
    case H263Store::Unclipped: return std::int16_t(std::uint16_t(v));
    default: return std::int16_t(std::uint16_t(2 * qp * level));
  }
}

inline const LastRunLevelCode* rowsH263(bool advanced, std::size_t& count) {
  count = advanced ? std::size(kAdvancedIntraCodesH263) : std::size(kTcoefCodesH263);
  return advanced ? kAdvancedIntraCodesH263 : kTcoefCodesH263;
}

// Decodes H.263 codes from scan position start into a zeroed block; endBit is where the codes end, or
// the start on an error.
inline Decoded decodeH263(const std::uint8_t* stream, int bit, bool advanced, bool extended, int start,
                          const std::uint8_t* order, int qp, H263Store store) {
  Decoded d;
  std::size_t rows = 0;
  const LastRunLevelCode* table = rowsH263(advanced, rows);
  BitReader r{stream, bit};
  int p = start - 1;
  auto fail = [&] {
    d.status = StatusStreamSyntax, d.last = p, d.endBit = bit;
    return d;
  };
  for (;;) {
    std::uint32_t code = 0;
    int length = 0, run = -1, level = 0, last = 0;
    bool matched = false;
    while (!matched && length < 12) {
      code = code << 1 | std::uint32_t(r.next());
      ++length;
      if (length == 7 && code == 3) {
        last = int(r.take(1)), run = int(r.take(6)), level = std::int8_t(r.take(8));
        if (level == -128 && extended) {
          const int low = int(r.take(5)), high = int(r.take(6));
          level = 32 * (high >= 32 ? high - 64 : high) + low;
        } else if (level == 0 || level == -128) {
          return fail();
        }
        matched = true;
        break;
      }
      for (std::size_t k = 0; k < rows; ++k)
        if (table[k].code.length == length && table[k].code.bits == code) {
          last = table[k].last, run = table[k].run, level = r.next() ? -table[k].level : table[k].level;
          matched = true;
          break;
        }
    }
    if (!matched || p + run + 1 > 63) return fail();
    p += run + 1;
    d.block[order[p]] = storedH263(level, qp, store);
    if (last) {
      d.last = p, d.endBit = r.bit;
      return d;
    }
  }
}

// Calls code(last, run, c) for each of the first `count` non-zero coefficients from scan position start,
// last 1 for the count-th.
template <class Code>
void walkRunLevels(const std::int16_t* block, int count, int start, const std::uint8_t* order, Code code) {
  int coded = 0, run = 0;
  for (int q = start; q < 64 && coded < count; ++q) {
    const int c = block[order[q]];
    if (!c) {
      ++run;
      continue;
    }
    ++coded;
    code(int(coded == count), run, c);
    run = 0;
  }
}

// Encodes the first `count` non-zero coefficients from scan position start, the last with LAST = 1.
inline BitWriter encodeH263(const std::int16_t* block, int count, bool advanced, bool extended, int start,
                            const std::uint8_t* order) {
  BitWriter w;
  std::size_t rows = 0;
  const LastRunLevelCode* table = rowsH263(advanced, rows);
  walkRunLevels(block, count, start, order, [&](int last, int run, int c) {
    bool done = false;
    for (std::size_t k = 0; k < rows && !done; ++k)
      if (table[k].last == last && table[k].run == run && table[k].level == std::abs(c)) {
        w.put(table[k].code.bits, table[k].code.length), w.put(c < 0, 1), done = true;
      }
    if (!done) {
      w.put(3, 7), w.put(std::uint32_t(last), 1), w.put(std::uint32_t(run), 6);
      if (extended && (c < -127 || c > 127))
        w.put(128, 8), w.put(std::uint32_t(c) & 31, 5), w.put(std::uint32_t(c) >> 5 & 63, 6);
      else w.put(std::uint32_t(c) & 255, 8);
    }
  });
  return w;
}

}  // namespace oxavc::model
