/** @file
 *  oxacore: the support library that oxaVC loads beside itself. */
#ifndef OXACORE_H
#define OXACORE_H

#include <stdint.h>

#if defined(_WIN32) && !defined(OXACORE_BUILDING)
#define OXACORE_API __declspec(dllimport)
#elif defined(_WIN32)
#define OXACORE_API __declspec(dllexport)
#else
#define OXACORE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** @name Bits of the processor feature mask
 *  @{ */
#define oxaCpuMMX 0x1    /**< MMX */
#define oxaCpuSSE 0x2    /**< SSE */
#define oxaCpuSSE2 0x4   /**< SSE2 */
#define oxaCpuSSE3 0x8   /**< SSE3 */
#define oxaCpuSSSE3 0x10 /**< SSSE3 */
#define oxaCpuMOVBE 0x20 /**< MOVBE, which with SSSE3 marks the Zelt family of low-power cores */
#define oxaCpuSSE41 0x40 /**< SSE4.1 */
#define oxaCpuSSE42 0x80 /**< SSE4.2 */
#define oxaCpuAVX 0x100  /**< AVX, with the operating system's support for its registers */
/** @} */

/** @return the mask of the processor features that this processor and operating system enable. */
OXACORE_API uint64_t oxaGetEnabledCpuFeatures(void);

/** Allocates @p size bytes aligned to 64 bytes.
 *  @return the block, or null when @p size is 0 or less or no memory is left. */
OXACORE_API void* oxaMalloc(int32_t size);

/** Releases a block that oxaMalloc() returned; null is ignored. */
OXACORE_API void oxaFree(void* block);

/** @return @p pointer rounded up to a multiple of @p alignment, a power of two; @p pointer itself when
 *  @p alignment is not one. */
OXACORE_API void* oxaAlignPtr(void* pointer, int32_t alignment);

/** Writes the size in bytes of the processor's largest cache through @p size.
 *  @return 0 on success; non-zero, with nothing written, when the size is unknown or @p size is null. */
OXACORE_API int32_t oxaGetMaxCacheSizeB(int32_t* size);

/** @return the number of threads that the library may use, at least 1. */
OXACORE_API int32_t ownGetNumThreads(void);

#ifdef __cplusplus
}
#endif
#endif
