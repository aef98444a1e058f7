// H.264 deblocking against the scalar model of clause 8.7.2, in guarded planes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "models/h264_coding.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// The items of one call, whatever form the export takes them in.
struct Args {
  // Held as int at the sample scale of bitDepth, so one draw can be narrowed to the 8-bit or the
  // 16-bit item types by the callers below.
  int alpha[4], beta[4], tc0[16];
  uint8_t bs[16];
  int bitDepth = 8;
};

// The window that a form may read, in lines relative to its q0 sample: rows top..bottom, columns
// left..right.
struct Window {
  // Both ends are inclusive and q0 is row 0, column 0, so top and left are zero or negative: the
  // window {-4, 14, 0, 15} has 14 + 4 + 1 = 19 rows and 16 columns.
  int top, bottom, left, right;
  int rows() const { return bottom - top + 1; }
  int columns() const { return right - left + 1; }
};

// The step is in bytes here, whatever S is, because it comes straight from GuardedBlock; a caller
// whose export counts samples must convert it.
template <class S>
using Call = std::function<PrimStatus(S* q0, int32_t step, const Args&)>;
// The step is in samples here, as the model works on a dense copy of the window. Passing a byte
// step would be wrong for 16-bit samples.
template <class S>
using Model = std::function<void(S* q0, std::ptrdiff_t step, const Args&)>;

template <class S>
struct Member {
  // Printed in the failure trace, so a mismatch in the table-driven tests can be tied to its
  // entry.
  const char* name;
  Window window;
  Call<S> call;
  Model<S> model;
  int thresholdCount;  // tC0 entries read
};

// The edge thresholds and tC0 are indexed separately, since alpha and beta are shared by whole
// edges while tC0 changes along an edge.
model::Thresholds at(const Args& a, int edgeIndex, int tc0Entry) {
  return {a.alpha[edgeIndex], a.beta[edgeIndex], a.tc0[tc0Entry]};
}
// Largest sample value, the upper clip of the model: 255 at 8 bits, 1023 at 10.
int top(const Args& a) { return (1 << a.bitDepth) - 1; }

// Callers for each way of passing the items.
template <class Export>
Call<uint8_t> arguments(Export f) {
  // The narrowed arrays live on the lambda's stack, which is enough because the export is done
  // with them when it returns. The casts lose nothing for drawn items, whose 8-bit values stay
  // within 255.
  return [f](uint8_t* q0, int32_t step, const Args& a) {
    uint8_t alpha[4], beta[4], tc0[16];
    for (int k = 0; k < 4; ++k) alpha[k] = uint8_t(a.alpha[k]), beta[k] = uint8_t(a.beta[k]);
    for (int k = 0; k < 16; ++k) tc0[k] = uint8_t(a.tc0[k]);
    return f(q0, step, alpha, beta, tc0, a.bs);
  };
}
template <class Export>
Call<uint8_t> numbers(Export f) {
  // These forms filter a single edge, so one alpha and one beta go by value and four tC0 entries
  // suffice.
  return [f](uint8_t* q0, int32_t step, const Args& a) {
    uint8_t tc0[4];
    for (int k = 0; k < 4; ++k) tc0[k] = uint8_t(a.tc0[k]);
    return f(q0, step, uint32_t(a.alpha[0]), uint32_t(a.beta[0]), tc0, a.bs);
  };
}
Call<uint8_t> record8(PrimStatus (*f)(const DeblockParams8u*)) {
  // Same narrowing as for the argument form, but the export gets a record that merely points at
  // the local arrays, so both must stay in scope until f returns.
  return [f](uint8_t* q0, int32_t step, const Args& a) {
    uint8_t alpha[4], beta[4], tc0[16];
    for (int k = 0; k < 4; ++k) alpha[k] = uint8_t(a.alpha[k]), beta[k] = uint8_t(a.beta[k]);
    for (int k = 0; k < 16; ++k) tc0[k] = uint8_t(a.tc0[k]);
    const DeblockParams8u p{q0, step, alpha, beta, tc0, a.bs};
    return f(&p);
  };
}
Call<uint16_t> record16(PrimStatus (*f)(const DeblockParams16u*)) {
  return [f](uint16_t* q0, int32_t step, const Args& a) {
    uint16_t alpha[4], beta[4], tc0[16];
    for (int k = 0; k < 4; ++k) alpha[k] = uint16_t(a.alpha[k]), beta[k] = uint16_t(a.beta[k]);
    for (int k = 0; k < 16; ++k) tc0[k] = uint16_t(a.tc0[k]);
    // The 16-bit record counts its step in samples, so the byte step is halved. The division is
    // exact, also for negative steps, because expectMatchesModel builds steps from whole samples:
    // 40 bytes become 20 samples.
    const DeblockParams16u p{q0, step / 2, alpha, beta, tc0, a.bs, a.bitDepth};
    return f(&p);
  };
}

