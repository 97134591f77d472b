// Test-only access to TJGdata's private write state and per-line parser.
#pragma once

#include <string>
#include <string_view>

#include "exchange/JwwGaibu.h"

namespace quorrin {

struct TJGdataTestAccess {
#define QUORRIN_TEST_FIELD(name) \
  static auto& name(TJGdata& d) { return d.name; }
  QUORRIN_TEST_FIELD(w_FlgLGrp)
  QUORRIN_TEST_FIELD(w_FlgLay)
  QUORRIN_TEST_FIELD(w_FlgCol)
  QUORRIN_TEST_FIELD(w_FlgLtp)
  QUORRIN_TEST_FIELD(w_FlgWid)
  QUORRIN_TEST_FIELD(w_FlgMjs)
  QUORRIN_TEST_FIELD(w_FlgMbs)
  QUORRIN_TEST_FIELD(w_FlgFont)
  QUORRIN_TEST_FIELD(w_FlgPCol)
  QUORRIN_TEST_FIELD(w_FlgSCol)
  QUORRIN_TEST_FIELD(w_IPNo)
  QUORRIN_TEST_FIELD(w_LGrp)
  QUORRIN_TEST_FIELD(w_Lay)
  QUORRIN_TEST_FIELD(w_Col)
  QUORRIN_TEST_FIELD(w_Ltp)
  QUORRIN_TEST_FIELD(w_Wid)
  QUORRIN_TEST_FIELD(w_Mjs)
  QUORRIN_TEST_FIELD(w_MjsW)
  QUORRIN_TEST_FIELD(w_MjsH)
  QUORRIN_TEST_FIELD(w_MjsD)
  QUORRIN_TEST_FIELD(w_MjsC)
  QUORRIN_TEST_FIELD(w_Mbs)
  QUORRIN_TEST_FIELD(w_Font)
  QUORRIN_TEST_FIELD(w_Attr)
  QUORRIN_TEST_FIELD(w_CrvNo)
  QUORRIN_TEST_FIELD(w_CrvFl)
  QUORRIN_TEST_FIELD(w_DimFl)
  QUORRIN_TEST_FIELD(w_PtCol)
  QUORRIN_TEST_FIELD(w_SlCol)
#undef QUORRIN_TEST_FIELD

  static void ReadTempLine(TJGdata& d, std::u16string_view s) { d.ReadTempLine(s); }
  static int32_t GetColCode(const TJGdata& d, int32_t col) { return d.GetColCode(col); }
  static int32_t GetLtpCode(const TJGdata& d, int32_t ltp) { return d.GetLtpCode(ltp); }

  // Feeds every line of text (split at LF; a CR before it is dropped) to the parser.
  static void ReadLines(TJGdata& d, std::u16string_view text) {
    while (!text.empty()) {
      auto nl = text.find(u'\n');
      std::u16string_view line = text.substr(0, nl);
      if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
      d.ReadTempLine(line);
      if (nl == std::u16string_view::npos) break;
      text.remove_prefix(nl + 1);
    }
  }

  // The command buffer's valid lines.
  static std::vector<std::u16string> Lines(const TJGdata& d) {
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < d.t_MemN; ++i) lines.push_back(d.t_Mem[static_cast<std::size_t>(i)]);
    return lines;
  }
};

// A container holding a few lines of exchange text, as the reader takes them line by line (LF or
// CR LF between them): the fixture tests build their cases from.
inline TJGdata ReadExchangeText(std::u16string_view text) {
  TJGdata d;
  TJGdataTestAccess::ReadLines(d, text);
  return d;
}

}  // namespace quorrin
