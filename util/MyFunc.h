// MyFunc: the small free functions shared by the whole tool. Conversions between text and numbers in
// the exact forms the exchange file uses, text functions that count UTF-16 code units from 0, plane
// geometry for the base-point flip, the Esc key and colour packing. None keeps state or throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorrin {

// Whole-text integer: blanks, sign, decimal or "$"/"x"/"X"/"0x"/"0X" hex; anything else gives 0.
int32_t TextToInt(std::u16string_view s);
// Decimal digits with a leading "-" for negative values.
std::u16string IntToText(int32_t n);
// Whole-text real: blanks, sign, digits, optional fraction and exponent; anything else gives 0.
// A value that overflows a Double gives 0; one that underflows gives the nearest Double.
double TextToFloat(std::u16string_view s);
// General format, at most 15 significant digits, full stop, "E" notation outside [1e-4, 1e15).
std::u16string FloatToText(double x);
// Appends FloatToText(x) to out without building a temporary string.
void AppendFloatText(std::u16string& out, double x);
// Appends IntToText(n) to out without building a temporary string.
void AppendIntText(std::u16string& out, int32_t n);

// Turns (px, py) about (cx, cy) by ang radians, counter-clockwise.
void RotatePoint(double px, double py, double cx, double cy, double ang, double& rx, double& ry);
// The same turn by the angle whose sine and cosine are given (for several points at one angle).
void RotatePoint(double px, double py, double cx, double cy, double sine, double cosine, double& rx, double& ry);
// Direction of (dx, dy) in [0, 2π); 0 for a vector shorter than 1e-14 in both parts.
double VectorAngle(double dx, double dy);
// Euclidean distance of two points.
double PointDistance(double x1, double y1, double x2, double y2);
// Drawn length of a text: full-width characters count w plus gap d, half-width ones half of each.
double TextSpan(std::u16string_view s, double w, double d);
// |a - b| <= 1e-10.
bool SameFloat(double a, double b);

// Number of UTF-16 code units.
int32_t TextLen(std::u16string_view s);
// The code unit at index i as a one-unit text; the caller keeps i in range.
std::u16string CharAt(std::u16string_view s, int32_t i);
// Index of the first occurrence of sub in s; -1 when absent or when either text is empty.
int32_t TextPos(std::u16string_view sub, std::u16string_view s);
// s from index i to its end; i below 0 gives all of s, i at or past the end gives an empty text.
std::u16string TextFrom(std::u16string_view s, int32_t i);
// n units of s from index i, start clamped into the text, count not reduced for a negative i.
std::u16string TextMid(std::u16string_view s, int32_t i, int32_t n);
// s without ideographic spaces, blanks and code units below U+0020.
std::u16string StripBlanks(std::u16string_view s);
// True when the first unit lies in U+0020..U+007E or U+FF61..U+FF9F ("half-width").
bool IsHalfWidth(std::u16string_view c);
// 1 for a high surrogate, 2 for a low surrogate, 0 otherwise (looks at the first unit).
int32_t SurrogateKind(std::u16string_view c);

// A file (not a folder) of that name exists; false for an empty name. Never throws.
bool FileThere(const std::u16string& name);
// Deletes the file; true when it was deleted. Never throws.
bool DeleteFileQuiet(const std::u16string& name);
// The Esc key is held down right now (physical state); false where there is no such key to poll.
bool EscPressed();

// r + g*256 + b*65536 in 32-bit arithmetic, components unmasked.
int32_t MakeRGB(int32_t r, int32_t g, int32_t b);

}  // namespace quorrin
