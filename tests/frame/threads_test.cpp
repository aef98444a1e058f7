// The families that build tables and states, called from several threads at once: each thread builds
// its own from its own inputs, uses them and releases them, round after round; and tables and states
// that their users only read serve several threads at once. Every use must give what it gave on one
// thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "mpeg2dv/mpeg2_codes.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// What a use gave: its first refusal (StatusOk where there was none) and the bytes it wrote.
struct Outcome {
  PrimStatus status = StatusOk;
  std::vector<uint8_t> bytes;

  void check(PrimStatus s) {
    // Once status holds a refusal, later results leave it alone, whether good or bad.
    if (status == StatusOk) status = s;
  }
  template <class T>
  void append(const T* values, std::size_t count) {
    // Copies the object representation, so T must be a plain type without padding; otherwise equal
    // values could compare unequal in operator==.
    const auto* from = reinterpret_cast<const uint8_t*>(values);
    bytes.insert(bytes.end(), from, from + count * sizeof(T));
  }
  bool operator==(const Outcome& other) const { return status == other.status && bytes == other.bytes; }
};

// The seeds of the inputs.
constexpr uint32_t seedOf(int s) { return uint32_t(100 + s); }

// A picture of smooth random samples.
std::vector<uint8_t> frame(Random& random, int bytes) {
  std::vector<uint8_t> samples(std::size_t(bytes), 0);
  random.fill(samples.data(), samples.size(), Fill::Smooth);
  return samples;
}

// Each use is a class: the constructor draws its inputs from the seed and builds the table or state,
// run() uses it, the destructor releases it. kShared marks a record that run() only reads, which
// several threads may then use at once.

// Both VLC decode tables of a random prefix code, reading one stream of its codes.
class VlcTables {
 public:
  static constexpr bool kShared = true;
  explicit VlcTables(uint32_t seed) {
    Random random(seed);
    // Splitting a leaf into its two children keeps the code prefix-free and complete: from 0 and
    // 1, picking 1 gives 0, 10 and 11. So a concatenation of leaves splits back in just one way.
    std::vector<std::string> leaves = {"0", "1"};
    for (int s = random.between(10, 40); s > 0; --s) {
      const std::size_t pick = std::size_t(random.between(0, int(leaves.size()) - 1));
      if (leaves[pick].size() >= 16) continue;
      // The new sibling is pushed before the leaf itself changes; the other order would build it
      // from the 0 child.
      leaves.push_back(leaves[pick] + "1");
      leaves[pick] += "0";
    }
    std::vector<int32_t> widths;
    // Widths are drawn until they sum to at least 16, the longest code the splitting can give; for
    // example 7, 6 and 5 stop at 18.
    for (int total = 0; total < 16; total += widths.back()) widths.push_back(random.between(1, 8));
    // Both lists use the same codes in the same order, so one bit stream can be read through
    // either table.
    std::vector<std::pair<std::string, std::vector<int32_t>>> values, pairs;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      values.push_back({leaves[i], {random.between(-40000, 40000)}});
      pairs.push_back({leaves[i], {random.between(0, 63), random.between(-2000, 2000)}});
    }
    std::string bits;
    for (int i = 0; i < kCodes; ++i) bits += leaves[std::size_t(random.between(0, int(leaves.size()) - 1))];
    words_ = model::wordsOf(bits);
    // Both builds run even if the first is refused; built_ keeps the first refusal and the
    // destructor frees whichever pointer was set.
    built_.check(oxaiHuffmanTableInitAlloc_32s(codeList(widths, values).data(), &values_));
    built_.check(oxaiHuffmanRunLevelTableInitAlloc_32s(codeList(widths, pairs).data(), &pairs_));
  }
  ~VlcTables() {
    if (values_) oxaiHuffmanTableFree_32s(values_);
    if (pairs_) oxaiHuffmanTableFree_32s(pairs_);
  }
  VlcTables(const VlcTables&) = delete;
  VlcTables& operator=(const VlcTables&) = delete;

  Outcome run() const {
    // The outcome starts from the status of the build, so a refused build comes back as a refusal
    // with no bytes and never reaches the decoders.
    Outcome out = built_;
    if (out.status != StatusOk) return out;
    // The decoders take a cursor to non-const words, so each call works on its own copy and run()
    // can stay const.
    std::vector<uint32_t> words = words_;
    // Two cursors walk the same stream from the same start, one for each table, and do not affect
    // each other.
    uint32_t *at = words.data(), *pairAt = words.data();
    int32_t offset = 31, pairOffset = 31;
    for (int i = 0; i < kCodes; ++i) {
      int32_t value = 0;
      uint8_t run = 0;
      int16_t level = 0;
      out.check(oxaiDecodeHuffmanOne_1u32s(&at, &offset, &value, values_));
      out.check(oxaiDecodeHuffmanPair_1u16s(&pairAt, &pairOffset, pairs_, &run, &level));
      out.append(&value, 1), out.append(&run, 1), out.append(&level, 1);
    }
    return out;
  }

 private:
  static constexpr int kCodes = 200;
  Outcome built_;
  std::vector<uint32_t> words_;
  uint32_t *values_ = nullptr, *pairs_ = nullptr;
};

