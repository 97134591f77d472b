// TJGdata: re-emission of the stored selection. Walks the entity order list and writes every entity
// (block insertions excepted) through its kind's emitter: attribute lines first, which the attribute
// operations drop when nothing changed, then the entity line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/internal.h"
#include "util/MyFunc.h"

namespace quorrin {

namespace {

// Makes room in the command buffer for re-emitting n entities at once, so that it is allocated once
// instead of growing step by step: each step would copy the text and leave the old block behind in
// the heap. A dimension takes three lines, and attribute lines come only where the attributes change;
// an entity's line takes about fifty bytes. Room reserved and never written costs no memory, and an
// estimate that falls short costs no more than the growth it replaces.
void ReserveForEntities(TLineArray& lines, int32_t used, int32_t n, int32_t dims) {
  const auto entities = static_cast<std::size_t>(n);
  lines.reserve(static_cast<std::size_t>(used) + entities + entities / 8 + 2 * static_cast<std::size_t>(dims) + 64,
                64 * entities);
}

// -1 keeps the stored value; any other override goes to the output operation, which applies its own
// limits.
int32_t Pick(int32_t override, int32_t stored) { return override != -1 ? override : stored; }

// Layer groups and layers are overridden only by a value the host can hold.
int32_t PickLayer(int32_t override, int32_t stored) { return (override >= 0 && override <= 15) ? override : stored; }

void LayerLines(TJGdata& d, const TJwwEntAttr& att, int32_t a1, int32_t a2) {
  d.S_LGrp(PickLayer(a1, att.LGrp));
  d.S_Lay(PickLayer(a2, att.Lay));
}

void LineAttributes(TJGdata& d, const TJwwEntAttr& att, int32_t a3, int32_t a4, int32_t a5) {
  d.S_Col(Pick(a3, att.Col), 0);
  d.S_Ltp(Pick(a4, att.Ltp), 0);
  d.S_Wid(Pick(a5, att.Wid));
}

// A solid keeps its own colour value when it was stored under colour 10; the override 10 gives every
// solid the override colour value a8.
void SolidColour(TJGdata& d, const TJwwEntAttr& att, int32_t color, int32_t a3, int32_t a8) {
  if (a3 == -1) {
    if (att.Col == 10) {
      d.S_SCol(color);
    } else {
      d.S_Col(att.Col, 0);
    }
  } else if (a3 == 10) {
    d.S_SCol(a8);
  } else {
    d.S_Col(a3, 0);
  }
}

// A text colour override turns the style into a free size that keeps the text's own sizes.
void TextStyle(TJGdata& d, const TJwwEntText& t, int32_t a6, int32_t a7) {
  if (a6 == -1) {
    d.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
  } else {
    d.S_Mjs(0, t.mw, t.mh, t.md, a6, 0);
  }
  d.S_Mbs(Pick(a7, t.cc));
  d.S_Font(t.fo);
}

// The flag lines "z1".."z5" belong to the next entity line the host reads. When the entity operation
// drops a degenerate entity, the flags written for it are taken back, or the host would give them to
// the entity after it.
void WithdrawFlagsOfDropped(TJGdata& d, int32_t flagsAt, int32_t entityAt) {
  if (d.t_MemN != entityAt || entityAt <= flagsAt) return;
  // Last line first, so that each one's text is given back to the buffer.
  for (int32_t k = entityAt - 1; k >= flagsAt; --k) d.t_Mem.Set(static_cast<std::size_t>(k), {});
  d.t_MemN = flagsAt;
}

// Writes an entity's flag lines and then the entity itself, taking the flags back when the entity
// operation drops the entity.
template <class WriteEntity>
void FlagsThenEntity(TJGdata& d, int32_t attr, WriteEntity&& writeEntity) {
  const int32_t flagsAt = d.t_MemN;
  d.S_Attr(attr);
  const int32_t entityAt = d.t_MemN;
  writeEntity();
  WithdrawFlagsOfDropped(d, flagsAt, entityAt);
}

template <class T>
bool ValidIndex(const std::vector<T>& array, int32_t count, int32_t i) {
  return i >= 0 && i < count && static_cast<std::size_t>(i) < array.size();
}

}  // namespace

void TJGdata::PutEntLine(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntLine& e = EntLine[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  LineAttributes(*this, e.att, a3, a4, a5);
  FlagsThenEntity(*this, e.att.Attr, [&] { S_Line(e.x1, e.y1, e.x2, e.y2); });
}

// pos is the line's place in the order list, or, in the grouped pass, the place just before the next
// member of its curve, so that the test below carries the group on to its last member.
bool TJGdata::PutEntLineP(int32_t i, int32_t pos, int32_t& curCrv, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                          int32_t a5) {
  const TJwwEntLine& e = EntLine[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  LineAttributes(*this, e.att, a3, a4, a5);
  if (e.CrvNo > 0 && e.CrvNo != curCrv) {
    S_PLineStart();
    curCrv = e.CrvNo;
  }
  FlagsThenEntity(*this, e.att.Attr, [&] { S_Line(e.x1, e.y1, e.x2, e.y2); });

  const int64_t after = static_cast<int64_t>(pos) + 1;
  if (curCrv > 0 && after >= 0 && after <= static_cast<int64_t>(EntN) - 1 &&
      static_cast<uint64_t>(after) < EntNo.size()) {
    const TJwwEntNo& next = EntNo[static_cast<std::size_t>(after)];
    if (next.yn == kEntLine && ValidIndex(EntLine, EntLineN, next.no) &&
        EntLine[static_cast<std::size_t>(next.no)].CrvNo == curCrv) {
      return true;
    }
  }
  if (curCrv > 0) S_PLineEnd();
  curCrv = 0;
  return false;
}

void TJGdata::PutEntCirc(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntCircle& e = EntCirc[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  LineAttributes(*this, e.att, a3, a4, a5);
  FlagsThenEntity(*this, e.att.Attr, [&] { S_Circle(e.cx, e.cy, e.cr); });
}

void TJGdata::PutEntArc(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntArc& e = EntArc[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  LineAttributes(*this, e.att, a3, a4, a5);
  FlagsThenEntity(*this, e.att.Attr, [&] { S_Arc(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka); });
}

void TJGdata::PutEntText(int32_t i, int32_t a1, int32_t a2, int32_t a6, int32_t a7) {
  const TJwwEntText& e = EntText[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  TextStyle(*this, e, a6, a7);
  // Every text the host handed over goes back, blank or without direction: "hd" deleted the original.
  FlagsThenEntity(*this, e.att.Attr, [&] { detail::SendTextEntityLine(*this, e.no, e.x1, e.y1, e.x2, e.y2, e.st); });
}

void TJGdata::PutEntPnt(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5) {
  const TJwwEntPnt& e = EntPnt[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  S_PCol(Pick(a3, e.att.Col), 0);
  S_Wid(Pick(a5, e.att.Wid));
  FlagsThenEntity(*this, e.att.Attr, [&] { S_Ten(e.px, e.py); });
}

void TJGdata::PutEntMark(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5) {
  const TJwwEntMark& e = EntMark[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  S_PCol(Pick(a3, e.att.Col), 0);
  S_Wid(Pick(a5, e.att.Wid));
  FlagsThenEntity(*this, e.att.Attr, [&] { S_Mark(e.px, e.py, e.bai, e.ang, e.cod); });
}

// A dimension takes its layer from the dimension as a whole, its colour, line type and width from its
// line part, its style from its text part.
void TJGdata::PutEntDim(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7) {
  const TJwwEntDim& e = EntDim[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  LineAttributes(*this, e.lin.att, a3, a4, a5);
  TextStyle(*this, e.txt, a6, a7);
  FlagsThenEntity(*this, e.att.Attr, [&] { S_Dim(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2, e.txt.st); });
}

void TJGdata::PutEntSld2(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8, int32_t a5) {
  const TJwwEntSld2& e = EntSld2[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  SolidColour(*this, e.att, e.Color, a3, a8);
  S_Wid(Pick(a5, e.att.Wid));
  FlagsThenEntity(*this, e.att.Attr, [&] { S_Solid2(e.x1, e.y1, e.x2, e.y2); });
}

void TJGdata::PutEntSld3(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
  const TJwwEntSld3& e = EntSld3[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  SolidColour(*this, e.att, e.Color, a3, a8);
  FlagsThenEntity(*this, e.att.Attr, [&] { S_Solid3(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3); });
}

void TJGdata::PutEntSld4(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
  const TJwwEntSld4& e = EntSld4[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  SolidColour(*this, e.att, e.Color, a3, a8);
  FlagsThenEntity(*this, e.att.Attr, [&] { S_Solid4(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4); });
}

void TJGdata::PutEntSldC(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
  const TJwwEntSldC& e = EntSldC[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  SolidColour(*this, e.att, e.Color, a3, a8);
  FlagsThenEntity(*this, e.att.Attr, [&] { S_SolidC(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void TJGdata::PutEntSldE(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8, int32_t a5) {
  const TJwwEntSldC& e = EntSldE[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  SolidColour(*this, e.att, e.Color, a3, a8);
  S_Wid(Pick(a5, e.att.Wid));
  FlagsThenEntity(*this, e.att.Attr, [&] { S_SolidD(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void TJGdata::PutEntSldO(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
  const TJwwEntSldD& e = EntSldO[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  SolidColour(*this, e.att, e.Color, a3, a8);
  FlagsThenEntity(*this, e.att.Attr, [&] { S_SolidO(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri); });
}

void TJGdata::PutEntSldG(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
  const TJwwEntSldD& e = EntSldG[static_cast<std::size_t>(i)];
  LayerLines(*this, e.att, a1, a2);
  SolidColour(*this, e.att, e.Color, a3, a8);
  FlagsThenEntity(*this, e.att.Attr, [&] { S_SolidG(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri); });
}

// The order list's indexes come from the code that stored the entities; an entry that names no stored
// record is skipped rather than read out of bounds, like an entry of an unknown kind.
void TJGdata::PutEntry(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                       int32_t a8) {
  const TJwwEntNo e = EntNo[static_cast<std::size_t>(i)];
  switch (e.yn) {
    case kEntLine:
      if (ValidIndex(EntLine, EntLineN, e.no)) PutEntLine(e.no, a1, a2, a3, a4, a5);
      break;
    case kEntCircle:
      if (ValidIndex(EntCirc, EntCircN, e.no)) PutEntCirc(e.no, a1, a2, a3, a4, a5);
      break;
    case kEntArc:
      if (ValidIndex(EntArc, EntArcN, e.no)) PutEntArc(e.no, a1, a2, a3, a4, a5);
      break;
    case kEntText:
      if (ValidIndex(EntText, EntTextN, e.no)) PutEntText(e.no, a1, a2, a6, a7);
      break;
    case kEntPoint:
      if (ValidIndex(EntPnt, EntPntN, e.no)) PutEntPnt(e.no, a1, a2, a3, a5);
      break;
    case kEntMark:
      if (ValidIndex(EntMark, EntMarkN, e.no)) PutEntMark(e.no, a1, a2, a3, a5);
      break;
    case kEntDim:
      if (ValidIndex(EntDim, EntDimN, e.no)) PutEntDim(e.no, a1, a2, a3, a4, a5, a6, a7);
      break;
    case kEntSolid2:
      if (ValidIndex(EntSld2, EntSld2N, e.no)) PutEntSld2(e.no, a1, a2, a3, a8, a5);
      break;
    case kEntSolid3:
      if (ValidIndex(EntSld3, EntSld3N, e.no)) PutEntSld3(e.no, a1, a2, a3, a8);
      break;
    case kEntSolid4:
      if (ValidIndex(EntSld4, EntSld4N, e.no)) PutEntSld4(e.no, a1, a2, a3, a8);
      break;
    case kEntSolidC:
      if (ValidIndex(EntSldC, EntSldCN, e.no)) PutEntSldC(e.no, a1, a2, a3, a8);
      break;
    case kEntSolidE:
      if (ValidIndex(EntSldE, EntSldEN, e.no)) PutEntSldE(e.no, a1, a2, a3, a8, a5);
      break;
    case kEntSolidO:
      if (ValidIndex(EntSldO, EntSldON, e.no)) PutEntSldO(e.no, a1, a2, a3, a8);
      break;
    case kEntSolidG:
      if (ValidIndex(EntSldG, EntSldGN, e.no)) PutEntSldG(e.no, a1, a2, a3, a8);
      break;
    default:  // block insertions are never written back; other codes name no kind
      break;
  }
}

namespace {
// The order list's usable length: its count, never more entries than the array holds.
int32_t OrderLength(const std::vector<TJwwEntNo>& order, int32_t count) {
  if (count <= 0) return 0;
  return static_cast<int32_t>(std::min<std::size_t>(static_cast<std::size_t>(count), order.size()));
}

template <class T>
const TJwwEntAttr* AttrAt(const std::vector<T>& array, int32_t count, int32_t i) {
  return ValidIndex(array, count, i) ? &array[static_cast<std::size_t>(i)].att : nullptr;
}
}  // namespace

const TJwwEntAttr* TJGdata::EntryAttr(int32_t i) const {
  if (i < 0 || i >= OrderLength(EntNo, EntN)) return nullptr;
  const TJwwEntNo e = EntNo[static_cast<std::size_t>(i)];
  switch (e.yn) {
    case kEntLine: return AttrAt(EntLine, EntLineN, e.no);
    case kEntCircle: return AttrAt(EntCirc, EntCircN, e.no);
    case kEntArc: return AttrAt(EntArc, EntArcN, e.no);
    case kEntText: return AttrAt(EntText, EntTextN, e.no);
    case kEntPoint: return AttrAt(EntPnt, EntPntN, e.no);
    case kEntMark: return AttrAt(EntMark, EntMarkN, e.no);
    case kEntDim: return AttrAt(EntDim, EntDimN, e.no);
    case kEntBlock: return AttrAt(EntBlk, EntBlkN, e.no);
    case kEntSolid2: return AttrAt(EntSld2, EntSld2N, e.no);
    case kEntSolid3: return AttrAt(EntSld3, EntSld3N, e.no);
    case kEntSolid4: return AttrAt(EntSld4, EntSld4N, e.no);
    case kEntSolidC: return AttrAt(EntSldC, EntSldCN, e.no);
    case kEntSolidE: return AttrAt(EntSldE, EntSldEN, e.no);
    case kEntSolidO: return AttrAt(EntSldO, EntSldON, e.no);
    case kEntSolidG: return AttrAt(EntSldG, EntSldGN, e.no);
    default: return nullptr;
  }
}

// Output runs with the message loop blocked, so the user's way out is the physical Esc key, polled
// every hundredth entry (an entry an OutputSkip passes over counts). A stop throws the whole buffer away (the caller's "hd" included), so the
// host receives no half selection. Under an OutputDrain the key is not polled: lines already handed
// on could not be thrown away with the rest.
void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                       int32_t a8) {
  if (Zusun) SendMem(std::u16string(u"bz"));
  const int32_t n = OrderLength(EntNo, EntN);
  // A drain keeps no more than one hand-over in the buffer.
  ReserveForEntities(t_Mem, t_MemN, drain_.drain ? std::min(n, drain_.drain->lines_) : n, EntDimN);
  for (int32_t i = 0; i < n; ++i) {
    DrainBetweenEntities();
    if (i % 100 == 0 && !drain_.drain && EscPressed()) {
      StopJwwGaibu();
      break;
    }
    if (Skipped(i)) continue;
    PutEntry(i, a1, a2, a3, a4, a5, a6, a7, a8);
  }
  // The host is left on the drawing's own layer group and layer, also after a stop.
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

// Lines that the input marked as one polyline go out together as a "pl" ... "#" group, after every
// other entity, curve by curve in ascending number and in list order within a curve. The members of
// each curve are gathered once during the first pass, so the second pass costs one sort instead of a
// scan of the whole list per curve and per member.
void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                        int32_t a8) {
  if (Zusun) SendMem(std::u16string(u"bz"));
  const int32_t n = OrderLength(EntNo, EntN);
  ReserveForEntities(t_Mem, t_MemN, drain_.drain ? std::min(n, drain_.drain->lines_) : n, EntDimN);
  bool stopped = false;
  int32_t curCrv = 0;

  struct Member {
    int32_t crv;
    int32_t pos;
  };
  std::vector<Member> members;

  for (int32_t i = 0; i < n; ++i) {
    DrainBetweenEntities();
    if (i % 100 == 0 && !drain_.drain && EscPressed()) {
      stopped = true;
      break;
    }
    if (Skipped(i)) continue;
    const TJwwEntNo e = EntNo[static_cast<std::size_t>(i)];
    if (e.yn != kEntLine) {
      PutEntry(i, a1, a2, a3, a4, a5, a6, a7, a8);
      continue;
    }
    if (!ValidIndex(EntLine, EntLineN, e.no)) continue;
    const int32_t crv = EntLine[static_cast<std::size_t>(e.no)].CrvNo;
    if (crv > 0) {
      members.push_back(Member{crv, i});
    } else {
      PutEntLineP(e.no, i, curCrv, a1, a2, a3, a4, a5);
    }
  }

  if (!stopped) {
    std::stable_sort(members.begin(), members.end(), [](const Member& x, const Member& y) { return x.crv < y.crv; });
    std::size_t first = 0;
    while (first < members.size()) {
      // One Esc test per curve that has lines.
      if (!drain_.drain && EscPressed()) {
        stopped = true;
        break;
      }
      std::size_t end = first;
      while (end < members.size() && members[end].crv == members[first].crv) ++end;
      curCrv = 0;
      for (std::size_t k = first; k < end; ++k) {
        DrainBetweenEntities();
        // Handing over the place just before the next member keeps the group open up to it; after the
        // last member a place past the list closes the group with "#".
        const int32_t pos = (k + 1 < end) ? members[k + 1].pos - 1 : EntN + 1;
        const int32_t no = EntNo[static_cast<std::size_t>(members[k].pos)].no;
        PutEntLineP(no, pos, curCrv, a1, a2, a3, a4, a5);
      }
      first = end;
    }
  }

  if (stopped) StopJwwGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

}  // namespace quorrin
