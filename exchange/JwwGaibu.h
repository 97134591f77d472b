// JwwGaibu ("Jw_cad external"): the records of one exchange with the host and the drawing-data
// container TJGdata, which reads the exchange file JWC_TEMP.TXT, holds the selection in typed arrays
// in arrival order, builds output as a list of command lines and writes it back.
//
// The romanised names are the exchange API's established names and are kept exactly:
//   Gaibu = external, Zumen = drawing, Jikukaku = axis angle, Mojisyu = text styles, Moji = text,
//   Zusun = "bz" present, Sun = dimension, Kukei = solid, Ten = point, Crv = curve (polyline),
//   Mbs = base point (moji base), Lay/LGrp = layer / layer group, Ltp = line type, Wid = width.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/line_array.h"
#include "platform/textfile.h"

namespace quorrin {

// Attributes every stored entity carries.
struct TJwwEntAttr {
  int32_t IPNo = 0;  // indicated point tied to the entity, 0 for none
  int32_t LGrp = 0;  // layer group 0..15
  int32_t Lay = 0;   // layer 0..15 within the group
  int32_t Col = 0;   // colour number in the exchange file's numbering
  int32_t Ltp = 0;   // line-type number
  int32_t Wid = 0;   // line width
  int32_t Attr = 0;  // flag bits 1,2,4,8,16 for "z1".."z5"
};

// One indicated point passed by the host ("hp").
struct TJwwIndPoint {
  bool flg = false;  // the host passed this point
  double x = 0, y = 0;
  int32_t sta = 0;   // suffix: 0 none, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

// The kind codes of the entity order list (TJwwEntNo::yn): which array an entry's index points into.
// A plain enumeration, so that a code compares with yn as it stands.
enum EntKind : int32_t {
  kEntNone = 0,     // no kind: an entry the writer passes over (never stored by the reader or an adder)
  kEntLine = 1,     // EntLine
  kEntCircle = 2,   // EntCirc
  kEntArc = 3,      // EntArc: arcs and elliptic arcs
  kEntText = 4,     // EntText
  kEntPoint = 5,    // EntPnt
  kEntMark = 6,     // EntMark
  kEntDim = 7,      // EntDim: a dimension, its line and its text
  kEntBlock = 8,    // EntBlk: block insertions, read and never written back
  kEntSolid2 = 9,   // EntSld2
  kEntSolid3 = 10,  // EntSld3
  kEntSolid4 = 11,  // EntSld4
  kEntSolidC = 12,  // EntSldC ("sc")
  kEntSolidE = 13,  // EntSldE ("se")
  kEntSolidO = 14,  // EntSldO ("so")
  kEntSolidG = 15,  // EntSldG ("sg")
};

// One entry of the entity order list: kind code (EntKind) and index in that kind's array.
struct TJwwEntNo {
  int32_t yn = 0;
  int32_t no = 0;
};

// A line segment; CrvNo names the polyline it belongs to (0 for none).
struct TJwwEntLine {
  TJwwEntAttr att;
  int32_t CrvNo = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A circle: centre and radius.
struct TJwwEntCircle {
  TJwwEntAttr att;
  double cx = 0, cy = 0, cr = 0;
};

// An arc or elliptic arc, fields in the order of the values on its "ci" line.
struct TJwwEntArc {
  TJwwEntAttr att;
  double cx = 0, cy = 0, cr = 0, sa = 0, ea = 0, he = 0, ka = 0;
};

// A text element: kind (keyword), base-point code, style, sizes, insertion point, direction, font, text.
struct TJwwEntText {
  TJwwEntAttr att;
  int32_t no = 0;  // text kind 0..9: "ch","cv","cs","cr","co","cp","ct","ck","cz","c2"
  int32_t cc = 0;  // base-point code 0..8 = 3*row + column
  int32_t cn = 0;  // text style 1..10, 0 for a free size
  double mw = 0;   // character width
  double mh = 0;   // character height
  double md = 0;   // character spacing
  double x1 = 0, y1 = 0;  // insertion point
  double x2 = 0, y2 = 0;  // direction vector
  std::u16string fo;      // font name as the file writes it
  std::u16string st;      // the text
};

// A point ("Ten").
struct TJwwEntPnt {
  TJwwEntAttr att;
  double px = 0, py = 0;
};

// A marked point: position, size factor, angle and mark code.
struct TJwwEntMark {
  TJwwEntAttr att;
  double px = 0, py = 0, bai = 0, ang = 0;
  int32_t cod = 0;
};

// A dimension: its own attributes, the measured line and the text.
struct TJwwEntDim {
  TJwwEntAttr att;
  TJwwEntLine lin;
  TJwwEntText txt;
};

// A block insertion (read, never written back).
struct TJwwEntBlk {
  TJwwEntAttr att;
  double px = 0, py = 0;
  std::u16string nam;
};

// Solids of two, three and four points; Color is the solid colour value in force when stored.
struct TJwwEntSld2 {
  TJwwEntAttr att;
  int32_t Color = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct TJwwEntSld3 {
  TJwwEntAttr att;
  int32_t Color = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};
struct TJwwEntSld4 {
  TJwwEntAttr att;
  int32_t Color = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

// A circular solid with a closing code ("sc", "se").
struct TJwwEntSldC {
  TJwwEntAttr att;
  int32_t Color = 0;
  double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
  int32_t fl = 0;
};

// A circular solid with an inner radius ("so", "sg").
struct TJwwEntSldD {
  TJwwEntAttr att;
  int32_t Color = 0;
  double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
  double ri = 0;
};

// One buffered polyline segment.
struct TJwwPLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One text style ("moji syu"): width, height, spacing, colour number.
struct TJwwMojisyu {
  double MjsW = 0, MjsH = 0, MjsD = 0;
  int32_t MjsC = 0;
};

struct TJGdataTestAccess;
class OutputDrain;
class OutputSkip;

// The drawing-data container of one exchange with the host.
class TJGdata {
 public:
  // Create: every field zero, then DataInit.
  TJGdata();
  // Destroy: DataFree.
  virtual ~TJGdata();
  TJGdata(const TJGdata&) = default;
  TJGdata& operator=(const TJGdata&) = default;

