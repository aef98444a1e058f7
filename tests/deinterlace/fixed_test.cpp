// The fixed filter kernels, every member, through the front end that their row passes call for,
// against one direct 2-D convolution of the plane with the member's mask and the plain finish of its
// result. Samples are integers, so that every single-precision sum is exact and the floating-point
// members are compared exactly too.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "deinterlace/kernels/fixed.h"

namespace oxavc::test {
namespace {

using namespace oxavc::fixed;

// A plane of `channels` interleaved channels with a border of 2 pixels (and 2 spare elements a row).
template <class T>
struct Plane {
  int width, height, channels;
  // Counted in elements, not bytes: three channels at width 5 give 3 * 9 + 2 = 29. The
  // initialisers run in declaration order, so this member must stay after the sizes and before the
  // data.
  int stride = channels * (width + 4) + 2;
  std::vector<T> data = std::vector<T>(std::size_t(stride * (height + 4)));
  // Gives channel 0 of a pixel. The border makes x from -2 to width + 1 and y from -2 to height +
  // 1 valid; at(-2, -2) is the first element of the data.
  T* at(int x, int y) { return data.data() + stride * (y + 2) + channels * (x + 2); }
  // The kernels take row distances in bytes, so a stride of 29 elements of u16 becomes 58.
  i32 step() const { return i32(stride * sizeof(T)); }
};

template <class T>
T randomSample(std::mt19937& random) {
  // Whole numbers from -255 to 255. Even the heaviest mask, with weights adding up to 571, stays
  // at or below 145605 in magnitude, well under 2^24, so no sum is rounded.
  if constexpr (std::is_same_v<T, float>) return float(int(random() % 511) - 255);
  else if constexpr (std::is_same_v<T, u16>) return T(random() % 4 ? random() % 65536 : 65535);
  else {
    const i32 low = lanes::kLowest<T>, high = lanes::kHighest<T>;
    // One draw in eight gives the lowest value and one in eight the highest, so that window sums
    // often reach the limits where clamping or wrapping matters; the rest are spread over the
    // whole range.
    const u32 pick = random() % 8;
    return T(pick == 0 ? low : pick == 1 ? high : low + i32(random() % u32(high - low + 1)));
  }
}

// A 5x5 mask, centre at [2][2].
using Mask = std::array<std::array<i64, 5>, 5>;
// The first argument weights the rows and the second the columns. Shorter vectors are centred:
// with three taps each, the products land in rows and columns 1 to 3 and the outer ring stays 0.
Mask outer(const std::vector<i64>& down, const std::vector<i64>& along) {
  Mask m{};
  const int rd = int(down.size()) / 2, ra = int(along.size()) / 2;
  for (int y = 0; y < int(down.size()); ++y)
    for (int x = 0; x < int(along.size()); ++x)
      m[std::size_t(2 - rd + y)][std::size_t(2 - ra + x)] = down[std::size_t(y)] * along[std::size_t(x)];
  return m;
}
Mask centred(i64 centre, int radius) {  // centre * delta minus the box of the radius
  Mask m{};
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x) m[std::size_t(2 + y)][std::size_t(2 + x)] = -1;
  // The loop has already put -1 here, so the centre is added to it: centred(9, 1) ends with 8 in
  // the middle and a total of 0, centred(17, 1) with 16 and a total of 8.
  m[2][2] += centre;
  return m;
}
Mask box(int radius) {
  Mask m{};
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x) m[std::size_t(2 + y)][std::size_t(2 + x)] = 1;
  return m;
}
Mask square(const std::vector<std::vector<i64>>& rows) {
  Mask m{};
  const int r = int(rows.size()) / 2;
  for (int y = 0; y < int(rows.size()); ++y)
    for (int x = 0; x < int(rows.size()); ++x)
      m[std::size_t(2 - r + y)][std::size_t(2 - r + x)] = rows[std::size_t(y)][std::size_t(x)];
  return m;
}

// The plain finishes of a window sum S (exact).
template <class Dst>
Dst clampTo(i64 s) {
  // The clamp happens in 64 bits, before the narrowing cast; casting first would wrap the sum and
  // hide the overflow.
  return Dst(std::clamp<i64>(s, lanes::kLowest<Dst>, lanes::kHighest<Dst>));
}
i64 roundHalfEven(i64 s, i64 d) {  // s / d, a half to the even value
  // The quotient is rounded down for negative sums too, so the remainder lies in 0 to d - 1. For s
  // = -24 and d = 16, q is -39 / 16 = -2 and r is 8.
  const i64 q = (s >= 0 ? s : s - d + 1) / d, r = s - q * d;
  // On a tie an odd quotient moves up to the even one: 24 / 16 gives 2, 40 / 16 stays at 2, and -8
  // / 16 goes from -1 to 0. The test is against 0 because a negative odd number has remainder -1.
  return 2 * r > d || (2 * r == d && q % 2 != 0) ? q + 1 : q;
}
// The divisors used here, 9, 25 and 571, are odd, so ties cannot occur. The negative branch turns
// truncation into rounding down: s = -300 with d = 571 gives t = -15 and then -(585 / 571) = -1.
i64 nearestQuotient(i64 s, i64 d) {  // floor((s + floor(d / 2)) / d)
  const i64 t = s + d / 2;
  return t >= 0 ? t / d : -((-t + d - 1) / d);
}
// Reads a constant given as a bit pattern, so that the expected value is built from the very float
// that the kernel gets as a template argument.
float f32(u32 bits) { return std::bit_cast<float>(bits); }

