// Scalar models of the deinterlacers, pixel by pixel as the standards' descriptions read.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace model {

using Byte = std::uint8_t;

// Halves round up, so average(1, 2) is 2.
inline int average(int u, int v) { return (u + v + 1) >> 1; }
// Clamps c into the range spanned by a and b: median(10, 30, 50) raises 50 over min 10, then cuts
// it to max 30.
inline int median(int a, int b, int c) { return std::min(std::max(std::min(a, b), c), std::max(a, b)); }
// The row offset is widened before the multiplication, so tall planes, negative rows and negative
// steps do not overflow int.
inline const Byte* row(const Byte* plane, int step, int y) { return plane + std::ptrdiff_t(y) * step; }
inline Byte* row(Byte* plane, int step, int y) { return plane + std::ptrdiff_t(y) * step; }

// The edge-directed average at byte x between rows a and b, neighbours `pitch` bytes away.
inline int edgeDirected(const Byte* a, const Byte* b, int x, int pitch) {
  // Each direction reads one pixel to either side of x in both rows, so callers handle the first
  // and last pixel themselves.
  const int falling = std::abs(a[x - pitch] - b[x + pitch]), rising = std::abs(a[x + pitch] - b[x - pitch]),
            vertical = std::abs(a[x] - b[x]);
  // A diagonal wins only when strictly closer than the vertical pair. When the diagonals tie, the
  // rising one is tried: differences 5, 5 and vertical 9 average the rising pair.
  if (falling < rising) return falling < vertical ? average(a[x - pitch], b[x + pitch]) : average(a[x], b[x]);
  return rising < vertical ? average(a[x + pitch], b[x - pitch]) : average(a[x], b[x]);
}

// Field 0 interpolates row r from source rows r - 1 and r, field 1 from rows r and r + 1. Without
// copyBorder the source must therefore have a readable row -1 (field 0) or row h (field 1).
inline void edgeDetect(const Byte* src, int srcStep, Byte* dst, int dstStep, int w, int h, int field, bool copyBorder) {
  for (int r = 0; r < h; ++r) {
    const Byte* same = row(src, srcStep, r);
    Byte* out = row(dst, dstStep, r);
    if (copyBorder && r == (field == 0 ? 0 : h - 1)) {
      std::copy(same, same + w, out);
      continue;
    }
    const Byte *a = row(src, srcStep, r - 1 + field), *b = row(src, srcStep, r + field);
    // The end bytes have no outer neighbour for the diagonals, so they are taken from the same
    // source row.
    for (int x = 0; x < w; ++x) out[x] = Byte(x == 0 || x == w - 1 ? same[x] : edgeDirected(a, b, x, 1));
  }
}

// The weight of the spatial value for each motion value, from two (threshold, weight) points.
inline void blendWeights(int t0, int t1, double w0, double w1, int table[256]) {
  // Thresholds and weights are ordered independently, so the weight never falls as motion grows,
  // whichever way round the points are given.
  if (t0 > t1) std::swap(t0, t1);
  const double high = std::min(32767.0, std::max(w0, w1)), low = std::max(-32768.0, std::min(w0, w1));
  // Equal thresholds give a hard step at t0, which also keeps the slope below from dividing by
  // zero.
  if (t0 == t1) {
    for (int m = 0; m < 256; ++m) table[m] = m >= t0 ? 256 : 0;
    return;
  }
  // The line runs through (t0, low) and (t1, high), and off is its value at motion 0. Points (10,
  // 0.0) and (20, 1.0) give slope 0.1 and off -1.
  const double slope = std::fabs((high - low) / double(static_cast<long long>(t1) - t0)), off = high - slope * t1;
  // Both go to fixed point with 256 as one. The cast truncates towards zero, so the half is added
  // with the sign of off; slope 0.1 becomes 26 and off -1 becomes -256.
  long long s = (long long)(slope * 256 + 0.5), o = (long long)(off > 0 ? 256 * off + 0.5 : 256 * off - 0.5);
  if (o > 256) s = 0, o = 256;
  const long long e = std::min(255 * s + o, 256LL);
  // When the line climbs more than 32767 from motion 0 to 255, the offset is raised to e - 32767
  // and the slope refitted to meet high at t1. Thresholds 200 and 201 with weights 0 and 1 start
  // as s = 256, o = -51200 and become s = 163, o = -32511, so motions 199, 200 and 201 weigh 0, 89
  // and 252.
  if (s != 0 && e >= 0 && e - o > 32767 && t1 != 0) {
    const long long lifted = e - 32767, steeper = (long long)((256 * high - double(lifted)) / t1);
    if (steeper >= 1) o = lifted, s = steeper;
  }
  // The clamp keeps 256 - table[m] from going negative when blend mixes its two values.
  for (int m = 0; m < 256; ++m) table[m] = int(std::clamp(o + s * m, 0LL, 256LL));
}

