// Field-by-field comparison of two containers' entity stores: the order list and every kind's valid
// records (counts, attributes, geometry, codes, texts). Free of any test framework so that unit tests
// and fuzz targets can both use it. Header values, tables and the output buffer are not compared.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwGaibu.h"

namespace quorrin::testing_support {

class EntityComparer {
 public:
  // relTolerance 0 compares reals exactly; otherwise two reals agree when they differ by at most
  // relTolerance times the larger magnitude (or are both within relTolerance of zero).
  explicit EntityComparer(double relTolerance = 0) : tol_(relTolerance) {}

  // The first difference found, as "EntLine[3].x2: 1 != 1.5"; empty when the stores agree.
  std::string Compare(const TJGdata& a, const TJGdata& b) {
    diff_.clear();
    Int("EntN", a.EntN, b.EntN);
    if (!diff_.empty()) return diff_;
    for (int32_t i = 0; i < a.EntN && diff_.empty(); ++i) {
      const std::string at = "EntNo[" + std::to_string(i) + "]";
      Int(at + ".yn", a.EntNo[i].yn, b.EntNo[i].yn);
      Int(at + ".no", a.EntNo[i].no, b.EntNo[i].no);
    }
    Kind("EntLine", a.EntLineN, a.EntLine, b.EntLineN, b.EntLine, &EntityComparer::Line);
    Kind("EntCirc", a.EntCircN, a.EntCirc, b.EntCircN, b.EntCirc, &EntityComparer::Circle);
    Kind("EntArc", a.EntArcN, a.EntArc, b.EntArcN, b.EntArc, &EntityComparer::Arc);
    Kind("EntText", a.EntTextN, a.EntText, b.EntTextN, b.EntText, &EntityComparer::Text);
    Kind("EntPnt", a.EntPntN, a.EntPnt, b.EntPntN, b.EntPnt, &EntityComparer::Pnt);
    Kind("EntMark", a.EntMarkN, a.EntMark, b.EntMarkN, b.EntMark, &EntityComparer::Mark);
    Kind("EntDim", a.EntDimN, a.EntDim, b.EntDimN, b.EntDim, &EntityComparer::Dim);
    Kind("EntBlk", a.EntBlkN, a.EntBlk, b.EntBlkN, b.EntBlk, &EntityComparer::Blk);
    Kind("EntSld2", a.EntSld2N, a.EntSld2, b.EntSld2N, b.EntSld2, &EntityComparer::Sld2);
    Kind("EntSld3", a.EntSld3N, a.EntSld3, b.EntSld3N, b.EntSld3, &EntityComparer::Sld3);
    Kind("EntSld4", a.EntSld4N, a.EntSld4, b.EntSld4N, b.EntSld4, &EntityComparer::Sld4);
    Kind("EntSldC", a.EntSldCN, a.EntSldC, b.EntSldCN, b.EntSldC, &EntityComparer::SldC);
    Kind("EntSldE", a.EntSldEN, a.EntSldE, b.EntSldEN, b.EntSldE, &EntityComparer::SldC);
    Kind("EntSldO", a.EntSldON, a.EntSldO, b.EntSldON, b.EntSldO, &EntityComparer::SldD);
    Kind("EntSldG", a.EntSldGN, a.EntSldG, b.EntSldGN, b.EntSldG, &EntityComparer::SldD);
    return diff_;
  }

 private:
  template <class T>
  using Fields = void (EntityComparer::*)(const std::string&, const T&, const T&);

  template <class T>
  void Kind(const char* name, int32_t na, const std::vector<T>& va, int32_t nb, const std::vector<T>& vb,
            Fields<T> fields) {
    if (!diff_.empty()) return;
    Int(std::string(name) + "N", na, nb);
    for (int32_t i = 0; i < na && diff_.empty(); ++i) {
      (this->*fields)(std::string(name) + "[" + std::to_string(i) + "]", va[i], vb[i]);
    }
  }

