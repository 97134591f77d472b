/* quorrin.h: the C interface of Quorrin's exchange library, which reads and writes Jw_cad's
 * exchange file JWC_TEMP.TXT for external transforms.
 *
 * Conventions (every function follows them):
 * - Every name starts with qr_ (functions, types) or QR_ (constants).
 * - A document is an opaque qr_doc handle: made by qr_open_file, qr_open_buffer or qr_new, released
 *   by qr_close. One handle must not be used by two threads at once; different handles may.
 * - Functions that can fail return a result code (QR_OK on success). The handle keeps the last
 *   failure: qr_errcode, qr_errmsg (UTF-8) and qr_errline (a line number of the file concerned, 0
 *   when the failure belongs to no line). A successful call clears it.
 * - Strings passed in and handed out are UTF-8 (file names too). A string the library hands out is
 *   owned by the handle and stays valid until the document next changes (an edit, an addition, a
 *   write) or is closed; never free it.
 * - Entities are numbered 0 .. qr_entity_count - 1 in the host's order, the order of the file.
 * - No C++ exception crosses this interface; running out of memory is QR_NOMEM.
 *
 * The interface version (QR_INTERFACE_VERSION) changes only with an incompatible change; additions
 * keep it. The library's version (qr_libversion) follows the project's releases.
 */
#ifndef QUORRIN_QUORRIN_H
#define QUORRIN_QUORRIN_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(QUORRIN_C_BUILDING)
#    define QR_API __declspec(dllexport)
#  else
#    define QR_API __declspec(dllimport)
#  endif
#  define QR_CALL __cdecl
#else
#  if defined(QUORRIN_C_BUILDING)
#    define QR_API __attribute__((visibility("default")))
#  else
#    define QR_API
#  endif
#  define QR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Versions ---------------------------------------------------------------------------- */

/* The interface's version: raised only by an incompatible change to this header. */
#define QR_INTERFACE_VERSION 1

/* The library's version, "1.6.0.0". */
QR_API const char* QR_CALL qr_libversion(void);
/* The same as major*1000000 + minor*1000 + patch (1.6.0 gives 1006000). */
QR_API int32_t QR_CALL qr_libversion_number(void);
/* The interface version the library was built with; compare with QR_INTERFACE_VERSION. */
QR_API int32_t QR_CALL qr_interface_version(void);

/* ---- Result codes ------------------------------------------------------------------------ */

#define QR_OK 0         /* success */
#define QR_ERROR 1      /* a failure not named below */
#define QR_RANGE 2      /* an index, code or number outside its range */
#define QR_MISUSE 3     /* a null handle or pointer, or the wrong kind of entity for the call */
#define QR_NOMEM 4      /* out of memory */
#define QR_IOERR 5      /* a file could not be read or written */
#define QR_ENCODING 6   /* a character has no form in the ANSI code page (CP932) the file is written in */
#define QR_PROTECTED 7  /* the entity lies on a protected layer group or layer: left as it is */
#define QR_INVALID 8    /* a value the host cannot take (zero direction, blank text, coinciding points,
                           a number that is infinite or NaN) */

/* ---- Documents --------------------------------------------------------------------------- */

typedef struct qr_doc qr_doc;

/* How the file was decoded: by its byte-order mark; without one as UTF-8 when every byte is
 * well-formed UTF-8 and some form a character beyond ASCII (the host writes a transform's file so
 * when its batch file is UTF-8), else in the ANSI code page, CP932 (a file of ASCII alone reads the
 * same either way and counts as CP932). */
#define QR_ENC_UTF8 0        /* UTF-8 after its mark EF BB BF */
#define QR_ENC_UTF16LE 1
#define QR_ENC_UTF16BE 2
#define QR_ENC_ANSI 3
#define QR_ENC_UTF8_NOBOM 4  /* UTF-8 without a mark */

/* Reads an exchange file. On success *doc is a new handle. On failure *doc is still a handle (or
 * NULL when no memory was left for one) holding the error; close it either way. A missing or
 * unreadable file is QR_IOERR; a selection too large for the memory left is QR_NOMEM. Either way the
 * handle holds no entity of the file. The reader takes any content: a line it does not know is not
 * an error (the host's own reader skips such lines too). */
QR_API int QR_CALL qr_open_file(const char* path, qr_doc** doc);
/* Reads an exchange file's bytes from memory, as qr_open_file reads a file. */
QR_API int QR_CALL qr_open_buffer(const void* data, size_t size, qr_doc** doc);
/* An empty document (no header, no entity, written in CP932) to add entities to. */
QR_API int QR_CALL qr_new(qr_doc** doc);
/* Releases the handle and everything it handed out; NULL is allowed. */
QR_API void QR_CALL qr_close(qr_doc* doc);

