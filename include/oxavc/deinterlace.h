/** @file
 *  Deinterlacing and denoising. */
#ifndef OXAVC_DEINTERLACE_H
#define OXAVC_DEINTERLACE_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
#endif
