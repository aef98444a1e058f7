// The deinterlacers and denoisers with sizes, regions, steps and parameters from the input: each call
// gets a status, and reads and writes only the planes it is documented to, each allocated to exactly
// what it may touch (two spare rows above and below the picture for the filters that read outside
// their region), so that the sanitizers see any stray access.
#include <cstdint>
#include <cstring>
#include <vector>

#include "oxavc.h"

namespace {

// Reads the input once from front to back. Past the end next() gives 0, so a short input still
// makes a complete run, with pick() at its low end.
struct Input {
  const uint8_t* data;
  size_t size, at = 0;
  uint32_t next() { return at < size ? data[at++] : 0; }
  // Both ends are included: pick(0, 11) turns byte 25 into 1. high must not be below low, and a
  // span of more than 256 values would never reach its top, as one byte is drawn.
  int32_t pick(int32_t low, int32_t high) { return low + int32_t(next() % uint32_t(high - low + 1)); }
  int32_t any() { return int32_t(next() | next() << 8 | next() << 16 | next() << 24); }
};

// A picture of `rows` rows of `step` bytes with two spare rows above and below; origin() is row 0.
struct Picture {
  int32_t step, rows;
  std::vector<uint8_t> bytes;
  // Step 10 and 5 rows give 90 bytes: the picture is at 20 to 69, with 20 spare bytes on either
  // side.
  Picture(int32_t s, int32_t r, Input& in) : step(s), rows(r), bytes(size_t(s) * size_t(r + 4)) {
    // Adding k keeps the samples varied once the input has run out and next() gives only 0.
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = uint8_t(in.next() * 37 + k);
  }
  uint8_t* origin() { return bytes.data() + 2 * size_t(step); }
};

}  // namespace