// Each picture has its own step. blend reads rows y - 1 and y + 1 of all three, whichever way
// againstPrevious points.
struct Frames {
  const Byte *previous, *current, *next;
  int previousStep, currentStep, nextStep;
};

inline void blend(const Frames& f, Byte* dst, int dstStep, int w, int h, int pitch, bool againstPrevious, int field,
                  bool copyField, const int table[256]) {
  const int bytes = w * pitch;
  for (int y = 0; y < h; ++y) {
    const Byte* own = row(f.current, f.currentStep, y);
    Byte* out = row(dst, dstStep, y);
    // Rows of the kept field are the originals. With copyField off they are not written at all, so
    // dst must already hold them.
    if (y % 2 == field) {
      if (copyField) std::copy(own, own + bytes, out);
      continue;
    }
    // The outer rows lack a neighbour above or below, so a rebuilt one falls back to the current
    // picture, even with copyField off.
    if (y == 0 || y == h - 1) {
      std::copy(own, own + bytes, out);
      continue;
    }
    const Byte *a = row(f.current, f.currentStep, y - 1), *b = row(f.current, f.currentStep, y + 1);
    const Byte* t = againstPrevious ? row(f.previous, f.previousStep, y) : row(f.next, f.nextStep, y);
    const Byte *pa = row(f.previous, f.previousStep, y - 1), *na = row(f.next, f.nextStep, y - 1);
    const Byte *pb = row(f.previous, f.previousStep, y + 1), *nb = row(f.next, f.nextStep, y + 1);
    for (int x = 0; x < bytes; ++x) {
      // Motion is the larger of the pixel's own change and the mean change of the four samples
      // above and below. Each average rounds up, so differences 0, 1, 0, 0 still give 1. All terms
      // are byte differences, which keeps m within the 256 table entries.
      const int m = std::max(std::abs(own[x] - t[x]), average(average(std::abs(pa[x] - a[x]), std::abs(na[x] - a[x])),
                                                              average(std::abs(pb[x] - b[x]), std::abs(nb[x] - b[x]))));
      const bool border = x < pitch || x >= bytes - pitch;
      const int spatial = border ? (field == 0 ? a[x] : b[x]) : edgeDirected(a, b, x, pitch);
      // Little motion favours the median, which keeps the woven sample if it lies between its
      // neighbours; more motion favours the spatial value. Median 100, spatial 120 and weight 64
      // give (100 * 192 + 120 * 64) >> 8 = 105.
      out[x] = Byte((median(a[x], own[x], b[x]) * (256 - table[m]) + table[m] * spatial) >> 8);
    }
  }
}

// Source rows firstRow - 1 to lastRow + 1 must be readable. Filtering in place would feed finished
// rows into the next one.
inline void triangle(const Byte* src, int srcStep, Byte* dst, int dstStep, int bytes, int firstRow, int lastRow,
                     unsigned weight) {
  // The cap keeps the unsigned subtraction from wrapping. An odd centre weight makes the three
  // weights add up to 255: weight 101 gives sides of 77, and a flat 200 comes out as 199.
  const unsigned wc = std::min(weight, 256u), wo = (256 - wc) >> 1;
  for (int y = firstRow; y <= lastRow; ++y)
    for (int x = 0; x < bytes; ++x)
      row(dst, dstStep, y)[x] = Byte(
          ((unsigned(row(src, srcStep, y - 1)[x]) + row(src, srcStep, y + 1)[x]) * wo + row(src, srcStep, y)[x] * wc) >>
          8);
}