  // Sets every field to its default (the RGB table keeps its values) and empties every array.
  void DataInit();
  // Releases every growable array; counts keep their values (only DataInit or destruction may follow).
  void DataFree();
  // Appends (a_yn, a_no) to the entity order list.
  void SetEntNo(int32_t a_yn, int32_t a_no);
  // The attributes of the entity that entry i of the order list names, or nullptr for an entry of
  // no kind, one that names no stored record, or an i outside the list (0 .. EntN - 1).
  const TJwwEntAttr* EntryAttr(int32_t i) const;
  // Fills at from the write state (w_IPNo, w_LGrp, w_Lay, w_Col, w_Ltp, w_Wid, w_Attr).
  void SetEntAttr(TJwwEntAttr& at) const;
  // a1 := a2, all seven fields.
  static void CopyEntAttr(TJwwEntAttr& a1, TJwwEntAttr a2);

  // Throws the command buffer away (t_MemN 0, array released).
  void StopJwwGaibu();
  // Reads the exchange file at fn into the container; true when a file was read. A file that cannot
  // be read leaves nothing of it behind. Running out of memory empties the container and throws
  // std::bad_alloc: that is no unreadable file, and the caller says so.
  bool OpenTempFile(const std::u16string& fn);
  // Writes the command buffer ("hq" when empty) to fn; true exactly when the file was written.
  // On failure no file named fn remains.
  bool SaveTempFile(const std::u16string& fn);
  // Display colour (red + green*256 + blue*65536) of a colour number; 0 for unknown numbers.
  int32_t GetColorDisp(int32_t col) const;

  // Resets the write state and its ten change flags for output.
  void S_Init();
  // Appends one line to the command buffer.
  void SendMem(const std::u16string& s);
  void SendMem(std::u16string&& s);
  // Appends "h#" + s.
  void S_Comment(const std::u16string& s);
  // Appends "hn" with AreaX1, AreaY1, AreaX2, AreaY2.
  void S_Area();

