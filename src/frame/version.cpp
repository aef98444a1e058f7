// The version query: each path answers with its own record.
#include "frame/export.h"

namespace oxavc {
namespace {

constexpr i32 kMajor = 1, kMinor = 0, kUpdate = 0, kRevision = 1;
constexpr const char* kVersionText = "1.0.0 (r1)";
// A fixed date keeps builds reproducible.
constexpr const char* kBuildDate = "Dec 28 2026";

constexpr VersionRecord kGeneral{
    kMajor, kMinor, kUpdate, kRevision, {'q', '7', 0, 0}, "oxaVC SSSE3 (q7)", kVersionText, kBuildDate,
};
constexpr VersionRecord kZelt{
    kMajor, kMinor, kUpdate, kRevision, {'w', '4', 0, 0}, "oxaVC Zelt (w4)", kVersionText, kBuildDate,
};

const VersionRecord* versionGeneral() { return &kGeneral; }
const VersionRecord* versionZelt() { return &kZelt; }

}  // namespace

OXAVC_EXPORT_PATHS(oxavcGetLibVersion, versionGeneral, versionZelt)

}  // namespace oxavc
