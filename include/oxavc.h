/** @file
 *  oxaVC: video-coding primitives. Include this header alone; it brings in every family.
 *
 *  Steps are signed counts of bytes unless a family says otherwise, rows start at the block pointer
 *  plus the row number times the step, and nothing needs alignment. A function reads and writes only
 *  the samples that its documentation names. */

/** @mainpage oxaVC reference
 *
 *  @section naming Names
 *  An exported name reads `oxai` + operation (with its block size, as in `SAD16x16`) + `_` the
 *  standard where the arithmetic is a standard's (`H264`, `H264High`, `MPEG4`, `H263`, `H261`,
 *  `MPEG2`, `MPEG1`, `VC1`, `AVS`, `DV`) + `_` the data types + `_` the layout. The version query,
 *  oxavcGetLibVersion(), is the one other export.
 *  - Data types: `8u`, `16u`, `32u` unsigned and `16s`, `32s` signed integers of that many bits,
 *    `32f` floats, `1u` a bitstream. Two types name what is read, then what is written: `16s8u` adds
 *    16-bit residuals to 8-bit samples, `1u16s` decodes a bitstream into 16-bit coefficients.
 *  - Layout: `C1` one channel, `C2` two interleaved channels (Cb and Cr pairs), `AC4` four channels
 *    of which the fourth is kept; `P2`, `P3` two or three planes; a pair such as `P3C2` or `C2P2`
 *    names the layout read, then the layout written. `I` marks a buffer that is read and written in
 *    place, `R` a region of rows addressed through steps. A few names keep a letter of their own,
 *    explained where they are declared.
 *
 *  @section steps Steps
 *  A step is the signed distance from one row to the next, in bytes, whatever the sample type, unless
 *  the family's header or the function says otherwise (the records of 16-bit H.264 planes count in
 *  samples). A negative step walks up the picture. Rows start at the block
 *  pointer plus the row number times the step. No pointer needs alignment, except where a function
 *  says so (the CABAC encoder's stream words).
 *
 *  @section statuses Statuses
 *  Every function but the version query returns a ::PrimStatus: ::StatusOk (0) on success, a negative
 *  error, or a positive warning that says the work was done in a restricted way. An error leaves every
 *  output as the function's documentation states, which is untouched unless it says otherwise. Each
 *  function lists the statuses it returns and the order in which it tests its arguments.
 *
 *  @section families Families
 *  One header for each family, all included by oxavc.h: oxavc/me.h (motion-estimation blocks),
 *  oxavc/mc.h (motion compensation), oxavc/h264_inter.h, oxavc/h264_recon.h and oxavc/h264_coding.h
 *  (H.264 inter prediction, reconstruction, and coding tools), oxavc/mpeg4.h (MPEG-4 Part 2, H.263,
 *  H.261), oxavc/vc1.h, oxavc/mpeg2dv.h (MPEG-1/2, DV, the 8x8 DCTs), oxavc/avs.h,
 *  oxavc/deinterlace.h (deinterlacing and denoising), oxavc/resize.h, and oxavc/types.h for the
 *  statuses and the records that several families share. */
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