// A DV table of two random code lists, whole.
class DvTable {
 public:
  static constexpr bool kShared = true;
  explicit DvTable(uint32_t seed) {
    Random random(seed);
    // A list holds b and two zeros, then for each length from 1 to b a count and that many records
    // of three numbers, the first a code that fits in that length.
    const auto list = [&](int b) {
      std::vector<int32_t> codes = {b, 0, 0};
      for (int length = 1; length <= b; ++length) {
        // A count of -1 is stored as drawn but, like 0, adds no records, since the loop below does
        // not run.
        const int count = random.between(-1, 3);
        codes.push_back(count);
        for (int k = 0; k < count; ++k)
          codes.insert(codes.end(),
                       {random.between(0, (1 << length) - 1), random.between(0, 63), random.between(-40, 40)});
      }
      return codes;
    };
    const int b1 = random.between(4, 10), b2 = random.between(2, 8);
    // The size of the whole table, for run() to compare: b1 = 4 and b2 = 2 give 16 + 4 = 20
    // entries.
    entries_ = (std::size_t(1) << b1) + (std::size_t(1) << b2);
    built_.check(oxaiInitAllocHuffmanTable_DV_32u(list(b1).data(), list(b2).data(), &table_));
  }
  ~DvTable() {
    if (table_) oxaiFreeHuffmanTable_DV_32u(table_);
  }
  DvTable(const DvTable&) = delete;
  DvTable& operator=(const DvTable&) = delete;

  Outcome run() const {
    Outcome out = built_;
    if (out.status == StatusOk) out.append(table_, entries_);
    return out;
  }

 private:
  Outcome built_;
  std::size_t entries_ = 0;
  uint32_t* table_ = nullptr;
};

// A run-level encode table of Table B-14, writing random non-intra blocks.
class EncodeTable {
 public:
  static constexpr bool kShared = true;
  explicit EncodeTable(uint32_t seed) {
    Random random(seed);
    // About one coefficient in six is drawn: half of these from the small range, where the draw
    // may still be 0, and half up to 300 in size, far beyond the largest level in Table B-14, so
    // that escapes occur too.
    for (int16_t& c : blocks_)
      if (random.between(0, 5) == 0)
        c = int16_t(random.between(1, 2) == 1 ? random.between(-3, 3) : random.between(-300, 300));
    built_.check(oxaiCreateRLEncodeTable(runLevelList(tableB14(), {8}).data(), &table_));
  }
  ~EncodeTable() {
    if (table_) oxaiHuffmanTableFree_32s(table_);
  }
  EncodeTable(const EncodeTable&) = delete;
  EncodeTable& operator=(const EncodeTable&) = delete;

