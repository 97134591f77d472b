// TJGdata: the command buffer and its writer. Output operations only append complete lines to the
// buffer; SaveTempFile turns the buffer into the exchange file in one step at the end, or an
// OutputDrain takes it over in pieces while the selection is re-emitted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "exchange/JwwGaibu.h"
#include "exchange/internal.h"
#include "exchange/output_line.h"
#include "platform/textfile.h"
#include "util/MyFunc.h"

namespace quorrin {

// The reader used the write state for its own bookkeeping; from here on it holds what the host holds
// after the lines written so far, starting from the host's defaults with every line forced once.
void TJGdata::S_Init() {
  w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
  w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
  w_LGrp = 0;
  w_Lay = 0;
  w_Col = 1;
  w_Ltp = 1;
  w_Wid = 0;
  w_Mjs = 1;
  w_MjsW = 2.0;
  w_MjsH = 2.0;
  w_MjsD = 0.0;
  w_MjsC = 1;
  w_Mbs = 0;
  w_Font = detail::kHostDefaultFont;
  w_PtCol = 1;
  w_SlCol = 0;
}

// The buffer keeps its own copy of the text (the array stores entries by value).
void TJGdata::SendMem(const std::u16string& s) {
  ++t_MemN;
  const auto needed = static_cast<std::size_t>(t_MemN);
  if (t_MemN % 1000 == 1 || needed > t_Mem.size()) t_Mem.resize((needed + 999) / 1000 * 1000);
  t_Mem.Set(needed - 1, s);
}

void TJGdata::SendMem(std::u16string&& s) { SendMem(static_cast<const std::u16string&>(s)); }

OutputDrain::OutputDrain(TJGdata& d, Take take, int32_t lines)
    : d_(d), take_(std::move(take)), lines_(std::max(lines, 1)), outer_(d.drain_.drain) {
  d.drain_.drain = this;
}

OutputDrain::~OutputDrain() { d_.drain_.drain = outer_; }

void TJGdata::DrainBetweenEntities() {
  const OutputDrain* drain = drain_.drain;
  if (drain == nullptr || t_MemN < drain->lines_) return;
  drain->take_(*this);
  // Length 0 lets the buffer write its next lines over the old ones: it stays the size of one
  // hand-over for the whole selection.
  t_MemN = 0;
  t_Mem.resize(0);
}

void TJGdata::S_Comment(const std::u16string& s) { detail::LineBuilder(u"h#", 0, s.size()).Text(s).SendTo(*this); }

void TJGdata::S_Area() {
  detail::LineBuilder(u"hn", 4).Real(AreaX1).Real(AreaY1).Real(AreaX2).Real(AreaY2).SendTo(*this);
}

void TJGdata::StopJwwGaibu() {
  t_MemN = 0;
  t_Mem.clear();
}

OutputSkip::OutputSkip(TJGdata& d, Skip skip) : d_(d), skip_(std::move(skip)), outer_(d.skip_.skip) {
  d.skip_.skip = this;
}

OutputSkip::~OutputSkip() { d_.skip_.skip = outer_; }

bool TJGdata::Skipped(int32_t i) const {
  const OutputSkip* skip = skip_.skip;
  return skip != nullptr && skip->skip_ && skip->skip_(*this, i);
}

platform::SaveEncoding SaveEncodingOf(const TJGdata& d) {
  if (!d.MojiCode) return platform::SaveEncoding::Ansi;
  return d.MojiBom ? platform::SaveEncoding::Utf8Bom : platform::SaveEncoding::Utf8NoBom;
}

bool EncodeAnswer(const platform::Utf8Lines& lines, platform::SaveEncoding enc, const platform::PieceWriter& put,
                  bool* unrepresentable) {
  platform::LineEncoder encoder(enc, put);
  bool ok;
  if (lines.count == 0) {
    static constexpr char kQuit[] = "hq";
    static constexpr std::uint64_t kStart[] = {0};
    static constexpr std::uint32_t kLength[] = {2};
    ok = encoder.Add({kQuit, kStart, kLength, 1, false});
  } else {
    ok = encoder.Add(lines);
  }
  ok = ok && encoder.Finish();
  if (unrepresentable != nullptr) *unrepresentable = encoder.Unrepresentable();
  return ok;
}

// A failed save must not leave the host its own selection dump (or a partial file) to read back as
// the tool's answer: whatever file of that name exists afterwards is removed. The buffer stays as it
// is, so a later save to a good path still writes all of it.
bool TJGdata::SaveTempFile(const std::u16string& fn) {
  bool written = false;
  try {
    const std::size_t count = t_MemN <= 0 ? 0 : std::min(static_cast<std::size_t>(t_MemN), t_Mem.size());
    const platform::Utf8Lines lines = t_Mem.View(count);
    written = platform::WriteFileAtomically(
        fn, [&](const platform::PieceWriter& put) { return EncodeAnswer(lines, SaveEncodingOf(*this), put); });
  } catch (...) {
    written = false;
  }
  if (!written && FileThere(fn)) DeleteFileQuiet(fn);
  return written;
}

}  // namespace quorrin
