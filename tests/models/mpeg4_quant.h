// Scalar models of the H.263 quantisers and inverse quantisers, one coefficient at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace oxavc::model {

// Block b (0..63) of 64 that together hold every coefficient of -2048..2047 once, shuffled.
inline void fillSpan(std::int16_t* block, int b) {
  for (int i = 0; i < 64; ++i) block[i] = std::int16_t(-2048 + 64 * b + (i * 37 + b) % 64);
}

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

inline int dcScalerMPEG4(int qp, bool chroma) {
  if (qp < 5) return 8;
  if (chroma) return qp < 25 ? (qp + 13) / 2 : qp - 6;
  return qp < 9 ? 2 * qp : qp < 25 ? qp + 8 : 2 * qp - 16;
}

inline float floatOf(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
inline double doubleOf(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// The MPEG-4 forward quantisation of one AC coefficient with weight w (0: no matrix).
inline int quantiseMPEG4(int c, int w, int qp, int bitDepth, bool intra) {
  const int a = std::abs(c), sign = c < 0 ? -1 : 1;
  const int r = 65536 / (2 * qp) + 1;
  auto clamp2047 = [](long v) { return int(v < -2047 ? -2047 : v > 2047 ? 2047 : v); };
  if (bitDepth <= 8 && !w) {
    if (qp == 1) return c / 2;
    const int t = intra ? a : std::max(a - qp / 2, 0);
    return sign * (t * r >> 16);
  }
  if (bitDepth <= 8) {
    const unsigned rw = w == 1 ? 65535u : 65536u / unsigned(w) + 1;
    const unsigned am = unsigned(16 * a + (w >> 1)) & 0xFFFF;
    unsigned q1 = am * rw >> 16;
    if (intra) q1 = (q1 + unsigned((3 * qp + 2) >> 2)) & 0xFFFF;
    const unsigned q = q1 * unsigned(r) >> 16;
    return sign * int(q < 2047 ? q : 2047);
  }
  const float cf = float(c);
  const float reciprocal = w ? float(1.0 / double(w)) : 0.0f;
  if (!w) {
    const float f1 = float(doubleOf(0x3FE0000035AFE535) / double(qp));
    const int h = intra ? 0 : qp / 2;
    const float t = float(c > 0 ? c - h : c + h);
    return clamp2047(long(t * f1));
  }
  if (!intra) {
    const float f8 = float(doubleOf(0x402000014F8B588E) / double(qp));
    const float x = cf * f8;
    return clamp2047(long(x * reciprocal));
  }
  const float g8 = 8.0f / float(qp), k = floatOf(0x3F004189);
  const float x = cf * g8;
  const float y = x * reciprocal;
  return clamp2047(long(c >= 0 ? y + k : y - k));
}

inline int quantiseDCMPEG4(int dc, int qp, bool chroma) {
  const int s = dcScalerMPEG4(qp, chroma), a = std::abs(dc);
  if (a < (s + 1) / 2) return 0;
  const int level = std::min((a + s / 2) / s, 2047);
  return dc < 0 ? -level : level;
}

}  // namespace oxavc::model
