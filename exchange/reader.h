// The exchange-file reader behind TJGdata::OpenTempFile and ReadTempLine; not part of the public
// interface. One reader serves a whole file so that its token table and scratch text are reused
// from line to line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "platform/textfile.h"

namespace quorrin {

class ExchangeReader {
 public:
  // The host never writes more; tokens after the 400th of a line are dropped.
  static constexpr int32_t kMaxTokens = 400;

  // Reads into d, which must outlive the reader.
  explicit ExchangeReader(TJGdata& d) : d_(d) {}
  // Tokens may point into the reader's own scratch text, so a copy would dangle.
  ExchangeReader(const ExchangeReader&) = delete;
  ExchangeReader& operator=(const ExchangeReader&) = delete;

  // Parses one line of the exchange file and updates the container.
  void Line(std::u16string_view s);

  // Decodes a whole exchange file's bytes (byte-order mark; without one UTF-8 or the ANSI code page)
  // and parses every line into d; sets MojiCode and MojiBom as NoteFileEncoding does. Returns the
  // encoding used.
  static platform::TextEncoding ReadBytes(TJGdata& d, std::string_view bytes);

  // Cuts s into tokens; afterwards Count() and Token() describe them until the next call.
  void Cut(std::u16string_view s);
  // Number of tokens of the last line cut, 1..kMaxTokens.
  int32_t Count() const { return n_; }
  // Token k of the last line cut; empty for k at or beyond Count().
  std::u16string_view Token(int32_t k) const { return k >= 0 && k < n_ ? tok_[k] : std::u16string_view(); }

 private:
  bool HeaderOrAttribute(std::u16string_view t0);
  bool LineOfH(std::u16string_view t0);
  bool LineOfL(std::u16string_view t0);
  bool LineOfC(std::u16string_view t0);
  bool LineOfP(std::u16string_view t0);
  bool LineOfS(std::u16string_view t0);

  void LayerGroup(std::u16string_view t0);
  void Layer(std::u16string_view t0);
  void LayerGroupName(std::u16string_view t0);
  void LayerName(std::u16string_view t0);
  void TextStyle(std::u16string_view t0);
  void IndicatedPoint(std::u16string_view t0);
  void NextEntityPoint(std::u16string_view t0);

  void Circle();
  void Arc();
  void Text(int32_t kind);
  void Dimension();
  void Point();
  void Mark();
  void Block();
  void Solid();
  void SolidC(std::vector<TJwwEntSldC>& array, int32_t& count, EntKind kind);
  void SolidD(std::vector<TJwwEntSldD>& array, int32_t& count, EntKind kind);
  void PlainLine();

  void FillText(TJwwEntText& t, int32_t kind);
  void FinishEntity(bool closesGroups);
  template <class Record>
  Record& AppendEntity(EntKind kind, std::vector<Record>& array, int32_t& count);

  double Real(int32_t k) const;
  int32_t Whole(int32_t k) const;

  TJGdata& d_;
  int32_t n_ = 0;
  std::array<std::u16string_view, kMaxTokens> tok_{};
  // Holds the one token that a dropped double quote splits in two (e.g. the font line).
  std::u16string scratch_;
};

}  // namespace quorrin