// Models of the forms: which lines each edge has and which of them are strong.
enum class Strong { WholeEdge, HalfEdge, EachSegment };

// Models the four luma edges of a macroblock, 4 samples apart and 16 lines long. They are filtered
// in ascending order in place, so a later edge sees samples already changed by the one before it.
template <class S>
Model<S> lumaMacroblock(bool vertical, Strong rule) {
  return [=](S* q0, std::ptrdiff_t step, const Args& a) {
    // `along` leads from one line of the edge to the next and `across` from p0 to q0. Swapping the
    // two turns the vertical form into the horizontal one with the rest of the code unchanged.
    const std::ptrdiff_t along = vertical ? step : 1, across = vertical ? 1 : step;
    for (int e = 0; e < 4; ++e) {
      const uint8_t* bs = a.bs + 4 * e;
      model::edge(q0 + 4 * e * across, along, across, 16, true, top(a), [&](int i) {
        const int b = bs[i / 4];
        bool strong = b == 4;
        // One entry below 4 makes the whole edge not strong, and edges 1 to 3 are never strong
        // under this rule. Lines with bS 4 still reach the model with b = 4 and strong false.
        if (rule == Strong::WholeEdge) strong = e == 0 && bs[0] == 4 && bs[1] == 4 && bs[2] == 4 && bs[3] == 4;
        // i / 8 * 2 is the first of the two entries covering the half that holds line i: for i =
        // 13 it is 2, so entries 2 and 3 must both be 4.
        if (rule == Strong::HalfEdge) strong = e == 0 && bs[i / 8 * 2] == 4 && bs[i / 8 * 2 + 1] == 4;
        return model::LineRule{b, strong, at(a, e > 0, 4 * e + i / 4)};
      });
    }
  };
}

template <class S>
Model<S> lumaMbaff() {
  return [](S* q0, std::ptrdiff_t step, const Args& a) {
    model::edge(q0, step, 1, 8, true, top(a), [&](int i) {
      return model::LineRule{a.bs[i / 2], a.bs[i / 2] == 4, at(a, 0, i / 2)};
    });
  };
}

// A chroma edge of `lines` lines, line i with bS entry bs(i), tC0 entry tc(i), strong when strong(i).
template <class S, class Bs, class Tc, class Str>
void chromaEdge(S* first, std::ptrdiff_t along, std::ptrdiff_t across, int lines, const Args& a, int thresholds, Bs bs,
                Tc tc, Str strong) {
  model::edge(first, along, across, lines, false, top(a), [&](int i) {
    const bool s = strong(i);
    return model::LineRule{s ? 1 : a.bs[bs(i)], s, at(a, thresholds, tc(i))};
  });
}

bool allFour(const uint8_t* bs) { return bs[0] == 4 && bs[1] == 4 && bs[2] == 4 && bs[3] == 4; }
bool anyOf(const uint8_t* bs) { return bs[0] | bs[1] | bs[2] | bs[3]; }

// 4:2:0 chroma of one plane; strong edge 0 when all four entries are 4 (8-bit), or when the first is (16-bit).
template <class S>
Model<S> chroma420(bool vertical, bool wide) {
  return [=](S* q0, std::ptrdiff_t step, const Args& a) {
    const std::ptrdiff_t along = vertical ? step : 1, across = vertical ? 1 : step;
    for (int e = 0; e < 2; ++e) {
      const uint8_t* bs = a.bs + 8 * e;
      if (!anyOf(bs)) continue;
      // The wide vertical form is left out here because its strength is judged per segment in the
      // last lambda below, where, unlike in the other forms, edge 1 can be strong too.
      const bool edgeStrong = e == 0 && (wide ? (!vertical && bs[0] == 4) : allFour(bs));
      chromaEdge(
          q0 + 4 * e * across, along, across, 8, a, vertical && wide ? e : e > 0, [&](int i) { return 8 * e + i / 2; },
          [&](int i) { return 4 * e + i / 2; },
          [&](int i) { return edgeStrong || (wide && vertical && bs[i / 2] == 4); });
    }
  };
}