  // Attribute lines, written only when forced or changed.
  void S_LGrp(int32_t lgrp);
  void S_Lay(int32_t lay);
  void S_Col(int32_t col, int32_t mode);
  void S_Ltp(int32_t ltp, int32_t mode);
  void S_Wid(int32_t wid);
  void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void S_Mbs(int32_t mbs);
  void S_Font(const std::u16string& fnt);
  void S_PCol(int32_t col, int32_t mode);
  void S_SCol(int32_t col);
  void S_SColRGB(int32_t r, int32_t g, int32_t b);
  // Flag lines "z1".."z5" for the next entity ("z4" omitted with "z5").
  void S_Attr(int32_t att);
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);

  // Entity lines; degenerate entities write nothing.
  void S_Line(double x1, double y1, double x2, double y2);
  void S_PLineStart();
  void S_PLineEnd();
  void S_PLine();
  void S_PLineReset();
  void S_PLineSet(double px1, double py1, double px2, double py2);
  void S_Ten(double x, double y);
  void S_Mark(double x, double y, double bai, double ang, int32_t cod);
  void S_Circle(double x, double y, double r);
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
             const std::u16string& m);
  void S_Solid2(double x1, double y1, double x2, double y2);
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int32_t cod);
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int32_t cod);
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);

  // Re-emits every stored entity (block insertions excepted) with its attribute lines; overrides
  // a1..a8 (-1 keeps the stored value). S_EntAllp writes polylines as "pl" ... "#" groups.
  void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8);
  void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8);

  // In-memory construction: setters of the write state.
  void A_LGrp(int32_t lgrp);
  void A_Lay(int32_t lay);
  void A_Col(int32_t col, int32_t mode);
  void A_Ltp(int32_t ltp, int32_t mode);
  void A_Wid(int32_t wid);
  void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void A_Mbs(int32_t mbs);
  void A_Font(const std::u16string& fnt);
  void A_PCol(int32_t col, int32_t mode);
  void A_SCol(int32_t col);
  void A_SColRGB(int32_t r, int32_t g, int32_t b);
  void A_Attr(int32_t att);
  // In-memory construction: adders, stamped with the write state or with explicit attributes.
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  void A_Line(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2);
  void A_Ten(double ax, double ay);
  void A_Ten(TJwwEntAttr at, double ax, double ay);
  void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
  void A_Mark(TJwwEntAttr at, double ax, double ay, double abai, double aang, int32_t acod);
  void A_Circle(double ax, double ay, double ar);
  void A_Circle(TJwwEntAttr at, double ax, double ay, double ar);
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Arc(TJwwEntAttr at, double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am);
  void A_Text(TJwwEntAttr at, int32_t ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am);
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
             const std::u16string& m);
  void A_Dim(TJwwEntAttr at, double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid2(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid3(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4, double ay4);
  void A_Solid4(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                double ay4);
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada, int32_t acod);
  void A_SolidC(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada, int32_t acod);
  void A_SolidD(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari);
  void A_SolidO(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari);
  void A_SolidG(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);

 private:
  friend struct TJGdataTestAccess;
  friend class ExchangeReader;
  friend class OutputDrain;
  friend class OutputSkip;

  // Write state: attributes in force while reading, last written while building output.
  bool w_FlgLGrp = false, w_FlgLay = false, w_FlgCol = false, w_FlgLtp = false, w_FlgWid = false,
       w_FlgMjs = false, w_FlgMbs = false, w_FlgFont = false, w_FlgPCol = false, w_FlgSCol = false;
  int32_t w_IPNo = 0;
  int32_t w_LGrp = 0;
  int32_t w_Lay = 0;
  int32_t w_Col = 0;
  int32_t w_Ltp = 0;
  int32_t w_Wid = 0;
  int32_t w_Mjs = 0;
  double w_MjsW = 0, w_MjsH = 0, w_MjsD = 0;
  int32_t w_MjsC = 0;
  int32_t w_Mbs = 0;
  std::u16string w_Font;
  int32_t w_Attr = 0;
  int32_t w_CrvNo = 0;
  bool w_CrvFl = false;
  bool w_DimFl = false;
  int32_t w_PtCol = 0;
  int32_t w_SlCol = 0;

  // The drain in force, if any (see OutputDrain). A copy of the container gets none: the drain writes
  // out the output of the container it was given.
  struct DrainLink {
    OutputDrain* drain = nullptr;
    DrainLink() = default;
    DrainLink(const DrainLink&) noexcept {}
    DrainLink& operator=(const DrainLink&) noexcept { return *this; }
  };
  DrainLink drain_;
  // The entries re-emission passes over while an OutputSkip lives; not copied, like the drain.
  struct SkipLink {
    const OutputSkip* skip = nullptr;
    SkipLink() = default;
    SkipLink(const SkipLink&) noexcept {}
    SkipLink& operator=(const SkipLink&) noexcept { return *this; }
  };
  SkipLink skip_;

  // Parses one line of the exchange file.
  void ReadTempLine(std::u16string_view s);
  // Hands the command buffer to the drain in force once it holds the drain's number of lines, and
  // empties it. Called between two entities only, so that no entity's lines are parted.
  void DrainBetweenEntities();
  // Whether the OutputSkip in force passes over entry i of the order list.
  bool Skipped(int32_t i) const;
  // Colour / line-type index to exchange-file number (mode 1 of the S_ and A_ operations).
  int32_t GetColCode(int32_t col) const;
  int32_t GetLtpCode(int32_t ltp) const;

  // Per-kind emitters of the re-emission walk.
  // Writes entry i of the order list through its kind's emitter; unknown kinds and indexes are skipped.
  void PutEntry(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                int32_t a8);
  void PutEntLine(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
  bool PutEntLineP(int32_t i, int32_t pos, int32_t& curCrv, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                   int32_t a5);
  void PutEntCirc(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
  void PutEntArc(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
  void PutEntText(int32_t i, int32_t a1, int32_t a2, int32_t a6, int32_t a7);
  void PutEntPnt(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5);
  void PutEntMark(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5);
  void PutEntDim(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7);
  void PutEntSld2(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8, int32_t a5);
  void PutEntSld3(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8);
  void PutEntSld4(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8);
  void PutEntSldC(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8);
  void PutEntSldE(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8, int32_t a5);
  void PutEntSldO(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8);
  void PutEntSldG(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8);

 public:
  // Header values.
  bool MojiCode = false;         // the file was read as UTF-8 (with or without its mark); written back so
  bool MojiBom = true;           // with MojiCode: the file began with the mark EF BB BF, and the answer does
  double Jikukaku = 0;           // "hk"
  std::u16string ZumenFile;      // "file="
  std::array<double, 16> LGrpScale{};  // "hs", per layer group
  double ZumenXsize = 0, ZumenYsize = 0;  // "hzs"
  std::array<TJwwMojisyu, 11> Mojisyu{};  // text styles, indexed 1..10 (entry 0 unused)
  std::array<int32_t, 356> RGB{};         // "hrgb" colour table
  bool Zusun = false;            // "bz" present
  double AreaX1 = 0, AreaY1 = 0, AreaX2 = 0, AreaY2 = 0;  // "hn"

  // The host's current attributes: the first value of each kind in the file.
  int32_t CurLGrp = 0, CurLay = 0, CurCol = 0, CurLtp = 0, CurWid = 0, CurMjs = 0;
  double CurMjsW = 0, CurMjsH = 0, CurMjsD = 0;
  int32_t CurMjsC = 0;
  std::u16string CurFont;

  // Tables.
  std::vector<TJwwIndPoint> IPoints;  // length 100, numbers 1..99
  int32_t IPointN = 0;
  bool WidF = false;                  // the file gave a line width
  std::vector<int32_t> LGrpStat;      // 16
  std::vector<std::u16string> LGrpName;  // 16
  std::vector<int32_t> LayStat;       // 256, group*16 + layer
  std::vector<std::u16string> LayName;   // 256

  // Entity store: counts tell how many entries are valid; lengths follow the growth rule.
  int32_t EntN = 0;
  std::vector<TJwwEntNo> EntNo;
  int32_t EntLineN = 0;
  std::vector<TJwwEntLine> EntLine;
  TJwwEntLine EntSunLine;  // the pending dimension line
  int32_t EntCircN = 0;
  std::vector<TJwwEntCircle> EntCirc;
  int32_t EntArcN = 0;
  std::vector<TJwwEntArc> EntArc;
  int32_t EntTextN = 0;
  std::vector<TJwwEntText> EntText;
  int32_t EntPntN = 0;
  std::vector<TJwwEntPnt> EntPnt;
  int32_t EntMarkN = 0;
  std::vector<TJwwEntMark> EntMark;
  int32_t EntDimN = 0;
  std::vector<TJwwEntDim> EntDim;
  int32_t EntBlkN = 0;
  std::vector<TJwwEntBlk> EntBlk;
  int32_t EntSld2N = 0;
  std::vector<TJwwEntSld2> EntSld2;
  int32_t EntSld3N = 0;
  std::vector<TJwwEntSld3> EntSld3;
  int32_t EntSld4N = 0;
  std::vector<TJwwEntSld4> EntSld4;
  int32_t EntSldCN = 0;
  std::vector<TJwwEntSldC> EntSldC;
  int32_t EntSldEN = 0;
  std::vector<TJwwEntSldC> EntSldE;
  int32_t EntSldON = 0;
  std::vector<TJwwEntSldD> EntSldO;
  int32_t EntSldGN = 0;
  std::vector<TJwwEntSldD> EntSldG;

  // Output.
  int32_t t_MemN = 0;
  TLineArray t_Mem;                   // command lines, no terminators
  int32_t t_PLineN = 0;
  std::vector<TJwwPLine> t_PLine;     // grows one entry at a time

  // Display colours of the last colour setters.
  int32_t aCol = 0;
  int32_t aSCol = 0;
};

// Records in d how its file was decoded: MojiCode for UTF-8 with or without its mark, MojiBom for
// the mark.
void NoteFileEncoding(TJGdata& d, platform::TextEncoding used);

// Re-emission written out while it is made, for a caller that writes the selection to a file and
// would otherwise hold the whole output beside the records: while an OutputDrain lives, S_EntAll and
// S_EntAllp hand the command buffer to `take` between two entities whenever it holds `lines` lines or
// more, and empty the buffer (t_MemN 0) once take returns. The Esc key is not polled meanwhile, since
// lines handed on cannot be taken back. The lines made after the last hand-over ("hd" and "bz" of a
// small selection, the closing layer lines) stay in the buffer for the caller.
class OutputDrain {
 public:
  // Reads lines 0..t_MemN-1 of the container's command buffer.
  using Take = std::function<void(const TJGdata& d)>;
  static constexpr int32_t kLines = 16384;

  OutputDrain(TJGdata& d, Take take, int32_t lines = kLines);
  ~OutputDrain();
  OutputDrain(const OutputDrain&) = delete;
  OutputDrain& operator=(const OutputDrain&) = delete;

 private:
  friend class TJGdata;
  TJGdata& d_;
  Take take_;
  int32_t lines_;
  OutputDrain* outer_;  // the drain this one stands in for while it lives
};

// Entries of the order list that re-emission leaves out while an OutputSkip lives: S_EntAll and
// S_EntAllp pass over entry i whenever skip(d, i) holds, as over an entry of no kind. The order list
// itself is not touched, so what a caller holds of it stays as it was.
class OutputSkip {
 public:
  using Skip = std::function<bool(const TJGdata& d, int32_t i)>;

  OutputSkip(TJGdata& d, Skip skip);
  ~OutputSkip();
  OutputSkip(const OutputSkip&) = delete;
  OutputSkip& operator=(const OutputSkip&) = delete;

 private:
  friend class TJGdata;
  TJGdata& d_;
  Skip skip_;
  const OutputSkip* outer_;
};

// The encoding the host's answer to this container is written in: UTF-8 when the exchange file came
// so (MojiCode), with its mark exactly when the file had one (MojiBom), else the ANSI code page (a
// file read as UTF-16 too). The one place that decides it.
platform::SaveEncoding SaveEncodingOf(const TJGdata& d);

// Encodes an answer for the host and hands its bytes to put piece by piece: every line followed by
// CR LF, in enc (UTF-8 with its mark first where enc has one), or, when there are no lines, the single line "hq",
// which leaves the host's drawing as it was. False when put fails or a character has no form in the
// ANSI code page; *unrepresentable (when given) then tells which. SaveTempFile writes through it.
bool EncodeAnswer(const platform::Utf8Lines& lines, platform::SaveEncoding enc, const platform::PieceWriter& put,
                  bool* unrepresentable = nullptr);

}  // namespace quorrin
