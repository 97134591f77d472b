// TJGdata's reader, part one: loading the exchange file, cutting lines into tokens, choosing the kind
// of line, and the header and attribute lines. Entity lines are in reader_entities.cpp.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "exchange/JwwGaibu.h"
#include "exchange/reader.h"
#include "platform/textfile.h"
#include "util/MyFunc.h"

namespace quorrin {

namespace {

// What a code unit does to the cutting of a line while splitting. The four code units that matter
// all lie below 64, so one bit mask tells them from the rest.
constexpr uint8_t kKeep = 0, kBlank = 1, kQuote = 2, kEquals = 3;
constexpr uint64_t kBlankMask = (1ull << u' ') | (1ull << u'\t');
constexpr uint64_t kCutMask = kBlankMask | (1ull << u'"') | (1ull << u'=');

inline bool IsBlank(char16_t c) { return c < 64 && ((kBlankMask >> c) & 1); }
inline bool IsKept(char16_t c) { return c >= 64 || !((kCutMask >> c) & 1); }
inline uint8_t ClassOf(char16_t c) {
  if (IsKept(c)) return kKeep;
  return IsBlank(c) ? kBlank : c == u'"' ? kQuote : kEquals;
}

// Index of the first code unit from pos on that ends a token (blank, tab, quote, equals sign), or len.
// Tokens are mostly numbers a few units long, so eight units are compared at a time where possible.
inline std::size_t SkipKept(const char16_t* p, std::size_t pos, std::size_t len) {
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi16(u' '), tab = _mm_set1_epi16(u'\t');
  const __m128i quote = _mm_set1_epi16(u'"'), equals = _mm_set1_epi16(u'=');
  while (pos + 8 <= len) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, blank), _mm_cmpeq_epi16(v, tab)),
                                     _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, equals)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return pos + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
    pos += 8;
  }
#endif
  while (pos < len && IsKept(p[pos])) ++pos;
  return pos;
}

// The view counterparts of TextFrom and TextMid, for the non-negative starts the reader uses.
inline std::u16string_view From(std::u16string_view t, std::size_t i) {
  return i >= t.size() ? std::u16string_view() : t.substr(i);
}
inline std::u16string_view Mid(std::u16string_view t, std::size_t i, int32_t count) {
  if (count < 0 || i >= t.size()) return {};
  return t.substr(i, static_cast<std::size_t>(count));
}

inline bool StartsWith(std::u16string_view t, std::u16string_view key) {
  return t.size() >= key.size() && t.compare(0, key.size(), key) == 0;
}

// The layer group and layer digit: the third character of token 0 as one hexadecimal digit.
int32_t HexDigitAt2(std::u16string_view t0) {
  if (t0.size() < 3) return 0;
  const char16_t c = t0[2];
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}

inline bool InLayerRange(int32_t v) { return v >= 0 && v <= 15; }

// Group and layer come from the write state, which the in-memory setters may have left outside
// 0..15; such a value never indexes the tables.
template <class T>
T* LayerGroupEntry(std::vector<T>& table, int32_t lgrp) {
  if (!InLayerRange(lgrp) || static_cast<std::size_t>(lgrp) >= table.size()) return nullptr;
  return &table[static_cast<std::size_t>(lgrp)];
}
template <class T>
T* LayerEntry(std::vector<T>& table, int32_t lgrp, int32_t lay) {
  if (!InLayerRange(lgrp) || !InLayerRange(lay)) return nullptr;
  const auto index = static_cast<std::size_t>(lgrp * 16 + lay);
  return index < table.size() ? &table[index] : nullptr;
}

}  // namespace

void NoteFileEncoding(TJGdata& d, platform::TextEncoding used) {
  d.MojiCode = used == platform::TextEncoding::Utf8 || used == platform::TextEncoding::Utf8NoBom;
  d.MojiBom = used != platform::TextEncoding::Utf8NoBom;
}

