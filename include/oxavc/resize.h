/** @file
 *  Resize, rotation and colour conversion of 4:2:2 pictures. */
#ifndef OXAVC_RESIZE_H
#define OXAVC_RESIZE_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
#endif