inline Byte medianThreshold(int above, int own, int below, int threshold) {
  // The sample stays while it is near the median: 100 between 10 and 20 with threshold 50 is 80
  // away from the median 20 and becomes 20.
  const int m = median(above, own, below);
  return Byte(std::abs(m - own) < threshold ? own : m);
}

// One rebuilt pixel of the motion-adaptive deinterlacer: f[k][0] is frame k's sample above, f[k][1] below.
inline Byte motionAdaptive(int woven, int current, const int up[4], const int down[4], int kept, int threshold,
                           bool staticBand) {
  // The pixel is still only if the woven sample matches the current one and all five frame pairs
  // below agree both above and below. One difference at the threshold is enough to call it moving.
  bool still = std::abs(current - woven) < threshold;
  for (const auto& pair : {std::pair{1, 0}, {1, 2}, {1, 3}, {0, 2}, {2, 3}})
    still = still && std::abs(down[pair.first] - down[pair.second]) < threshold &&
            std::abs(up[pair.first] - up[pair.second]) < threshold;
  // Both neighbours must lie beyond the band on the same side. With woven 100 and band 6,
  // neighbours 120 and 110 replace it by 115, while 120 and 90 leave it. The band's upper end
  // stops at 235.
  const auto outside = [&](int band) {
    const int lo = std::max(woven - band, 0), hi = std::min(woven + band, 235);
    return (up[kept] < lo && down[kept] < lo) || (up[kept] > hi && down[kept] > hi);
  };
  // Moving pixels are tested against the narrow band. Still ones are tested against the wide band,
  // and only when staticBand asks for it.
  const bool replace = still ? staticBand && outside(30) : outside(6);
  return Byte(replace ? average(up[kept], down[kept]) : woven);
}

}  // namespace model

namespace model {

// The smoothing denoiser, pixel by pixel: the 3x3 box mean with the picture's outer rows and columns
// replicated, its Roberts cross, and the mean of the non-edge neighbours.
inline void smooth(const Byte* src, int srcStep, Byte* dst, int dstStep, int W, int H, int x0, int y0, int w, int h,
                   int threshold) {
  const auto at = [&](int r, int c) { return int(row(src, srcStep, r)[c]); };
  const auto lowpass = [&](int r, int c) {
    // Clamping the centre gives outer positions the mean of the nearest inner one. It needs a
    // picture of at least 3x3, which the border tests in the main loop ensure before any call.
    r = std::clamp(r, 1, H - 2), c = std::clamp(c, 1, W - 2);
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) sum += at(r + dy, c + dx);
    return (sum + 4) / 9;
  };
  const auto edge = [&](int r, int c) {
    // The cross needs a row below and a column to the right, so the last ones count as edges and
    // stay out of every mean.
    if (r == H - 1 || c == W - 1) return true;
    return std::abs(lowpass(r, c) - lowpass(r + 1, c + 1)) >= threshold ||
           std::abs(lowpass(r, c + 1) - lowpass(r + 1, c)) >= threshold;
  };
  // Entry n is 65536 / n rounded, except that 1 is held at 65535. Entry 0 is not reached, since a
  // pixel that is averaged is itself a non-edge and counts. Three samples summing to 300 give 300
  // * 21845 >> 16 = 99.
  static constexpr unsigned kReciprocal[10] = {1, 65535, 32768, 21845, 16384, 13107, 10923, 9362, 8192, 7282};
  for (int r = y0; r < y0 + h; ++r)
    for (int c = x0; c < x0 + w; ++c) {
      Byte& out = row(dst, dstStep, r)[c];
      if (W < 3 || r == 0 || r == H - 1 || c == 0 || c == W - 1 || edge(r, c)) {
        out = Byte(at(r, c));
        continue;
      }
      unsigned sum = 0, count = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (!edge(r + dy, c + dx)) sum += unsigned(at(r + dy, c + dx)), ++count;
      out = Byte(std::min(255u, (sum * kReciprocal[count]) >> 16));
    }
}

}  // namespace model

