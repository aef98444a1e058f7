/* A user's program: prints the version and measures a block against itself. */
#include <oxavc.h>
#include <stdio.h>

int main(void) {
  uint8_t block[16 * 16];
  int32_t sad = -1;
  int i;
  for (i = 0; i < 16 * 16; ++i) block[i] = (uint8_t)(i * 13);
  if (oxaiSAD16x16_8u32s(block, 16, block, 16, &sad, mcFullPel) != StatusOk) return 1;
  printf("%s %s SAD %d\n", oxavcGetLibVersion()->name, oxavcGetLibVersion()->version, (int)sad);
  return 0;
}
