// Scalar models of the picture conversions: every destination sample from its source samples, one at a
// time, sharing no code with the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace model {

// Where column x, row y of a grid width x height lands under a rotation code.
inline void turn(int rotation, int x, int y, int width, int height, int& toX, int& toY) {
  switch (rotation) {
    case 0: toX = x, toY = y; break;
    case 1: toX = y, toY = width - 1 - x; break;
    case 2: toX = height - 1 - y, toY = x; break;
    default: toX = width - 1 - x, toY = height - 1 - y; break;
  }
}

inline std::uint8_t& sampleAt(std::uint8_t* plane, int step, int x, int y) {
  return plane[std::ptrdiff_t(y) * step + x];
}

// 4:2:2 (given as three sample functions) to turned 4:2:0 planes Y, Cb, Cr.
template <class Luma, class Cb, class Cr>
void to420(const Luma& luma, const Cb& cb, const Cr& cr, int width, int height, std::uint8_t* const dst[3],
           const int dstStep[3], int rotation) {
  const int w = width / 2 * 2, h = height / 2 * 2;
  int tx, ty;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      turn(rotation, x, y, w, h, tx, ty);
      sampleAt(dst[0], dstStep[0], tx, ty) = luma(x, y);
    }
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      turn(rotation, x, y, w / 2, h / 2, tx, ty);
      sampleAt(dst[1], dstStep[1], tx, ty) = std::uint8_t((cb(x, 2 * y) + cb(x, 2 * y + 1) + 1) / 2);
      sampleAt(dst[2], dstStep[2], tx, ty) = std::uint8_t((cr(x, 2 * y) + cr(x, 2 * y + 1) + 1) / 2);
    }
}

inline unsigned mean2(unsigned a, unsigned b) { return (a + b + 1) >> 1; }

// Byte `i` of band row `y`, where the band's rows are `step` bytes apart.
struct Band {
  const std::uint8_t* base;
  int step;
  unsigned at(int y, int i) const { return base[std::ptrdiff_t(y) * step + i]; }
};

// The (Y, Cb, Cr) of output pixel c of a band, as the tables state them for pairs and the single.
inline void shrink(const Band& b, int zoom, int sampling, int c, int outWidth, unsigned& luma, unsigned& cb,
                   unsigned& cr) {
  const bool single = outWidth % 2 && c == outWidth - 1;
  const int start = single ? 2 * zoom * c : 4 * zoom * (c / 2);  // first byte of the pair or single
  const int second = single ? 0 : c % 2;                         // the second block of a pair
  // Luma i, Cb i and Cr i of band row y, counted from `start`.
  const auto Y = [&](int y, int i) { return b.at(y, start + 2 * i + 1); };
  const auto C = [&](int y, int i, int which) { return b.at(y, start + 4 * i + 2 * which); };
  if (sampling == 1) {
    luma = Y(0, second * zoom), cb = C(0, 0, 0), cr = C(0, 0, 1);
    return;
  }
  const int o = second * zoom;  // first luma index of the block
  unsigned chroma[2];
  if (single) {
    for (int which = 0; which < 2; ++which) {
      unsigned sum = 0;
      if (zoom == 2) {
        chroma[which] = mean2(C(0, 0, which), C(1, 0, which));
        continue;
      }
      for (int y = 0; y < zoom; ++y)
        sum += zoom == 4 ? mean2(C(y, 0, which), C(y, 1, which))
                         : (C(y, 0, which) + C(y, 1, which) + C(y, 2, which) + C(y, 3, which) + 2) >> 2;
      chroma[which] = (sum + zoom / 2) / zoom;
    }
    if (zoom == 2) {
      luma = mean2(mean2(Y(0, 0), Y(0, 1)), mean2(Y(1, 0), Y(1, 1)));
    } else {
      unsigned sum = 0;
      for (int y = 0; y < zoom; ++y) {
        unsigned row = 0;
        for (int i = 0; i < zoom; ++i) row += Y(y, i);
        sum += (row + zoom / 2) / zoom;
      }
      luma = (sum + zoom / 2) / zoom;
    }
  } else if (zoom == 2) {
    luma = mean2(mean2(Y(0, o), Y(0, o + 1)), mean2(Y(1, o), Y(1, o + 1)));
    for (int w = 0; w < 2; ++w) chroma[w] = mean2(mean2(C(0, 0, w), C(0, 1, w)), mean2(C(1, 0, w), C(1, 1, w)));
  } else if (zoom == 4) {
    unsigned h[4], k[2][4];
    for (int y = 0; y < 4; ++y) {
      h[y] = mean2(mean2(Y(y, o), Y(y, o + 2)), mean2(Y(y, o + 1), Y(y, o + 3)));
      for (int w = 0; w < 2; ++w) k[w][y] = mean2(mean2(C(y, 0, w), C(y, 1, w)), mean2(C(y, 2, w), C(y, 3, w)));
    }
    luma = mean2(mean2(h[0], h[1]), mean2(h[2], h[3]));
    for (int w = 0; w < 2; ++w) chroma[w] = mean2(mean2(k[w][0], k[w][1]), mean2(k[w][2], k[w][3]));
  } else {
    const auto down = [&](auto&& s) {
      return mean2(mean2(mean2(s(0), s(1)), mean2(s(2), s(3))), mean2(mean2(s(4), s(5)), mean2(s(6), s(7))));
    };
    unsigned v[8], u[2][8];
    for (int i = 0; i < 8; ++i) {
      v[i] = down([&](int y) { return Y(y, o + i); });
      for (int w = 0; w < 2; ++w) u[w][i] = down([&](int y) { return C(y, i, w); });
    }
    luma = mean2(mean2(mean2(v[0], v[4]), mean2(v[2], v[6])), mean2(mean2(v[1], v[5]), mean2(v[3], v[7])));
    for (int w = 0; w < 2; ++w)
      chroma[w] = mean2(mean2(mean2(u[w][0], u[w][2]), mean2(u[w][1], u[w][3])),
                        mean2(mean2(u[w][4], u[w][6]), mean2(u[w][5], u[w][7])));
  }
  cb = chroma[0], cr = chroma[1];
}

inline int clampInt(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

inline std::uint16_t rgb(unsigned luma, unsigned cb, unsigned cr, int format) {
  const int y = 1192 * (int(luma) - 16), u = int(cb) - 128, v = int(cr) - 128;
  const int blue = clampInt((y + 2065 * u) >> 13, 0, 31), red = clampInt((y + 1634 * v) >> 13, 0, 31);
  const int g = y - 401 * u - 833 * v;
  if (format == 0) return std::uint16_t(blue | clampInt(g >> 12, 0, 63) << 5 | red << 11);
  return std::uint16_t(blue | clampInt(g >> 13, 0, 31) << 5 | red << 10);
}

// The whole picture: every output pixel at its turned place.
inline void resize(const std::uint8_t* src, int srcStep, int width, int height, std::uint16_t* dst, int dstStep,
                   int zoom, int sampling, int format, int rotation) {
  const int outWidth = width / zoom, outHeight = height / zoom;
  for (int r = 0; r < outHeight; ++r)
    for (int c = 0; c < outWidth; ++c) {
      unsigned luma, cb, cr;
      shrink(Band{src + std::ptrdiff_t(zoom) * r * srcStep, srcStep}, zoom, sampling, c, outWidth, luma, cb, cr);
      int x, y;
      turn(rotation, c, r, outWidth, outHeight, x, y);
      dst[std::ptrdiff_t(y) * (dstStep / 2) + x] = rgb(luma, cb, cr, format);
    }
}

}  // namespace model