  Outcome run() const {
    Outcome out = built_;
    if (out.status != StatusOk) return out;
    int32_t scan[64];
    std::iota(scan, scan + 64, 0);
    // An MPEG-2 escape takes 24 bits, so even 1280 escaped coefficients need 30720 bits, or 960
    // words. The zeros give bits that are not written in the last word a fixed value.
    std::vector<uint32_t> words(2048, 0);
    uint32_t* at = words.data();
    int32_t freeBits = 32;
    for (int b = 0; b < kBlocks; ++b) {
      const int16_t* block = blocks_ + 64 * b;
      const int count = int(std::count_if(block, block + 64, [](int16_t c) { return c != 0; }));
      // A block that drew only zeros is passed with a count of 1, so the writer is never given 0.
      out.check(oxaiPutNonIntraBlock(&at, &freeBits, block, table_, scan, 2, 2, std::max(count, 1)));
    }
    // The word at the cursor may be partly filled, so it is included: a cursor three words in
    // gives four words, 16 bytes.
    out.append(words.data(), std::size_t(at - words.data()) + 1);
    return out;
  }

 private:
  static constexpr int kBlocks = 20;
  Outcome built_;
  int16_t blocks_[64 * kBlocks] = {};
  uint32_t* table_ = nullptr;
};

// A CABAC slice of random bins and residual blocks, in a state of the library's.
class CabacSlice {
 public:
  // run() draws from random_ and writes the state and storage_, so a record serves one thread and
  // one run; a second run would go on with other bins.
  static constexpr bool kShared = false;
  explicit CabacSlice(uint32_t seed) : random_(seed) {
    built_.check(oxaiCABACInitAlloc_H264(&state_, reinterpret_cast<uint8_t*>(storage_.data()),
                                         uint32_t(random_.between(0, 40)), uint32_t(storage_.size() * 4),
                                         random_.between(0, 51), random_.between(-1, 2)));
  }
  ~CabacSlice() {
    if (state_) oxaiCABACFree_H264(state_);
  }
  CabacSlice(const CabacSlice&) = delete;
  CabacSlice& operator=(const CabacSlice&) = delete;

  Outcome run() {
    static constexpr int kCoefficients[6] = {16, 15, 16, 4, 15, 64};
    Outcome out = built_;
    if (out.status != StatusOk) return out;
    for (int k = 0; k < 150; ++k) {
      const int kind = random_.between(0, 2);
      if (kind == 0) {
        // Contexts 0 to 459 without 276, which is kept for the end of the slice: 275 stays 275,
        // while 276 becomes 277 and 458 becomes 459.
        const int ctx = random_.between(0, 458);
        out.check(
            oxaiCABACEncodeBin_H264(uint32_t(ctx < 276 ? ctx : ctx + 1), uint32_t(random_.between(0, 1)), state_));
      } else if (kind == 1) {
        out.check(oxaiCABACEncodeBinBypass_H264(uint32_t(random_.between(0, 1)), state_));
      } else {
        const int cat = random_.between(0, 5);
        int16_t coeffs[64] = {};
        // Index of the last non-zero coefficient; it stays -1 if none was drawn. The values are 1
        // to 30 with a sign, so a drawn one is never 0.
        int32_t last = -1;
        for (int i = 0; i < kCoefficients[cat]; ++i)
          if (random_.between(0, 2) == 0)
            coeffs[i] = int16_t(random_.between(1, 30) * (random_.between(0, 1) ? 1 : -1)), last = i;
        out.check(oxaiCABACEncodeResidualBlock_H264_16s(coeffs, last, uint32_t(cat), 0, uint32_t(k & 1), state_));
      }
    }
    out.check(oxaiCABACEncodeBin_H264(276, 1, state_));
    uint32_t bytes = 0;
    out.check(oxaiCABACTerminateSlice_H264(&bytes, state_));
    // The reported count is capped at the 16384 bytes of storage_, so a larger one cannot cause a
    // read past the buffer.
    out.append(reinterpret_cast<const uint8_t*>(storage_.data()), std::min<std::size_t>(bytes, storage_.size() * 4));
    return out;
  }