// Interleaved chroma: Cb at even, Cr at odd bytes; `ownCr` gives Cr its thresholds at [2 + e], 8 + tc.
Model<uint8_t> paired(bool vertical, bool ownCr) {
  // Runs the chroma edge model once for each component, starting one byte apart. Samples of one
  // component lie 2 bytes apart, so the second vertical edge, 4 samples in, starts at byte 8.
  return [=](uint8_t* q0, std::ptrdiff_t step, const Args& a) {
    for (int c = 0; c < 2; ++c)
      for (int e = 0; e < 2; ++e) {
        // Both components use the same strengths, also when Cr has thresholds of its own.
        const uint8_t* bs = a.bs + 8 * e;
        // With ownCr, edge 1 of Cr takes alpha and beta at index 3 and tC0 from entry 12; without
        // it, both components use index 1 and entries from 4.
        const int t = ownCr && c ? 2 + e : e, tcBase = (ownCr && c ? 8 : 0) + 4 * e;
        if (vertical)
          chromaEdge(
              q0 + c + 8 * e, step, 2, 8, a, t, [&](int i) { return 8 * e + i / 2; },
              [&](int i) { return tcBase + i / 2; }, [&](int) { return e == 0 && allFour(bs); });
        else
          chromaEdge(
              q0 + c + 4 * e * step, 2, step, 8, a, t, [&](int i) { return 8 * e + i / 2; },
              [&](int i) { return tcBase + i / 2; },
              [&](int i) { return e == 0 && bs[i / 4 * 2] == 4 && bs[i / 4 * 2 + 1] == 4; });
      }
  };
}

template <class S>
Model<S> chromaMbaff() {
  return [](S* q0, std::ptrdiff_t step, const Args& a) {
    // Four lines with an entry apiece, half the length of the luma MBAFF edge, so i indexes bS and
    // tC0 directly.
    chromaEdge(
        q0, step, 1, 4, a, 0, [](int i) { return i; }, [](int i) { return i; }, [&](int i) { return a.bs[i] == 4; });
  };
}

template <class S>
Model<S> chroma422(bool vertical) {
  return [=](S* q0, std::ptrdiff_t step, const Args& a) {
    if (vertical) {
      for (int e = 0; e < 2; ++e)
        chromaEdge(
            q0 + 4 * e, step, 1, 16, a, e, [&](int i) { return 8 * e + i / 4; }, [&](int i) { return 4 * e + i / 4; },
            [&](int i) { return a.bs[8 * e + i / 4] == 4; });
      return;
    }
    // The taller plane has four horizontal edges, at rows 0, 4, 8 and 12, so here bS and tC0 share
    // one index, 4 * e + i / 2.
    for (int e = 0; e < 4; ++e) {
      if (!anyOf(a.bs + 4 * e)) continue;
      // The first entry decides for all 8 lines, and on any of the four edges, not just on edge 0.
      const bool strong = a.bs[4 * e] == 4;
      chromaEdge(
          q0 + 4 * e * step, 1, step, 8, a, e > 0, [&](int i) { return 4 * e + i / 2; },
          [&](int i) { return 4 * e + i / 2; }, [&](int) { return strong; });
    }
  };
}