// One member's filter: how the front end runs it over a plane, and the expected result from the window
// sum and the centre sample. The front end writes w x h destination pixels.
template <class Src, class Dst>
struct Filter {
  std::string name;
  int channels;
  // When set, the fourth channel of the destination must keep what it held before the run.
  bool keepAlpha;
  Mask mask;
  std::function<void(Plane<Src>&, Plane<Dst>&, int w, int h)> run;
  // Maps the exact window sum to the destination sample, with the rounding and the clamping or
  // wrapping of the member under test.
  std::function<Dst(i64 sum, Src centre)> finish;
};

// Runs one member at several widths and compares the result with the convolution worked out sample
// by sample. Each call restarts the generator from the same seed, so a failure does not depend on
// which members ran before it.
template <class Src, class Dst>
void check(const Filter<Src, Dst>& f) {
  std::mt19937 random(17);
  // Widths on and next to 4, 8 and 16, plus very short rows, so that whole vectors, remainders and
  // rows shorter than a vector all occur.
  for (const int w : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17}) {
    SCOPED_TRACE(f.name + ", width " + std::to_string(w));
    const int h = 3;
    Plane<Src> src{w, h, f.channels};
    // The border is filled as well, since the masks reach up to two pixels outside the region.
    for (Src& v : src.data) v = randomSample<Src>(random);
    Plane<Dst> dst{w, h, f.channels};
    for (Dst& v : dst.data) v = Dst(77);
    // A copy from before the run supplies the expected value of each sample that the filter must
    // leave alone.
    const Plane<Dst> before = dst;
    f.run(src, dst, w, h);
    // The loops cover the border too, so a write next to the region fails the check just as a
    // wrong result inside it does.
    for (int y = -2; y < h + 2; ++y)
      for (int e = -2 * f.channels; e < f.channels * (w + 2); ++e) {
        // Plain division would round negative elements towards 0 and put them in pixel 0. With
        // three channels, e = -1 gives x = -1 and c = 2, and e = -4 gives x = -2 and c = 2.
        const int x = e < 0 ? -1 - (-1 - e) / f.channels : e / f.channels, c = e - x * f.channels;
        const bool inside = y >= 0 && y < h && x >= 0 && x < w;
        // The cast is there because at() is not a const method; the copy is only read.
        Dst expected = const_cast<Plane<Dst>&>(before).at(x, y)[c];
        if (inside && !(f.keepAlpha && c == 3)) {
          i64 sum = 0;
          // The mask is laid over the window without being flipped: entry [0][0] weights the
          // sample two up and two to the left. Float samples are whole numbers, so the conversion
          // to i64 loses nothing.
          for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
              if (const i64 m = f.mask[std::size_t(dy + 2)][std::size_t(dx + 2)])
                sum += m * i64(src.at(x + dx, y + dy)[c]);
          expected = f.finish(sum, src.at(x, y)[c]);
        }
        const Dst actual = dst.at(x, y)[c];
        // For floats this comparison takes -0 and +0 as equal; the sign of a zero result is tested
        // separately in WorkedValues.
        if (!(expected == actual)) {
          // The unary plus promotes 8-bit samples to int, so that they print as numbers and not as
          // characters.
          ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": expected " << +expected << ", got "
                        << +actual;
          return;
        }
      }
  }
}

// Room for the sum and intermediate rows: aligned, with more than the kernels may touch past them.
template <class T>
struct SumRow {
  // Room for 128 elements. The longest row that check() asks for is 4 channels * (17 + 4) = 84.
  alignas(16) T values[4 * 24 + 32] = {};
};

// ---- Front ends.

