/** @file
 *  The version query. */
#ifndef OXAVC_FRAME_H
#define OXAVC_FRAME_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Tells which library and which processor path the process runs.
 *
 *  The path is chosen once, when the library is loaded: the Zelt path ("w4") where the core library's
 *  feature mask has both bits 0x10 and 0x20 set, the general SSSE3 path ("q7") otherwise. Both paths
 *  compute the same results.
 *  @return the constant record of the path in use; never null. The caller must not write or release it. */
OXAVC_API const VersionRecord* oxavcGetLibVersion(void);

#ifdef __cplusplus
}
#endif
#endif
