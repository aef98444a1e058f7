/** @file
 *  Motion compensation: predictions from one or two reference blocks with a residual added. */
#ifndef OXAVC_MC_H
#define OXAVC_MC_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
#endif
