/** @file
 *  MPEG-1/2, DV and the 8x8 DCTs. */
#ifndef OXAVC_MPEG2DV_H
#define OXAVC_MPEG2DV_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
#endif