// The windows size the guarded blocks, so they must be as tight as the forms allow. 8-bit
// horizontal luma stops at row 14: its last edge is at row 12, and q3 in row 15 matters only to
// the strong filter, which is confined to edge 0. Chroma needs two samples on each side, so edges
// at 0 and 4 give -2 to 5. For interleaved chroma the columns are bytes.
const Member<uint8_t> kByteMembers[] = {
    {"Luma_VerEdge_8u",
     {0, 15, -4, 15},
     arguments(oxaiFilterDeblockingLuma_VerEdge_H264_8u_C1IR),
     lumaMacroblock<uint8_t>(true, Strong::HalfEdge),
     16},
    {"Luma_HorEdge_8u",
     {-4, 14, 0, 15},
     arguments(oxaiFilterDeblockingLuma_HorEdge_H264_8u_C1IR),
     lumaMacroblock<uint8_t>(false, Strong::WholeEdge),
     16},
    {"Luma_VerEdge_MBAFF_8u",
     {0, 7, -4, 3},
     numbers(oxaiFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR),
     lumaMbaff<uint8_t>(),
     4},
    {"Chroma_VerEdge_8u_C1IR",
     {0, 7, -2, 5},
     arguments(oxaiFilterDeblockingChroma_VerEdge_H264_8u_C1IR),
     chroma420<uint8_t>(true, false),
     8},
    {"Chroma_HorEdge_8u_C1IR",
     {-2, 5, 0, 7},
     arguments(oxaiFilterDeblockingChroma_HorEdge_H264_8u_C1IR),
     chroma420<uint8_t>(false, false),
     8},
    {"Chroma_VerEdge_8u_C2IR",
     {0, 7, -4, 11},
     arguments(oxaiFilterDeblockingChroma_VerEdge_H264_8u_C2IR),
     paired(true, false),
     8},
    {"Chroma_HorEdge_8u_C2IR",
     {-2, 5, 0, 15},
     arguments(oxaiFilterDeblockingChroma_HorEdge_H264_8u_C2IR),
     paired(false, false),
     8},
    {"Chroma_VerEdge_8u_C2I",
     {0, 7, -4, 11},
     record8(oxaiFilterDeblockingChroma_VerEdge_H264_8u_C2I),
     paired(true, true),
     16},
    {"Chroma_HorEdge_8u_C2I",
     {-2, 5, 0, 15},
     record8(oxaiFilterDeblockingChroma_HorEdge_H264_8u_C2I),
     paired(false, true),
     16},
    {"Chroma_VerEdge_MBAFF_8u",
     {0, 3, -2, 1},
     numbers(oxaiFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR),
     chromaMbaff<uint8_t>(),
     4},
    {"Chroma422HorEdge_8u",
     {-2, 13, 0, 7},
     record8(oxaiFilterDeblockingChroma422HorEdge_H264_8u_C1IR),
     chroma422<uint8_t>(false),
     16},
    {"Chroma422VerEdge_8u",
     {0, 15, -2, 5},
     record8(oxaiFilterDeblockingChroma422VerEdge_H264_8u_C1IR),
     chroma422<uint8_t>(true),
     8},
};

// Windows are in 16-bit samples. Horizontal luma reaches row 15 here, one more than in the 8-bit
// table, because each segment may be strong on any edge and the strong filter reads q3 of the edge
// at row 12.
const Member<uint16_t> kWordMembers[] = {
    {"LumaVerEdge_16u",
     {0, 15, -4, 15},
     record16(oxaiFilterDeblockingLumaVerEdge_H264_16u_C1IR),
     lumaMacroblock<uint16_t>(true, Strong::EachSegment),
     16},
    {"LumaHorEdge_16u",
     {-4, 15, 0, 15},
     record16(oxaiFilterDeblockingLumaHorEdge_H264_16u_C1IR),
     lumaMacroblock<uint16_t>(false, Strong::EachSegment),
     16},
    {"LumaVerEdgeMBAFF_16u",
     {0, 7, -4, 3},
     record16(oxaiFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR),
     lumaMbaff<uint16_t>(),
     4},
    {"ChromaHorEdge_16u",
     {-2, 5, 0, 7},
     record16(oxaiFilterDeblockingChromaHorEdge_H264_16u_C1IR),
     chroma420<uint16_t>(false, true),
     8},
    {"ChromaVerEdge_16u",
     {0, 7, -2, 5},
     record16(oxaiFilterDeblockingChromaVerEdge_H264_16u_C1IR),
     chroma420<uint16_t>(true, true),
     8},
    {"ChromaVerEdgeMBAFF_16u",
     {0, 3, -2, 1},
     record16(oxaiFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR),
     chromaMbaff<uint16_t>(),
     4},
    {"Chroma422HorEdge_16u",
     {-2, 13, 0, 7},
     record16(oxaiFilterDeblockingChroma422HorEdge_H264_16u_C1IR),
     chroma422<uint16_t>(false),
     16},
    {"Chroma422VerEdge_16u",
     {0, 15, -2, 5},
     record16(oxaiFilterDeblockingChroma422VerEdge_H264_16u_C1IR),
     chroma422<uint16_t>(true),
     8},
};