// Four bytes choose the call, the size and the step, then five pictures take theirs, and the
// parameters come from what is left. With w, h and step all 1 the pictures take 25 bytes; larger
// ones can use up the input and leave the parameters to be drawn from zeros. The statuses are
// dropped, since the sanitizers are the judge.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const int32_t which = in.pick(0, 11);
  const int32_t w = in.pick(1, 40), h = in.pick(1, 40), channels = which == 2 || which == 5 || which == 10 ? 2 : 1;
  const int32_t step = channels * w + in.pick(0, 3);
  Picture a(step, h, in), b(step, h, in), c(step, h, in), d(step, h, in), out(step, h, in);
  const AreaSize area{w, h};
  const int32_t p1 = in.any(), p2 = in.any(), p3 = in.pick(0, 1);
  switch (which) {
    case 0: {
      oxaiDeinterlaceEdgeDetect_8u_C1R(a.origin(), step, out.origin(), step, area, p1, p3);
      break;
    }
    case 1:
    case 2: {
      // Weights run from -512 to 508 in steps of 4; the thresholds keep the sign of the dividend
      // and run from -299 to 299, so negative values reach the builder too.
      double weights[2] = {double(int8_t(in.next())) * 4, double(int8_t(in.next())) * 4};
      int32_t thresholds[2] = {p1 % 300, p2 % 300};
      DeinterlaceBlendState* state = nullptr;
      const PrimStatus made = which == 1 ? oxaiDeinterlaceBlendInitAlloc_8u_C1(area, thresholds, weights, &state)
                                         : oxaiDeinterlaceBlendInitAlloc_8u_C2(area, thresholds, weights, &state);
      // A refused build ends the case, since the filter and the free both work on a built state.
      if (made != StatusOk) break;
      if (which == 1) {
        const uint8_t* frames[3] = {a.origin(), b.origin(), c.origin()};
        oxaiDeinterlaceBlend_8u_C1(frames, step, out.origin(), step, area, p1, p2, p3, state);
        oxaiDeinterlaceBlendFree_8u_C1(state);
      } else {
        oxaiDeinterlaceBlend_8u_C2(a.origin(), step, b.origin(), step, c.origin(), step, out.origin(), step, area, p1,
                                   p2, p3, state);
        oxaiDeinterlaceBlendFree_8u_C2(state);
      }
      break;
    }
    case 3:
    case 10: {
      // Slices read up to two rows above and write one: the spare rows hold them.
      const int32_t codes[4] = {1, 4, 16, in.any()};
      const int32_t code = codes[in.pick(0, 3)];
      if (which == 3)
        oxaiDeinterlaceFilterTriangle_8u_C1R(a.origin(), step, out.origin(), step, area, uint32_t(p1), code);
      else oxaiDeinterlaceFilterTriangle_8u_C2R(a.origin(), step, out.origin(), step, area, uint32_t(p1), code);
      break;
    }
    case 4: {
      oxaiDeinterlaceMedianThreshold_8u_C1R(a.origin(), step, out.origin(), step, area, p1 % 512, p2, p3);
      break;
    }
    case 5:
    case 6: {
      const uint8_t* frames[4] = {a.origin(), b.origin(), c.origin(), d.origin()};
      if (which == 6) {
        oxaiDeinterlaceMotionAdaptive_8u_C1(frames, step, out.origin(), step, area, p1 % 300, p2, in.any(), p3,
                                            in.pick(0, 1));
        break;
      }
      DenoiseCASTParams params;
      oxaiFilterDenoiseCASTInit(&params);
      std::memcpy(&params, data + (size > 20 ? 10 : 0), size > 20 ? sizeof params : 0);
      const int32_t blocks = 4 * ((w / (params.blockWidth ? params.blockWidth : 1) + 2) *
                                  (h / (params.blockHeight ? params.blockHeight : 1) + 2));
      std::vector<uint8_t> weights(size_t(blocks), 128);
      // Rounded down to an even width, 7 to 6, as 4:2:2 shares chroma between two pixels; a width
      // of 1 becomes 0 and skips the call.
      const AreaSize pixels{w & ~1, h};
      if (pixels.width > 0)
        oxaiFilterDenoiseCASTYUV422_8u_C2R(a.origin(), p3 ? b.origin() : nullptr, step, c.origin(), step, pixels,
                                           out.origin(), step, in.pick(0, 1) ? weights.data() : nullptr, &params);
      oxaiFilterDenoiseCAST_8u_C1R(a.origin(), p3 ? b.origin() : nullptr, step, c.origin(), step, area, out.origin(),
                                   step, in.pick(0, 1) ? weights.data() : nullptr, &params);
      break;
    }
    case 7:
    case 8:
    case 9:
    case 11: {
      // A region inside the picture (or, now and then, not), for the three region denoisers.
      AreaRect roi{in.pick(-2, w), in.pick(-2, h), in.pick(-1, w + 1), in.pick(-1, h + 1)};
      if (which == 7) {
        const AreaSize mask{in.pick(0, 4), in.pick(0, 4)};
        DenoiseAdaptiveState* state = nullptr;
        // The region can be empty or have a negative size, so the builder meets those too; the
        // filter runs, with the same region and mask, only if the builder accepts.
        if (oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(&state, AreaSize{roi.width, roi.height}, mask) != StatusOk) break;
        const uint8_t* frames[3] = {a.origin(), b.origin(), c.origin()};
        oxaiFilterDenoiseAdaptive_8u_C1R(frames, step, out.origin(), step, area, &roi, mask, p1 % 300, in.pick(-1, 4),
                                         state);
        oxaiFilterDenoiseAdaptiveFree_8u_C1(state);
      } else if (which == 8) {
        DenoiseMosquitoState* state = nullptr;
        if (oxaiFilterDenoiseMosquitoInitAlloc_8u_C1(&state, AreaSize{roi.width, roi.height}) != StatusOk) break;
        const uint8_t* frames[2] = {a.origin(), b.origin()};
        oxaiFilterDenoiseMosquito_8u_C1R(frames, step, out.origin(), step, area, &roi, state);
        oxaiFilterDenoiseMosquitoFree_8u_C1(state);
      } else {
        const int32_t rw = roi.width > 0 ? roi.width : 1, rh = roi.height > 0 ? roi.height : 1;
        // Sizes below 1 count as 1 so that the product stays positive; a region of 4 by 2 gives 2
        // * 7 * 5 = 70 bytes.
        std::vector<uint8_t> buffer(2 * size_t(rw + 3) * size_t(rh + 3));
        // Case 11 replaces the source step by 0 or 1, while case 9 passes the real one.
        oxaiFilterDenoiseSmooth_8u_C1R(a.origin(), which == 9 ? step : in.pick(0, 1), out.origin(), step, area, &roi,
                                       p1 % 300, buffer.data());
      }
      break;
    }
    default: break;
  }
  return 0;
}