 private:
  Random random_;
  Outcome built_;
  std::vector<uint32_t> storage_ = std::vector<uint32_t>(4096, 0x5A5A5A5Au);
  CabacEncState* state_ = nullptr;
};

// The blend deinterlacer with a state of the library's, one channel (even seeds) or two.
class Blend {
 public:
  static constexpr bool kShared = true;
  // The seeds used here run on from 100, so the channel count alternates and eight seeds give four
  // records of each kind.
  explicit Blend(uint32_t seed) : two_(seed % 2) {
    Random random(seed);
    size_ = {random.between(3, 40), random.between(3, 24)};
    row_ = size_.width * (two_ ? 2 : 1);
    for (std::vector<uint8_t>& f : frames_) f = frame(random, row_ * size_.height);
    motionRef_ = random.between(0, 1), field_ = random.between(0, 1);
    int32_t thresholds[2] = {random.between(0, 60), random.between(0, 60)};
    double weights[2] = {random.between(0, 256) / 256.0, random.between(0, 256) / 256.0};
    built_.check(two_ ? oxaiDeinterlaceBlendInitAlloc_8u_C2(size_, thresholds, weights, &state_)
                      : oxaiDeinterlaceBlendInitAlloc_8u_C1(size_, thresholds, weights, &state_));
  }
  ~Blend() {
    // The free must match the init that built the state, so the same flag chooses it.
    if (state_) two_ ? oxaiDeinterlaceBlendFree_8u_C2(state_) : oxaiDeinterlaceBlendFree_8u_C1(state_);
  }
  Blend(const Blend&) = delete;
  Blend& operator=(const Blend&) = delete;

  // The const covers only the pointer state_, not what it points to; that the library leaves the
  // state unchanged is what the shared half of the test puts to the proof.
  Outcome run() const {
    Outcome out = built_;
    if (out.status != StatusOk) return out;
    std::vector<uint8_t> destination(frames_[0].size(), 0);
    if (two_) {
      out.check(oxaiDeinterlaceBlend_8u_C2(frames_[0].data(), row_, frames_[1].data(), row_, frames_[2].data(), row_,
                                           destination.data(), row_, size_, motionRef_, field_, 1, state_));
    } else {
      const uint8_t* const frames[3] = {frames_[0].data(), frames_[1].data(), frames_[2].data()};
      out.check(
          oxaiDeinterlaceBlend_8u_C1(frames, row_, destination.data(), row_, size_, motionRef_, field_, 1, state_));
    }
    out.append(destination.data(), destination.size());
    return out;
  }

 private:
  bool two_;
  AreaSize size_{};
  int32_t row_ = 0, motionRef_ = 0, field_ = 0;
  std::vector<uint8_t> frames_[3];
  Outcome built_;
  DeinterlaceBlendState* state_ = nullptr;
};

// The adaptive denoiser on a random region of a random picture.
class DenoiseAdaptive {
 public:
  static constexpr bool kShared = true;
  explicit DenoiseAdaptive(uint32_t seed) {
    Random random(seed);
    picture_ = {random.between(12, 40), random.between(12, 30)};
    mask_ = {random.between(1, 3), random.between(1, 2)};
    // The region is 8 smaller than the picture each way and starts at most 4 in, so at least 4
    // columns and rows remain beyond it: a picture 12 wide with x = 4 gives columns 4 to 7.
    region_ = {random.between(0, 4), random.between(0, 4), picture_.width - 8, picture_.height - 8};
    for (std::vector<uint8_t>& f : frames_) f = frame(random, picture_.width * picture_.height);
    threshold_ = random.between(0, 40), mode_ = random.between(0, 3);
    built_.check(oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(&state_, AreaSize{region_.width, region_.height}, mask_));
  }
  ~DenoiseAdaptive() {
    if (state_) oxaiFilterDenoiseAdaptiveFree_8u_C1(state_);
  }
  DenoiseAdaptive(const DenoiseAdaptive&) = delete;
  DenoiseAdaptive& operator=(const DenoiseAdaptive&) = delete;