// Items within the standard's ranges, scaled to the bit depth; strengths drawn so that whole edges of
// 4 (and so the strong filter) are common.
Args drawArgs(Random& random, int bitDepth) {
  Args a;
  a.bitDepth = bitDepth;
  // The 8-bit table values grow with the sample range: the factor is 1 at 8 bits and 64 at 14,
  // where the largest alpha is 255 * 64 = 16320 and still fits 16 bits.
  const int scale = 1 << (bitDepth - 8);
  for (int k = 0; k < 4; ++k) a.alpha[k] = random.between(0, 255) * scale, a.beta[k] = random.between(0, 18) * scale;
  for (int& t : a.tc0) t = random.between(0, 25) * scale;
  // Pattern 0 makes every entry 4, pattern 1 mixes all strengths, and the rest mix 0 and 4, which
  // yields edges where some segments are 4 and others are not and so tells the strong rules apart.
  const int pattern = random.between(0, 3);
  for (int k = 0; k < 16; ++k)
    a.bs[k] = uint8_t(pattern == 0 ? 4 : pattern == 1 ? random.between(0, 4) : random.between(0, 1) * 4);
  // Clears a whole group of four now and then, so that the path for an edge without any strength
  // is taken beside filtered edges.
  if (random.between(0, 4) == 0) std::memset(a.bs + 4 * random.between(0, 3), 0, 4);
  return a;
}

// Flat 4x4 blocks with a little noise, so that most lines pass the filter's tests; some blocks jump to
// the extremes so that the clips are reached.
template <class S>
void fillBlocky(const GuardedBlock& block, Random& random, int bitDepth) {
  const int maxValue = (1 << bitDepth) - 1, scale = 1 << (bitDepth - 8);
  // An 8 by 8 table of block levels that repeats every 32 samples: row 9, column 6 takes level 2 *
  // 8 + 1 = 17.
  std::vector<int> levels(64);
  for (int& level : levels) {
    const int kind = random.between(0, 9);
    level = kind == 0 ? 0 : kind == 1 ? maxValue : (random.between(100, 156) * scale);
  }
  const int noise = random.between(0, 6) * scale;
  for (int y = 0; y < block.rows(); ++y)
    for (int x = 0; x < block.rowBytes() / int(sizeof(S)); ++x) {
      const int v = levels[(y / 4 % 8) * 8 + x / 4 % 8] + random.between(-noise, noise);
      // Noise can push a level of 0 below zero or the maximum past the bit depth, so the value is
      // clamped before it is narrowed; otherwise it would wrap or leave the sample range.
      const S sample = S(std::clamp(v, 0, maxValue));
      std::memcpy(block.row(y) + x * sizeof(S), &sample, sizeof(S));
    }
}

template <class S>
void expectMatchesModel(const Member<S>& m, int bitDepth) {
  // A fixed seed makes a failing round repeatable. The generator runs on through the layouts and
  // rounds, so changing the number of draws in fillBlocky or drawArgs changes all later rounds.
  Random random(61 + bitDepth);
  const Window w = m.window;
  for (const Layout& layout : kLayouts)
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(::testing::Message() << m.name << ", " << describe(layout) << ", bit depth " << bitDepth
                                        << ", round " << round);
      // Row length plus half the layout's padding, rounded up and counted in samples: a padding of
      // 3 adds 2 samples. Whole samples keep 16-bit rows aligned and the step divisible by 2.
      const int step = w.columns() * int(sizeof(S)) + (layout.padding + 1) / 2 * int(sizeof(S));
      // A negative step stores the rows bottom up; row(y) hides this, but the export has to follow
      // the sign.
      GuardedBlock block(w.columns() * int(sizeof(S)), w.rows(), layout.upwards ? -step : step, layout.edge);
      fillBlocky<S>(block, random, bitDepth);
      const Args a = drawArgs(random, bitDepth);
      std::vector<S> expected(std::size_t(w.rows() * w.columns()));
      // The copy must be taken before the call, because the export filters in place and the model
      // needs the same unfiltered input.
      std::memcpy(expected.data(), block.bytes().data(), expected.size() * sizeof(S));
      // Moves from the window's first sample to q0 in the dense copy: with top -4 and 16 columns
      // that is 64 samples on, with left -4 it is 4.
      m.model(expected.data() - w.top * w.columns() - w.left, w.columns(), a);
      // The offset by left comes after the cast, so it counts samples and not bytes.
      S* q0 = reinterpret_cast<S*>(block.row(-w.top)) - w.left;
      ASSERT_EQ(m.call(q0, block.step(), a), StatusOk);
      std::vector<S> actual(expected.size());
      std::memcpy(actual.data(), block.bytes().data(), actual.size() * sizeof(S));
      ASSERT_TRUE(sameSamples(expected, actual, w.columns()));
      // Equal samples do not show a write between the rows, so the padding is checked separately.
      ASSERT_TRUE(block.gapsIntact());
    }
}