// Column pass into a sum row, then the row pass (three-sum form, or centre form with `centre`).
template <class Src, class Sum, class Dst, int Ch>
auto twoPass3x3(void (*column)(const Src*, Sum*, i32, i32), void (*row)(const Sum*, Dst*, i32)) {
  // The lambda copies the two function pointers, because it is stored in a Filter and runs after
  // this function has returned.
  return [=](Plane<Src>& s, Plane<Dst>& d, int w, int h) {
    for (int y = 0; y < h; ++y) {
      SumRow<Sum> sums;
      // Starts one pixel up and one to the left, and makes one pixel more of sums on either side
      // than the row pass writes. At width 5 with three channels that is 21 sums for 15 results;
      // sum 0 belongs to x = -1.
      column(s.at(-1, y - 1), sums.values, Ch * (w + 2), s.step());
      row(sums.values, d.at(0, y), Ch * w);
    }
  };
}
template <class Src, class Sum, class Dst, int Ch>
auto centre3x3(void (*column)(const Src*, Sum*, i32, i32), void (*row)(const Src*, const Sum*, Dst*, i32)) {
  return [=](Plane<Src>& s, Plane<Dst>& d, int w, int h) {
    for (int y = 0; y < h; ++y) {
      SumRow<Sum> sums;
      column(s.at(-1, y - 1), sums.values, Ch * (w + 2), s.step());
      // The sums start at x = -1 while the source pointer starts at x = 0, because the row pass
      // adds the weighted centre sample to the negated box.
      row(s.at(0, y), sums.values, d.at(0, y), Ch * w);
    }
  };
}
// Separable 5x5: the 5-tap pass of each source row, then the 5-row pass.
template <class Src, class Buf>
auto separable5x5(void (*along)(const Src*, Buf*, i32),
                  void (*down)(const Buf*, const Buf*, const Buf*, const Buf*, const Buf*, Buf*, i32)) {
  return [=](Plane<Src>& s, Plane<Buf>& d, int w, int h) {
    for (int y = 0; y < h; ++y) {
      SumRow<Buf> rows[5];
      // Here the horizontal pass comes first, starting two pixels to the left so that the five
      // taps of result 0 are centred on x = 0. All five rows are filtered afresh for each
      // destination row, so no state passes between them.
      for (int k = 0; k < 5; ++k) along(s.at(-2, y + k - 2), rows[k].values, w);
      down(rows[0].values, rows[1].values, rows[2].values, rows[3].values, rows[4].values, d.at(0, y), w);
    }
  };
}
// Separable 3x3: the three-row pass, then the three-tap pass.
template <class Src, class Buf>
auto separable3x3(void (*column)(const Src*, Buf*, i32, i32), void (*row)(const Buf*, Buf*, i32)) {
  // The buffer type is also the destination type, so a member with 16-bit sums gives 16-bit
  // results; these members have one channel.
  return twoPass3x3<Src, Buf, Buf, 1>(column, row);
}
// Symmetric 5x5: three outputs of each source row, then the window sum.
template <class Src, class Mid, class Dst, int Ch>
auto symmetric5x5(void (*three)(const Src*, Mid*, Mid*, Mid*, i32),
                  void (*sum)(const Mid*, const Mid*, const Mid*, const Mid*, const Mid*, Dst*, i32)) {
  return [=](Plane<Src>& s, Plane<Dst>& d, int w, int h) {
    for (int y = 0; y < h; ++y) {
      SumRow<Mid> o[5][3];
      // Each source row is filtered with the three distinct rows of the mask at once, although its
      // place in the window calls for just one of them.
      for (int k = 0; k < 5; ++k) three(s.at(-2, y + k - 2), o[k][0].values, o[k][1].values, o[k][2].values, Ch * w);
      // The mask is symmetric from top to bottom: rows 0 and 4 use output 0, rows 1 and 3 output
      // 1, and the centre row output 2. Another choice of indices would apply a different mask.
      sum(o[0][0].values, o[1][1].values, o[2][2].values, o[3][1].values, o[4][0].values, d.at(0, y), Ch * w);
    }
  };
}
// 5x5 high-pass: the running column sums of the box lowpass, then the high-pass row.
template <class Src, class Sum, class Dst, int Ch>
auto highPass5x5(void (*row)(const Src*, const Sum*, Dst*, i32)) {
  return [=](Plane<Src>& s, Plane<Dst>& d, int w, int h) {
    SumRow<Sum> sums;
    // Sums source rows -2 to 2 for destination row 0, two pixels wider on either side. The sums
    // are carried from row to row, so the rows have to be processed from top to bottom.
    ownColumnInit5x5<Src, Sum>(s.at(-2, -2), sums.values, Ch * (w + 4), s.step());
    for (int y = 0; y < h; ++y) {
      row(s.at(0, y), sums.values, d.at(0, y), Ch * w);
      // Moves the window down by one row after the current row has used it; the pointer is to the
      // row that leaves. The last row skips this, since the row to enter would be h + 2, beyond
      // the border.
      if (y + 1 < h) ownColumnUpdate5x5<Src, Sum>(s.at(-2, y - 2), sums.values, Ch * (w + 4), s.step());
    }
  };
}
template <class Mask5, class Lay>
auto single16u() {
  return [](Plane<u16>& s, Plane<u16>& d, int w, int h) {
    // This kernel takes the whole region in one call and reads the border around it by itself, so
    // there is no loop over rows here.
    ownSmooth16u<Mask5, Lay>(s.at(0, 0), s.step(), d.at(0, 0), d.step(), w, h);
  };
}

// ---- The members, by layout.

using Box = Taps<1, 1, 1>;
using Binomial = Taps<1, 2, 1>;
using Difference = Taps<-1, 0, 1>;  // lower minus upper, right minus left
using Along = Taps<1, 0, -1>;       // left minus right
// These repeat the tap lists above as run-time values for building the masks, so a change to one
// has to be made in the other.
const std::vector<i64> kBox{1, 1, 1}, kBinomial{1, 2, 1}, kDown{-1, 0, 1}, kAlong{1, 0, -1};