/* The last failure on the handle: its code (QR_OK after a success), its message in English
 * (UTF-8, "" after a success) and the line it concerns (1-based; 0 for none). */
QR_API int QR_CALL qr_errcode(qr_doc* doc);
QR_API const char* QR_CALL qr_errmsg(qr_doc* doc);
QR_API int32_t QR_CALL qr_errline(qr_doc* doc);

/* The encoding the file came in (QR_ENC_*). */
QR_API int QR_CALL qr_encoding(qr_doc* doc);
/* 1 when the file's first line is "hq", which the host writes first when it hands a transform its
 * selection (then a text's direction vector carries the host's own length: QR_SPAN_HOST), else 0
 * (also for qr_new and a null handle). */
QR_API int32_t QR_CALL qr_from_host(qr_doc* doc);

/* ---- Header ------------------------------------------------------------------------------ */

typedef struct qr_header {
  int32_t bz;             /* 1 when the file had "bz": coordinates and sizes in paper mm */
  int32_t utf8;           /* how the document is written back: 0 CP932, QR_UTF8_BOM (1) UTF-8 with its
                             mark, QR_UTF8_NOBOM (2) UTF-8 without one */
  double axis_angle;      /* "hk", degrees */
  double scales[16];      /* "hs": the scale of each layer group (the denominator, 100 for 1:100) */
  double paper_width;     /* "hzs" */
  double paper_height;
  double area[4];         /* "hn": x1, y1, x2, y2 */
  int32_t group;          /* the host's current layer group, layer, colour, line type, width, style */
  int32_t layer;
  int32_t color;
  int32_t line_type;
  int32_t width;
  int32_t text_style;
  int32_t indicated_points; /* how many "hp" points the host passed */
} qr_header;

/* Values of qr_header.utf8 beside 0 (CP932). */
#define QR_UTF8_BOM 1
#define QR_UTF8_NOBOM 2

/* Copies the header values into *out. */
QR_API int QR_CALL qr_header_get(qr_doc* doc, qr_header* out);
/* The drawing's file name ("file="), UTF-8. */
QR_API const char* QR_CALL qr_drawing_file(qr_doc* doc);

typedef struct qr_text_style {
  double width, height, spacing; /* paper mm */
  int32_t color;
} qr_text_style;

/* Text style n, 1..10. */
QR_API int QR_CALL qr_text_style_get(qr_doc* doc, int32_t n, qr_text_style* out);

typedef struct qr_indicated_point {
  int32_t given;   /* 1 when the host passed this point */
  int32_t suffix;  /* 0 none, 1 "-", 2 "ln", 3 "ci", 4 "ch" */
  double x, y;
} qr_indicated_point;

/* Indicated point n, 1..99 ("hp"). */
QR_API int QR_CALL qr_indicated_point_get(qr_doc* doc, int32_t n, qr_indicated_point* out);

/* A layer group's (layer < 0) or a layer's state as the host passes it with REM #gn ("lg0 11",
 * "ly3 31"; 0 when the file names none) and its name; group and layer are 0..15. */
QR_API int QR_CALL qr_layer_state(qr_doc* doc, int32_t group, int32_t layer, int32_t* state);
QR_API const char* QR_CALL qr_layer_name(qr_doc* doc, int32_t group, int32_t layer);
/* Whether entities on group/layer are protected (the state's tens digit 2, 3, 6 or 7). */
QR_API int32_t QR_CALL qr_layer_protected(qr_doc* doc, int32_t group, int32_t layer);

/* ---- Entities ---------------------------------------------------------------------------- */

/* Entity kinds. QR_NONE is an entity deleted with qr_entity_delete. */
#define QR_NONE 0
#define QR_LINE 1
#define QR_CIRCLE 2
#define QR_ARC 3       /* an arc or an elliptic arc */
#define QR_TEXT 4
#define QR_POINT 5
#define QR_MARK 6
#define QR_DIMENSION 7
#define QR_BLOCK 8     /* a block insertion: read, never written back (the host cannot take one) */
#define QR_SOLID 9     /* a solid of 2, 3 or 4 points */
#define QR_SOLID_ARC 10 /* a circular solid ("sc", "se", "so", "sg") */