TEST(Deblocking, BytesMatchModel) {
  for (const auto& m : kByteMembers) expectMatchesModel(m, 8);
}

TEST(Deblocking, WordsMatchModelAtEveryDepth) {
  for (const auto& m : kWordMembers)
    for (int bitDepth : {8, 10, 12, 14}) expectMatchesModel(m, bitDepth);
}

// An edge whose strengths are all 0 is not read: the block starts at its q0 samples, so that the
// neighbour's rows (or, on the first row, its columns) lie in the guard page, and edge 0 has strength 0.
template <class S>
void expectEdgeZeroUnread(const Member<S>& m) {
  SCOPED_TRACE(m.name);
  const Window w = m.window;
  // A form reads to the left of q0 exactly when its edges are vertical; horizontal ones have left
  // 0 and a negative top.
  const bool vertical = w.left < 0;
  // Leaves out the columns before q0: vertical luma keeps 16 of its 20 columns. For horizontal
  // forms the rows above are dropped in the next statement instead.
  const int rowBytes = (vertical ? w.right + 1 : w.columns()) * int(sizeof(S));
  GuardedBlock block(rowBytes, vertical ? w.rows() : w.bottom + 1, rowBytes, Edge::Start);
  Random random(5);
  fillBlocky<S>(block, random, 8);
  Args a = drawArgs(random, 8);
  // Clears the entries of edge 0 after the draw and keeps the others, so the inner edges are still
  // filtered and compared. For the MBAFF forms these four are all the entries in use, so nothing
  // may change.
  std::memset(a.bs, 0, 4);
  // The model sees the whole window, the missing part zero, and must leave that part alone.
  const int columns = rowBytes / int(sizeof(S)), skipRows = vertical ? 0 : -w.top, skipColumns = vertical ? -w.left : 0;
  std::vector<S> window(std::size_t(w.rows() * w.columns())), expected;
  for (int y = 0; y < block.rows(); ++y)
    std::memcpy(&window[std::size_t((y + skipRows) * w.columns() + skipColumns)], block.row(y), std::size_t(rowBytes));
  // The offset puts the block's first sample at q0 of the full window: 4 columns in for vertical
  // luma, 4 rows down for horizontal luma.
  m.model(window.data() + skipRows * w.columns() + skipColumns, w.columns(), a);
  for (int y = 0; y < block.rows(); ++y)
    for (int x = 0; x < columns; ++x)
      expected.push_back(window[std::size_t((y + skipRows) * w.columns() + skipColumns + x)]);
  // The block starts at q0, so its origin is passed as it is, and any access above the first row
  // runs into the guard.
  ASSERT_EQ(m.call(reinterpret_cast<S*>(block.origin()), block.step(), a), StatusOk);
  std::vector<S> actual(expected.size());
  std::memcpy(actual.data(), block.bytes().data(), actual.size() * sizeof(S));
  EXPECT_TRUE(sameSamples(expected, actual, columns));
}

TEST(Deblocking, EdgeOfStrengthZeroIsNotRead) {
  for (const auto& m : kByteMembers) expectEdgeZeroUnread(m);
  for (const auto& m : kWordMembers) expectEdgeZeroUnread(m);
}