  void Note(const std::string& field, const std::string& x, const std::string& y) {
    if (diff_.empty()) diff_ = field + ": " + x + " != " + y;
  }
  void Int(const std::string& field, int64_t x, int64_t y) {
    if (x != y) Note(field, std::to_string(x), std::to_string(y));
  }
  void Real(const std::string& field, double x, double y) {
    if (x == y) return;
    const double scale = std::fmax(std::fabs(x), std::fabs(y));
    if (tol_ > 0 && std::fabs(x - y) <= tol_ * std::fmax(scale, 1.0)) return;
    char bx[32], by[32];
    std::snprintf(bx, sizeof bx, "%.17g", x);
    std::snprintf(by, sizeof by, "%.17g", y);
    Note(field, bx, by);
  }
  void Str(const std::string& field, const std::u16string& x, const std::u16string& y) {
    if (x != y) Note(field, Escape(x), Escape(y));
  }
  static std::string Escape(const std::u16string& s) {
    std::string out = "\"";
    for (char16_t c : s) {
      if (c >= 0x20 && c < 0x7F && c != u'\\') {
        out.push_back(static_cast<char>(c));
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
        out += buf;
      }
    }
    return out + "\"";
  }

  void Att(const std::string& f, const TJwwEntAttr& x, const TJwwEntAttr& y) {
    Int(f + ".att.IPNo", x.IPNo, y.IPNo);
    Int(f + ".att.LGrp", x.LGrp, y.LGrp);
    Int(f + ".att.Lay", x.Lay, y.Lay);
    Int(f + ".att.Col", x.Col, y.Col);
    Int(f + ".att.Ltp", x.Ltp, y.Ltp);
    Int(f + ".att.Wid", x.Wid, y.Wid);
    Int(f + ".att.Attr", x.Attr, y.Attr);
  }
  void Line(const std::string& f, const TJwwEntLine& x, const TJwwEntLine& y) {
    Att(f, x.att, y.att);
    Int(f + ".CrvNo", x.CrvNo, y.CrvNo);
    Real(f + ".x1", x.x1, y.x1);
    Real(f + ".y1", x.y1, y.y1);
    Real(f + ".x2", x.x2, y.x2);
    Real(f + ".y2", x.y2, y.y2);
  }
  void Circle(const std::string& f, const TJwwEntCircle& x, const TJwwEntCircle& y) {
    Att(f, x.att, y.att);
    Real(f + ".cx", x.cx, y.cx);
    Real(f + ".cy", x.cy, y.cy);
    Real(f + ".cr", x.cr, y.cr);
  }
  void Arc(const std::string& f, const TJwwEntArc& x, const TJwwEntArc& y) {
    Att(f, x.att, y.att);
    Real(f + ".cx", x.cx, y.cx);
    Real(f + ".cy", x.cy, y.cy);
    Real(f + ".cr", x.cr, y.cr);
    Real(f + ".sa", x.sa, y.sa);
    Real(f + ".ea", x.ea, y.ea);
    Real(f + ".he", x.he, y.he);
    Real(f + ".ka", x.ka, y.ka);
  }
  void Text(const std::string& f, const TJwwEntText& x, const TJwwEntText& y) {
    Att(f, x.att, y.att);
    Int(f + ".no", x.no, y.no);
    Int(f + ".cc", x.cc, y.cc);
    Int(f + ".cn", x.cn, y.cn);
    Real(f + ".mw", x.mw, y.mw);
    Real(f + ".mh", x.mh, y.mh);
    Real(f + ".md", x.md, y.md);
    Real(f + ".x1", x.x1, y.x1);
    Real(f + ".y1", x.y1, y.y1);
    Real(f + ".x2", x.x2, y.x2);
    Real(f + ".y2", x.y2, y.y2);
    Str(f + ".fo", x.fo, y.fo);
    Str(f + ".st", x.st, y.st);
  }
  void Pnt(const std::string& f, const TJwwEntPnt& x, const TJwwEntPnt& y) {
    Att(f, x.att, y.att);
    Real(f + ".px", x.px, y.px);
    Real(f + ".py", x.py, y.py);
  }
  void Mark(const std::string& f, const TJwwEntMark& x, const TJwwEntMark& y) {
    Att(f, x.att, y.att);
    Real(f + ".px", x.px, y.px);
    Real(f + ".py", x.py, y.py);
    Real(f + ".bai", x.bai, y.bai);
    Real(f + ".ang", x.ang, y.ang);
    Int(f + ".cod", x.cod, y.cod);
  }
  void Dim(const std::string& f, const TJwwEntDim& x, const TJwwEntDim& y) {
    Att(f, x.att, y.att);
    Line(f + ".lin", x.lin, y.lin);
    Text(f + ".txt", x.txt, y.txt);
  }
  void Blk(const std::string& f, const TJwwEntBlk& x, const TJwwEntBlk& y) {
    Att(f, x.att, y.att);
    Real(f + ".px", x.px, y.px);
    Real(f + ".py", x.py, y.py);
    Str(f + ".nam", x.nam, y.nam);
  }
  void Sld2(const std::string& f, const TJwwEntSld2& x, const TJwwEntSld2& y) {
    Att(f, x.att, y.att);
    Int(f + ".Color", x.Color, y.Color);
    Real(f + ".x1", x.x1, y.x1);
    Real(f + ".y1", x.y1, y.y1);
    Real(f + ".x2", x.x2, y.x2);
    Real(f + ".y2", x.y2, y.y2);
  }
  void Sld3(const std::string& f, const TJwwEntSld3& x, const TJwwEntSld3& y) {
    Att(f, x.att, y.att);
    Int(f + ".Color", x.Color, y.Color);
    Real(f + ".x1", x.x1, y.x1);
    Real(f + ".y1", x.y1, y.y1);
    Real(f + ".x2", x.x2, y.x2);
    Real(f + ".y2", x.y2, y.y2);
    Real(f + ".x3", x.x3, y.x3);
    Real(f + ".y3", x.y3, y.y3);
  }
  void Sld4(const std::string& f, const TJwwEntSld4& x, const TJwwEntSld4& y) {
    Att(f, x.att, y.att);
    Int(f + ".Color", x.Color, y.Color);
    Real(f + ".x1", x.x1, y.x1);
    Real(f + ".y1", x.y1, y.y1);
    Real(f + ".x2", x.x2, y.x2);
    Real(f + ".y2", x.y2, y.y2);
    Real(f + ".x3", x.x3, y.x3);
    Real(f + ".y3", x.y3, y.y3);
    Real(f + ".x4", x.x4, y.x4);
    Real(f + ".y4", x.y4, y.y4);
  }
  void SldC(const std::string& f, const TJwwEntSldC& x, const TJwwEntSldC& y) {
    Att(f, x.att, y.att);
    Int(f + ".Color", x.Color, y.Color);
    Real(f + ".cx", x.cx, y.cx);
    Real(f + ".cy", x.cy, y.cy);
    Real(f + ".cr", x.cr, y.cr);
    Real(f + ".he", x.he, y.he);
    Real(f + ".ka", x.ka, y.ka);
    Real(f + ".sa", x.sa, y.sa);
    Real(f + ".da", x.da, y.da);
    Int(f + ".fl", x.fl, y.fl);
  }
  void SldD(const std::string& f, const TJwwEntSldD& x, const TJwwEntSldD& y) {
    Att(f, x.att, y.att);
    Int(f + ".Color", x.Color, y.Color);
    Real(f + ".cx", x.cx, y.cx);
    Real(f + ".cy", x.cy, y.cy);
    Real(f + ".cr", x.cr, y.cr);
    Real(f + ".he", x.he, y.he);
    Real(f + ".ka", x.ka, y.ka);
    Real(f + ".sa", x.sa, y.sa);
    Real(f + ".da", x.da, y.da);
    Real(f + ".ri", x.ri, y.ri);
  }

  double tol_;
  std::string diff_;
};

// The first difference between the entity stores of a and b; empty when they agree exactly.
inline std::string CompareEntities(const TJGdata& a, const TJGdata& b, double relTolerance = 0) {
  return EntityComparer(relTolerance).Compare(a, b);
}

}  // namespace quorrin::testing_support