/* Text kinds: the line's keyword. */
#define QR_TEXT_CH 0
#define QR_TEXT_CV 1
#define QR_TEXT_CS 2
#define QR_TEXT_CR 3
#define QR_TEXT_CO 4
#define QR_TEXT_CP 5
#define QR_TEXT_CT 6
#define QR_TEXT_CK 7
#define QR_TEXT_CZ 8
#define QR_TEXT_C2 9

/* Attributes every entity carries. */
typedef struct qr_attr {
  int32_t group;      /* layer group 0..15 */
  int32_t layer;      /* layer 0..15 within the group */
  int32_t color;      /* colour number as the file writes it */
  int32_t line_type;  /* line-type number */
  int32_t width;      /* line width */
  int32_t flags;      /* bits 1, 2, 4, 8, 16 for "z1".."z5" */
  int32_t point_no;   /* the indicated point tied to the entity, 0 for none */
} qr_attr;

typedef struct qr_line {
  qr_attr attr;
  int32_t curve_no;   /* the polyline it belongs to, 0 for none */
  double x1, y1, x2, y2;
} qr_line;

typedef struct qr_circle {
  qr_attr attr;
  double cx, cy, r;
} qr_circle;

typedef struct qr_arc {
  qr_attr attr;
  double cx, cy, r;
  double start, end;  /* angles, degrees */
  double flatness;    /* ratio of the minor to the major axis (1 for a circular arc) */
  double tilt;        /* the major axis's angle, degrees */
} qr_arc;

typedef struct qr_point {
  qr_attr attr;
  double x, y;
} qr_point;

typedef struct qr_mark {
  qr_attr attr;
  double x, y, size, angle;
  int32_t code;
} qr_mark;

typedef struct qr_solid {
  qr_attr attr;
  int32_t points;     /* 2, 3 or 4 */
  int32_t color;      /* the solid's colour value */
  double x[4], y[4];
} qr_solid;

/* shape: 0 "sc", 1 "se", 2 "so", 3 "sg". close is the closing code of "sc"/"se", inner the inner
 * radius of "so"/"sg". */
typedef struct qr_solid_arc {
  qr_attr attr;
  int32_t shape;
  int32_t color;
  double cx, cy, r, flatness, tilt, start, sweep;
  int32_t close;
  double inner;
} qr_solid_arc;

typedef struct qr_block {
  qr_attr attr;
  double x, y;
} qr_block;

/* A text. Its string and font come from qr_text_string / qr_text_font. */
typedef struct qr_text {
  qr_attr attr;
  int32_t kind;       /* QR_TEXT_CH .. QR_TEXT_C2 */
  int32_t code;       /* base-point code 0..8 = 3*row + column: 0 lower left .. 8 upper right */
  int32_t style;      /* text style 1..10, 0 for a free size */
  double width, height, spacing; /* character width, height and gap, paper mm */
  double x, y;        /* insertion point: the point its code names */
  double dx, dy;      /* direction vector */
} qr_text;

/* A dimension: the measured line and its text. */
typedef struct qr_dimension {
  qr_attr attr;
  qr_line line;
  qr_text text;
} qr_dimension;

/* Number of entities, deleted ones (QR_NONE) included. */
QR_API int32_t QR_CALL qr_entity_count(qr_doc* doc);
/* Kind of entity i (QR_*); -1 for an index out of range. */
QR_API int QR_CALL qr_entity_kind(qr_doc* doc, int32_t i);
/* The kinds of entities first .. first + count - 1 into kinds[0] .. kinds[count - 1], one byte each
 * (QR_* values): a whole document's kinds in one call, where a binding would otherwise cross the
 * interface once for every entity. QR_RANGE, and nothing written, when the range does not lie in
 * 0 .. qr_entity_count. */
QR_API int QR_CALL qr_entity_kinds(qr_doc* doc, int32_t first, int32_t count, uint8_t* kinds);
/* The layer group and layer of entities first .. first + count - 1 as places[k] = group * 16 + layer,
 * one byte each, 0xFF for a deleted entity: a query by layer in one call. QR_RANGE, and nothing
 * written, when the range does not lie in 0 .. qr_entity_count. */
QR_API int QR_CALL qr_entity_layers(qr_doc* doc, int32_t first, int32_t count, uint8_t* places);