bool TJGdata::OpenTempFile(const std::u16string& fn) {
  NoteFileEncoding(*this, platform::TextEncoding::Ansi);
  if (!FileThere(fn)) return false;
  ExchangeReader reader(*this);
  platform::TextEncoding used = platform::TextEncoding::Ansi;
  bool any = false;
  const auto rgb = RGB;
  bool read = false;
  try {
    read = platform::ForEachFileLine(fn, used, [&](std::u16string_view line) {
      any = true;
      reader.Line(line);
    });
  } catch (const std::bad_alloc&) {
    // Out of memory part way: what was read goes, and its memory with it, so the caller can say why
    // and carry on.
    DataFree();
    DataInit();
    RGB = rgb;
    throw;
  }
  if (!read) {
    // A read that failed part way must not leave part of the selection behind: written back after
    // "hd", it would stand for the whole of it and the rest would be lost.
    if (any) {
      DataInit();
      RGB = rgb;
    }
    return false;
  }
  // No line reads MojiCode, so setting it once the lines are in is the same as setting it first.
  NoteFileEncoding(*this, used);
  return true;
}

void TJGdata::ReadTempLine(std::u16string_view s) { ExchangeReader(*this).Line(s); }

platform::TextEncoding ExchangeReader::ReadBytes(TJGdata& d, std::string_view bytes) {
  ExchangeReader reader(d);
  NoteFileEncoding(d, platform::TextEncoding::Ansi);
  const platform::TextEncoding used =
      platform::DecodeLines(bytes, [&reader](std::u16string_view line) { reader.Line(line); });
  NoteFileEncoding(d, used);
  return used;
}

// Tokens are views into the line. Only the first double quote met while splitting is dropped, and
// everything after it joins the token being collected, so at most the last token of a line is not a
// contiguous piece of it; that one is joined in scratch_.
void ExchangeReader::Cut(std::u16string_view s) {
  const char16_t* p = s.data();
  const std::size_t len = s.size();
  std::size_t pos = 0;
  int32_t i = 0;
  for (;;) {
    while (pos < len && IsBlank(p[pos])) ++pos;
    const std::size_t start = pos;
    pos = SkipKept(p, pos, len);
    if (pos == len) {
      tok_[i] = s.substr(start);
      break;
    }
    switch (ClassOf(p[pos])) {
      case kBlank:
        tok_[i++] = s.substr(start, pos - start);
        if (i == kMaxTokens) {
          n_ = kMaxTokens;
          return;
        }
        continue;
      case kQuote:
        if (pos == start) {
          tok_[i] = s.substr(pos + 1);
        } else {
          scratch_.assign(p + start, pos - start);
          scratch_.append(p + pos + 1, len - pos - 1);
          tok_[i] = scratch_;
        }
        break;
      default:  // an equals sign is kept and ends splitting
        tok_[i] = s.substr(start);
        break;
    }
    break;
  }
  n_ = i + 1;
}

double ExchangeReader::Real(int32_t k) const { return TextToFloat(Token(k)); }
int32_t ExchangeReader::Whole(int32_t k) const { return TextToInt(Token(k)); }

void ExchangeReader::Line(std::u16string_view s) {
  Cut(s);
  const std::u16string_view t0 = tok_[0];
  if (n_ == 1 && t0.empty()) return;
  if (t0.find(u"file=") != std::u16string_view::npos) {
    d_.ZumenFile.assign(From(t0, 5));
    return;
  }
  if (HeaderOrAttribute(t0)) return;
  // Whatever no keyword rule took, a keyword whose token count did not fit included.
  if (n_ == 4) PlainLine();
}

