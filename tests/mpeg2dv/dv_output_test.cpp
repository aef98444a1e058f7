// DV output conversion: every form against the model's placement in guarded areas with padded and
// negative steps, the worked values, and each form's policy for null pointers.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "models/mpeg2dv.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace {

using oxavc::model::DvForm;
using oxavc::test::GuardedBlock;
using Five = PrimStatus (*)(const int16_t* const*, uint8_t* const*, int32_t);
using One = PrimStatus (*)(const int16_t*, uint8_t*, int32_t);

// Exactly one of five and one is set, and the tests branch on five: those entries take arrays of
// five pointers, the others a single source and destination.
struct Form {
  const char* name;
  DvForm model;
  Five five;
  One one;
  bool sourceEnds;  // a null source entry ends the call with StatusOk
};
const Form kForms[] = {
    {"411 5MBDV", DvForm::F411, oxaiYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R, nullptr, true},
    {"411 EdgeDV", DvForm::F411Edge, nullptr, oxaiYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R, false},
    {"411 16x4x5MB", DvForm::F411Half, oxaiYCrCb411ToYCbCr422_16x4x5MB_DV_16s8u_P3C2R, nullptr, true},
    {"411 8x8MB", DvForm::F411EdgeHalf, nullptr, oxaiYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R, false},
    {"420 5MBDV", DvForm::F420, oxaiYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R, nullptr, false},
    {"420 8x8x5MB", DvForm::F420Half, oxaiYCrCb420ToYCbCr422_8x8x5MB_DV_16s8u_P3C2R, nullptr, false},
    {"422 5MBDV", DvForm::F422, oxaiYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R, nullptr, false},
    {"422 8x4x5MB", DvForm::F422Half, oxaiYCrCb422ToYCbCr422_8x4x5MB_DV_16s8u_P3C2R, nullptr, false},
};

// The pointer arrays refer to memory of the blocks that the vectors own, so they are valid only
// while the Segment lives. Returning it by value keeps them good, because the blocks sit on the
// heap and do not move. Entries past the requested counts stay unset.
struct Segment {
  std::vector<std::unique_ptr<GuardedBlock>> sources, areas;
  const int16_t* source[5];
  uint8_t* destination[10];
};

// Five macroblocks (or one) of random or extreme values, each area in a guarded block of its own.
Segment segment(std::mt19937& random, int slots, int macroblocks, int areas, int width, int height, int layout) {
  Segment s;
  // The layout number picks the memory layout by its remainder modulo 4 and the value range by its
  // remainder modulo 3, so 12 successive numbers pair each layout with both ranges.
  const auto& l = oxavc::test::kLayouts[layout % 4];
  for (int k = 0; k < macroblocks; ++k) {
    s.sources.push_back(std::make_unique<GuardedBlock>(128 * slots, 1, 128 * slots));
    int16_t* values = s.sources.back()->as<int16_t>();
    for (int i = 0; i < 64 * slots; ++i)
      values[i] = int16_t(layout % 3 ? std::uniform_int_distribution<int>(-200, 200)(random)
                                     : std::uniform_int_distribution<int>(-32768, 32767)(random));
    s.source[k] = values;
  }
  for (int k = 0; k < areas; ++k) {
    // A pixel takes two bytes, so 16 pixels need 32 bytes plus the padding. The areas share one
    // step because the callers pass the step of the first for all of them.
    const int step = 2 * width + l.padding;
    s.areas.push_back(std::make_unique<GuardedBlock>(2 * width, height, l.upwards ? -step : step, l.edge));
    s.areas.back()->poison();
    s.destination[k] = s.areas.back()->origin();
  }
  return s;
}

// A failed ASSERT leaves only this helper, so the caller still goes on to the remaining areas.
// ASSERT also requires the void return type.
void expectArea(const GuardedBlock& area, const oxavc::model::DvArea& expected) {
  EXPECT_TRUE(area.gapsIntact());
  for (int y = 0; y < expected.height; ++y)
    ASSERT_EQ(std::vector<uint8_t>(area.row(y), area.row(y) + 2 * expected.width), expected.rows[std::size_t(y)])
        << "row " << y;
}

TEST(DvOutput, EveryFormAgainstTheModel) {
  std::mt19937 random(120);
  for (const Form& form : kForms)
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE(::testing::Message() << form.name << ", round " << round);
      // A zero macroblock sent through the model tells the form's width and height before the
      // areas are allocated; its samples are not compared.
      int16_t probe[6 * 64] = {};
      const oxavc::model::DvArea shape = oxavc::model::dvOutput(form.model, probe);
      const int macroblocks = form.five ? 5 : 1;
      Segment s = segment(random, 6, macroblocks, macroblocks, shape.width, shape.height, round);
      const int32_t step = s.areas[0]->step();
      ASSERT_EQ(form.five ? form.five(s.source, s.destination, step) : form.one(s.source[0], s.destination[0], step),
                StatusOk);
      for (int k = 0; k < macroblocks; ++k)
        expectArea(*s.areas[std::size_t(k)], oxavc::model::dvOutput(form.model, s.source[k]));
    }
}