/* Copies entity i into *out; QR_MISUSE when entity i is of another kind. */
QR_API int QR_CALL qr_attr_get(qr_doc* doc, int32_t i, qr_attr* out);
QR_API int QR_CALL qr_line_get(qr_doc* doc, int32_t i, qr_line* out);
QR_API int QR_CALL qr_circle_get(qr_doc* doc, int32_t i, qr_circle* out);
QR_API int QR_CALL qr_arc_get(qr_doc* doc, int32_t i, qr_arc* out);
QR_API int QR_CALL qr_point_get(qr_doc* doc, int32_t i, qr_point* out);
QR_API int QR_CALL qr_mark_get(qr_doc* doc, int32_t i, qr_mark* out);
QR_API int QR_CALL qr_solid_get(qr_doc* doc, int32_t i, qr_solid* out);
QR_API int QR_CALL qr_solid_arc_get(qr_doc* doc, int32_t i, qr_solid_arc* out);
QR_API int QR_CALL qr_block_get(qr_doc* doc, int32_t i, qr_block* out);
QR_API int QR_CALL qr_text_get(qr_doc* doc, int32_t i, qr_text* out);
QR_API int QR_CALL qr_dimension_get(qr_doc* doc, int32_t i, qr_dimension* out);

/* The string of text or dimension i, its font name (as the file writes it, e.g. "<ＭＳ ゴシック>"),
 * and a block's name, UTF-8; NULL on failure. */
QR_API const char* QR_CALL qr_text_string(qr_doc* doc, int32_t i);
QR_API const char* QR_CALL qr_text_font(qr_doc* doc, int32_t i);
QR_API const char* QR_CALL qr_block_name(qr_doc* doc, int32_t i);
/* The string of text or dimension i as the bytes qr_write_* writes for it (CP932 or UTF-8, as the
 * document is written); *size gets their number. QR_ENCODING when CP932 cannot hold it. */
QR_API int QR_CALL qr_text_bytes(qr_doc* doc, int32_t i, const char** bytes, size_t* size);

/* Replace entity i's fields with *in (its kind must match). Replacing a text changes neither its
 * string nor its font (qr_text_set_string, qr_text_set_font). QR_INVALID, and nothing changed, for a
 * number that is infinite or NaN. */
QR_API int QR_CALL qr_attr_set(qr_doc* doc, int32_t i, const qr_attr* in);
QR_API int QR_CALL qr_line_set(qr_doc* doc, int32_t i, const qr_line* in);
QR_API int QR_CALL qr_circle_set(qr_doc* doc, int32_t i, const qr_circle* in);
QR_API int QR_CALL qr_arc_set(qr_doc* doc, int32_t i, const qr_arc* in);
QR_API int QR_CALL qr_point_set(qr_doc* doc, int32_t i, const qr_point* in);
QR_API int QR_CALL qr_mark_set(qr_doc* doc, int32_t i, const qr_mark* in);
QR_API int QR_CALL qr_text_set(qr_doc* doc, int32_t i, const qr_text* in);
QR_API int QR_CALL qr_text_set_string(qr_doc* doc, int32_t i, const char* utf8);
QR_API int QR_CALL qr_text_set_font(qr_doc* doc, int32_t i, const char* utf8);
/* Leaves entity i out of what is written (its kind becomes QR_NONE; indexes do not move). */
QR_API int QR_CALL qr_entity_delete(qr_doc* doc, int32_t i);
/* Whether entity i lies on a protected layer group or layer (it is not written back). */
QR_API int32_t QR_CALL qr_entity_protected(qr_doc* doc, int32_t i);
/* Moves entity i of any kind by (dx, dy), in its coordinates' unit: every point it has (a line's
 * ends, a dimension's line ends and its text's point, a solid's corners, a text's insertion point,
 * the centre of a circle, an arc or a circular solid). Nothing changes, and the result is QR_MISUSE
 * for a block insertion (never written back) or a deleted entity, QR_PROTECTED for an entity on a
 * protected layer group or layer, QR_INVALID when a number is or would become infinite or NaN. */
QR_API int QR_CALL qr_entity_move(qr_doc* doc, int32_t i, double dx, double dy);

/* ---- The text box and base points ---------------------------------------------------------- */

/* Where a text's length comes from. */
#define QR_SPAN_MODEL 0      /* the host's count: with width w and gap g, each character counting
                                u = 1 (full-width) or 1/2 (half-width), the sum of u * (w + g) less
                                u * g of the last one, times the group's scale */
#define QR_SPAN_HOST 1       /* for a file the host wrote: its direction vector's length where that
                                differs from the model beyond rounding */

/* The corners of text i's box (a text or a dimension's text) in its coordinates' unit: the point
 * code 0 names, then codes 2, 8 and 6 (counter-clockwise for an unmirrored text), as x0, y0, x1,
 * y1, ... The box takes the layer group's scale from "hs", and none with "bz". */