// Worked examples: 8-bit normal lines and a 10-bit step filtered both ways.
TEST(Deblocking, WorkedExamples) {
  // Rows -4..3 of each column across edge 0 of the horizontal luma form, bS 2.
  const struct {
    // In the first line the step is (4 * 5 - 5 + 4) >> 3 = 2, giving p0 = 252 and q0 = 253; p1
    // then moves by (250 + 253 - 500) >> 1 = 1 and q1 by -1. In the second, p1 and q1 would move
    // by -188 and 187 and are clipped to 120 either way.
    uint8_t column[8], alpha, beta, tc0, expected[8];
  } lines[] = {
      {{250, 250, 250, 250, 255, 255, 255, 255}, 20, 10, 10, {250, 250, 251, 252, 253, 254, 255, 255}},
      // tC0 beyond Table 8-17: the step (1000 + 250 + 4) >> 3 = 156 is clipped to tC = 120 + 2.
      {{0, 0, 250, 0, 250, 0, 250, 250}, 255, 255, 120, {0, 0, 130, 122, 128, 120, 250, 250}},
  };
  for (const auto& line : lines) {
    // Eight rows from q0 on are enough only because the strengths of edges 1 to 3 are 0: edge 2
    // would start at row 12, just past the array.
    alignas(16) uint8_t plane[8 * 16 + 4 * 16] = {};
    for (int r = 0; r < 8; ++r) std::memset(plane + r * 16, line.column[r], 16);
    const uint8_t alpha[2] = {line.alpha, 0}, beta[2] = {line.beta, 0};
    const uint8_t tc0[16] = {line.tc0, line.tc0, line.tc0, line.tc0}, bs[16] = {2, 2, 2, 2};
    ASSERT_EQ(oxaiFilterDeblockingLuma_HorEdge_H264_8u_C1IR(plane + 4 * 16, 16, alpha, beta, tc0, bs), StatusOk);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(int(plane[r * 16 + 5]), int(line.expected[r])) << "row " << r - 4;
  }
  // With bS 2 the step (80 - 20 + 4) >> 3 = 8 is clipped to tC = 4 + 2 = 6, giving 406 and 414.
  // With bS 4 the difference of 20 is below (80 >> 2) + 2 = 22, so the strong filter applies and
  // p0 becomes 3264 >> 3 = 408.
  for (const uint8_t strength : {2, 4}) {
    uint16_t row[8 * 16];
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 16; ++c) row[r * 16 + c] = c < 4 ? 400 : 420;
    const uint16_t alpha[2] = {80, 80}, beta[2] = {40, 40}, tc0[16] = {4, 4, 4, 4};
    const uint8_t bs[16] = {strength, strength, strength, strength};
    // The record is filled directly here, so the step is already 16 samples and is not halved as
    // in record16.
    const DeblockParams16u p{row + 4, 16, alpha, beta, tc0, bs, 10};
    ASSERT_EQ(oxaiFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR(&p), StatusOk);
    const std::vector<uint16_t> expected = strength == 2
                                               ? std::vector<uint16_t>{400, 400, 404, 406, 414, 416, 420, 420}
                                               : std::vector<uint16_t>{400, 403, 405, 408, 413, 415, 418, 420};
    EXPECT_EQ(std::vector<uint16_t>(row, row + 8), expected) << "bS " << int(strength);
  }
  // 14 bits, β and tC0 beyond their tables: the step (64000 + 16000 + 4) >> 3 = 10000 is not clipped,
  // nor the steps of p1 and q1, also by a tC0 of 2^15 or more.
  for (const uint16_t t : {16000, 40000}) {
    const uint16_t line[8] = {0, 0, 16000, 0, 16000, 0, 16000, 16000};
    uint16_t rows[8 * 8];
    for (int r = 0; r < 8; ++r) std::memcpy(rows + 8 * r, line, sizeof line);
    // The arrays hold exactly what this form uses: one alpha, one beta, and four entries each of
    // tC0 and bS for its 8 lines.
    const uint16_t alpha[1] = {16320}, beta[1] = {16320}, tc0[4] = {t, t, t, t};
    const uint8_t bs[4] = {2, 2, 2, 2};
    const DeblockParams16u p{rows + 4, 8, alpha, beta, tc0, bs, 14};
    ASSERT_EQ(oxaiFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR(&p), StatusOk);
    // Compares the last of the 8 lines, which the export reaches only if it covers the full edge.
    EXPECT_EQ(std::vector<uint16_t>(rows + 56, rows + 64),
              (std::vector<uint16_t>{0, 0, 4000, 10000, 6000, 12000, 16000, 16000}))
        << "tC0 " << t;
  }
}

