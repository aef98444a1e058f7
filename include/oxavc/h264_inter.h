/** @file
 *  H.264 inter prediction: luma and chroma interpolation, weighted prediction, border expansion. */
#ifndef OXAVC_H264_INTER_H
#define OXAVC_H264_INTER_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
#endif
