/** @file
 *  H.264 encoding tools, entropy coding and deblocking. */
#ifndef OXAVC_H264_CODING_H
#define OXAVC_H264_CODING_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
#endif
