// The half-sample row predictor: the one place that knows how a prediction at a whole- or
// half-sample position is formed. Copies, averages, SAD, SSD, differences and motion compensation
// each add only what they do with a predicted row.
#pragma once

#include "common/simd.h"

namespace oxavc {

// A prediction position: half a sample right (dx), half a sample down (dy), and the rounding.
// Rounding up gives (a + b + 1) >> 1 and (a + b + c + d + 2) >> 2; rounding down gives
// (a + b) >> 1 and (a + b + c + d + 1) >> 2.
struct HalfPel {
  int dx = 0, dy = 0;
  bool roundDown = false;
};

// The two codes of a position, converted here and nowhere else. McPredType runs whole, VERTICAL,
// horizontal, both (code & 12, shifted down by 2); HalfPelAcc runs whole, HORIZONTAL, vertical, both.
constexpr int mcPredSlot(i32 mcType) { return (mcType & 12) >> 2; }
constexpr HalfPel mcPredPosition(int slot) { return {slot >> 1, slot & 1, false}; }
constexpr int halfPelSlot(i32 halfPelAcc, i32 roundDownFlag) { return (halfPelAcc & 3) * 2 + (roundDownFlag & 1); }
constexpr HalfPel halfPelPosition(int slot) { return {(slot >> 1) & 1, slot >> 2, (slot & 1) != 0}; }

// Bytes of one predicted register: a row of up to 16 bytes, or a 16-byte column chunk of a wider one.
template <class Sample, int Width>
inline constexpr int kChunkBytes = int(sizeof(Sample)) * Width < 16 ? int(sizeof(Sample)) * Width : 16;

namespace halfpel {

template <class Sample>
inline Vec average(Vec a, Vec b) {
  if constexpr (sizeof(Sample) == 1) return _mm_avg_epu8(a, b);
  else return _mm_avg_epu16(a, b);
}

// The exact (a + b + c + d + 2) >> 2 from three rounded-up averages: avg(avg(a, b), avg(c, d)) is one
// too high exactly when the inner averages both rounded and their own average rounded too.
template <class Sample>
inline Vec mean4(Vec a, Vec b, Vec c, Vec d) {
  const Vec p = average<Sample>(a, b), q = average<Sample>(c, d);
  const Vec rounded = _mm_and_si128(_mm_or_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, d)), _mm_xor_si128(p, q));
  const Vec lowBit = sizeof(Sample) == 1 ? _mm_set1_epi8(1) : _mm_set1_epi16(1);
  const Vec error = _mm_and_si128(rounded, lowBit);
  if constexpr (sizeof(Sample) == 1) return _mm_sub_epi8(average<Sample>(p, q), error);
  else return _mm_sub_epi16(average<Sample>(p, q), error);
}

}  // namespace halfpel

// The rows of a block visited in order, one register of packed rows (see loadRows) at a time, as a
// walking RowPredictor visits the reference: the pointer moves on past the rows it has visited.
template <class Sample, int Bytes, int Height>
struct RowWalk {
  static constexpr int kRows = kRowsPerVec<Bytes, Height>;
  Rows<Sample> rows;

  Vec load() const { return loadRows<Bytes, Height>(Rows<const Sample>{rows.base, rows.step}, 0); }
  void store(Vec value) const { storeRows<Bytes, Height>(rows, 0, value); }
  void next() { rows.base = rows[kRows]; }
};

// One reference's prediction of a Width x Height block, step by step: next(y, x) gives the packed rows
// y.. of the 16-byte column chunk at byte offset x. Its steps are always inlined, as kernels that hold
// several of them would otherwise call them. The reference is read exactly: Width x Height
// samples, plus one column (Pitch samples further on: 2 in interleaved two-channel rows) where dx is
// set and one row where dy is set. Rounding down is rounding up of the complements: 255 - avg(255 - a,
// 255 - b) is (a + b) >> 1, and likewise for four samples, so one rule serves both. With Walk the rows are
// addressed from a pointer that moves on by each step's rows (advance), which small kernels whose sinks
// walk their own rows the same way prefer to keeping a multiple of the step for every row of a group.
template <int Width, int Height, HalfPel P, int Pitch = 1, class Sample = u8, bool Walk = false>
class RowPredictor {
 public:
  static constexpr int kBytes = kChunkBytes<Sample, Width>, kRows = kRowsPerVec<kBytes, Height>;
  static constexpr int kRowBytes = Width * int(sizeof(Sample)), kHeight = Height;