// Every null pointer is refused before anything is read or written.
TEST(Deblocking, NullPointersAreRefused) {
  uint8_t plane[24 * 24] = {}, items[16] = {4, 4, 4, 4};
  // Four rows and four columns into the plane, which leaves room for p3 to p0 in both directions.
  uint8_t* q0 = plane + 4 * 24 + 4;
  using Arguments = PrimStatus (*)(uint8_t*, int32_t, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*);
  for (Arguments f : {oxaiFilterDeblockingLuma_VerEdge_H264_8u_C1IR, oxaiFilterDeblockingLuma_HorEdge_H264_8u_C1IR,
                      oxaiFilterDeblockingChroma_VerEdge_H264_8u_C1IR, oxaiFilterDeblockingChroma_HorEdge_H264_8u_C1IR,
                      oxaiFilterDeblockingChroma_VerEdge_H264_8u_C2IR, oxaiFilterDeblockingChroma_HorEdge_H264_8u_C2IR})
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(f(k == 0 ? nullptr : q0, 24, k == 1 ? nullptr : items, k == 2 ? nullptr : items,
                  k == 3 ? nullptr : items, k == 4 ? nullptr : items),
                StatusNullPointer);
  using Numbers = PrimStatus (*)(uint8_t*, int32_t, uint32_t, uint32_t, const uint8_t*, const uint8_t*);
  // Alpha and beta are plain numbers in these forms, so three pointers remain to be tested.
  for (Numbers f :
       {oxaiFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR, oxaiFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR})
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(f(k == 0 ? nullptr : q0, 24, 20, 10, k == 1 ? nullptr : items, k == 2 ? nullptr : items),
                StatusNullPointer);
  for (auto f :
       {oxaiFilterDeblockingChroma_VerEdge_H264_8u_C2I, oxaiFilterDeblockingChroma_HorEdge_H264_8u_C2I,
        oxaiFilterDeblockingChroma422HorEdge_H264_8u_C1IR, oxaiFilterDeblockingChroma422VerEdge_H264_8u_C1IR}) {
    EXPECT_EQ(f(nullptr), StatusNullPointer);
    for (int k = 0; k < 5; ++k) {
      // Built anew for each k, so that exactly one field is null and the refusal can be put down
      // to it.
      DeblockParams8u p{q0, 24, items, items, items, items};
      if (k == 0) p.pSrcDst = nullptr;
      if (k == 1) p.pAlpha = nullptr;
      if (k == 2) p.pBeta = nullptr;
      if (k == 3) p.pThresholds = nullptr;
      if (k == 4) p.pBS = nullptr;
      EXPECT_EQ(f(&p), StatusNullPointer);
    }
  }
  uint16_t words[24 * 24] = {}, wordItems[16] = {4, 4, 4, 4};
  for (auto f :
       {oxaiFilterDeblockingLumaVerEdge_H264_16u_C1IR, oxaiFilterDeblockingLumaHorEdge_H264_16u_C1IR,
        oxaiFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR, oxaiFilterDeblockingChromaHorEdge_H264_16u_C1IR,
        oxaiFilterDeblockingChromaVerEdge_H264_16u_C1IR, oxaiFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR,
        oxaiFilterDeblockingChroma422HorEdge_H264_16u_C1IR, oxaiFilterDeblockingChroma422VerEdge_H264_16u_C1IR}) {
    EXPECT_EQ(f(nullptr), StatusNullPointer);
    for (int k = 0; k < 5; ++k) {
      // The strengths stay bytes in the 16-bit record too, hence items and not wordItems for the
      // last pointer.
      DeblockParams16u p{words + 4 * 24 + 4, 24, wordItems, wordItems, wordItems, items, 10};
      if (k == 0) p.pSrcDst = nullptr;
      if (k == 1) p.pAlpha = nullptr;
      if (k == 2) p.pBeta = nullptr;
      if (k == 3) p.pThresholds = nullptr;
      if (k == 4) p.pBS = nullptr;
      EXPECT_EQ(f(&p), StatusNullPointer);
    }
  }
  for (uint8_t v : plane) ASSERT_EQ(v, 0);
  for (uint16_t v : words) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace oxavc::test
