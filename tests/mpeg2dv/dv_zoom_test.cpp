// DV output conversion with zoom-out: every form against the model's group averages in guarded areas,
// the worked values of both roundings, and the policies for null pointers.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "models/mpeg2dv.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace {

using oxavc::model::DvZoom;
using oxavc::test::GuardedBlock;
using Five = PrimStatus (*)(const int16_t* const*, uint8_t* const*, int32_t);
using FiveOneRow = PrimStatus (*)(const int16_t* const*, uint8_t* const*);
using One = PrimStatus (*)(const int16_t*, uint8_t*, int32_t);

// What a null entry does. SourceEnds: a null source stops the call with StatusOk, a null
// destination fails it. DestinationSkips: a null destination passes over that macroblock alone, a
// null source fails. Fail: either one fails. Pointers marks the single-macroblock forms, which
// take no arrays.
enum class Nulls { SourceEnds, DestinationSkips, Fail, Pointers };
// Exactly one of the three function pointers is set, and it decides how many macroblocks are
// converted and whether a step is passed.
struct Form {
  const char* name;
  DvZoom model;
  Five five;
  FiveOneRow oneRow;
  One one;
  Nulls nulls;
};
// The 4:1:1 edge form by 8 and the 4:2:0 form by 8 are checked against the same model form,
// Z8_2x2.
const Form kForms[] = {
    {"411 by 2", DvZoom::Z2_411, oxaiYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R, nullptr, nullptr,
     Nulls::SourceEnds},
    {"411 by 4", DvZoom::Z4_411, oxaiYCrCb411ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R, nullptr, nullptr,
     Nulls::SourceEnds},
    {"411 by 8", DvZoom::Z8_411, nullptr, oxaiYCrCb411ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R, nullptr,
     Nulls::DestinationSkips},
    {"411 edge by 2", DvZoom::Z2_411Edge, nullptr, nullptr, oxaiYCrCb411ToYCbCr422_ZoomOut2_EdgeDV_16s8u_P3C2R,
     Nulls::Pointers},
    {"411 edge by 4", DvZoom::Z4_411Edge, nullptr, nullptr, oxaiYCrCb411ToYCbCr422_ZoomOut4_EdgeDV_16s8u_P3C2R,
     Nulls::Pointers},
    {"411 edge by 8", DvZoom::Z8_2x2, nullptr, nullptr, oxaiYCrCb411ToYCbCr422_ZoomOut8_EdgeDV_16s8u_P3C2R,
     Nulls::Pointers},
    {"420 by 2", DvZoom::Z2_420, oxaiYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R, nullptr, nullptr, Nulls::Fail},
    {"420 by 4", DvZoom::Z4_420, oxaiYCrCb420ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R, nullptr, nullptr, Nulls::Fail},
    {"420 by 8", DvZoom::Z8_2x2, oxaiYCrCb420ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R, nullptr, nullptr, Nulls::Fail},
    {"422 by 2", DvZoom::Z2_422, oxaiYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R, nullptr, nullptr, Nulls::Fail},
    {"422 by 4", DvZoom::Z4_422, oxaiYCrCb422ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R, nullptr, nullptr, Nulls::Fail},
    {"422 by 8", DvZoom::Z8_422, nullptr, oxaiYCrCb422ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R, nullptr, Nulls::Fail},
};

// The raw pointers lead into the blocks owned by the vectors, so the Segment must outlive the call
// that uses them.
struct Segment {
  std::vector<std::unique_ptr<GuardedBlock>> sources, areas;
  const int16_t* source[5];
  uint8_t* destination[5];
};

Segment segment(std::mt19937& random, int macroblocks, int width, int height, int layout, bool oneRow) {
  Segment s;
  const auto& l = oxavc::test::kLayouts[layout % 4];
  for (int k = 0; k < macroblocks; ++k) {
    s.sources.push_back(std::make_unique<GuardedBlock>(768, 1, 768));
    int16_t* values = s.sources.back()->as<int16_t>();
    // Every third layout number draws from the full 16-bit range, the others from -201..200, where
    // fewer results are clamped.
    const int most = layout % 3 ? 200 : 32767;
    for (int i = 0; i < 384; ++i) values[i] = int16_t(std::uniform_int_distribution<int>(-most - 1, most)(random));
    s.source[k] = values;
    // A one-row form is given no step, so its area is packed and never runs upwards, whatever the
    // layout says.
    const int step = oneRow ? 2 * width : 2 * width + l.padding;
    s.areas.push_back(std::make_unique<GuardedBlock>(2 * width, height, l.upwards && !oneRow ? -step : step, l.edge));
    s.areas.back()->poison();
    s.destination[k] = s.areas.back()->origin();
  }
  return s;
}

// Calls whichever entry the form has. The step is dropped for a one-row form, and a
// single-macroblock form gets the first source and destination only.
PrimStatus call(const Form& form, Segment& s, int32_t step) {
  if (form.five) return form.five(s.source, s.destination, step);
  if (form.oneRow) return form.oneRow(s.source, s.destination);
  return form.one(s.source[0], s.destination[0], step);
}