  Outcome run() const {
    Outcome out = built_;
    if (out.status != StatusOk) return out;
    std::vector<uint8_t> destination(frames_[0].size(), 0);
    const uint8_t* const frames[3] = {frames_[0].data(), frames_[1].data(), frames_[2].data()};
    out.check(oxaiFilterDenoiseAdaptive_8u_C1R(frames, picture_.width, destination.data(), picture_.width, picture_,
                                               &region_, mask_, threshold_, mode_, state_));
    out.append(destination.data(), destination.size());
    return out;
  }

 private:
  AreaSize picture_{}, mask_{};
  AreaRect region_{};
  int32_t threshold_ = 0, mode_ = 0;
  std::vector<uint8_t> frames_[3];
  Outcome built_;
  DenoiseAdaptiveState* state_ = nullptr;
};

// The mosquito-noise denoiser, whose state is its scratch memory.
class DenoiseMosquito {
 public:
  static constexpr bool kShared = false;
  explicit DenoiseMosquito(uint32_t seed) {
    Random random(seed);
    picture_ = {random.between(24, 56), random.between(24, 40)};
    // Here at least 2 columns and rows remain: a picture 24 wide gives a region of 18, which from
    // x = 4 ends at column 21.
    region_ = {random.between(0, 4), random.between(0, 4), picture_.width - 6, picture_.height - 6};
    for (std::vector<uint8_t>& f : frames_) f = frame(random, picture_.width * picture_.height);
    built_.check(oxaiFilterDenoiseMosquitoInitAlloc_8u_C1(&state_, AreaSize{region_.width, region_.height}));
  }
  ~DenoiseMosquito() {
    if (state_) oxaiFilterDenoiseMosquitoFree_8u_C1(state_);
  }
  DenoiseMosquito(const DenoiseMosquito&) = delete;
  DenoiseMosquito& operator=(const DenoiseMosquito&) = delete;

  Outcome run() {
    Outcome out = built_;
    if (out.status != StatusOk) return out;
    std::vector<uint8_t> destination(frames_[0].size(), 0);
    const uint8_t* const frames[2] = {frames_[0].data(), frames_[1].data()};
    out.check(oxaiFilterDenoiseMosquito_8u_C1R(frames, picture_.width, destination.data(), picture_.width, picture_,
                                               &region_, state_));
    out.append(destination.data(), destination.size());
    return out;
  }

 private:
  AreaSize picture_{};
  AreaRect region_{};
  std::vector<uint8_t> frames_[2];
  Outcome built_;
  DenoiseMosquitoState* state_ = nullptr;
};

// One use on this thread: build, run, release.
template <class Use>
Outcome once(uint32_t seed) {
  // The temporary lives until the return value is made, so the release follows the run; the
  // Outcome owns its bytes and outlives the record.
  return Use(seed).run();
}

// Runs of records built here, one for each seed, the records released with the runs; none where
// run() writes its record.
template <class Use>
std::vector<std::function<Outcome()>> sharedRuns(int seeds) {
  // std::function needs a copyable callable and the records cannot be copied, so each closure
  // holds its record through a shared_ptr. Run s is for seed s.
  std::vector<std::function<Outcome()>> runs;
  // For the other classes this branch is dropped at compile time; their run() is not const and
  // would not compile through a pointer to const.
  if constexpr (Use::kShared)
    for (int s = 0; s < seeds; ++s)
      runs.push_back([use = std::make_shared<const Use>(seedOf(s))] { return use->run(); });
  return runs;
}