template <class Lay>
void threeByThree8u16s() {
  constexpr int ch = Lay::kChannels;
  constexpr bool a = Lay::kKeepAlpha;
  const std::string tag = " C" + std::to_string(ch) + (a ? " alpha" : "");
  using Sum8 = u16;
  // A column sum of 8-bit samples is at most 3 * 255 = 765 and never negative, so unsigned 16 bits
  // hold it. The row difference can be negative, and the clamp turns that into 0.
  check(Filter<u8, u8>{
      "8u Prewitt along" + tag, ch, a, outer(kBox, kAlong),
      twoPass3x3<u8, Sum8, u8, ch>(ownColumn3x3<u8, Sum8, Box>, ownRowTaps<Sum8, u8, Lay, Along, Clamp<u8>>),
      [](i64 s, u8) { return clampTo<u8>(s); }});
  check(Filter<u8, u8>{
      "8u Sobel along" + tag, ch, a, outer(kBinomial, kAlong),
      twoPass3x3<u8, Sum8, u8, ch>(ownColumn3x3<u8, Sum8, Binomial>, ownRowTaps<Sum8, u8, Lay, Along, Clamp<u8>>),
      [](i64 s, u8) { return clampTo<u8>(s); }});
  // The vertical difference runs from -255 to 255, so these sums are signed, unlike those of the
  // box and binomial columns.
  check(Filter<u8, u8>{
      "8u Prewitt down" + tag, ch, a, outer(kDown, kBox),
      twoPass3x3<u8, i16, u8, ch>(ownColumn3x3<u8, i16, Difference>, ownRowTaps<i16, u8, Lay, Box, Clamp<u8>>),
      [](i64 s, u8) { return clampTo<u8>(s); }});
  check(Filter<u8, u8>{
      "8u Sobel down" + tag, ch, a, outer(kDown, kBinomial),
      twoPass3x3<u8, i16, u8, ch>(ownColumn3x3<u8, i16, Difference>, ownRowTaps<i16, u8, Lay, Binomial, Clamp<u8>>),
      [](i64 s, u8) { return clampTo<u8>(s); }});
  // The weights add up to 16, so the largest sum, 4080, comes back as 255 and a flat picture is
  // unchanged.
  check(Filter<u8, u8>{"8u Gauss" + tag, ch, a, outer(kBinomial, kBinomial),
                       twoPass3x3<u8, Sum8, u8, ch>(ownColumn3x3<u8, Sum8, Binomial>,
                                                    ownRowTaps<Sum8, u8, Lay, Binomial, HalfEvenShift<u8, 4>>),
                       [](i64 s, u8) { return clampTo<u8>(roundHalfEven(s, 16)); }});
  check(Filter<u8, u8>{
      "8u high-pass" + tag, ch, a, centred(9, 1),
      centre3x3<u8, Sum8, u8, ch>(ownColumn3x3<u8, Sum8, Box>, ownRowCentre3x3<u8, Sum8, u8, Lay, 9, Clamp<u8>>),
      [](i64 s, u8) { return clampTo<u8>(s); }});
  // A flat area of value v sums to 17v - 9v = 8v and returns to v after the division by 8. A
  // bright pixel among dark ones can reach 16 * 255 / 8 = 510, which the clamp brings to 255.
  check(Filter<u8, u8>{"8u sharpen" + tag, ch, a, centred(17, 1),
                       centre3x3<u8, Sum8, u8, ch>(ownColumn3x3<u8, Sum8, Box>,
                                                   ownRowCentre3x3<u8, Sum8, u8, Lay, 17, HalfEvenShift<u8, 3>>),
                       [](i64 s, u8) { return clampTo<u8>(roundHalfEven(s, 8)); }});

  // With 16-bit samples three rows already add up to as much as 3 * 32768 in magnitude, so the
  // sums of this group are 32 bits wide.
  check(Filter<i16, i16>{
      "16s Prewitt along" + tag, ch, a, outer(kBox, kAlong),
      twoPass3x3<i16, i32, i16, ch>(ownColumn3x3<i16, i32, Box>, ownRowTaps<i32, i16, Lay, Along, Clamp<i16>>),
      [](i64 s, i16) { return clampTo<i16>(s); }});
  check(Filter<i16, i16>{
      "16s Sobel along" + tag, ch, a, outer(kBinomial, kAlong),
      twoPass3x3<i16, i32, i16, ch>(ownColumn3x3<i16, i32, Binomial>, ownRowTaps<i32, i16, Lay, Along, Clamp<i16>>),
      [](i64 s, i16) { return clampTo<i16>(s); }});
  check(Filter<i16, i16>{
      "16s Prewitt down" + tag, ch, a, outer(kDown, kBox),
      twoPass3x3<i16, i32, i16, ch>(ownColumn3x3<i16, i32, Difference>, ownRowTaps<i32, i16, Lay, Box, Clamp<i16>>),
      [](i64 s, i16) { return clampTo<i16>(s); }});
  check(Filter<i16, i16>{"16s Sobel down" + tag, ch, a, outer(kDown, kBinomial),
                         twoPass3x3<i16, i32, i16, ch>(ownColumn3x3<i16, i32, Difference>,
                                                       ownRowTaps<i32, i16, Lay, Binomial, Clamp<i16>>),
                         [](i64 s, i16) { return clampTo<i16>(s); }});
  // The lowest possible sum is 16 * -32768, and its magnitude is the third argument of the finish.
  check(Filter<i16, i16>{
      "16s Gauss" + tag, ch, a, outer(kBinomial, kBinomial),
      twoPass3x3<i16, i32, i16, ch>(ownColumn3x3<i16, i32, Binomial>,
                                    ownRowTaps<i32, i16, Lay, Binomial, HalfEvenShift<i16, 4, 16 * 32768>>),
      [](i64 s, i16) { return clampTo<i16>(roundHalfEven(s, 16)); }});
  check(Filter<i16, i16>{
      "16s high-pass" + tag, ch, a, centred(9, 1),
      centre3x3<i16, i32, i16, ch>(ownColumn3x3<i16, i32, Box>, ownRowCentre3x3<i16, i32, i16, Lay, 9, Clamp<i16>>),
      [](i64 s, i16) { return clampTo<i16>(s); }});
  check(Filter<i16, i16>{"16s sharpen" + tag, ch, a, centred(17, 1),
                         centre3x3<i16, i32, i16, ch>(ownColumn3x3<i16, i32, Box>,
                                                      ownRowCentre3x3<i16, i32, i16, Lay, 17, HalfEvenShift<i16, 3>>),
                         [](i64 s, i16) { return clampTo<i16>(roundHalfEven(s, 8)); }});
}

