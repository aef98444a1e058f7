/** @file
 *  VC-1. */
#ifndef OXAVC_VC1_H
#define OXAVC_VC1_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
#endif