struct Family {
  const char* name;
  Outcome (*once)(uint32_t seed);
  std::vector<std::function<Outcome()>> (*sharedRuns)(int seeds);
};
template <class Use>
constexpr Family familyOf(const char* name) {
  return {name, once<Use>, sharedRuns<Use>};
}
constexpr Family kFamilies[] = {familyOf<VlcTables>("VLC tables"),
                                familyOf<DvTable>("DV table"),
                                familyOf<EncodeTable>("run-level encode table"),
                                familyOf<CabacSlice>("CABAC state"),
                                familyOf<Blend>("blend state"),
                                familyOf<DenoiseAdaptive>("adaptive denoiser state"),
                                familyOf<DenoiseMosquito>("mosquito denoiser state")};
constexpr int kFamilyCount = int(std::size(kFamilies));

// Runs body(t) on several threads at once; returns what each reported.
template <class Body>
std::vector<std::string> onThreads(int count, const Body& body) {
  // Sized before the threads start: each thread writes only its own element, so no lock is needed
  // and nothing is reallocated under it.
  std::vector<std::string> reports(static_cast<std::size_t>(count));
  std::vector<std::thread> threads;
  // t is captured by value because the loop changes it while threads run. An exception that leaves
  // body ends the program, as nothing in the thread catches it.
  for (int t = 0; t < count; ++t) threads.emplace_back([&, t] { reports[std::size_t(t)] = body(t); });
  for (std::thread& thread : threads) thread.join();
  return reports;
}

TEST(Threads, AllocatingFamiliesMatchOneThread) {
  constexpr int kThreads = 6, kRounds = 6, kSeeds = 8;
  std::vector<std::vector<Outcome>> expected(std::size(kFamilies));
  for (int f = 0; f < kFamilyCount; ++f)
    for (int s = 0; s < kSeeds; ++s) {
      expected[std::size_t(f)].push_back(kFamilies[f].once(seedOf(s)));
      // A refused build would match another refused build and prove nothing, so the test stops
      // here.
      ASSERT_EQ(expected[std::size_t(f)].back().status, StatusOk) << kFamilies[f].name << ", seed " << s;
    }
  const auto mismatch = [&](int f, int s, const Outcome& outcome) {
    return outcome == expected[std::size_t(f)][std::size_t(s)]
               ? std::string()
               : std::string(" ") + kFamilies[f].name + " seed " + std::to_string(s) + ";";
  };

  // Records of each thread's own: every thread walks the families and the seeds from its own start,
  // so that different families and different inputs of one family overlap.
  const std::vector<std::string> own = onThreads(kThreads, [&](int t) {
    std::string report;
    for (int round = 0; round < kRounds; ++round)
      for (int k = 0; k < kFamilyCount; ++k) {
        // With seven families and six threads, no two threads have the same family at the same k.
        // Thread 2 in round 1 at k = 3 takes family 5 and seed 11 % 8 = 3.
        const int f = (t + k) % kFamilyCount, s = (t + round * kThreads + k) % kSeeds;
        report += mismatch(f, s, kFamilies[f].once(seedOf(s)));
      }
    return report;
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(own[std::size_t(t)], "") << "own records, thread " << t;

  // Shared records: built here, each read by every thread at once.
  std::vector<std::vector<std::function<Outcome()>>> runs;
  // The records are built here before the threads start and are released with runs, after the last
  // join.
  for (const Family& family : kFamilies) runs.push_back(family.sharedRuns(kSeeds));
  const std::vector<std::string> shared = onThreads(kThreads, [&](int t) {
    std::string report;
    for (int round = 0; round < kRounds; ++round)
      for (int f = 0; f < kFamilyCount; ++f)
        if (!runs[std::size_t(f)].empty()) {
          // In one round the threads take six different records of a family, and each moves on by
          // one per round: record 5 goes to thread 5 in round 0 and to thread 0 in round 5.
          const int s = (t + round) % kSeeds;
          report += mismatch(f, s, runs[std::size_t(f)][std::size_t(s)]());
        }
    return report;
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(shared[std::size_t(t)], "") << "shared records, thread " << t;
}

}  // namespace
}  // namespace oxavc::test