  explicit RowPredictor(Rows<const Sample> reference) : reference_(reference) {}

  // Before the first step of a column chunk: single rows carry the row below from step to step.
  [[gnu::always_inline]] void start(int x) {
    walk_ = reference_, here_ = 0;
    if constexpr (P.dy && kRows == 1) {
      left_ = fetch(0, x);
      if constexpr (P.dx) right_ = fetch(0, x + kNeighbour);
    }
  }

  [[gnu::always_inline]] Vec next(int y, int x) {
    Vec prediction;
    if constexpr (!P.dx && !P.dy) {
      prediction = fetch(y, x);
    } else if constexpr (!P.dy) {
      left_ = fetch(y, x), right_ = fetch(y, x + kNeighbour);
      prediction = halfpel::average<Sample>(left_, right_);
    } else {
      // Packed rows load the rows below afresh; single rows carry them to the next step.
      if (kRows > 1) {
        left_ = fetch(y, x);
        if constexpr (P.dx) right_ = fetch(y, x + kNeighbour);
      }
      const Vec belowLeft = fetch(y + 1, x);
      if constexpr (P.dx) {
        const Vec belowRight = fetch(y + 1, x + kNeighbour);
        prediction = halfpel::mean4<Sample>(left_, right_, belowLeft, belowRight);
        right_ = belowRight;
      } else {
        prediction = halfpel::average<Sample>(left_, belowLeft);
      }
      left_ = belowLeft;
    }
    return kComplement ? _mm_xor_si128(prediction, flip_) : prediction;
  }

  // After each step: a walking predictor moves its pointer on by the step's rows.
  [[gnu::always_inline]] void advance() {
    if constexpr (Walk) walk_.base = walk_[kRows], here_ += kRows;
  }

 private:
  static constexpr int kNeighbour = Pitch * int(sizeof(Sample));
  static constexpr bool kComplement = P.roundDown && (P.dx || P.dy);

  [[gnu::always_inline]] Vec fetch(int y, int x) const {
    const Vec row = Walk ? loadRows<kBytes, Height>(walk_, y - here_, x) : loadRows<kBytes, Height>(reference_, y, x);
    return kComplement ? _mm_xor_si128(row, flip_) : row;
  }

  Rows<const Sample> reference_, walk_ = reference_;  // walk_ is row here_ of the reference
  int here_ = 0;
  Vec flip_ = kComplement ? allOnes() : _mm_setzero_si128();
  Vec left_{}, right_{};
};

// Calls sink(y, x, prediction...) for every step of the predictors, which share one block shape: one
// prediction of each, for the same packed rows and column chunk.
template <int GroupSteps = 4, class Sink, class First, class... Others>
[[gnu::always_inline]] inline void forEachStep(Sink&& sink, First& first, Others&... others) {
  constexpr int kRows = First::kRows, kHeight = First::kHeight;
  static_assert(((Others::kRows == kRows && Others::kBytes == First::kBytes) && ...));
  // Groups of four steps are unrolled and the loop over groups is not: the rows of a group are then
  // addressed from one pointer with scaled steps, as hand-written kernels do. Clang, which would form
  // each row's address by a multiplication in that loop, unrolls it whole instead.
  constexpr int kGroup = GroupSteps * kRows < kHeight ? GroupSteps * kRows : kHeight;
  static_assert(kHeight % kGroup == 0);
#pragma GCC unroll 2
  for (int x = 0; x < First::kRowBytes; x += First::kBytes) {
    first.start(x);
    (others.start(x), ...);
#if defined(__clang__)
#pragma clang loop unroll(full)
#else
#pragma GCC unroll 1
#endif
    for (int group = 0; group < kHeight; group += kGroup) {
#pragma GCC unroll 16
      for (int y = group; y < group + kGroup; y += kRows) {
        sink(y, x, first.next(y, x), others.next(y, x)...);
        first.advance();
        (others.advance(), ...);
      }
    }
  }
}

// Calls sink(y, x, prediction) for every packed group of rows y.. of a Width x Height block and every
// 16-byte column chunk at byte offset x, as RowPredictor forms them, Group steps unrolled at a time.
template <int Width, int Height, HalfPel P, int Pitch = 1, bool Walk = false, int Group = 4, class Sample, class Sink>
[[gnu::always_inline]] inline void predictRows(Rows<const Sample> reference, Sink&& sink) {
  RowPredictor<Width, Height, P, Pitch, Sample, Walk> predictor(reference);
  forEachStep<Group>(sink, predictor);
}

}  // namespace oxavc