// The rules are tried in the host's order; keywords of different first characters never compete,
// so the order only matters within one first character, and every branch below keeps it.
bool ExchangeReader::HeaderOrAttribute(std::u16string_view t0) {
  if (t0.empty()) return false;
  switch (t0[0]) {
    case u'h':
      return LineOfH(t0);
    case u'l':
      return LineOfL(t0);
    case u'c':
      return LineOfC(t0);
    case u'p':
      return LineOfP(t0);
    case u's':
      return LineOfS(t0);
    case u'z':
      if (t0.size() == 2 && t0[1] >= u'1' && t0[1] <= u'5') {
        d_.w_Attr |= 1 << (t0[1] - u'1');
        return true;
      }
      return false;
    case u'b':
      if (t0 == u"bz") {
        d_.Zusun = true;
        return true;
      }
      return false;
    case u'm':
      if (t0 == u"msg") {
        d_.w_DimFl = true;
        d_.w_CrvFl = false;
        return true;
      }
      return false;
    case u'#':
      if (t0.size() == 1) {
        d_.w_CrvFl = false;
        d_.w_DimFl = false;
        return true;
      }
      return false;
    case u'B':
      if (t0 == u"BL" && n_ >= 4) {
        Block();
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool ExchangeReader::LineOfH(std::u16string_view t0) {
  if (t0 == u"hk" && n_ >= 2) {
    d_.Jikukaku = Real(1);
  } else if (t0 == u"hs" && n_ >= 17) {
    for (int32_t k = 0; k < 16; ++k) d_.LGrpScale[k] = Real(k + 1);
  } else if (t0 == u"hzs" && n_ >= 3) {
    d_.ZumenXsize = Real(1);
    d_.ZumenYsize = Real(2);
  } else if (t0 == u"hcw" && n_ >= 11) {
    for (int32_t k = 1; k <= 10; ++k) d_.Mojisyu[k].MjsW = Real(k);
  } else if (t0 == u"hch" && n_ >= 11) {
    for (int32_t k = 1; k <= 10; ++k) d_.Mojisyu[k].MjsH = Real(k);
  } else if (t0 == u"hcd" && n_ >= 11) {
    for (int32_t k = 1; k <= 10; ++k) d_.Mojisyu[k].MjsD = Real(k);
  } else if (t0 == u"hcc" && n_ >= 11) {
    for (int32_t k = 1; k <= 10; ++k) d_.Mojisyu[k].MjsC = Whole(k);
  } else if (t0 == u"hn" && n_ >= 5) {
    d_.AreaX1 = Real(1);
    d_.AreaY1 = Real(2);
    d_.AreaX2 = Real(3);
    d_.AreaY2 = Real(4);
  } else if (t0 == u"hrgb" && n_ >= 9) {
    // The table has 356 entries; further values have nowhere to go.
    const int32_t last = std::min<int32_t>(n_ - 1, static_cast<int32_t>(d_.RGB.size()));
    for (int32_t k = 1; k <= last; ++k) d_.RGB[k - 1] = Whole(k);
  } else if (StartsWith(t0, u"hp") && n_ >= 3) {
    IndicatedPoint(t0);
  } else if (StartsWith(t0, u"hhp")) {
    NextEntityPoint(t0);
  } else {
    return false;
  }
  return true;
}

bool ExchangeReader::LineOfL(std::u16string_view t0) {
  if (t0.size() < 2) return false;
  switch (t0[1]) {
    case u'g':
      if (StartsWith(t0, u"lgn")) {
        LayerGroupName(t0);
      } else {
        LayerGroup(t0);
      }
      return true;
    case u'y':
      if (StartsWith(t0, u"lyn")) {
        LayerName(t0);
      } else {
        Layer(t0);
      }
      return true;
    case u'c': {
      const int32_t c = TextToInt(From(t0, 2));
      if (d_.w_FlgCol) {
        d_.CurCol = c;
        d_.w_FlgCol = false;
      }
      d_.w_Col = c;
      if (c == 10 && n_ >= 2) d_.w_SlCol = Whole(1);
      d_.w_CrvFl = false;
      return true;
    }
    case u't': {
      const int32_t c = TextToInt(From(t0, 2));
      if (d_.w_FlgLtp) {
        d_.CurLtp = c;
        d_.w_FlgLtp = false;
      }
      d_.w_Ltp = c;
      d_.w_CrvFl = false;
      return true;
    }
    case u'w': {
      const int32_t c = TextToInt(From(t0, 2));
      if (d_.w_FlgWid) {
        d_.CurWid = c;
        d_.w_FlgWid = false;
      }
      d_.w_Wid = c;
      d_.w_CrvFl = false;
      d_.WidF = true;
      return true;
    }
    default:
      return false;
  }
}

bool ExchangeReader::LineOfC(std::u16string_view t0) {
  if (t0.size() < 2) return false;
  const char16_t second = t0[1];
  if (second == u'n') {
    if (t0.size() >= 3 && t0[2] == u'$') {
      const std::u16string_view f = From(t0, 3);
      if (d_.CurFont.empty()) d_.CurFont.assign(f);
      d_.w_Font.assign(f);
      d_.w_CrvFl = false;
    } else {
      TextStyle(t0);
    }
    return true;
  }
  if (second == u'c') {
    // The third character as a decimal digit; anything else, and 9, gives the lower-left code 0.
    const char16_t c = t0.size() >= 3 ? t0[2] : u' ';
    d_.w_Mbs = c >= u'0' && c <= u'8' ? c - u'0' : 0;
    d_.w_CrvFl = false;
    return true;
  }
  if (t0.size() != 2) return false;
  if (second == u'i') {
    if (n_ == 4) {
      Circle();
      return true;
    }
    if (n_ >= 8) {
      Arc();
      return true;
    }
    return false;
  }
  // Text keywords in the order of their kind codes 0..9.
  static constexpr std::u16string_view kTextSecond = u"hvsroptkz2";
  const std::size_t kind = kTextSecond.find(second);
  if (kind == std::u16string_view::npos || n_ < 6) return false;
  if (second == u's' && d_.w_DimFl) {
    Dimension();
  } else {
    Text(static_cast<int32_t>(kind));
  }
  return true;
}

bool ExchangeReader::LineOfP(std::u16string_view t0) {
  if (StartsWith(t0, u"pn")) {
    d_.w_PtCol = TextToInt(From(t0, 2));
    d_.w_CrvFl = false;
    return true;
  }
  if (t0 == u"pl") {
    ++d_.w_CrvNo;
    d_.w_CrvFl = true;
    d_.w_DimFl = false;
    return true;
  }
  if (t0 == u"pt") {
    if (n_ == 3) {
      Point();
      return true;
    }
    if (n_ >= 6) {
      Mark();
      return true;
    }
  }
  return false;
}

bool ExchangeReader::LineOfS(std::u16string_view t0) {
  if (t0.size() != 2) return false;
  switch (t0[1]) {
    case u'l':
      if (n_ == 5 || n_ == 7 || n_ >= 9) {
        Solid();
        return true;
      }
      return false;
    case u'c':
      if (n_ < 9) return false;
      SolidC(d_.EntSldC, d_.EntSldCN, kEntSolidC);
      return true;
    case u'e':
      if (n_ < 9) return false;
      SolidC(d_.EntSldE, d_.EntSldEN, kEntSolidE);
      return true;
    case u'o':
      if (n_ < 9) return false;
      SolidD(d_.EntSldO, d_.EntSldON, kEntSolidO);
      return true;
    case u'g':
      if (n_ < 9) return false;
      SolidD(d_.EntSldG, d_.EntSldGN, kEntSolidG);
      return true;
    default:
      return false;
  }
}

void ExchangeReader::LayerGroup(std::u16string_view t0) {
  const int32_t g = HexDigitAt2(t0);
  if (d_.w_FlgLGrp) {
    d_.CurLGrp = g;
    d_.w_FlgLGrp = false;
  }
  d_.w_LGrp = g;
  if (n_ >= 2) {
    if (int32_t* stat = LayerGroupEntry(d_.LGrpStat, d_.w_LGrp)) *stat = Whole(1);
  }
  d_.w_CrvFl = false;
}

void ExchangeReader::Layer(std::u16string_view t0) {
  const int32_t l = HexDigitAt2(t0);
  if (d_.w_FlgLay) {
    d_.CurLay = l;
    d_.w_FlgLay = false;
  }
  d_.w_Lay = l;
  if (n_ >= 2) {
    if (int32_t* stat = LayerEntry(d_.LayStat, d_.w_LGrp, d_.w_Lay)) *stat = Whole(1);
  }
  d_.w_CrvFl = false;
}

namespace {
// A name is token 0 after its keyword, then every further token after one space: the host's blanks
// between words shrink to one.
void JoinName(std::u16string& name, std::u16string_view t0, const ExchangeReader& r) {
  name.assign(From(t0, 3));
  for (int32_t k = 1; k < r.Count(); ++k) {
    name.push_back(u' ');
    name.append(r.Token(k));
  }
}
}  // namespace

void ExchangeReader::LayerGroupName(std::u16string_view t0) {
  if (std::u16string* name = LayerGroupEntry(d_.LGrpName, d_.w_LGrp)) JoinName(*name, t0, *this);
}

void ExchangeReader::LayerName(std::u16string_view t0) {
  if (std::u16string* name = LayerEntry(d_.LayName, d_.w_LGrp, d_.w_Lay)) JoinName(*name, t0, *this);
}

void ExchangeReader::TextStyle(std::u16string_view t0) {
  const int32_t m = TextToInt(From(t0, 2));
  // Only "cn0" carries sizes; with fewer values it selects the free style and keeps its sizes.
  const bool freeSizes = m == 0 && n_ >= 5;
  if (d_.w_FlgMjs) {
    d_.CurMjs = m;
    if (freeSizes) {
      d_.CurMjsW = Real(1);
      d_.CurMjsH = Real(2);
      d_.CurMjsD = Real(3);
      d_.CurMjsC = Whole(4);
    }
    d_.w_FlgMjs = false;
  }
  d_.w_Mjs = m;
  if (freeSizes) {
    d_.w_MjsW = Real(1);
    d_.w_MjsH = Real(2);
    d_.w_MjsD = Real(3);
    d_.w_MjsC = Whole(4);
  }
  d_.w_CrvFl = false;
}

// "hp" + number + optional kind suffix. A later suffix in the list overrides an earlier one.
void ExchangeReader::IndicatedPoint(std::u16string_view t0) {
  struct Suffix {
    std::u16string_view text;
    int32_t kind;
  };
  static constexpr Suffix kSuffixes[] = {{u"-", 1}, {u"ln", 2}, {u"ci", 3}, {u"ch", 4}};
  std::u16string_view number = From(t0, 2);
  int32_t kind = 0;
  for (const Suffix& s : kSuffixes) {
    const int32_t p = TextPos(s.text, t0);
    if (p >= 0) {
      number = Mid(t0, 2, p - 2);
      kind = s.kind;
    }
  }
  const int32_t k = TextToInt(number);
  if (k < 1 || k > 99 || static_cast<std::size_t>(k) >= d_.IPoints.size()) return;
  TJwwIndPoint& ip = d_.IPoints[static_cast<std::size_t>(k)];
  ip.flg = true;
  ip.x = Real(1);
  ip.y = Real(2);
  ip.sta = kind;
  ++d_.IPointN;
}

// "hhp" + number + optional suffix, which only ends the number; "-" ends it as it does for "hp".
void ExchangeReader::NextEntityPoint(std::u16string_view t0) {
  static constexpr std::u16string_view kSuffixes[] = {u"-", u"ln", u"ci", u"ch"};
  int32_t count = static_cast<int32_t>(t0.size());
  for (std::u16string_view s : kSuffixes) {
    const int32_t p = TextPos(s, t0);
    if (p >= 3) count = p - 3;
  }
  d_.w_IPNo = TextToInt(Mid(t0, 3, count));
}

}  // namespace quorrin
