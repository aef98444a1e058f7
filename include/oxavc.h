/** @file
 *  oxaVC: video-coding primitives. Include this header alone; it brings in every family.
 *
 *  Steps are signed counts of bytes unless a family says otherwise, rows start at the block pointer
 *  plus the row number times the step, and nothing needs alignment. A function reads and writes only
 *  the samples that its documentation names. */
#ifndef OXAVC_H
#define OXAVC_H

#include "oxavc/frame.h"
#include "oxavc/types.h"

#include "oxavc/avs.h"
#include "oxavc/deinterlace.h"
#include "oxavc/h264_coding.h"
#include "oxavc/h264_inter.h"
#include "oxavc/h264_recon.h"
#include "oxavc/mc.h"
#include "oxavc/me.h"
#include "oxavc/mpeg2dv.h"
#include "oxavc/mpeg4.h"
#include "oxavc/resize.h"
#include "oxavc/vc1.h"

#endif
