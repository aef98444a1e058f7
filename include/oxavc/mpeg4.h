/** @file
 *  MPEG-4 Part 2, H.263 and H.261. */
#ifndef OXAVC_MPEG4_H
#define OXAVC_MPEG4_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
#endif
