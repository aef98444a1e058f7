/* Prints the version, then finds where a block moved by a whole-sample search and a half-sample
 * refinement with oxaiSAD16x16_8u32s. */
#include <oxavc.h>
#include <stdio.h>

enum { kWidth = 64, kHeight = 64 };

int main(void) {
  static uint8_t reference[kHeight][kWidth], current[16][16];
  const VersionRecord* version = oxavcGetLibVersion();
  int x, y, bestX = 0, bestY = 0, bestType = mcFullPel;
  int32_t best = INT32_MAX, sad;
  static const int32_t kTypes[] = {mcFullPel, mcHalfV, mcHalfH, mcHalfHV};
  unsigned i;

  printf("%s, version %s, built %s\n", version->name, version->version, version->buildDate);
  for (y = 0; y < kHeight; ++y)
    for (x = 0; x < kWidth; ++x) reference[y][x] = (uint8_t)((x * x + 3 * y * y + x * y) / 7);
  /* The block that moved: the reference at (21, 13) plus half a sample to the right. */
  for (y = 0; y < 16; ++y)
    for (x = 0; x < 16; ++x) current[y][x] = (uint8_t)((reference[13 + y][21 + x] + reference[13 + y][22 + x] + 1) / 2);

  for (y = 0; y + 17 <= kHeight; ++y)
    for (x = 0; x + 17 <= kWidth; ++x)
      for (i = 0; i < sizeof kTypes / sizeof kTypes[0]; ++i) {
        if (oxaiSAD16x16_8u32s(&current[0][0], 16, &reference[y][x], kWidth, &sad, kTypes[i]) != StatusOk) return 1;
        if (sad < best) best = sad, bestX = x, bestY = y, bestType = kTypes[i];
      }
  printf("best match at (%d, %d)%s, SAD %d\n", bestX, bestY,
         bestType == mcHalfH     ? " plus half a sample right"
         : bestType == mcFullPel ? ""
                                 : " at a half-sample position",
         (int)best);
  return best == 0 && bestX == 21 && bestY == 13 && bestType == mcHalfH ? 0 : 1;
}
