// Regressions for faults that fuzzing and the hostile files found, each in the smallest form that
// shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/internal.h"
#include "test_access.h"

using namespace quorrin;

namespace {

void AddLine(TJGdata& d, int32_t attr, double x1, double y1, double x2, double y2, int32_t crv = 0) {
  d.SetEntNo(kEntLine, d.EntLineN);
  TJwwEntLine& l = detail::AppendEntry(d.EntLine, d.EntLineN);
  l.att.Attr = attr;
  l.att.Col = 1;
  l.att.Ltp = 1;
  l.CrvNo = crv;
  l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
}

void AddCircle(TJGdata& d, int32_t attr, double r) {
  d.SetEntNo(kEntCircle, d.EntCircN);
  TJwwEntCircle& c = detail::AppendEntry(d.EntCirc, d.EntCircN);
  c.att.Attr = attr;
  c.att.Col = 1;
  c.att.Ltp = 1;
  c.cr = r;
}

std::vector<std::u16string> Lines(const TJGdata& d) { return TJGdataTestAccess::Lines(d); }

}  // namespace

// The flag lines of an entity that output drops as degenerate must not reach the entity after it:
// the host would read them as that entity's flags.
TEST(HardeningFindings, FlagsOfADroppedEntityDoNotMoveToTheNextOne) {
  struct Row {
    const char* what;
    bool grouped;
  };
  for (const Row row : {Row{"S_EntAll", false}, Row{"S_EntAllp", true}}) {
    TJGdata d;
    AddLine(d, 5, 0, 0, 0, 0, row.grouped ? 1 : 0);  // degenerate, flags z1 and z3
    AddCircle(d, 0, 0);                               // degenerate, flags none
    AddCircle(d, 16 | 8, 0);                          // degenerate, flag z5
    AddCircle(d, 0, 5);                               // written, no flags
    AddLine(d, 2, 0, 0, 1, 1);                        // written, flag z2
    d.S_Init();
    if (row.grouped) {
      d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    } else {
      d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    }
    const std::vector<std::u16string> out = Lines(d);
    std::vector<std::u16string> flags;
    for (const auto& l : out)
      if (l.size() == 2 && l[0] == u'z') flags.push_back(l);
    EXPECT_EQ(flags, std::vector<std::u16string>{u"z2"}) << row.what;
    // z2 stands right before the line it belongs to.
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
      if (out[i] == u"z2") EXPECT_EQ(out[i + 1], u"0 0 1 1") << row.what;
  }
}