namespace model {

// The adaptive denoiser, pixel by pixel.
inline void denoiseAdaptive(const Byte* const frames[3], int step, Byte* dst, int dstStep, int W, int H, int x0, int y0,
                            int w, int h, int mw, int mh, int threshold, int mode) {
  // Window areas above 257 divide exactly; smaller ones multiply by a 16-bit reciprocal, which can
  // land one lower. A 17x15 window (255) uses the reciprocal, 17x17 (289) the division.
  const bool wide = (2 * mw + 1) * (2 * mh + 1) > 257;
  for (int r = y0; r < y0 + h; ++r)
    for (int k = x0; k < x0 + w; ++k) {
      const int c = row(frames[1], step, r)[k];
      Byte& out = row(dst, dstStep, r)[k];
      if (r == 0 || r == H - 1 || k == 0 || k == W - 1) {
        out = Byte(c);
        continue;
      }
      long long sum[3] = {}, count[3] = {};
      for (int wr = std::max(0, r - mh); wr <= std::min(H - 1, r + mh); ++wr)
        for (int wk = std::max(0, k - mw); wk <= std::min(W - 1, k + mw); ++wk)
          for (int n = 0; n < 3; ++n) {
            const int s = row(frames[n], step, wr)[wk];
            // Samples of the current frame count whatever their value, so count[1] is at least 1.
            // Those of the other two frames must be within the threshold of the centre.
            if (n == 1 || std::abs(c - s) < threshold) sum[n] += s, ++count[n];
          }
      long long u = sum[1], total = count[1];
      // Without a single similar sample in either outer frame, the result is the current frame's
      // window mean alone.
      if (count[0] + count[2] > 0) {
        // Bit 0 of mode adds the matching window samples of frame 0, bit 1 those of frame 2. A
        // clear bit adds that frame's co-located sample instead, with count 1 and no similarity
        // test.
        u += (mode & 1) ? sum[0] : row(frames[0], step, r)[k];
        total += (mode & 1) ? count[0] : 1;
        u += (mode & 2) ? sum[2] : row(frames[2], step, r)[k];
        total += (mode & 2) ? count[2] : 1;
      }
      const long long t = total == 0 ? 1 : (long long)std::floor(65535.0 / double(total) + 0.5);
      out = Byte(std::min<long long>(255, wide ? u / total : (u * t) >> 16));
    }
}

}  // namespace model

