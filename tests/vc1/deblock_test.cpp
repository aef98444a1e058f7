// The in-loop deblocking filter against the model, on edges with steps across them, in blocks that
// hold exactly the eight samples of every line.
#include <gtest/gtest.h>

#include <vector>

#include "models/vc1.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Deblock = PrimStatus(uint8_t*, int32_t, int32_t, int32_t);
using DeblockPairs = PrimStatus(uint8_t*, int32_t, int32_t, int32_t, int32_t);

// Runs six deblocking functions on small pictures and compares the results byte for byte with a
// reference model. A table row gives the function and the geometry, from which follow the block's
// footprint, the random picture and the meaning of the disable mask. The function works in place
// in a guarded block, while the model works on a tightly packed copy taken before the call. Fixed
// examples then pin the filter's threshold, and a read-only block shows that an edge left alone
// gets no write.
struct Edge {
  const char* name;
  Deblock* planar;
  DeblockPairs* pairs;
  bool vertical;
  int lines;  // per plane
};
// A row sets just one of the two function pointers, and the tests pick the call by looking at
// pairs. The line count doubles as the luma mark: 16 selects the four-segment mask, 8 the chroma
// one.
constexpr Edge kEdges[] = {
    {"luma horizontal", oxaiFilterDeblockingLuma_HorEdge_VC1_8u_C1IR, nullptr, false, 16},
    {"luma vertical", oxaiFilterDeblockingLuma_VerEdge_VC1_8u_C1IR, nullptr, true, 16},
    {"chroma horizontal", oxaiFilterDeblockingChroma_HorEdge_VC1_8u_C1IR, nullptr, false, 8},
    {"chroma vertical", oxaiFilterDeblockingChroma_VerEdge_VC1_8u_C1IR, nullptr, true, 8},
    {"pairs horizontal", nullptr, oxaiFilterDeblockingChroma_HorEdge_VC1_8u_C2IR, false, 8},
    {"pairs vertical", nullptr, oxaiFilterDeblockingChroma_VerEdge_VC1_8u_C2IR, true, 8},
};

// Rows x bytes of the block around an edge, and the offset of the edge's first sample in it.
struct Footprint {
  int rowBytes, rows, edgeRow, edgeByte;
};
Footprint footprintOf(const Edge& edge) {
  const int pitch = edge.pairs ? 2 : 1;
  // Pairs double the byte distances but not the rows: a vertical pair edge gives 16 bytes by 8
  // rows with the edge at byte 8, a horizontal one 16 bytes by 8 rows with the edge at row 4.
  return edge.vertical ? Footprint{8 * pitch, edge.lines, 0, 4 * pitch} : Footprint{edge.lines * pitch, 8, 4, 0};
}

// A picture with a jump across the edge and noise of a few levels, so that lines qualify often.
void fillEdge(Random& random, GuardedBlock& block, const Edge& edge, const Footprint& f) {
  const int base = random.between(20, 230), jump = random.between(-24, 24), noise = random.between(0, 6);
  for (int y = 0; y < f.rows; ++y)
    for (int x = 0; x < f.rowBytes; ++x) {
      const bool after = edge.vertical ? x >= f.edgeByte : y >= f.edgeRow;
      block.row(y)[x] = uint8_t(std::clamp(base + (after ? jump : 0) + random.between(-noise, noise), 0, 255));
    }
}

// Segment bits as the functions read them: luma 0..3; chroma, each plane, bits 1 and 2.
void segmentsOf(const Edge& edge, int bits, bool (&disabled)[4]) {
  // A chroma mask of 6 therefore sets entries 0 and 1, while a luma mask of 6 sets entries 1 and
  // 2.
  for (int s = 0; s < 4; ++s) disabled[s] = edge.lines == 16 ? (bits >> s) & 1 : (bits >> (s + 1)) & 1;
}

