/** @file
 *  AVS. */
#ifndef OXAVC_AVS_H
#define OXAVC_AVS_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
#endif