namespace model {

// The CAST denoisers, block by block and sample by sample. Interleaved 4:2:2 rows are Y0 U Y1 V.
struct CastParams {
  int motionThreshold, motionCount, detailThreshold, blockWidth, blockHeight, detailCentreWeight, flatCentreWeight,
      similarityThreshold, chromaSimilarityThreshold, temporalWeight;
};

// A null prev makes every block spatial, and null weights apply the fixed temporalWeight. prev
// shares srcStep with src.
inline void cast(const Byte* src, const Byte* prev, int srcStep, const Byte* detail, int detailStep, int width,
                 int height, Byte* dst, int dstStep, Byte* weights, const CastParams& p, bool interleaved) {
  const int rowBytes = interleaved ? 2 * width : width, bw = p.blockWidth, bh = p.blockHeight;
  // An interleaved block of 4 * bw bytes holds two luma blocks side by side and one of each
  // chroma, every one bw samples wide, hence four channels.
  const int blockBytes = interleaved ? 4 * bw : bw, channels = interleaved ? 4 : 1;
  const int columns = (rowBytes + blockBytes - 1) / blockBytes, bands = (height + bh - 1) / bh;
  const auto channelBlock = [&](int offset) {
    // Even offsets are luma, split at 2 * bw into channels 0 and 2; the odd ones are U (1) and V
    // (3). Blocks start at multiples of 4, so the offset has the same phase as the row.
    return !interleaved ? 0 : offset % 2 == 0 ? (offset < 2 * bw ? 0 : 2) : offset % 4 == 1 ? 1 : 3;
  };
  const auto first = [&](int x) { return !interleaved ? 0 : x % 2 == 0 ? 0 : x % 4 == 1 ? 1 : 3; };
  const auto last = [&](int x) {
    // The limits keep a clamped neighbour in its own component: in an 8-byte row the last luma, U
    // and V lie at 6, 5 and 7.
    return !interleaved ? rowBytes - 1 : x % 2 == 0 ? rowBytes - 2 : x % 4 == 1 ? rowBytes - 3 : rowBytes - 1;
  };
  const auto spatial = [&](int x, int y) {
    const int c = row(src, srcStep, y)[x], s = !interleaved ? 1 : x % 2 == 0 ? 2 : 4;
    const int similar = !interleaved || x % 2 == 0 ? p.similarityThreshold : p.chromaSimilarityThreshold;
    int sum = 0, count = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int n = row(src, srcStep, std::clamp(y + dy, 0, height - 1))[std::clamp(x + dx * s, first(x), last(x))];
        if (std::abs(n - c) < similar) sum += n, ++count;
      }
    // A similarity threshold of zero or less rejects even the centre, so this avoids dividing by
    // zero.
    if (count == 0) return c;
    const int mean = (sum + count / 2) / count;
    const int a = row(detail, detailStep, y)[x] <= p.detailThreshold ? p.flatCentreWeight : p.detailCentreWeight;
    // The centre weight is out of 256 and the sum is rounded: c = 100, mean 110 and weight 64 give
    // 108.
    return (a * c + (256 - a) * mean + 128) >> 8;
  };
  // With no previous picture the adaptive weights restart from the fixed one. Later calls update
  // the same array, so it must persist between pictures.
  if (!prev && weights) std::fill(weights, weights + columns * bands * channels, Byte(p.temporalWeight));
  for (int by = 0; by < bands; ++by)
    for (int bx = 0; bx < columns; ++bx)
      for (int k = 0; k < channels; ++k) {
        const int x0 = bx * blockBytes, y0 = by * bh, rows = std::min(bh, height - y0);
        bool temporal = false;
        int weight = 0;
        if (prev) {
          int count = 0, lastRow = 0;
          for (int y = y0; y < y0 + rows; ++y) {
            int inRow = 0, seen = 0, lastMoving = 0;
            for (int x = x0; x < std::min(x0 + blockBytes, rowBytes); ++x)
              if (channelBlock(x - x0) == k) {
                lastMoving = std::abs(row(src, srcStep, y)[x] - row(prev, srcStep, y)[x]) > p.motionThreshold;
                inRow += lastMoving, ++seen;
              }
            // Samples cut off by the right border repeat the last one's verdict, so motionCount
            // means the same for partial blocks. With bw = 16, 10 samples seen and the last one
            // moving, 6 are added.
            if (seen > 0) inRow += (bw - seen) * lastMoving;
            count += inRow, lastRow = inRow;
          }
          // Rows cut off by the bottom border repeat the last row's count in the same way.
          count += (bh - rows) * lastRow;
          const bool moving = count > p.motionCount;
          if (!weights) {
            temporal = !moving, weight = p.temporalWeight;
          } else {
            Byte& e = weights[(by * columns + bx) * channels + k];
            // Motion halves the weight, stillness raises it by 4 up to 200, and anything below 128
            // restarts at 128. From 200, a moving picture gives 100, then still ones give 128, 132
            // and so on. Only the still case blends with prev.
            if (moving) e = e < 128 ? 128 : Byte(e >> 1);
            else e = e < 128 ? 128 : Byte(std::min(e + 4, 200)), temporal = true, weight = e;
          }
        }
        for (int y = y0; y < y0 + rows; ++y)
          for (int x = x0; x < std::min(x0 + blockBytes, rowBytes); ++x) {
            if (channelBlock(x - x0) != k) continue;
            const int c = row(src, srcStep, y)[x];
            row(dst, dstStep, y)[x] =
                Byte(temporal ? ((row(prev, srcStep, y)[x] - c) * weight + c * 256 + 128) >> 8 : spatial(x, y));
          }
      }
}

}  // namespace model

