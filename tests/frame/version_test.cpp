// The version query, through the loaded library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "oxavc.h"

namespace {

TEST(Version, RecordIsConsistent) {
  const VersionRecord* record = oxavcGetLibVersion();
  ASSERT_NE(record, nullptr);
  // A second query has to give the same record, not an equal copy.
  EXPECT_EQ(record, oxavcGetLibVersion());
  // Taken by length, so it needs no terminator.
  const std::string code(record->pathCode, 2);
  EXPECT_TRUE(code == "q7" || code == "w4") << code;
  EXPECT_EQ(record->pathCode[2], 0);
  EXPECT_EQ(record->pathCode[3], 0);
  const std::string name = record->name;
  EXPECT_EQ(name, code == "q7" ? "oxaVC SSSE3 (q7)" : "oxaVC Zelt (w4)");
  char expected[64];
  // Rebuilds the text from the numbers: 1, 2, 3 and revision 4 must read 1.2.3 (r4).
  std::snprintf(expected, sizeof expected, "%d.%d.%d (r%d)", record->major, record->minor, record->update,
                record->revision);
  EXPECT_STREQ(record->version, expected);
  int day = 0, year = 0;
  // Three letters and the terminating zero that %3s adds.
  char month[4] = {};
  EXPECT_EQ(std::sscanf(record->buildDate, "%3s %d %d", month, &day, &year), 3) << record->buildDate;
}

}  // namespace