TEST(DvOutput, Dv100Halves) {
  std::mt19937 random(100);
  for (int round = 0; round < 8; ++round) {
    // The 40 slots of 64 values are five macroblocks of 512 in one piece. Output k takes
    // macroblock k / 2, so output 5 is the Half1 form of the values from 1024 on.
    Segment s = segment(random, 40, 1, 10, 16, 8, round);
    ASSERT_EQ(oxaiYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(s.source[0], s.destination, s.areas[0]->step()),
              StatusOk);
    for (int k = 0; k < 10; ++k)
      expectArea(*s.areas[std::size_t(k)],
                 oxavc::model::dvOutput(k % 2 ? DvForm::Dv100Half1 : DvForm::Dv100Half0, s.source[0] + 512 * (k / 2)));
  }
}

TEST(DvOutput, WorkedValues) {
  // The conversion, and the 4:1:1 widening of one Cr row with its last sample repeated.
  int16_t mb[6 * 64] = {};
  // The expected byte is the value plus 128, clamped to 0..255: -129 gives 0, -1 gives 127 and 128
  // gives 255.
  const int16_t values[8] = {-32768, -129, -128, -1, 0, 127, 128, 32767};
  const int16_t cr[8] = {0, -1, 10, -1, 100, 101, -50, 20};
  for (int k = 0; k < 8; ++k) mb[k] = values[k], mb[4 * 64 + k] = cr[k];
  uint8_t area[8 * 64];
  // The null second source ends the call with StatusOk after one macroblock, so a single area is
  // enough.
  const int16_t* sources[5] = {mb, nullptr, nullptr, nullptr, nullptr};
  uint8_t* destinations[5] = {area, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(oxaiYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R(sources, destinations, 64), StatusOk);
  const uint8_t bytes[8] = {0, 0, 0, 127, 128, 255, 255, 255};
  // Odd entries are floored means of their neighbours: 0 and -1 give -0.5, floored to -1 and
  // stored as 127, while -1 and 10 give 4, stored as 132.
  const uint8_t widened[16] = {128, 127, 127, 132, 138, 132, 127, 177, 228, 228, 229, 153, 78, 113, 148, 148};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(area[2 * k], bytes[k]) << k;
  for (int j = 0; j < 16; ++j) EXPECT_EQ(area[4 * j + 3], widened[j]) << j;
  // The edge macroblock widens columns 0..3 and 4..7 apart.
  const int16_t edge[8] = {5, -3, 7, 9, 4, 6, -8, 2};
  for (int k = 0; k < 8; ++k) mb[5 * 64 + k] = edge[k];
  uint8_t square[16 * 32];
  ASSERT_EQ(oxaiYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R(mb, square, 32), StatusOk);
  // The neighbours 9 and 4 are never averaged: the upper row ends by repeating 9 as 137, and the
  // lower one starts afresh from 4 as 132. The lower values are read from row 8 of the square.
  const uint8_t upper[8] = {133, 129, 125, 130, 135, 136, 137, 137},
                lower[8] = {132, 133, 134, 127, 120, 125, 130, 130};
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(square[4 * j + 1], upper[j]) << j;
    EXPECT_EQ(square[8 * 32 + 4 * j + 1], lower[j]) << j;
  }
}

// Each form's policy, the third entry null: 4:1:1 source entries end the call with StatusOk, every
// other null entry fails it; earlier macroblocks are written, later ones not.
TEST(DvOutput, NullPointers) {
  std::mt19937 random(121);
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    if (!form.five) {
      int16_t mb[6 * 64] = {};
      uint8_t area[16 * 32] = {};
      EXPECT_EQ(form.one(nullptr, area, 32), StatusNullPointer);
      EXPECT_EQ(form.one(mb, nullptr, 32), StatusNullPointer);
      continue;
    }
    for (const bool nullSource : {true, false}) {
      Segment s = segment(random, 6, 5, 5, 32, 16, 0);
      if (nullSource) s.source[2] = nullptr;
      else s.destination[2] = nullptr;
      const PrimStatus status = form.five(s.source, s.destination, s.areas[0]->step());
      EXPECT_EQ(status, nullSource && form.sourceEnds ? StatusOk : StatusNullPointer) << nullSource;
      for (int k = 0; k < 5; ++k) {
        const uint8_t* row = s.areas[std::size_t(k)]->row(0);
        // Two bytes are compared because a single converted byte may equal the poison by chance.
        // Area 2 stays poisoned in both cases, since either its source is null or its address was
        // never handed over.
        EXPECT_EQ(row[0] == oxavc::test::kPoison && row[1] == oxavc::test::kPoison, k >= 2) << k;
      }
    }
    uint8_t* destinations[5] = {};
    // A null array is refused even by the forms that take a null source entry as a normal end.
    EXPECT_EQ(form.five(nullptr, destinations, 32), StatusNullPointer);
  }
  int16_t dv100[5 * 512] = {};
  uint8_t* halves[10] = {};
  EXPECT_EQ(oxaiYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(dv100, nullptr, 32), StatusNullPointer);
  // Here the array itself is present and its entries are null.
  EXPECT_EQ(oxaiYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(dv100, halves, 32), StatusNullPointer);
}

}  // namespace
