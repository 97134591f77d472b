// Arbitrary bytes as an exchange file: decoded by their byte-order mark and read line by line. Besides
// the sanitizers' checks, the container must stay consistent whatever the input, and decoding the
// bytes piece by piece must give what decoding them in one go gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/reader.h"
#include "platform/textfile.h"

namespace {

using quorrin::TJGdata;

void Require(bool ok) {
  if (!ok) std::abort();
}

// Every entry of the order list names a stored record of a kind 1..15, and the k-th entry of a kind
// names record k of that kind, so every record is listed exactly once.
void CheckOrderList(const TJGdata& d) {
  const int32_t counts[16] = {0,          d.EntLineN, d.EntCircN, d.EntArcN,  d.EntTextN, d.EntPntN,
                              d.EntMarkN, d.EntDimN,  d.EntBlkN,  d.EntSld2N, d.EntSld3N, d.EntSld4N,
                              d.EntSldCN, d.EntSldEN, d.EntSldON, d.EntSldGN};
  const std::size_t sizes[16] = {0,
                                 d.EntLine.size(),
                                 d.EntCirc.size(),
                                 d.EntArc.size(),
                                 d.EntText.size(),
                                 d.EntPnt.size(),
                                 d.EntMark.size(),
                                 d.EntDim.size(),
                                 d.EntBlk.size(),
                                 d.EntSld2.size(),
                                 d.EntSld3.size(),
                                 d.EntSld4.size(),
                                 d.EntSldC.size(),
                                 d.EntSldE.size(),
                                 d.EntSldO.size(),
                                 d.EntSldG.size()};
  int32_t seen[16] = {};
  Require(d.EntN >= 0 && static_cast<std::size_t>(d.EntN) <= d.EntNo.size());
  for (int32_t i = 0; i < d.EntN; ++i) {
    const int32_t kind = d.EntNo[i].yn;
    Require(kind >= quorrin::kEntLine && kind <= quorrin::kEntSolidG);
    Require(d.EntNo[i].no == seen[kind]);
    ++seen[kind];
  }
  int32_t total = 0;
  for (int32_t kind = quorrin::kEntLine; kind <= quorrin::kEntSolidG; ++kind) {
    Require(seen[kind] == counts[kind]);
    Require(static_cast<std::size_t>(counts[kind]) <= sizes[kind]);
    total += counts[kind];
  }
  Require(total == d.EntN);
}

void CheckTables(const TJGdata& d) {
  Require(d.LGrpStat.size() == 16 && d.LGrpName.size() == 16);
  Require(d.LayStat.size() == 256 && d.LayName.size() == 256);
  Require(d.IPoints.size() == 100 && !d.IPoints[0].flg);
  for (int32_t i = 0; i < d.EntTextN; ++i) Require(d.EntText[i].no >= 0 && d.EntText[i].no <= 9);
  for (int32_t i = 0; i < d.EntLineN; ++i) Require(d.EntLine[i].CrvNo >= 0);
}

// The file is read in pieces; wherever the pieces end (sizes drawn from the input itself, 1 to 64
// bytes, so that marks, characters and CR LF pairs get cut), the lines and the encoding must be those
// of decoding the bytes in one go.
void CheckPiecewiseDecoding(std::string_view bytes) {
  using quorrin::platform::TextEncoding;
  std::vector<std::u16string> whole, pieces;
  const TextEncoding once = quorrin::platform::DecodeLines(bytes, [&](std::u16string_view l) { whole.emplace_back(l); });
  quorrin::platform::LineDecoder decoder([&](std::u16string_view l) { pieces.emplace_back(l); });
  unsigned state = static_cast<unsigned>(bytes.size()) * 2654435761u + (bytes.empty() ? 0u : static_cast<unsigned char>(bytes[0]));
  for (std::size_t pos = 0; pos < bytes.size();) {
    state = state * 1103515245u + 12345u;
    const std::size_t n = 1 + (state >> 16) % 64;
    decoder.Feed(bytes.substr(pos, n));
    pos += n;
  }
  Require(decoder.Finish() == once);
  Require(pieces == whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // One container for every input: DataInit empties it but keeps the arrays' memory, which spares
  // the sanitizer's allocator a megabyte of fresh blocks per input.
  static TJGdata d;
  d.DataInit();
  d.RGB.fill(0);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quorrin::ExchangeReader::ReadBytes(d, bytes);
  CheckOrderList(d);
  CheckTables(d);
  CheckPiecewiseDecoding(bytes);
  return 0;
}