template <class Lay>
void threeByThree32f() {
  constexpr int ch = Lay::kChannels;
  constexpr bool a = Lay::kKeepAlpha;
  const std::string tag = " C" + std::to_string(ch) + (a ? " alpha" : "");
  // The sums are whole numbers that a float holds exactly, so the comparison needs no tolerance.
  const auto exact = [](i64 s, float) { return float(s); };
  check(Filter<float, float>{
      "32f Prewitt along" + tag, ch, a, outer(kBox, kAlong),
      twoPass3x3<float, float, float, ch>(ownColumn3x3<float, float, Box>, ownRowTaps<float, float, Lay, Along, Keep>),
      exact});
  check(Filter<float, float>{"32f Sobel along" + tag, ch, a, outer(kBinomial, kAlong),
                             twoPass3x3<float, float, float, ch>(ownColumn3x3<float, float, Binomial>,
                                                                 ownRowTaps<float, float, Lay, Along, Keep>),
                             exact});
  check(Filter<float, float>{"32f Prewitt down" + tag, ch, a, outer(kDown, kBox),
                             twoPass3x3<float, float, float, ch>(ownColumn3x3<float, float, Difference>,
                                                                 ownRowTaps<float, float, Lay, Box, Keep>),
                             exact});
  check(Filter<float, float>{"32f Sobel down" + tag, ch, a, outer(kDown, kBinomial),
                             twoPass3x3<float, float, float, ch>(ownColumn3x3<float, float, Difference>,
                                                                 ownRowTaps<float, float, Lay, Binomial, Keep>),
                             exact});
  // Scaling by a power of two changes only the exponent, so the result is still exact. The same
  // goes for the division by 8 in the sharpening member.
  check(Filter<float, float>{
      "32f Gauss" + tag, ch, a, outer(kBinomial, kBinomial),
      twoPass3x3<float, float, float, ch>(ownColumn3x3<float, float, Binomial>,
                                          ownRowTaps<float, float, Lay, Binomial, Scale<float, kSixteenth>>),
      [](i64 s, float) { return float(s) * 0.0625f; }});
  check(Filter<float, float>{"32f high-pass" + tag, ch, a, centred(9, 1),
                             centre3x3<float, float, float, ch>(ownColumn3x3<float, float, Box>,
                                                                ownRowCentre3x3<float, float, float, Lay, 9, Keep>),
                             exact});
  check(Filter<float, float>{
      "32f sharpen" + tag, ch, a, centred(17, 1),
      centre3x3<float, float, float, ch>(ownColumn3x3<float, float, Box>,
                                         ownRowCentre3x3<float, float, float, Lay, 17, Scale<float, kEighth>>),
      [](i64 s, float) { return float(s) * 0.125f; }});
}

TEST(FixedKernels, ThreeByThree) {
  threeByThree8u16s<C1>();
  threeByThree8u16s<C3>();
  threeByThree8u16s<C4>();
  threeByThree8u16s<AC4>();
  threeByThree32f<C1>();
  threeByThree32f<C3>();
  threeByThree32f<C4>();
  threeByThree32f<AC4>();
  // The one-channel members outside the four-layout sets.
  check(Filter<u8, i16>{
      "8u to 16s high-pass", 1, false, centred(9, 1),
      centre3x3<u8, u16, i16, 1>(ownColumn3x3<u8, u16, Box>, ownRowCentre3x3<u8, u16, i16, C1, 9, Clamp<i16>>),
      [](i64 s, u8) { return i16(s); }});
  // Signed samples can make the column sums negative, hence i16 sums here in place of u16.
  check(Filter<i8, i16>{
      "8s to 16s high-pass", 1, false, centred(9, 1),
      centre3x3<i8, i16, i16, 1>(ownColumn3x3<i8, i16, Box>, ownRowCentre3x3<i8, i16, i16, C1, 9, Clamp<i16>>),
      [](i64 s, i8) { return i16(s); }});
  const auto exact = [](i64 s, float) { return float(s); };
  using Scharr = Taps<3, 10, 3>;
  using Second = Taps<1, -2, 1>;
  check(Filter<float, float>{"32f Scharr down, right minus left", 1, false, outer({3, 10, 3}, kDown),
                             twoPass3x3<float, float, float, 1>(ownColumn3x3<float, float, Scharr>,
                                                                ownRowTaps<float, float, C1, Difference, Keep>),
                             exact});
  check(Filter<float, float>{"32f difference down, Scharr along", 1, false, outer(kDown, {3, 10, 3}),
                             twoPass3x3<float, float, float, 1>(ownColumn3x3<float, float, Difference>,
                                                                ownRowTaps<float, float, C1, Scharr, Keep>),
                             exact});
  check(Filter<float, float>{"32f second difference both ways", 1, false, outer({1, -2, 1}, {1, -2, 1}),
                             twoPass3x3<float, float, float, 1>(ownColumn3x3<float, float, Second>,
                                                                ownRowTaps<float, float, C1, Second, Keep>),
                             exact});
}