TEST(DvZoom, EveryFormAgainstTheModel) {
  std::mt19937 random(121);
  for (const Form& form : kForms)
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE(::testing::Message() << form.name << ", round " << round);
      // The model's result for a zero macroblock supplies only the area's width and height.
      int16_t probe[384] = {};
      const oxavc::model::DvArea shape = oxavc::model::dvZoom(form.model, probe);
      const int macroblocks = form.one ? 1 : 5;
      Segment s = segment(random, macroblocks, shape.width, shape.height, round, form.oneRow != nullptr);
      ASSERT_EQ(call(form, s, s.areas[0]->step()), StatusOk);
      for (int k = 0; k < macroblocks; ++k) {
        const GuardedBlock& area = *s.areas[std::size_t(k)];
        const oxavc::model::DvArea expected = oxavc::model::dvZoom(form.model, s.source[k]);
        EXPECT_TRUE(area.gapsIntact());
        for (int y = 0; y < shape.height; ++y)
          ASSERT_EQ(std::vector<uint8_t>(area.row(y), area.row(y) + 2 * shape.width), expected.rows[std::size_t(y)])
              << "macroblock " << k << ", row " << y;
      }
    }
}

// A 2x2 luma group by both roundings: (luma values, 4:2:0 byte, 4:2:2 byte).
TEST(DvZoom, Roundings) {
  struct Case {
    int16_t topLeft, topRight, bottomLeft, bottomRight;
    uint8_t floored, truncated;
  };
  // The sum -5 of the second case is -1.25 on average: floored to -2 it gives 126, truncated to -1
  // it gives 127. The third case sums to 0 exactly, which would give 128 when floored; the
  // expected 127 fits column sums saturated to 32767 and -32768, whose total of -1 floors to -1.
  const Case cases[] = {{-1, 0, 0, 0, 127, 128}, {-4, -1, 0, 0, 126, 127}, {30000, -30000, 30000, -30000, 127, 128}};
  for (const Case& c : cases) {
    int16_t mb[384] = {};
    // Elements 0, 1, 8 and 9 are the top left 2x2 group of the first 8x8 block, which becomes the
    // first luma byte of the output.
    mb[0] = c.topLeft, mb[1] = c.topRight, mb[8] = c.bottomLeft, mb[9] = c.bottomRight;
    const int16_t* sources[5] = {mb, mb, mb, mb, mb};
    // The 128 bytes hold eight rows at step 16 or four rows at step 32, so the three calls can
    // share the areas.
    uint8_t out[5][16 * 8];
    uint8_t* destinations[5] = {out[0], out[1], out[2], out[3], out[4]};
    ASSERT_EQ(oxaiYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(sources, destinations, 16), StatusOk);
    EXPECT_EQ(out[0][0], c.floored);
    // The 4:1:1 form floors like the 4:2:0 one; only the 4:2:2 form below truncates.
    ASSERT_EQ(oxaiYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(sources, destinations, 32), StatusOk);
    EXPECT_EQ(out[0][0], c.floored);
    ASSERT_EQ(oxaiYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(sources, destinations, 16), StatusOk);
    EXPECT_EQ(out[0][0], c.truncated);
  }
}

TEST(DvZoom, NullPointers) {
  std::mt19937 random(122);
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    if (form.one) {
      int16_t mb[384] = {};
      uint8_t area[8 * 16] = {};
      EXPECT_EQ(form.one(nullptr, area, 16), StatusNullPointer);
      EXPECT_EQ(form.one(mb, nullptr, 16), StatusNullPointer);
      continue;
    }
    for (const bool nullSource : {true, false}) {
      Segment s = segment(random, 5, 16, 8, 0, form.oneRow != nullptr);
      if (nullSource) s.source[2] = nullptr;
      else s.destination[2] = nullptr;
      const PrimStatus status = call(form, s, s.areas[0]->step());
      // The two exceptions to failure: a null source that ends the call, and a null destination
      // that is skipped.
      const bool ends = nullSource && form.nulls == Nulls::SourceEnds;
      const bool skips = !nullSource && form.nulls == Nulls::DestinationSkips;
      EXPECT_EQ(status, ends || skips ? StatusOk : StatusNullPointer) << nullSource;
      for (int k = 0; k < 5; ++k) {
        const uint8_t* row = s.areas[std::size_t(k)]->row(0);
        // Macroblocks 0 and 1 are converted before the null entry is reached. Macroblock 2 is
        // never written, and 3 and 4 are written only where the call skips the null destination
        // and goes on.
        const bool written = k < 2 || (skips && k > 2);
        // One byte that differs from the poison is enough to count as written, since a converted
        // byte may equal the poison by chance.
        EXPECT_EQ(row[0] != oxavc::test::kPoison || row[1] != oxavc::test::kPoison, written) << k;
      }
    }
  }
}

}  // namespace