TEST(Deblocking, MatchesModel) {
  Random random(121);
  const int quantisers[] = {1, 4, 9, 17, 31, 0, -5, 65536 + 12};
  for (const Edge& edge : kEdges)
    for (int quantiser : quantisers)
      for (int trial = 0; trial < 24; ++trial)
        for (const Layout& layout : {kLayouts[0], kLayouts[1]}) {
          const Footprint f = footprintOf(edge);
          // The product binds tighter than the exclusive or, so V equals U or differs from it in
          // just the two chroma bits: U 5 gives V 5 or 3. The first eight trials keep U at 0 so
          // that filtering itself is exercised.
          const int disableU = trial < 8 ? 0 : random.between(0, 31), disableV = random.between(0, 1) * 6 ^ disableU;
          SCOPED_TRACE(::testing::Message() << edge.name << " pquant " << quantiser << " trial " << trial << " disable "
                                            << disableU << "/" << disableV << " " << describe(layout));
          GuardedBlock block = blockFor(layout, f.rowBytes, f.rows);
          fillEdge(random, block, edge, f);
          GuardedBlock expected(f.rowBytes, f.rows, f.rowBytes);
          expected.setBytes(block.bytes());
          uint8_t* at = block.row(f.edgeRow) + f.edgeByte;
          uint8_t* modelAt = expected.row(f.edgeRow) + f.edgeByte;
          bool disabled[4];
          if (edge.pairs) {
            ASSERT_EQ(edge.pairs(at, quantiser, block.step(), disableU, disableV), StatusOk);
            for (int channel = 0; channel < 2; ++channel) {
              segmentsOf(edge, channel ? disableV : disableU, disabled);
              // The first step passed walks along the edge and the second goes across it. The
              // channels are interleaved, so neighbours within one channel are 2 bytes apart.
              model::vc1::deblockEdge(modelAt + channel, edge.vertical ? f.rowBytes : 2, edge.vertical ? 2 : f.rowBytes,
                                      8, disabled, quantiser);
            }
          } else {
            ASSERT_EQ(edge.planar(at, quantiser, block.step(), disableU), StatusOk);
            segmentsOf(edge, disableU, disabled);
            model::vc1::deblockEdge(modelAt, edge.vertical ? f.rowBytes : 1, edge.vertical ? 1 : f.rowBytes, edge.lines,
                                    disabled, quantiser);
          }
          ASSERT_TRUE(sameSamples(expected.bytes(), block.bytes(), f.rowBytes));
          ASSERT_TRUE(block.gapsIntact());
        }
}

// The standard's examples on every line of a luma edge.
TEST(Deblocking, WorkedExamples) {
  // For the step from 10 to 30 the edge measure is (2 * (10 - 30) - 5 * (10 - 30) + 4) >> 3 = 8.
  // It is below quantiser 10, so both samples move by 5 * 8 / 8 = 5; it is not below 8, so nothing
  // moves there. In the third line it is 3, below 4, and 5 * 3 / 8 truncates to 1.
  const struct {
    uint8_t line[8];
    int quantiser;
    uint8_t p4, p5;
  } cases[] = {{{10, 10, 10, 10, 30, 30, 30, 30}, 10, 15, 25},
               {{10, 10, 10, 10, 30, 30, 30, 30}, 8, 10, 30},
               {{10, 10, 10, 10, 14, 10, 10, 10}, 4, 11, 13}};
  for (const auto& c : cases) {
    uint8_t picture[8 * 16];
    for (int y = 0; y < 8; ++y) std::memset(picture + 16 * y, c.line[y], 16);
    ASSERT_EQ(oxaiFilterDeblockingLuma_HorEdge_VC1_8u_C1IR(picture + 64, c.quantiser, 16, 0), StatusOk);
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(picture[48 + x], c.p4) << "pquant " << c.quantiser;
      EXPECT_EQ(picture[64 + x], c.p5) << "pquant " << c.quantiser;
    }
  }
}

// Disabled or unfiltered edges are not written at all: the block is read-only during the call.
TEST(Deblocking, UntouchedEdgesAreNotWritten) {
  for (const Edge& edge : kEdges) {
    const Footprint f = footprintOf(edge);
    GuardedBlock block(f.rowBytes, f.rows, f.rowBytes);
    for (int y = 0; y < f.rows; ++y)
      for (int x = 0; x < f.rowBytes; ++x)
        block.row(y)[x] = (edge.vertical ? x >= f.edgeByte : y >= f.edgeRow) ? 30 : 10;
    uint8_t* at = block.row(f.edgeRow) + f.edgeByte;
    // The fill has to come first since it writes too; from here even rewriting a byte with its old
    // value faults.
    block.setReadOnly(true);
    const int all = edge.lines == 16 ? 15 : 6;
    // Quantiser 10 would filter this step of 20, so it is the mask that holds the call back. The
    // next call clears the mask and relies on quantiser 8 being too low.
    EXPECT_EQ(edge.pairs ? edge.pairs(at, 10, f.rowBytes, all, all) : edge.planar(at, 10, f.rowBytes, all), StatusOk);
    EXPECT_EQ(edge.pairs ? edge.pairs(at, 8, f.rowBytes, 0, 0) : edge.planar(at, 8, f.rowBytes, 0), StatusOk);
    EXPECT_EQ(edge.pairs ? edge.pairs(nullptr, 10, f.rowBytes, 0, 0) : edge.planar(nullptr, 10, f.rowBytes, 0),
              StatusNullPointer);
    block.setReadOnly(false);
  }
}

}  // namespace
}  // namespace oxavc::test