// The separable derivative kernels: every column member and every row member in some pairing.
TEST(FixedKernels, SeparableDerivatives) {
  using Scharr = Taps<3, 10, 3>;
  using Second = Taps<1, -2, 1>;
  // The finish of the row passes that keep the low 16 bits. Sums that wrap on the way do no harm,
  // because addition and multiplication modulo 65536 give the same low bits in the end.
  const auto wrapped = [](i64 s, auto) { return wrap16(i32(s)); };
  const auto saturated = [](i64 s, auto) { return clampTo<i16>(s); };
  check(Filter<u8, i16>{
      "8u Scharr down, difference along", 1, false, outer({3, 10, 3}, kDown),
      separable3x3<u8, i16>(ownColumn3x3<u8, i16, Scharr>, ownRowTaps<i16, i16, C1, Difference, Clamp<i16>>),
      saturated});
  check(Filter<i8, i16>{
      "8s Scharr down, opposite difference along", 1, false, outer({3, 10, 3}, kAlong),
      separable3x3<i8, i16>(ownColumn3x3<i8, i16, Scharr>, ownRowTaps<i16, i16, C1, Along, Clamp<i16>>), saturated});
  check(Filter<i8, i16>{
      "8s difference down, Scharr along", 1, false, outer(kDown, {3, 10, 3}),
      separable3x3<i8, i16>(ownColumn3x3<i8, i16, Difference>, ownRowTaps<i16, i16, C1, Scharr, Keep>), wrapped});
  check(Filter<i8, i16>{
      "8s Sobel down, Sobel along", 1, false, outer(kBinomial, kBinomial),
      separable3x3<i8, i16>(ownColumn3x3<i8, i16, Binomial>, ownRowTaps<i16, i16, C1, Binomial, Keep>), wrapped});
  check(Filter<u8, i16>{"8u second difference down and along", 1, false, outer({1, -2, 1}, {1, -2, 1}),
                        separable3x3<u8, i16>(ownColumn3x3<u8, i16, Second>, ownRowTaps<i16, i16, C1, Second, Keep>),
                        wrapped});
  check(Filter<i8, i16>{"8s second difference down, Scharr along", 1, false, outer({1, -2, 1}, {3, 10, 3}),
                        separable3x3<i8, i16>(ownColumn3x3<i8, i16, Second>, ownRowTaps<i16, i16, C1, Scharr, Keep>),
                        wrapped});
  // Smoothing by the same smoothing on 8u leaves the 16-bit range: it wraps.
  check(Filter<u8, i16>{"8u Scharr both ways", 1, false, outer({3, 10, 3}, {3, 10, 3}),
                        separable3x3<u8, i16>(ownColumn3x3<u8, i16, Scharr>, ownRowTaps<i16, i16, C1, Scharr, Keep>),
                        wrapped});

  using Derivative = Taps<1, 2, 0, -2, -1>;
  using Binomial5 = Taps<1, 4, 6, 4, 1>;
  using Second5 = Taps<1, 0, -2, 0, 1>;
  using Down5 = Taps<-1, -2, 0, 2, 1>;
  // The tap types above as vectors. The derivative has two signs: d5 is left minus right, for use
  // along a row, and down5 is lower minus upper.
  const std::vector<i64> d5{1, 2, 0, -2, -1}, b5{1, 4, 6, 4, 1}, s5{1, 0, -2, 0, 1}, down5{-1, -2, 0, 2, 1};
  check(Filter<u8, i16>{
      "8u binomial down, derivative along", 1, false, outer(b5, d5),
      separable5x5<u8, i16>(ownRowTaps<u8, i16, C1, Derivative, Keep>, ownColumnRows5x5<Binomial5, i16>), wrapped});
  check(Filter<i8, i16>{"8s derivative down, binomial along", 1, false, outer(down5, b5),
                        separable5x5<i8, i16>(ownRowTaps<i8, i16, C1, Binomial5, Keep>, ownColumnRows5x5<Down5, i16>),
                        wrapped});
  check(Filter<u8, i16>{"8u second derivative both ways", 1, false, outer(s5, s5),
                        separable5x5<u8, i16>(ownRowTaps<u8, i16, C1, Second5, Keep>, ownColumnRows5x5<Second5, i16>),
                        wrapped});
  // With signed 8-bit samples the range is 256 * -128 = -32768 to 256 * 127 = 32512, which just
  // fits; the same mask on unsigned samples in the next member can wrap.
  check(Filter<i8, i16>{
      "8s binomial both ways", 1, false, outer(b5, b5),
      separable5x5<i8, i16>(ownRowTaps<i8, i16, C1, Binomial5, Keep>, ownColumnRows5x5<Binomial5, i16>), wrapped});
  check(Filter<u8, i16>{
      "8u binomial down, binomial along", 1, false, outer(b5, b5),
      separable5x5<u8, i16>(ownRowTaps<u8, i16, C1, Binomial5, Keep>, ownColumnRows5x5<Binomial5, i16>), wrapped});
  check(Filter<i8, i16>{
      "8s second derivative down, derivative along", 1, false, outer(s5, d5),
      separable5x5<i8, i16>(ownRowTaps<i8, i16, C1, Derivative, Keep>, ownColumnRows5x5<Second5, i16>), wrapped});
  check(Filter<i8, i16>{"8s binomial down, second derivative along", 1, false, outer(b5, s5),
                        separable5x5<i8, i16>(ownRowTaps<i8, i16, C1, Second5, Keep>, ownColumnRows5x5<Binomial5, i16>),
                        wrapped});
  const auto exact = [](i64 s, float) { return float(s); };
  check(Filter<float, float>{
      "32f binomial down, derivative along", 1, false, outer(b5, d5),
      separable5x5<float, float>(ownRowTaps<float, float, C1, Derivative, Keep>, ownColumnRows5x5<Binomial5, float>),
      exact});
  check(Filter<float, float>{
      "32f derivative down, binomial along", 1, false, outer(down5, b5),
      separable5x5<float, float>(ownRowTaps<float, float, C1, Binomial5, Keep>, ownColumnRows5x5<Down5, float>),
      exact});
  check(Filter<float, float>{
      "32f second derivative both ways", 1, false, outer(s5, s5),
      separable5x5<float, float>(ownRowTaps<float, float, C1, Second5, Keep>, ownColumnRows5x5<Second5, float>),
      exact});
}

