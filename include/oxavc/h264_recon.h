/** @file
 *  H.264 intra prediction and reconstruction. */
#ifndef OXAVC_H264_RECON_H
#define OXAVC_H264_RECON_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
#endif
