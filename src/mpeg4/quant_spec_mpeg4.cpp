// The MPEG-4 quantiser records: size queries and the Init functions for both directions and kinds.
// Scalar: a record is built once per matrix.
#include "mpeg4/quant_spec_mpeg4.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Bytes already includes the alignment slack, 412 for forward and 156 for inverse records, so
// recordIn can move up to 15 bytes on from any buffer address.
template <i32 Bytes>
PrimStatus getSize(i32* pSize) {
  if (anyNull(pSize)) return StatusNullPointer;
  *pSize = Bytes;
  return StatusOk;
}

// Writes the kind and bit depth, and with no matrix the H.263 method; returns true where that is all.
template <class Record>
bool startRecord(Record* record, u32 tag, i32 bitDepth, const u8* pQuantMatrix) {
  record->tag = tag;
  record->bitDepth = bitDepth;
  if (pQuantMatrix) return false;
  // The quantisers read no weights or reciprocals while this flag is 0, so they stay unwritten.
  record->matrixFlag = 0;
  return true;
}

// Inter and intra records differ only in Tag; QP comes with each quantiser call.
template <u32 Tag>
PrimStatus initForward(const u8* pQuantMatrix, void* pSpec, i32 bitDepth) {
  if (anyNull(pSpec)) return StatusNullPointer;
  QuantFwdState_MPEG4* record = recordIn<QuantFwdState_MPEG4>(pSpec);
  if (startRecord(record, Tag, bitDepth, pQuantMatrix)) return StatusOk;
  for (int i = 0; i < 64; ++i) {
    const u32 w = pQuantMatrix[i];
    // Must precede the divisions by w below.
    if (!w) return StatusBadQuantiser;
    // The same threshold as in quantiseAC, which must read the union member written here.
    if (bitDepth <= 8) {
      // For w = 1 the formula gives 65537, which would wrap to 1 in 16 bits. With w = 16 it gives
      // 4097: level 10 becomes (160 + 8) * 4097 >> 16 = 10.
      record->recipTable.integer[i] = u16(w == 1 ? 65535 : 65536 / w + 1);
      record->weightTerm[i] = u16(w >> 1);
    } else {
      record->recipTable.real[i] = float(1.0 / double(w));
      record->weightTerm[i] = u16(w);
    }
  }
  record->matrixFlag = 1;
  return StatusOk;
}

template <u32 Tag>
PrimStatus initInverse(const u8* pQuantMatrix, void* pSpec, i32 bitDepth) {
  if (anyNull(pSpec)) return StatusNullPointer;
  // Keeps the shift in largestQP positive: depth 4 allows only QP 1, depth 12 up to 511.
  if (bitDepth < 4 || bitDepth > 12) return StatusParamOutOfBounds;
  QuantInvState_MPEG4* record = recordIn<QuantInvState_MPEG4>(pSpec);
  if (startRecord(record, Tag, bitDepth, pQuantMatrix)) return StatusOk;
  for (int i = 0; i < 64; ++i) {
    if (!pQuantMatrix[i]) return StatusBadQuantiser;
    // Widened to 16 bits because dequantiseMatrix loads eight weights per register.
    record->weights[i] = pQuantMatrix[i];
  }
  record->matrixFlag = 1;
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiQuantInterGetSize_MPEG4, getSize<kQuantFwdStateBytes>)
OXAVC_EXPORT(oxaiQuantIntraGetSize_MPEG4, getSize<kQuantFwdStateBytes>)
OXAVC_EXPORT(oxaiQuantInvInterGetSize_MPEG4, getSize<kQuantInvStateBytes>)
OXAVC_EXPORT(oxaiQuantInvIntraGetSize_MPEG4, getSize<kQuantInvStateBytes>)
OXAVC_EXPORT(oxaiQuantInterInit_MPEG4, initForward<kTagQuantInter>)
OXAVC_EXPORT(oxaiQuantIntraInit_MPEG4, initForward<kTagQuantIntra>)
OXAVC_EXPORT(oxaiQuantInvInterInit_MPEG4, initInverse<kTagQuantInvInter>)
OXAVC_EXPORT(oxaiQuantInvIntraInit_MPEG4, initInverse<kTagQuantInvIntra>)

}  // namespace oxavc