// The weights add up to 0, so a flat area gives 0. The mask is symmetric both ways, which the
// three-output scheme relies on.
const std::vector<std::vector<i64>> kLaplace5{
    {-1, -3, -4, -3, -1}, {-3, 0, 6, 0, -3}, {-4, 6, 20, 6, -4}, {-3, 0, 6, 0, -3}, {-1, -3, -4, -3, -1}};
// The weights add up to 571, the divisor of the Gauss finishes below.
const std::vector<std::vector<i64>> kGauss5{
    {2, 7, 12, 7, 2}, {7, 31, 52, 31, 7}, {12, 52, 127, 52, 12}, {7, 31, 52, 31, 7}, {2, 7, 12, 7, 2}};

// The three-output rows of Laplace and Gauss (which filter every channel) and the sum and high-pass
// rows of one layout.
template <class Three, class Sum, class High>
void fiveByFive() {
  // The layout of the sum rows decides the channel count and the handling of alpha for the whole
  // group; the three-output rows may have a different layout with the same number of channels.
  constexpr int ch = Sum::kChannels;
  constexpr bool a = Sum::kKeepAlpha;
  const std::string tag = " C" + std::to_string(ch) + (a ? " alpha" : "");
  check(Filter<u8, u8>{"8u Laplace" + tag, ch, a, square(kLaplace5),
                       symmetric5x5<u8, i16, u8, ch>(ownThreeOutputRow5x5<u8, i16, Three, Laplace5x5>,
                                                     ownSumRows5x5<i16, u8, Sum, Clamp<u8>>),
                       [](i64 s, u8) { return clampTo<u8>(s); }});
  check(Filter<i16, i16>{"16s Laplace" + tag, ch, a, square(kLaplace5),
                         symmetric5x5<i16, i32, i16, ch>(ownThreeOutputRow5x5<i16, i32, Three, Laplace5x5>,
                                                         ownSumRows5x5<i32, i16, Sum, Clamp<i16>>),
                         [](i64 s, i16) { return clampTo<i16>(s); }});
  // The centre row's weights add up to 255, so one row output is at most 255 * 255 = 65025 and
  // fits in u16. The total over five rows can reach 145605 and does not.
  check(Filter<u8, u8>{"8u Gauss" + tag, ch, a, square(kGauss5),
                       symmetric5x5<u8, u16, u8, ch>(ownThreeOutputRow5x5<u8, u16, Three, Gauss5x5>,
                                                     ownSumRows5x5<u16, u8, Sum, Quotient<u8, 571>>),
                       [](i64 s, u8) { return clampTo<u8>(nearestQuotient(s, 571)); }});
  check(Filter<i16, i16>{"16s Gauss" + tag, ch, a, square(kGauss5),
                         symmetric5x5<i16, i32, i16, ch>(ownThreeOutputRow5x5<i16, i32, Three, Gauss5x5>,
                                                         ownSumRows5x5<i32, i16, Sum, Quotient<i16, 571>>),
                         [](i64 s, i16) { return clampTo<i16>(nearestQuotient(s, 571)); }});
  check(
      Filter<float, float>{"32f Laplace" + tag, ch, a, square(kLaplace5),
                           symmetric5x5<float, float, float, ch>(ownThreeOutputRow5x5<float, float, Three, Laplace5x5>,
                                                                 ownSumRows5x5<float, float, Sum, Keep>),
                           [](i64 s, float) { return float(s); }});
  // The expected value multiplies by the same reciprocal as the kernel. Dividing by 571 could
  // round differently in the last bit and fail the exact comparison.
  check(Filter<float, float>{
      "32f Gauss" + tag, ch, a, square(kGauss5),
      symmetric5x5<float, float, float, ch>(ownThreeOutputRow5x5<float, float, Three, Gauss5x5>,
                                            ownSumRows5x5<float, float, Sum, Scale<float, kReciprocal571>>),
      [](i64 s, float) { return float(s) * f32(kReciprocal571); }});
  check(Filter<u8, u8>{"8u high-pass" + tag, ch, a, centred(25, 2),
                       highPass5x5<u8, u16, u8, ch>(ownHighPassRow5x5<u8, u16, u8, High>),
                       [](i64 s, u8) { return clampTo<u8>(s); }});
  check(Filter<i16, i16>{"16s high-pass" + tag, ch, a, centred(25, 2),
                         highPass5x5<i16, i32, i16, ch>(ownHighPassRow5x5<i16, i32, i16, High>),
                         [](i64 s, i16) { return clampTo<i16>(s); }});
  check(Filter<float, float>{"32f high-pass" + tag, ch, a, centred(25, 2),
                             highPass5x5<float, float, float, ch>(ownHighPassRow5x5<float, float, float, High>),
                             [](i64 s, float) { return float(s); }});
}