QR_API int QR_CALL qr_text_box(qr_doc* doc, int32_t i, int rule, double corners[8]);
/* Gives text i the base-point code 0..8 and moves its insertion point so its characters stay where
 * they were. QR_PROTECTED (nothing changed) for a text on a protected group or layer. */
QR_API int QR_CALL qr_text_set_base_point(qr_doc* doc, int32_t i, int32_t code, int rule);

/* Flip types of qr_flip_all. */
#define QR_FLIP_LR 0
#define QR_FLIP_UD 1
#define QR_FLIP_BOTH 2
/* Mirrors every text's base point (left-right, up-down or both), as quorrin-flip --type does;
 * texts on protected layers are left alone. *changed (may be NULL) gets the number changed. */
QR_API int QR_CALL qr_flip_all(qr_doc* doc, int flip_type, int rule, int32_t* changed);
/* Gives every text base-point code 0..8, as quorrin-flip --set does. */
QR_API int QR_CALL qr_set_all(qr_doc* doc, int32_t code, int rule, int32_t* changed);
/* Texts with a negative width or height (drawn mirrored), not on a protected layer: the host cannot
 * take them back from a transform. */
QR_API int32_t QR_CALL qr_mirrored_count(qr_doc* doc);

/* ---- Adding entities ------------------------------------------------------------------------- */

/* Append an entity with the fields of *in; *index (may be NULL) gets its number. QR_INVALID, and
 * nothing added, for what the host would not draw (coinciding end points, zero radius, zero
 * direction, blank text) and for a number that is infinite or NaN. A text takes kind, code, style, sizes, point and direction from *in; font
 * NULL gives the host's default font. */
QR_API int QR_CALL qr_add_line(qr_doc* doc, const qr_line* in, int32_t* index);
QR_API int QR_CALL qr_add_circle(qr_doc* doc, const qr_circle* in, int32_t* index);
QR_API int QR_CALL qr_add_arc(qr_doc* doc, const qr_arc* in, int32_t* index);
QR_API int QR_CALL qr_add_point(qr_doc* doc, const qr_point* in, int32_t* index);
QR_API int QR_CALL qr_add_mark(qr_doc* doc, const qr_mark* in, int32_t* index);
QR_API int QR_CALL qr_add_solid(qr_doc* doc, const qr_solid* in, int32_t* index);
QR_API int QR_CALL qr_add_text(qr_doc* doc, const qr_text* in, const char* font, const char* string,
                               int32_t* index);

/* ---- Writing back ---------------------------------------------------------------------------- */

/* Flags of qr_write_file and qr_write_buffer. */
#define QR_WRITE_DEFAULT 0
#define QR_WRITE_UTF8 1        /* UTF-8 with its mark whatever the file came in */
#define QR_WRITE_ANSI 2        /* the ANSI code page (CP932) whatever the file came in */
#define QR_WRITE_UTF8_NOBOM 4  /* UTF-8 without a mark whatever the file came in;
                                  of several encoding flags QR_WRITE_UTF8 wins, then this one */

/* A notice the host shows at the drawing's upper left after the transform ("h#" + text, the last
 * line written); NULL or "" removes it. */
QR_API int QR_CALL qr_set_notice(qr_doc* doc, const char* utf8);
/* Replaces the file at path atomically with what the host reads back: "hd" (delete the selection)
 * and every entity not deleted and not on a protected layer with its attribute lines, then the
 * notice; the bytes quorrin-flip writes for the same document. In the encoding the file came in:
 * UTF-8 stays UTF-8, with its mark exactly when the file had one; anything else is written in
 * CP932, CR LF after each line. On
 * failure the file is as it was. QR_ENCODING, with the output line in qr_errline, when a character
 * has no CP932 form. */
QR_API int QR_CALL qr_write_file(qr_doc* doc, const char* path, int flags);
/* The same bytes into memory owned by the handle (valid until the next change or write). */
QR_API int QR_CALL qr_write_buffer(qr_doc* doc, int flags, const char** data, size_t* size);

/* Replaces the file at path with the single line "he" + message: the host shows the message as an
 * error and leaves the drawing as it was. encoding is QR_ENC_UTF8 (with its mark), QR_ENC_UTF8_NOBOM
 * or QR_ENC_ANSI (a character CP932 cannot hold becomes "?"). Needs no document. */
QR_API int QR_CALL qr_write_error(const char* path, const char* utf8, int encoding);
/* Replaces the file at path with "hq": the host leaves the drawing as it was, without a message. */
QR_API int QR_CALL qr_write_quit(const char* path);

#ifdef __cplusplus
}
#endif

#endif /* QUORRIN_QUORRIN_H */
