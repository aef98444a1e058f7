// Scalar models of the H.263 quantisers and inverse quantisers, one coefficient at a time.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace oxavc::model {

enum class QuantH263 { Inter, IntraAC, AdvancedIntra };

// The level of one coefficient (not the intra DC) by the rule; limit127 clamps the magnitude.
inline int quantiseH263(int c, int qp, QuantH263 rule, bool limit127) {
  const int a = std::abs(c);
  int m;
  if (qp == 1) {
    m = a / 2;
  } else {
    const int reciprocal = 65536 / (2 * qp) + 1;
    int t = rule == QuantH263::Inter ? a - qp / 2 : rule == QuantH263::AdvancedIntra ? a + 3 * qp / 4 : a;
    // The magnitude of -32768 is 32768; only the rounding sum saturates, at 32767.
    t = t < 0 ? 0 : rule == QuantH263::AdvancedIntra && t > 32767 ? 32767 : t;
    m = t * reciprocal >> 16;
  }
  if (limit127 && m > 127) m = 127;
  return c < 0 ? -m : m;
}

inline int intraDCLevelH263(int dc) {
  const int d = (dc + 4) >> 3;
  return d < 1 ? 1 : d > 254 ? 254 : d;
}

// One coefficient's inverse quantisation on 16-bit lanes (H.263 6.2.1).
inline std::int16_t dequantiseH263Lane(int c, int qp, bool clip) {
  if (!c) return 0;
  const int p = std::int16_t(std::uint16_t(c * 2 * qp));
  const int o = qp % 2 ? qp : qp - 1;
  int r = c > 0 ? p + o : p - o;
  r = r < -32768 ? -32768 : r > 32767 ? 32767 : r;
  if (clip) r = r < -2048 ? -2048 : r > 2047 ? 2047 : r;
  return std::int16_t(r);
}

// MPEG-4 inverse quantisation of a block (ISO/IEC 14496-2 7.4.4) for levels within -2047..2047.
// weights null: the first method; last may be negative (inter) or above 63.
inline void dequantiseMPEG4(std::int16_t* block, int last, const std::uint8_t* weights, int qp, int bitDepth,
                            bool intra, bool chroma) {
  const int hi = (1 << (bitDepth + 3)) - 1, lo = -hi - 1;
  auto clip = [&](long v) { return int(v < lo ? lo : v > hi ? hi : v); };
  if (last > 63) last = 63;
  const int end = weights && qp > 128 ? last + 1 : last < 0 ? 0 : 8 * (last / 8) + 8;
  int dc = 0;
  if (intra) {
    const int scaler = qp < 5    ? 8
                       : chroma  ? (qp < 25 ? (qp + 13) / 2 : qp - 6)
                       : qp < 9  ? 2 * qp
                       : qp < 25 ? qp + 8
                                 : 2 * qp - 16;
    dc = clip(long(scaler) * block[0]);
  }
  long sum = 0;
  if (!intra || last > 0)
    for (int i = intra ? 1 : 0; i < end; ++i) {
      const long c = block[i];
      long r = 0;
      if (c && !weights) {
        r = std::labs(c) * 2 * qp + (qp % 2 ? qp : qp - 1);
      } else if (c) {
        r = (intra ? std::labs(c) : 2 * std::labs(c) + 1) * weights[i] * qp / (intra ? 8 : 16);
      }
      block[i] = std::int16_t(clip(c < 0 ? -r : r));
      sum += block[i];
    }
  if (intra) {
    if (weights && last <= 0 && dc % 2 == 0) block[63] = 1;
    if (weights && last > 0 && (sum + dc) % 2 == 0) block[63] ^= 1;
    block[0] = std::int16_t(dc);
  } else if (weights && sum % 2 == 0) {
    block[63] ^= 1;
  }
}

}  // namespace oxavc::model