TEST(FixedKernels, FiveByFive) {
  fiveByFive<C1, C1, C1>();
  fiveByFive<C3, C3, C3>();
  fiveByFive<C4, C4, C4>();
  // The intermediate rows are computed for all four channels here, and alpha is left out when the
  // window sum is written.
  fiveByFive<C4, AC4, AC4>();
  // 8-bit sources to 16-bit Laplace results, and the 16-bit Laplace sum kept in 16 bits.
  check(Filter<u8, i16>{
      "8u to 16s Laplace", 1, false, square(kLaplace5),
      symmetric5x5<u8, i16, i16, 1>(ownThreeOutputRow5x5<u8, i16, C1, Laplace5x5>, ownSumRows5x5<i16, i16, C1, Keep>),
      [](i64 s, u8) { return i16(s); }});
  check(Filter<i8, i16>{
      "8s to 16s Laplace", 1, false, square(kLaplace5),
      symmetric5x5<i8, i16, i16, 1>(ownThreeOutputRow5x5<i8, i16, C1, Laplace5x5>, ownSumRows5x5<i16, i16, C1, Keep>),
      [](i64 s, i8) { return i16(s); }});
}

template <class Lay>
void smooth16u(bool box5) {
  constexpr int ch = Lay::kChannels;
  constexpr bool a = Lay::kKeepAlpha;
  const std::string tag = " C" + std::to_string(ch) + (a ? " alpha" : "");
  // The box members are not instantiated for C4, so the flag has no effect for that layout.
  if constexpr (!std::is_same_v<Lay, C4>) {
    // A rounded mean of u16 samples cannot exceed 65535, so the smoothing finishes cast without a
    // clamp.
    check(Filter<u16, u16>{"16u box 3x3" + tag, ch, a, box(1), single16u<BoxMask<1>, Lay>(),
                           [](i64 s, u16) { return u16(nearestQuotient(s, 9)); }});
    if (box5)
      check(Filter<u16, u16>{"16u box 5x5" + tag, ch, a, box(2), single16u<BoxMask<2>, Lay>(),
                             [](i64 s, u16) { return u16(nearestQuotient(s, 25)); }});
  }
  check(Filter<u16, u16>{"16u Gauss 3x3" + tag, ch, a, outer(kBinomial, kBinomial), single16u<Gauss3x3Mask, Lay>(),
                         [](i64 s, u16) { return u16(roundHalfEven(s, 16)); }});
  check(Filter<u16, u16>{"16u Gauss 5x5" + tag, ch, a, square(kGauss5), single16u<Gauss5x5Mask, Lay>(),
                         [](i64 s, u16) { return u16(nearestQuotient(s, 571)); }});
}

TEST(FixedKernels, Smooth16u) {
  smooth16u<C1>(true);
  smooth16u<C3>(true);
  smooth16u<C4>(false);
  smooth16u<AC4>(true);
}

// Worked values: the rounding of the 3x3 Gauss at its halves, the wrap of the Scharr row pass, the
// saturating central difference, the +0 of a zero Laplace output.
TEST(FixedKernels, WorkedValues) {
  SumRow<u16> sums;
  u8 out[1];
  // In sixteenths, 8, 24, 40 and 56 are 0.5, 1.5, 2.5 and 3.5, which round to the even values 0,
  // 2, 2 and 4; 4080 is the largest sum that 8-bit samples can give.
  for (const auto& [t, expected] : {std::pair{8, 0}, {24, 2}, {40, 2}, {56, 4}, {4080, 255}}) {
    sums.values[0] = u16(t);  // T = s0 + 2 s1 + s2 with s1 = s2 = 0
    ownRowTaps<u16, u8, C1, Binomial, HalfEvenShift<u8, 4>>(sums.values, out, 1);
    EXPECT_EQ(out[0], expected) << t;
  }
  SumRow<i16> buffer;
  buffer.values[0] = 30000, buffer.values[1] = 20000, buffer.values[2] = -30000;
  i16 result[1];
  // 3 * 30000 + 10 * 20000 - 3 * 30000 = 200000, and 200000 - 3 * 65536 = 3392.
  ownRowTaps<i16, i16, C1, Taps<3, 10, 3>, Keep>(buffer.values, result, 1);
  EXPECT_EQ(result[0], 3392);
  // The middle value stays at 20000 but has weight 0. Right minus left is 60000, which saturates
  // at 32767; the opposite order further down gives -60000 and saturates at -32768.
  buffer.values[0] = -30000, buffer.values[2] = 30000;
  ownRowTaps<i16, i16, C1, Difference, Clamp<i16>>(buffer.values, result, 1);
  EXPECT_EQ(result[0], 32767);
  ownRowTaps<i16, i16, C1, Along, Clamp<i16>>(buffer.values, result, 1);
  EXPECT_EQ(result[0], -32768);
  const float zeros[5] = {};
  SumRow<float> o[3];
  ownThreeOutputRow5x5<float, float, C1, Laplace5x5>(zeros, o[0].values, o[1].values, o[2].values, 1);
  // An equality test would accept -0 as well, so the sign bit is read directly.
  EXPECT_FALSE(std::signbit(o[0].values[0]));
  // A count of 0 writes nothing.
  out[0] = 9;
  ownRowTaps<u16, u8, C1, Binomial, HalfEvenShift<u8, 4>>(sums.values, out, 0);
  EXPECT_EQ(out[0], 9);
}

}  // namespace
}  // namespace oxavc::test
