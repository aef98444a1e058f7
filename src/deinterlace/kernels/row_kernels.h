// Row kernels: set a row to a repeating element of 1 to 16 bytes, copy a row, copy four-channel pixels
// keeping the destination's fourth channel, insert or extract one channel of four, and set or copy
// the one-channel or three-channel pixels that a mask selects.
//
// Every kernel writes only inside its row (a channel insert only the bytes of its channel), reads its
// sources exactly, and but for the channel insert works in 16-byte vectors: a row is covered by whole vectors, the last
// one moved back to end at the row's end (it rewrites some bytes with the values they already hold), and only a row
// shorter than one vector goes byte by byte. With the non-temporal flag the aligned middle of a long row bypasses the
// caches and a store fence follows it.
#pragma once

#include <cstring>

#include "common/simd.h"
#include "frame/memory.h"

namespace oxavc {

namespace rowkernels {

// A repeating byte pattern of period P (16 or 48 bytes), laid out twice so that any phase reads
// 16 consecutive bytes.
template <int P>
struct Pattern {
  alignas(16) u8 bytes[2 * P];
  Vec at(u64 phase) const { return load<16>(bytes + phase % P); }
};

// Fills [begin, end) of a row with vectors produced by vectorAt(offset) (the 16 bytes that belong at
// that offset of the row), rows of fewer than 16 bytes by byteAt(offset).
template <class VectorAt, class ByteAt>
void fillRow(u8* dst, u64 len, u32 nonTemporal, VectorAt&& vectorAt, ByteAt&& byteAt) {
  if (len < 16) {
    for (u64 k = 0; k < len; ++k) dst[k] = byteAt(k);
    return;
  }
  store<16>(dst, vectorAt(0));
  u64 at = 16 - (reinterpret_cast<std::uintptr_t>(dst) & 15);
  if (nonTemporal && len >= 64) {
    for (; at + 16 <= len; at += 16) _mm_stream_si128(reinterpret_cast<Vec*>(dst + at), vectorAt(at));
    _mm_sfence();
  } else {
    for (; at + 16 <= len; at += 16) _mm_store_si128(reinterpret_cast<Vec*>(dst + at), vectorAt(at));
  }
  store<16>(dst + len - 16, vectorAt(len - 16));
}

}  // namespace rowkernels

// Sets len bytes from dst on: byte k receives pattern[k mod E], E one of 1, 2, 3, 4, 6, 8, 12, 16.
// Only the first E bytes of the pattern are read.
template <int E>
void ownRowSetPattern(const u8* pattern, u8* dst, u32 len, u32 nonTemporal) {
  static_assert(E == 1 || E == 2 || E == 3 || E == 4 || E == 6 || E == 8 || E == 12 || E == 16);
  constexpr int kPeriod = 48 % E == 0 && 16 % E != 0 ? 48 : 16;
  rowkernels::Pattern<kPeriod> p;
  for (int k = 0; k < 2 * kPeriod; ++k) p.bytes[k] = pattern[k % E];
  rowkernels::fillRow(
      dst, len, nonTemporal, [&](u64 offset) { return p.at(offset); }, [&](u64 offset) { return p.bytes[offset % E]; });
}

// The byte fill of planes, from the pattern's first byte: the frame's fill, streamed with the flag.
inline void ownRowSet_8u(const u8* pattern, u8* dst, u32 len, u32 nonTemporal) {
  if (nonTemporal && len >= 64) ownFillNonTemporal(pattern[0], dst, len);
  else std::memset(dst, pattern[0], len);
}

// Copies len bytes; src and dst do not overlap. The frame's copy, streamed with the flag.
inline void ownRowCopy_8u(const u8* src, u8* dst, u32 len, u32 nonTemporal) {
  if (nonTemporal && len >= 64) ownCopyNonTemporal(src, dst, len);
  else std::memcpy(dst, src, len);
}

// Copies the first three channels of each four-channel pixel and keeps the destination's fourth:
// 8-bit pixels with len in bytes, 16-bit pixels with len in elements (both multiples of 4).
template <class T>
void ownRowCopyKeepAlpha(const T* src, T* dst, u32 len) {
  const Vec alpha =
      sizeof(T) == 1 ? _mm_set1_epi32(i32(0xFF000000u)) : _mm_set_epi32(i32(0xFFFF0000u), 0, i32(0xFFFF0000u), 0);
  constexpr u32 kPerVector = 16 / sizeof(T);
  const auto merged = [&](u32 at) { return select(alpha, load<16>(dst + at), load<16>(src + at)); };
  if (len < kPerVector) {
    for (u32 k = 0; k < len; ++k)
      if (k % 4 != 3) dst[k] = src[k];
    return;
  }
  for (u32 at = 0; at + kPerVector < len; at += kPerVector) store<16>(dst + at, merged(at));
  store<16>(dst + len - kPerVector, merged(len - kPerVector));
}

// dst[4 i] = src[i] for len pixels: one channel written into a four-channel row (dst points at that
// channel). Byte stores: the other channels' bytes are not written at all.
inline void ownChannelInsert_8u(const u8* src, u8* dst, u32 len) {
  for (u64 i = 0; i < len; ++i) dst[4 * i] = src[i];
}

// dst[i] = src[4 i] for len pixels: one channel read out of a four-channel row (src points at it).
inline void ownChannelExtract_8u(const u8* src, u8* dst, u32 len) {
  const Vec gather = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  u32 i = 0;
  for (; i + 5 <= len; i += 4) store<4>(dst + i, _mm_shuffle_epi8(load<16>(src + 4 * u64(i)), gather));
  for (; i < len; ++i) dst[i] = src[4 * u64(i)];
}

// Where mask[i] is not zero, pixel i of dst takes its value: from the pattern (set: one byte, or one
// three-byte pixel repeated) or from src (copy). Channels is 1 or 3; len counts pixels.
template <int Channels, class Source>
void ownRowMasked(Source&& source, u8* dst, u32 len, const u8* mask) {
  const auto block = [&](u64 pixel) {
    const Vec set = _mm_cmpeq_epi8(load<16>(mask + pixel), _mm_setzero_si128());
    for (int part = 0; part < Channels; ++part) {
      const u64 at = Channels * pixel + 16 * u64(part);
      Vec keep = set;
      if constexpr (Channels == 3) {  // each mask byte stands for three destination bytes
        alignas(16) static constexpr u8 kSpread[3][16] = {
            {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
            {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
            {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15}};
        keep = _mm_shuffle_epi8(set, _mm_load_si128(reinterpret_cast<const Vec*>(kSpread[part])));
      }
      store<16>(dst + at, select(keep, load<16>(dst + at), source(at)));
    }
  };
  if (len < 16) {
    for (u64 i = 0; i < len; ++i)
      if (mask[i])
        for (int c = 0; c < Channels; ++c) dst[Channels * i + u64(c)] = source.byte(Channels * i + u64(c));
    return;
  }
  for (u64 i = 0; i + 16 < len; i += 16) block(i);
  block(len - 16);
}

// The two sources of the masked kernels: a pattern of 16 pixels (16 bytes for one channel, 48 for
// three), or a source row.
template <int Channels>
struct PatternSource {
  rowkernels::Pattern<16 * Channels> p;
  explicit PatternSource(const u8* pattern) {
    for (int k = 0; k < 32 * Channels; ++k) p.bytes[k] = pattern[k % (16 * Channels)];
  }
  Vec operator()(u64 at) const { return p.at(at); }
  u8 byte(u64 at) const { return p.bytes[at % (16 * Channels)]; }
};
struct RowSource {
  const u8* src;
  Vec operator()(u64 at) const { return load<16>(src + at); }
  u8 byte(u64 at) const { return src[at]; }
};

template <int Channels>
void ownRowMaskedSet_8u(const u8* pattern, u8* dst, u32 len, const u8* mask) {
  ownRowMasked<Channels>(PatternSource<Channels>(pattern), dst, len, mask);
}
template <int Channels>
void ownRowMaskedCopy_8u(const u8* src, u8* dst, u32 len, const u8* mask) {
  ownRowMasked<Channels>(RowSource{src}, dst, len, mask);
}

}  // namespace oxavc
