// TJGdata: attribute lines. Each operation writes its line only when its change flag forces it or
// the value differs from the one last written, so a run of entities with equal attributes carries
// each attribute line once; a call that changes nothing builds nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/JwwGaibu.h"
#include "exchange/output_line.h"

namespace quorrin {

namespace {

// The host reads layer groups and layers as hexadecimal; a negative value goes out as the eight
// digits of its 32-bit two's complement.
void SendHexLine(TJGdata& d, std::u16string_view keyword, int32_t value) {
  char16_t digits[8];
  int n = 0;
  uint32_t v = static_cast<uint32_t>(value);
  do {
    digits[n++] = u"0123456789ABCDEF"[v & 0xFu];
    v >>= 4;
  } while (v != 0);
  std::u16string line;
  line.reserve(keyword.size() + static_cast<std::size_t>(n));
  line.append(keyword);
  while (n > 0) line.push_back(digits[--n]);
  d.SendMem(std::move(line));
}

void SendIntLine(TJGdata& d, std::u16string_view keyword, int32_t value) {
  detail::LineBuilder(keyword).IntGlued(value).SendTo(d);
}

bool IsEmptyFontName(const std::u16string& fnt) { return fnt.empty() || fnt == u"<>"; }

}  // namespace

// Indexes wrap in 32 bits like the host's own arithmetic instead of overflowing: there is no upper
// limit on the index, and a signed overflow would be undefined.
int32_t TJGdata::GetColCode(int32_t col) const {
  if (col <= 0) return CurCol;
  if (col <= 9) return col;
  return static_cast<int32_t>(static_cast<uint32_t>(col) + 91u);
}

int32_t TJGdata::GetLtpCode(int32_t ltp) const {
  if (ltp <= 0) return CurLtp;
  if (ltp <= 9) return ltp;
  if (ltp <= 18) return ltp + 1;
  return static_cast<int32_t>(static_cast<uint32_t>(ltp) + 12u);
}

void TJGdata::S_LGrp(int32_t lgrp) {
  if (!w_FlgLGrp && lgrp == w_LGrp) return;
  SendHexLine(*this, u"lg", lgrp);
  w_LGrp = lgrp;
  w_FlgLGrp = false;
  // Layers are numbered within their group: after a group line the host needs the layer again.
  w_FlgLay = true;
}

void TJGdata::S_Lay(int32_t lay) {
  if (!w_FlgLay && lay == w_Lay) return;
  SendHexLine(*this, u"ly", lay);
  w_Lay = lay;
  w_FlgLay = false;
}

void TJGdata::S_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = GetColCode(col);
  if (!w_FlgCol && col == w_Col) return;
  SendIntLine(*this, u"lc", col);
  w_Col = col;
  w_FlgCol = false;
  w_FlgSCol = false;
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = GetLtpCode(ltp);
  if (!w_FlgLtp && ltp == w_Ltp) return;
  SendIntLine(*this, u"lt", ltp);
  w_Ltp = ltp;
  w_FlgLtp = false;
}

// Width lines go out only when the host gave a width itself: a host that wrote none does not
// expect them.
void TJGdata::S_Wid(int32_t wid) {
  if (!WidF) return;
  if (wid == -1) wid = CurWid;
  if (wid < 0 || wid > 30000) wid = 0;
  if (!w_FlgWid && wid == w_Wid) return;
  SendIntLine(*this, u"lw", wid);
  w_Wid = wid;
  w_FlgWid = false;
}

void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  if (mode == 1) col = GetColCode(col);
  if (mjs < 0 || mjs > 10) {
    mjs = CurMjs;
    if (mjs == 0) {
      mw = CurMjsW;
      mh = CurMjsH;
      md = CurMjsD;
      col = CurMjsC;
    }
  }
  const bool changed = w_FlgMjs || mjs != w_Mjs ||
                       (mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC));
  if (!changed) return;
  if (mjs != 0) {
    SendIntLine(*this, u"cn", mjs);
  } else {
    detail::LineBuilder(u"cn0", 4).Real(mw).Real(mh).Real(md).Int(col).SendTo(*this);
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
  }
  w_Mjs = mjs;
  w_FlgMjs = false;
}

void TJGdata::S_Mbs(int32_t mbs) {
  if (mbs < 0 || mbs > 8) mbs = 0;
  if (!w_FlgMbs && mbs == w_Mbs) return;
  SendIntLine(*this, u"cc", mbs);
  w_Mbs = mbs;
  w_FlgMbs = false;
}

// The double quote makes the reader take the rest of the line as one field, so a font name with
// blanks survives the trip.
void TJGdata::S_Font(const std::u16string& fnt) {
  const std::u16string& name = IsEmptyFontName(fnt) ? CurFont : fnt;
  if (!w_FlgFont && name == w_Font) return;
  detail::LineBuilder(u"cn\"$", 0, name.size()).Text(name).SendTo(*this);
  w_Font = name;
  w_FlgFont = false;
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = GetColCode(col);
  if (!w_FlgPCol && col == w_PtCol) return;
  SendIntLine(*this, u"pn", col);
  w_PtCol = col;
  w_FlgPCol = false;
}

// A solid colour line is also the colour line for colour 10: it is repeated whenever another colour
// has been written since, and it leaves the colour state at 10.
void TJGdata::S_SCol(int32_t col) {
  if (col < 0 || col > 0xFFFFFF) col = 0;
  if (!w_FlgCol && w_Col == 10 && !w_FlgSCol && col == w_SlCol) return;
  detail::LineBuilder(u"lc10", 1).Int(col).SendTo(*this);
  w_SlCol = col;
  w_FlgSCol = false;
  w_Col = 10;
  w_FlgCol = false;
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) {
  if (r < 0 || r > 255) r = 0;
  if (g < 0 || g > 255) g = 0;
  if (b < 0 || b > 255) b = 0;
  S_SCol(r + 256 * g + 65536 * b);
}

// Flag lines apply to the next entity only (the reader clears them after each entity), so they
// keep no state and are written on every call. "z4" and "z5" never stand together.
void TJGdata::S_Attr(int32_t att) {
  S_Attr((att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0, (att & 16) != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  if (at1) SendMem(std::u16string(u"z1"));
  if (at2) SendMem(std::u16string(u"z2"));
  if (at3) SendMem(std::u16string(u"z3"));
  if (at4 && !at5) SendMem(std::u16string(u"z4"));
  if (at5) SendMem(std::u16string(u"z5"));
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

}  // namespace quorrin