namespace model {

// The mosquito-noise denoiser on whole pictures: returns false where the region holds no block.
inline bool mosquito(const Byte* previous, const Byte* current, int step, Byte* dst, int dstStep, int W, int H, int x0,
                     int y0, int w, int h) {
  const auto grid = [](int position, int length, int picture, int& first, int& count) {
    // Windows of 12 start two pixels before their 8-pixel cores, so they reach outside the region
    // where the picture has room.
    first = position == 0 ? 0 : position == 1 ? -1 : -2;
    // The length is padded to whole blocks only if the picture extends that far. At position 0
    // with length 24, a 32-wide picture gives last = 16 and three blocks; a 24-wide one gives last
    // = 12 and two.
    const int e = length - 12, r = e % 8, pad = r ? 8 - r : 0, last = position + length + pad <= picture ? e + pad : e;
    count = last - first < 8 ? 0 : (last + 8 - first) / 8;
  };
  int fx, nx, fy, ny;
  grid(x0, w, W, fx, nx);
  grid(y0, h, H, fy, ny);
  // Nothing has been written to dst when this returns false.
  if (w < 12 || h < 12 || nx == 0 || ny == 0) return false;
  // Pixel (X, Y) of the region, in picture coordinates.
  const auto cur = [&](int X, int Y) { return int(row(current, step, y0 + Y)[x0 + X]); };
  const auto prev = [&](int X, int Y) { return int(row(previous, step, y0 + Y)[x0 + X]); };
  // These flags are completed for all blocks before filtering starts, because a block also
  // consults its neighbours.
  struct Block {
    bool changed, flat, edge, strong;
  };
  std::vector<Block> blocks(std::size_t(nx * ny));
  std::vector<int> edge(std::size_t((8 * nx) * (8 * ny)));  // over the cores
  const int left = fx + 2, top = fy + 2;
  for (int m = 0; m < ny; ++m)
    for (int k = 0; k < nx; ++k) {
      const int wx = fx + 8 * k, wy = fy + 8 * m;
      int s[12][12];
      for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) s[r][c] = cur(wx + c, wy + r);
      // Change is counted on the raw core samples, so it has to come before the smoothing
      // overwrites s.
      int changed = 0;
      for (int r = 2; r < 10; ++r)
        for (int c = 2; c < 10; ++c) changed += std::abs(s[r][c] - prev(wx + c, wy + r)) > 16;
      // The smoothing is in place, so each sample uses the already smoothed ones above and to the
      // left. Swapping the loops would change the results.
      for (int c = 1; c < 11; ++c)
        for (int r = 1; r < 11; ++r)
          s[r][c] = (s[r - 1][c - 1] + 2 * s[r - 1][c] + s[r - 1][c + 1] + 2 * s[r][c - 1] + 4 * s[r][c] +
                     2 * s[r][c + 1] + s[r + 1][c - 1] + 2 * s[r + 1][c] + s[r + 1][c + 1]) >>
                    4;
      int edges = 0, flats = 0, strongest = 0;
      for (int r = 2; r < 10; ++r)
        for (int c = 2; c < 10; ++c) {
          const int gx =
              s[r - 1][c + 1] + 2 * s[r][c + 1] + s[r + 1][c + 1] - s[r - 1][c - 1] - 2 * s[r][c - 1] - s[r + 1][c - 1];
          const int gy =
              s[r + 1][c - 1] + 2 * s[r + 1][c] + s[r + 1][c + 1] - s[r - 1][c - 1] - 2 * s[r - 1][c] - s[r - 1][c + 1];
          const int g = std::abs(gx) + std::abs(gy);
          edge[std::size_t((wy + r - top) * 8 * nx + (wx + c - left))] = g > 12;
          edges += g > 12, flats += g < 4, strongest = std::max(strongest, g);
        }
      // The 64 core pixels divide into edges, flats and the rest between them. A block can be
      // both: 5 edges and 40 flats set flat and edge.
      blocks[std::size_t(m * nx + k)] = {changed > 2, (64 - edges - flats) < flats && flats > 32, edges > 4,
                                         strongest > 16};
    }
  const auto isEdge = [&](int X, int Y) {
    const int i = X - left, j = Y - top;
    // Pixels outside the cores count as non-edges.
    return i >= 0 && j >= 0 && i < 8 * nx && j < 8 * ny && edge[std::size_t(j * 8 * nx + i)];
  };
  // The whole region is copied first, so every pixel skipped below keeps its source value. The
  // filters read current and previous, never dst.
  for (int Y = 0; Y < h; ++Y)
    for (int X = 0; X < w; ++X) row(dst, dstStep, y0 + Y)[x0 + X] = Byte(cur(X, Y));
  const auto m3 = [](const auto& at, int X, int Y) {
    int v[9];
    for (int i = 0; i < 9; ++i) v[i] = at(X - 1 + i % 3, Y - 1 + i / 3);
    std::sort(v, v + 9);
    return v[4];
  };
  const auto s8 = [](const auto& at, int X, int Y) {
    int sum = 0;
    // Eight samples make the division a shift; the lower right one is left out.
    for (int i = 0; i < 8; ++i) sum += at(X - 1 + i % 3, Y - 1 + i / 3);
    return sum >> 3;
  };
  for (int m = 0; m < ny; ++m)
    for (int k = 0; k < nx; ++k) {
      const Block& b = blocks[std::size_t(m * nx + k)];
      int strongNeighbours = 0;
      // Left, right and the three blocks above are consulted, not those below. A block with no
      // edges of its own is still filtered if one of them is strong.
      for (const auto& [dm, dk] : {std::pair{0, -1}, {0, 1}, {-1, -1}, {-1, 0}, {-1, 1}})
        if (m + dm >= 0 && k + dk >= 0 && k + dk < nx)
          strongNeighbours += blocks[std::size_t((m + dm) * nx + k + dk)].strong;
      if (!b.edge && strongNeighbours == 0) continue;
      for (int Y = fy + 8 * m + 2; Y < fy + 8 * m + 10; ++Y)
        for (int X = fx + 8 * k + 2; X < fx + 8 * k + 10; ++X) {
          // The filters reach two pixels out, so the last two rows and columns of the region stay
          // copies.
          if (X >= w - 2 || Y >= h - 2) continue;
          if (isEdge(X, Y) || isEdge(X - 1, Y) || isEdge(X + 1, Y) || isEdge(X, Y - 1) || isEdge(X, Y + 1)) continue;
          int cls = 0;
          // Only flat blocks measure change over the pixel and its four side neighbours: up to 6
          // keeps the weighted mean, 7 to 20 takes a median, and more leaves the pixel alone.
          // Other blocks stay in class 0.
          if (b.flat) {
            int d = 0;
            for (const auto& [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}})
              d += std::abs(cur(X + dx, Y + dy) - prev(X + dx, Y + dy));
            cls = d > 20 ? 2 : d > 6 ? 1 : 0;
          }
          if (cls == 2) continue;
          int value;
          if (cls == 0) {
            // The centre weighs 8 of 16: 100 among eight neighbours of 116 gives 1728 >> 4 = 108.
            value = 8 * cur(X, Y);
            for (int i = 0; i < 9; ++i)
              if (i != 4) value += cur(X - 1 + i % 3, Y - 1 + i / 3);
            value >>= 4;
          } else if (!b.edge) {
            int v[7] = {s8(cur, X - 1, Y - 1), s8(cur, X + 1, Y - 1), s8(cur, X, Y), s8(cur, X - 1, Y + 1),
                        s8(cur, X + 1, Y + 1), s8(prev, X - 1, Y),    s8(prev, X, Y)};
            std::sort(v, v + 7);
            value = v[3];
          } else if (!b.changed) {
            // An unchanged block can draw on the previous picture, so four of the nine medians
            // come from there; a changed one below uses the current picture alone.
            int v[9] = {m3(cur, X - 1, Y - 1),  m3(cur, X + 1, Y - 1), m3(cur, X, Y),
                        m3(cur, X - 1, Y + 1),  m3(cur, X + 1, Y + 1), m3(prev, X - 1, Y - 1),
                        m3(prev, X + 1, Y - 1), m3(prev, X - 1, Y),    m3(prev, X, Y)};
            std::sort(v, v + 9);
            value = v[4];
          } else {
            int v[9];
            for (int i = 0; i < 9; ++i) v[i] = m3(cur, X - 1 + i % 3, Y - 1 + i / 3);
            std::sort(v, v + 9);
            value = v[4];
          }
          row(dst, dstStep, y0 + Y)[x0 + X] = Byte(value);
        }
    }
  return true;
}

}  // namespace model
