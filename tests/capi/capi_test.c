/* The C interface from C: every function of quorrin.h is called at least once. Built natively for
 * ctest and with mingw-w64 against quorrin.dll for the Wine suite, so the same checks run on both.
 *
 *   capi_test GOLDEN_DIR WORK_DIR
 *
 * GOLDEN_DIR is tests/golden (inputs and quorrin-flip's expected outputs); WORK_DIR a writable folder.
 * Prints one line per failed check and "capi_test: N checks, 0 failed" at the end; exits 1 on failure. */
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quorrin/quorrin.h"

/* The structures' layout is part of the interface: Python's ctypes (python/quorrin/_native.py) and
 * any other binding lay them out with the platform's C rules, which give doubles 8-byte alignment on
 * every target we build (Linux x86-64, 32-bit and 64-bit Windows). */
_Static_assert(offsetof(qr_circle, cx) == 32, "qr_circle");
_Static_assert(offsetof(qr_mark, code) == 64 && sizeof(qr_mark) == 72, "qr_mark");
_Static_assert(offsetof(qr_text, width) == 40 && sizeof(qr_text) == 96, "qr_text");
_Static_assert(offsetof(qr_solid, x) == 40 && sizeof(qr_solid) == 104, "qr_solid");
_Static_assert(offsetof(qr_dimension, text) == 96 && sizeof(qr_dimension) == 192, "qr_dimension");
_Static_assert(offsetof(qr_header, axis_angle) == 8 && sizeof(qr_header) == 224, "qr_header");

static int g_checks = 0;
static int g_failed = 0;
static const char* g_golden = ".";
static const char* g_work = ".";

#define CHECK(cond, ...)                                     \
  do {                                                       \
    ++g_checks;                                              \
    if (!(cond)) {                                           \
      ++g_failed;                                            \
      printf("FAIL %s:%d: %s: ", __FILE__, __LINE__, #cond); \
      printf(__VA_ARGS__);                                   \
      printf("\n");                                          \
    }                                                        \
  } while (0)

static char* Path(const char* dir, const char* name) {
  static char buf[4][1024];
  static int k = 0;
  k = (k + 1) % 4;
  snprintf(buf[k], sizeof buf[k], "%s/%s", dir, name);
  return buf[k];
}

/* Reads a whole file; NULL when it is missing. */
static char* Slurp(const char* path, size_t* size) {
  FILE* f = fopen(path, "rb");
  if (f == NULL) return NULL;
  size_t cap = 1 << 16, n = 0;
  char* data = (char*)malloc(cap);
  size_t got;
  while ((got = fread(data + n, 1, cap - n, f)) > 0) {
    n += got;
    if (n == cap) data = (char*)realloc(data, cap *= 2);
  }
  fclose(f);
  *size = n;
  return data;
}

static int SameBytes(const char* a, size_t an, const char* b, size_t bn) {
  return an == bn && (an == 0 || memcmp(a, b, an) == 0);
}

/* needle occurs in the size bytes at data (which need not end in a NUL). */
static int Contains(const char* data, size_t size, const char* needle) {
  const size_t n = strlen(needle);
  for (size_t i = 0; data != NULL && i + n <= size; ++i)
    if (memcmp(data + i, needle, n) == 0) return 1;
  return 0;
}

static int SameDouble(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

static int SameAttr(const qr_attr* a, const qr_attr* b) {
  return a->group == b->group && a->layer == b->layer && a->color == b->color && a->line_type == b->line_type &&
         a->width == b->width && a->flags == b->flags;
}

static int g_styles_from_header;

static int SameText(const qr_text* a, const qr_text* b) {
  int sizes = (g_styles_from_header && a->style != 0) ||
              (SameDouble(a->width, b->width) && SameDouble(a->height, b->height) &&
               SameDouble(a->spacing, b->spacing) && a->attr.color == b->attr.color);
  qr_attr aa = a->attr, ba = b->attr;
  aa.color = ba.color = 0;
  return sizes && SameAttr(&aa, &ba) && a->kind == b->kind && a->code == b->code && a->style == b->style &&
         SameDouble(a->x, b->x) && SameDouble(a->y, b->y) && SameDouble(a->dx, b->dx) && SameDouble(a->dy, b->dy);
}

static int SameLine(const qr_line* a, const qr_line* b) {
  return SameAttr(&a->attr, &b->attr) && SameDouble(a->x1, b->x1) && SameDouble(a->y1, b->y1) &&
         SameDouble(a->x2, b->x2) && SameDouble(a->y2, b->y2);
}

/* Entity i of a and j of b are the same, field for field, numbers bit for bit. */
static int SameEntity(qr_doc* a, int32_t i, qr_doc* b, int32_t j) {
  int kind = qr_entity_kind(a, i);
  if (kind != qr_entity_kind(b, j)) return 0;
  switch (kind) {
    case QR_LINE: {
      qr_line x, y;
      return qr_line_get(a, i, &x) == QR_OK && qr_line_get(b, j, &y) == QR_OK && SameLine(&x, &y);
    }
    case QR_CIRCLE: {
      qr_circle x, y;
      qr_circle_get(a, i, &x), qr_circle_get(b, j, &y);
      return SameAttr(&x.attr, &y.attr) && SameDouble(x.cx, y.cx) && SameDouble(x.cy, y.cy) && SameDouble(x.r, y.r);
    }
    case QR_ARC: {
      qr_arc x, y;
      qr_arc_get(a, i, &x), qr_arc_get(b, j, &y);
      return SameAttr(&x.attr, &y.attr) && SameDouble(x.cx, y.cx) && SameDouble(x.cy, y.cy) && SameDouble(x.r, y.r) &&
             SameDouble(x.start, y.start) && SameDouble(x.end, y.end) && SameDouble(x.flatness, y.flatness) &&
             SameDouble(x.tilt, y.tilt);
    }
    case QR_POINT: {
      qr_point x, y;
      qr_point_get(a, i, &x), qr_point_get(b, j, &y);
      return SameAttr(&x.attr, &y.attr) && SameDouble(x.x, y.x) && SameDouble(x.y, y.y);
    }
    case QR_MARK: {
      qr_mark x, y;
      qr_mark_get(a, i, &x), qr_mark_get(b, j, &y);
      return SameAttr(&x.attr, &y.attr) && SameDouble(x.x, y.x) && SameDouble(x.y, y.y) &&
             SameDouble(x.size, y.size) && SameDouble(x.angle, y.angle) && x.code == y.code;
    }
    case QR_SOLID: {
      qr_solid x, y;
      qr_solid_get(a, i, &x), qr_solid_get(b, j, &y);
      int same = SameAttr(&x.attr, &y.attr) && x.points == y.points && x.color == y.color;
      for (int k = 0; k < 4; ++k) same = same && SameDouble(x.x[k], y.x[k]) && SameDouble(x.y[k], y.y[k]);
      return same;
    }
    case QR_SOLID_ARC: {
      qr_solid_arc x, y;
      qr_solid_arc_get(a, i, &x), qr_solid_arc_get(b, j, &y);
      return SameAttr(&x.attr, &y.attr) && x.shape == y.shape && x.color == y.color && SameDouble(x.cx, y.cx) &&
             SameDouble(x.cy, y.cy) && SameDouble(x.r, y.r) && SameDouble(x.flatness, y.flatness) &&
             SameDouble(x.tilt, y.tilt) && SameDouble(x.start, y.start) && SameDouble(x.sweep, y.sweep) &&
             x.close == y.close && SameDouble(x.inner, y.inner);
    }
    case QR_TEXT: {
      qr_text x, y;
      qr_text_get(a, i, &x), qr_text_get(b, j, &y);
      return SameText(&x, &y) && strcmp(qr_text_string(a, i), qr_text_string(b, j)) == 0 &&
             strcmp(qr_text_font(a, i), qr_text_font(b, j)) == 0;
    }
    case QR_DIMENSION: {
      qr_dimension x, y;
      qr_dimension_get(a, i, &x), qr_dimension_get(b, j, &y);
      return SameAttr(&x.attr, &y.attr) && SameLine(&x.line, &y.line) && SameText(&x.text, &y.text) &&
             strcmp(qr_text_string(a, i), qr_text_string(b, j)) == 0;
    }
    default:
      return 1;
  }
}

/* Every golden input, flipped through the interface, gives quorrin-flip's expected bytes, through a
 * buffer and through a file. */
static void FlipsLikeTheCommandLine(void) {
  static const char* names[] = {"worked_example", "rotated_90", "fullwidth", "text_kinds", "all_kinds",
                                "attribute_runs", "dimensions", "degenerate", "empty",     "line_breaks",
                                "host_bz",        "mirrored",   "enc_utf8",  "enc_cp932", "enc_utf16le",
                                "enc_utf16be",    "enc_utf8_nobom", "cp932_windows_bytes"};
  static const char* types[] = {"lr", "ud", "both"};
  for (size_t n = 0; n < sizeof names / sizeof *names; ++n) {
    for (int t = 0; t < 3; ++t) {
      char name[256];
      size_t expected_size = 0;
      /* enc_utf16* come back in CP932: their expected files are enc_cp932's. */
      const char* expect_as = strncmp(names[n], "enc_utf16", 9) == 0 ? "enc_cp932" : names[n];
      snprintf(name, sizeof name, "%s.%s.out", expect_as, types[t]);
      char* expected = Slurp(Path(g_golden, name), &expected_size);
      if (expected == NULL) {
        snprintf(name, sizeof name, "%s.out", expect_as);
        expected = Slurp(Path(g_golden, name), &expected_size);
      }
      CHECK(expected != NULL, "no expected file for %s", names[n]);
      if (expected == NULL) continue;
      snprintf(name, sizeof name, "%s.txt", names[n]);
      qr_doc* doc = NULL;
      int rc = qr_open_file(Path(g_golden, name), &doc);
      CHECK(rc == QR_OK, "%s: %s", name, qr_errmsg(doc));
      int32_t changed = -1;
      CHECK(qr_flip_all(doc, t, QR_SPAN_MODEL, &changed) == QR_OK && changed >= 0, "%s", qr_errmsg(doc));
      const char* out = NULL;
      size_t size = 0;
      rc = qr_write_buffer(doc, QR_WRITE_DEFAULT, &out, &size);
      CHECK(rc == QR_OK && SameBytes(out, size, expected, expected_size), "%s %s: bytes differ (rc %d, %u vs %u)",
            names[n], types[t], rc, (unsigned)size, (unsigned)expected_size);
      char* target = Path(g_work, "flip.out");
      CHECK(qr_write_file(doc, target, QR_WRITE_DEFAULT) == QR_OK, "%s", qr_errmsg(doc));
      size_t file_size = 0;
      char* file = Slurp(target, &file_size);
      CHECK(file != NULL && SameBytes(file, file_size, expected, expected_size), "%s %s: file differs", names[n],
            types[t]);
      free(file);
      free(expected);
      qr_close(doc);
    }
  }
}

/* A text of a numbered style (cn1..cn10) takes its sizes and colour from the header's styles, which
 * the host holds and a transform does not write back: the first round compares it without them. */

/* Read, write without edits, read again: the same entities, bit for bit, in the same order, except
 * what the writer never hands back (block insertions, entities the host would not draw); a second
 * round gives the same bytes. Inputs as the host writes them (numbers of at most 15 significant
 * digits) come back exactly from the first round; every input from the second. */
static void RoundTripIsExact(void) {
  /* The first four are written in another form than they were read: a 17-digit number, "z4" with
   * "z5", a blank dimension text that becomes its length, entities the host would not draw. */
  static const char* names[] = {"all_kinds.txt", "attribute_runs.txt", "dimensions.txt", "degenerate.txt",
                                "host_bz.txt",   "mirrored.txt",       "text_kinds.txt", "enc_utf16be.txt",
                                "fullwidth.txt", "rotated_90.txt",     "line_breaks.txt"};
  const size_t kRewritten = 4;
  for (size_t n = 0; n < sizeof names / sizeof *names; ++n) {
    qr_doc* docs[3] = {NULL, NULL, NULL};
    char* outs[3] = {NULL, NULL, NULL};
    size_t sizes[3] = {0, 0, 0};
    CHECK(qr_open_file(Path(g_golden, names[n]), &docs[0]) == QR_OK, "%s", qr_errmsg(docs[0]));
    for (int r = 0; r < 3; ++r) {
      const char* out = NULL;
      CHECK(qr_write_buffer(docs[r], QR_WRITE_UTF8, &out, &sizes[r]) == QR_OK, "%s", qr_errmsg(docs[r]));
      outs[r] = (char*)malloc(sizes[r] + 1);
      memcpy(outs[r], out, sizes[r]);
      if (r < 2) CHECK(qr_open_buffer(outs[r], sizes[r], &docs[r + 1]) == QR_OK, "%s", qr_errmsg(docs[r + 1]));
    }
    CHECK(qr_encoding(docs[1]) == QR_ENC_UTF8, "%d", qr_encoding(docs[1]));
    CHECK(SameBytes(outs[1], sizes[1], outs[2], sizes[2]) && SameBytes(outs[0], sizes[0], outs[1], sizes[1]),
          "%s: a second round writes other bytes", names[n]);
    for (int first = n < kRewritten ? 1 : 0; first < 2; ++first) {
      qr_doc* a = docs[first];
      qr_doc* b = docs[first + 1];
      int32_t j = 0;
      int same = 1;
      g_styles_from_header = first == 0;
      for (int32_t i = 0; i < qr_entity_count(a); ++i) {
        if (qr_entity_kind(a, i) == QR_BLOCK) continue;
        if (j < qr_entity_count(b) && SameEntity(a, i, b, j)) {
          ++j;
        } else if (j < qr_entity_count(b) && qr_entity_kind(a, i) == qr_entity_kind(b, j)) {
          same = 0; /* the writer drops degenerate entities; a kept one that differs is a fault */
          printf("  %s: entity %d differs from %d of the next reading\n", names[n], (int)i, (int)j);
        }
      }
      CHECK(same && j == qr_entity_count(b), "%s round %d: %d of %d entities matched", names[n], first, (int)j,
            (int)qr_entity_count(b));
    }
    g_styles_from_header = 0;
    for (int r = 0; r < 3; ++r) {
      free(outs[r]);
      qr_close(docs[r]);
    }
  }
}

/* Moving a text's base point keeps its box; the new insertion point is the corner its code names. */
static void BasePointKeepsTheBox(void) {
  static const char* names[] = {"host_bz.txt", "rotated_90.txt", "mirrored.txt", "set_targets.txt", "fullwidth.txt"};
  static const int corner_of_code[9] = {0, -1, 1, -1, -1, -1, 3, -1, 2};
  for (size_t n = 0; n < sizeof names / sizeof *names; ++n) {
    qr_doc* doc = NULL;
    CHECK(qr_open_file(Path(g_golden, names[n]), &doc) == QR_OK, "%s", qr_errmsg(doc));
    for (int32_t i = 0; i < qr_entity_count(doc); ++i) {
      if (qr_entity_kind(doc, i) != QR_TEXT) continue;
      for (int rule = QR_SPAN_MODEL; rule <= QR_SPAN_HOST; ++rule) {
        double before[8], after[8];
        CHECK(qr_text_box(doc, i, rule, before) == QR_OK, "%s", qr_errmsg(doc));
        for (int32_t code = 0; code < 9; ++code) {
          qr_text t;
          CHECK(qr_text_set_base_point(doc, i, code, rule) == QR_OK, "%s", qr_errmsg(doc));
          qr_text_get(doc, i, &t);
          CHECK(qr_text_box(doc, i, rule, after) == QR_OK, "%s", qr_errmsg(doc));
          double scale = fabs(before[0]) + fabs(before[1]) + fabs(before[4]) + fabs(before[5]) + 1;
          for (int k = 0; k < 8; ++k)
            CHECK(fabs(after[k] - before[k]) <= 1e-9 * scale, "%s text %d code %d corner value %d: %.17g vs %.17g",
                  names[n], (int)i, (int)code, k, after[k], before[k]);
          CHECK(t.code == code, "%d", t.code);
          if (corner_of_code[code] >= 0) {
            int c = corner_of_code[code];
            CHECK(fabs(t.x - before[2 * c]) <= 1e-9 * scale && fabs(t.y - before[2 * c + 1]) <= 1e-9 * scale,
                  "%s text %d code %d: point (%.17g, %.17g) is not corner %d", names[n], (int)i, (int)code, t.x, t.y, c);
          }
        }
      }
    }
    qr_close(doc);
  }
}

static const char kProtected[] =
    "hq\r\nhs 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100\r\n"
    "lg0 21\r\nlg1 11\r\nly0 11\r\nly3 31\r\n"
    "lg0\r\nly0\r\ncn0 4 5 1 1\r\ncc0\r\nch 10 20 1 0 \"ABC\r\n"
    "lg1\r\nly0\r\ncc0\r\nch 10 20 1 0 \"ABC\r\n"
    "ly3\r\n0 0 10 0\r\n";

/* Texts on a protected group or layer keep their place and are not written back. */
static void ProtectedLayersAreLeftAlone(void) {
  qr_doc* doc = NULL;
  CHECK(qr_open_buffer(kProtected, sizeof kProtected - 1, &doc) == QR_OK, "%s", qr_errmsg(doc));
  CHECK(qr_entity_count(doc) == 3, "%d", (int)qr_entity_count(doc));
  CHECK(qr_entity_protected(doc, 0) == 1 && qr_entity_protected(doc, 1) == 0 && qr_entity_protected(doc, 2) == 1,
        "%d %d %d", (int)qr_entity_protected(doc, 0), (int)qr_entity_protected(doc, 1),
        (int)qr_entity_protected(doc, 2));
  CHECK(qr_layer_protected(doc, 0, 5) == 1 && qr_layer_protected(doc, 1, 3) == 1 && qr_layer_protected(doc, 1, 0) == 0,
        "layer states");
  int32_t state = -1;
  CHECK(qr_layer_state(doc, 0, -1, &state) == QR_OK && state == 21, "%d", (int)state);
  CHECK(qr_layer_state(doc, 1, 3, &state) == QR_OK && state == 31, "%d", (int)state);
  CHECK(qr_text_set_base_point(doc, 0, 8, QR_SPAN_MODEL) == QR_PROTECTED && qr_errcode(doc) == QR_PROTECTED,
        "%s", qr_errmsg(doc));
  int32_t changed = -1;
  CHECK(qr_set_all(doc, 2, QR_SPAN_MODEL, &changed) == QR_OK && changed == 1, "changed %d", (int)changed);
  const char* out = NULL;
  size_t size = 0;
  CHECK(qr_write_buffer(doc, QR_WRITE_DEFAULT, &out, &size) == QR_OK, "%s", qr_errmsg(doc));
  static const char expected[] =
      "hd\r\nlg1\r\nly0\r\ncn0 4 5 1 1\r\ncc2\r\n"
      "cn\"$<\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e>\r\nch 710 20 1 0 \"ABC\r\nlg0\r\nly0\r\n";
  CHECK(SameBytes(out, size, expected, sizeof expected - 1), "got <%.*s>", (int)size, out);
  /* The write left the document as it was: the protected entities are still there. */
  CHECK(qr_entity_kind(doc, 0) == QR_TEXT && qr_entity_kind(doc, 2) == QR_LINE, "kinds after write");
  qr_close(doc);
}

/* A new document: every kind of entity added, written as the host reads it, with the notice last. */
static void AddedEntitiesAreWritten(void) {
  qr_doc* doc = NULL;
  CHECK(qr_new(&doc) == QR_OK, "%s", qr_errmsg(doc));
  qr_attr at = {1, 2, 3, 1, 0, 0, 0};
  int32_t index = -1;
  qr_line line = {at, 0, 0, 0, 10, 0};
  CHECK(qr_add_line(doc, &line, &index) == QR_OK && index == 0, "%s", qr_errmsg(doc));
  qr_circle circle = {at, 5, 5, 2};
  CHECK(qr_add_circle(doc, &circle, &index) == QR_OK && index == 1, "%s", qr_errmsg(doc));
  qr_arc arc = {at, 5, 5, 2, 0, 90, 1, 0};
  CHECK(qr_add_arc(doc, &arc, &index) == QR_OK && index == 2, "%s", qr_errmsg(doc));
  qr_point point = {at, 1, 2};
  CHECK(qr_add_point(doc, &point, &index) == QR_OK && index == 3, "%s", qr_errmsg(doc));
  qr_mark mark = {at, 3, 4, 1.5, 45, 2};
  CHECK(qr_add_mark(doc, &mark, &index) == QR_OK && index == 4, "%s", qr_errmsg(doc));
  qr_solid solid = {at, 3, 0, {0, 1, 1, 0}, {0, 0, 1, 0}};
  CHECK(qr_add_solid(doc, &solid, &index) == QR_OK && index == 5, "%s", qr_errmsg(doc));
  qr_text text = {at, QR_TEXT_CH, 2, 0, 4, 5, 1, 17, 20, 1, 0};
  CHECK(qr_add_text(doc, &text, NULL, "ABC", &index) == QR_OK && index == 6, "%s", qr_errmsg(doc));
  CHECK(strcmp(qr_text_font(doc, 6), "<\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF>") == 0,
        "font %s", qr_text_font(doc, 6));
  /* What the host would not draw is refused and nothing is added. */
  qr_line dot = {at, 0, 1, 1, 1, 1};
  CHECK(qr_add_line(doc, &dot, &index) == QR_INVALID && qr_entity_count(doc) == 7, "%s", qr_errmsg(doc));
  qr_text blank = text;
  CHECK(qr_add_text(doc, &blank, NULL, "  ", NULL) == QR_INVALID, "%s", qr_errmsg(doc));
  qr_line infinite = {at, 0, 0, 0, 1.0 / 0.0, 0};
  CHECK(qr_add_line(doc, &infinite, NULL) == QR_INVALID && qr_line_set(doc, 0, &infinite) == QR_INVALID, "%s",
        qr_errmsg(doc));
  solid.points = 5;
  CHECK(qr_add_solid(doc, &solid, NULL) == QR_RANGE, "%s", qr_errmsg(doc));
  CHECK(qr_set_notice(doc, "\xE5\xAE\x8C\xE4\xBA\x86 done") == QR_OK, "%s", qr_errmsg(doc));  /* 完了 */
  const char* out = NULL;
  size_t size = 0;
  CHECK(qr_write_buffer(doc, QR_WRITE_DEFAULT, &out, &size) == QR_OK, "%s", qr_errmsg(doc));
  static const char expected[] =
      "hd\r\nlg1\r\nly2\r\nlc3\r\nlt1\r\n0 0 10 0\r\nci 5 5 2\r\nci 5 5 2 0 90 1 0\r\npn3\r\npt 1 2\r\n"
      "pt 3 4 1.5 45 2\r\nsl 0 0 1 0 1 1\r\ncn0 4 5 1 3\r\ncc2\r\n"
      "cn\"$<\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e>\r\nch 17 20 1 0 \"ABC\r\nlg0\r\nly0\r\n"
      "h#\x8a\xae\x97\xb9 done\r\n";
  CHECK(SameBytes(out, size, expected, sizeof expected - 1), "got <%.*s>", (int)size, out);
  /* Edits: a text's fields, string and font; a line's end; a deletion. */
  qr_text t;
  CHECK(qr_text_get(doc, 6, &t) == QR_OK, "%s", qr_errmsg(doc));
  t.kind = QR_TEXT_C2;
  CHECK(qr_text_set(doc, 6, &t) == QR_OK, "%s", qr_errmsg(doc));
  CHECK(qr_text_set_string(doc, 6, "XY") == QR_OK && strcmp(qr_text_string(doc, 6), "XY") == 0, "%s", qr_errmsg(doc));
  CHECK(qr_text_set_font(doc, 6, "<Arial>") == QR_OK && strcmp(qr_text_font(doc, 6), "<Arial>") == 0, "%s",
        qr_errmsg(doc));
  line.x2 = 20;
  CHECK(qr_line_set(doc, 0, &line) == QR_OK, "%s", qr_errmsg(doc));
  circle.r = 3;
  CHECK(qr_circle_set(doc, 1, &circle) == QR_OK, "%s", qr_errmsg(doc));
  arc.end = 180;
  CHECK(qr_arc_set(doc, 2, &arc) == QR_OK, "%s", qr_errmsg(doc));
  point.x = 9;
  CHECK(qr_point_set(doc, 3, &point) == QR_OK, "%s", qr_errmsg(doc));
  mark.code = 3;
  CHECK(qr_mark_set(doc, 4, &mark) == QR_OK, "%s", qr_errmsg(doc));
  CHECK(qr_entity_delete(doc, 5) == QR_OK && qr_entity_kind(doc, 5) == QR_NONE, "%s", qr_errmsg(doc));
  qr_attr moved = at;
  moved.layer = 7;
  CHECK(qr_attr_set(doc, 0, &moved) == QR_OK, "%s", qr_errmsg(doc));
  CHECK(qr_set_notice(doc, NULL) == QR_OK, "%s", qr_errmsg(doc));
  CHECK(qr_write_buffer(doc, QR_WRITE_UTF8, &out, &size) == QR_OK, "%s", qr_errmsg(doc));
  static const char edited[] =
      "\xEF\xBB\xBFhd\r\nlg1\r\nly7\r\nlc3\r\nlt1\r\n0 0 20 0\r\nly2\r\nci 5 5 3\r\nci 5 5 2 0 180 1 0\r\npn3\r\n"
      "pt 9 2\r\npt 3 4 1.5 45 3\r\ncn0 4 5 1 3\r\ncc2\r\ncn\"$<Arial>\r\nc2 17 20 1 0 \"XY\r\nlg0\r\nly0\r\n";
  CHECK(SameBytes(out, size, edited, sizeof edited - 1), "got <%.*s>", (int)size, out);
  qr_close(doc);
}

/* The header, the text styles, indicated points, names and the text's bytes in the file's encoding. */
static void HeaderAndTables(void) {
  qr_doc* doc = NULL;
  CHECK(qr_open_file(Path(g_golden, "host_bz.txt"), &doc) == QR_OK, "%s", qr_errmsg(doc));
  qr_header h;
  CHECK(qr_header_get(doc, &h) == QR_OK, "%s", qr_errmsg(doc));
  CHECK(h.bz == 1 && h.utf8 == 0 && h.scales[0] == 200 && h.scales[15] == 1 && h.axis_angle == 0, "header");
  CHECK(h.area[0] == -368.297616613204 && h.area[3] == 347.901944046003, "area %.17g", h.area[0]);
  CHECK(qr_encoding(doc) == QR_ENC_ANSI, "%d", qr_encoding(doc));
  qr_text_style s;
  CHECK(qr_text_style_get(doc, 2, &s) == QR_OK && s.width == 2.5 && s.height == 2.5 && s.spacing == 0 && s.color == 1,
        "style 2");
  CHECK(qr_text_style_get(doc, 10, &s) == QR_OK && s.width == 10 && s.spacing == 1 && s.color == 5, "style 10");
  CHECK(qr_text_style_get(doc, 11, &s) == QR_RANGE && qr_errcode(doc) == QR_RANGE, "style 11");
  qr_indicated_point p;
  CHECK(qr_indicated_point_get(doc, 1, &p) == QR_OK && p.given == 0, "point 1");
  CHECK(qr_indicated_point_get(doc, 100, &p) == QR_RANGE, "point 100");
  CHECK(qr_drawing_file(doc) != NULL, "file");
  CHECK(qr_layer_name(doc, 0, 8) != NULL && qr_layer_name(doc, 16, 0) == NULL, "names");
  int32_t first_text = -1;
  for (int32_t i = 0; i < qr_entity_count(doc) && first_text < 0; ++i)
    if (qr_entity_kind(doc, i) == QR_TEXT) first_text = i;
  CHECK(first_text >= 0 && strcmp(qr_text_string(doc, first_text), "RT-\xE5\x85\xA8\xE8\xA7\x92") == 0, "string %s",
        qr_text_string(doc, first_text));
  const char* bytes = NULL;
  size_t size = 0;
  CHECK(qr_text_bytes(doc, first_text, &bytes, &size) == QR_OK && SameBytes(bytes, size, "RT-\x91\x53\x8a\x70", 7),
        "CP932 bytes");
  qr_attr at;
  CHECK(qr_attr_get(doc, first_text, &at) == QR_OK && at.group == 0 && at.layer == 8, "attr %d %d", at.group, at.layer);
  CHECK(qr_mirrored_count(doc) == 0, "mirrored");
  qr_close(doc);

  CHECK(qr_open_file(Path(g_golden, "mirrored.txt"), &doc) == QR_OK && qr_mirrored_count(doc) == 3, "mirrored %d",
        (int)qr_mirrored_count(doc));
  qr_close(doc);

  /* every entity kind of all_kinds.txt, the block's name included */
  CHECK(qr_open_file(Path(g_golden, "all_kinds.txt"), &doc) == QR_OK, "%s", qr_errmsg(doc));
  int seen[11] = {0};
  for (int32_t i = 0; i < qr_entity_count(doc); ++i) {
    int kind = qr_entity_kind(doc, i);
    if (kind >= 0 && kind <= 10) seen[kind]++;
    if (kind == QR_BLOCK) {
      qr_block b;
      CHECK(qr_block_get(doc, i, &b) == QR_OK && strcmp(qr_block_name(doc, i), "blk") == 0, "block %s",
            qr_block_name(doc, i));
    }
    if (kind == QR_DIMENSION) {
      qr_dimension d;
      CHECK(qr_dimension_get(doc, i, &d) == QR_OK && d.line.x2 == 3 && d.line.y2 == 4 &&
                strcmp(qr_text_string(doc, i), "5") == 0,
            "dimension");
      double corners[8];
      CHECK(qr_text_box(doc, i, QR_SPAN_MODEL, corners) == QR_OK, "%s", qr_errmsg(doc));
    }
  }
  /* all kinds in one call, as one by one; a range reaching past the end is refused untouched */
  uint8_t kinds[20];
  memset(kinds, 0xEE, sizeof kinds);
  const int32_t n = qr_entity_count(doc);
  CHECK(n == 16 && qr_entity_kinds(doc, 0, n, kinds) == QR_OK && kinds[n] == 0xEE, "%s", qr_errmsg(doc));
  for (int32_t i = 0; i < n; ++i) CHECK(kinds[i] == qr_entity_kind(doc, i), "kind of %d: %d", (int)i, kinds[i]);
  CHECK(qr_entity_kinds(doc, 3, 2, kinds) == QR_OK && kinds[0] == QR_ARC && kinds[1] == QR_POINT, "%d %d", kinds[0],
        kinds[1]);
  memset(kinds, 0xEE, sizeof kinds);
  CHECK(qr_entity_kinds(doc, 1, n, kinds) == QR_RANGE && qr_errcode(doc) == QR_RANGE && kinds[0] == 0xEE, "past the end");
  CHECK(qr_entity_kinds(doc, -1, 2, kinds) == QR_RANGE && qr_entity_kinds(doc, 0, -1, kinds) == QR_RANGE &&
            qr_entity_kinds(doc, 2147483647, 2, kinds) == QR_RANGE,
        "negative or huge");
  CHECK(qr_entity_kinds(doc, n, 0, NULL) == QR_OK && qr_entity_kinds(doc, 0, 1, NULL) == QR_MISUSE &&
            qr_entity_kinds(NULL, 0, 0, kinds) == QR_MISUSE,
        "empty range, null pointer, null handle");
  CHECK(qr_entity_delete(doc, 4) == QR_OK && qr_entity_kinds(doc, 4, 1, kinds) == QR_OK && kinds[0] == QR_NONE,
        "deleted: %d", kinds[0]);
  CHECK(seen[QR_LINE] == 2 && seen[QR_CIRCLE] == 1 && seen[QR_ARC] == 1 && seen[QR_POINT] == 1 && seen[QR_MARK] == 2 &&
            seen[QR_DIMENSION] == 1 && seen[QR_BLOCK] == 1 && seen[QR_SOLID] == 3 && seen[QR_SOLID_ARC] == 4,
        "kinds %d %d %d %d %d %d %d %d %d", seen[1], seen[2], seen[3], seen[5], seen[6], seen[7], seen[8], seen[9],
        seen[10]);
  qr_close(doc);
}

/* Failures: codes, messages and lines; the handle keeps working after each. */
static void ErrorsAreReported(void) {
  qr_doc* doc = NULL;
  CHECK(qr_open_file(Path(g_work, "no-such-file.txt"), &doc) == QR_IOERR && qr_errcode(doc) == QR_IOERR &&
            strstr(qr_errmsg(doc), "no-such-file.txt") != NULL && qr_errline(doc) == 0,
        "%s", qr_errmsg(doc));
  CHECK(qr_entity_count(doc) == 0, "no entities");
  qr_close(doc);
  CHECK(qr_open_file(NULL, &doc) == QR_MISUSE, "null path");
  qr_close(doc);
  CHECK(qr_open_file("x", NULL) == QR_MISUSE, "null out");
  CHECK(qr_errcode(NULL) == QR_MISUSE && qr_errmsg(NULL) != NULL && qr_entity_count(NULL) == 0 &&
            qr_entity_kind(NULL, 0) == -1 && qr_encoding(NULL) == -1,
        "null handle");
  qr_close(NULL);

  CHECK(qr_open_file(Path(g_golden, "worked_example.txt"), &doc) == QR_OK, "%s", qr_errmsg(doc));
  qr_line line;
  qr_text text;
  CHECK(qr_line_get(doc, 0, &line) == QR_MISUSE && strstr(qr_errmsg(doc), "kind") != NULL, "%s", qr_errmsg(doc));
  CHECK(qr_text_get(doc, 2, &text) == QR_RANGE && qr_errcode(doc) == QR_RANGE, "%s", qr_errmsg(doc));
  CHECK(qr_text_get(doc, -1, &text) == QR_RANGE, "negative index");
  CHECK(qr_text_get(doc, 0, NULL) == QR_MISUSE, "null out");
  CHECK(qr_text_get(doc, 0, &text) == QR_OK && qr_errcode(doc) == QR_OK && qr_errmsg(doc)[0] == 0, "cleared");
  CHECK(qr_text_set_base_point(doc, 0, 9, QR_SPAN_MODEL) == QR_RANGE, "code 9");
  CHECK(qr_text_set_base_point(doc, 0, 2, 5) == QR_RANGE, "rule 5");
  CHECK(qr_flip_all(doc, 3, QR_SPAN_MODEL, NULL) == QR_RANGE, "flip 3");
  CHECK(qr_set_all(doc, -1, QR_SPAN_MODEL, NULL) == QR_RANGE, "set -1");
  CHECK(qr_text_string(doc, 7) == NULL && qr_errcode(doc) == QR_RANGE, "string of nothing");
  text.kind = 10;
  CHECK(qr_text_set(doc, 0, &text) == QR_RANGE, "kind 10");
  CHECK(qr_write_file(doc, Path(g_work, "no-such-folder/out.txt"), 0) == QR_IOERR, "%s", qr_errmsg(doc));
  /* after all that the handle still writes what the command line writes */
  const char* out = NULL;
  size_t size = 0, expected_size = 0;
  char* expected = Slurp(Path(g_golden, "worked_example.lr.out"), &expected_size);
  CHECK(qr_flip_all(doc, QR_FLIP_LR, QR_SPAN_MODEL, NULL) == QR_OK &&
            qr_write_buffer(doc, 0, &out, &size) == QR_OK && expected && SameBytes(out, size, expected, expected_size),
        "write after errors");
  free(expected);
  qr_close(doc);

  /* A character CP932 cannot hold: QR_ENCODING naming the output line that holds it; UTF-8 works. */
  CHECK(qr_open_file(Path(g_golden, "cli_unrepresentable.txt"), &doc) == QR_OK, "%s", qr_errmsg(doc));
  CHECK(qr_write_buffer(doc, 0, &out, &size) == QR_ENCODING && qr_errline(doc) > 0, "%s", qr_errmsg(doc));
  int32_t line_no = qr_errline(doc);
  CHECK(qr_write_file(doc, Path(g_work, "unrep.txt"), 0) == QR_ENCODING && qr_errline(doc) == line_no, "%s",
        qr_errmsg(doc));
  FILE* f = fopen(Path(g_work, "unrep.txt"), "rb");
  CHECK(f == NULL, "a failed write left a file");
  if (f) fclose(f);
  CHECK(qr_write_buffer(doc, QR_WRITE_UTF8, &out, &size) == QR_OK, "%s", qr_errmsg(doc));
  /* the line named is the one with a character outside ASCII and CP932 */
  int32_t k = 1;
  const char* p = out + 3;
  const char* end = out + size;
  while (k < line_no && p < end) {
    if (*p++ == '\n') ++k;
  }
  const char* eol = memchr(p, '\r', (size_t)(end - p));
  int has_wide = 0;
  for (const char* q = p; eol && q < eol; ++q)
    if ((unsigned char)*q >= 0x80) has_wide = 1;
  CHECK(has_wide, "line %d <%.*s> holds no such character", (int)line_no, eol ? (int)(eol - p) : 0, p);
  const char* bytes = NULL;
  int32_t text_index = -1;
  for (int32_t i = 0; i < qr_entity_count(doc) && text_index < 0; ++i)
    if (qr_entity_kind(doc, i) == QR_TEXT && qr_text_bytes(doc, i, &bytes, &size) == QR_ENCODING) text_index = i;
  CHECK(text_index >= 0, "qr_text_bytes finds no unrepresentable text");
  qr_close(doc);
}

/* Each encoding read is reported (qr_encoding, the header's utf8) and written back as it came;
 * the flags write another whatever the file came in. UTF-8 without a mark is told by its bytes. */
static void EncodingsComeBackAsTheyCame(void) {
  static const struct {
    const char* name;
    int encoding, utf8;
    const char* start; /* how the default write begins */
  } rows[] = {
      {"enc_utf8.txt", QR_ENC_UTF8, QR_UTF8_BOM, "\xEF\xBB\xBFhd\r\n"},
      {"enc_utf8_nobom.txt", QR_ENC_UTF8_NOBOM, QR_UTF8_NOBOM, "hd\r\n"},
      {"enc_cp932.txt", QR_ENC_ANSI, 0, "hd\r\n"},
      {"enc_utf16le.txt", QR_ENC_UTF16LE, 0, "hd\r\n"},
  };
  /* The text's first character, 寝, in UTF-8 and in CP932. */
  static const char kUtf8[] = "\xE5\xAF\x9D", kCp932[] = "\x90\x51";
  static const struct {
    int flags;
    const char* start;
    const char* text;
  } forced[] = {
      {QR_WRITE_UTF8, "\xEF\xBB\xBFhd\r\n", kUtf8},
      {QR_WRITE_UTF8_NOBOM, "hd\r\n", kUtf8},
      {QR_WRITE_ANSI, "hd\r\n", kCp932},
  };
  for (size_t r = 0; r < sizeof rows / sizeof *rows; ++r) {
    qr_doc* doc = NULL;
    qr_header h;
    const char* out = NULL;
    size_t size = 0;
    CHECK(qr_open_file(Path(g_golden, rows[r].name), &doc) == QR_OK, "%s", qr_errmsg(doc));
    CHECK(qr_encoding(doc) == rows[r].encoding, "%s: encoding %d", rows[r].name, qr_encoding(doc));
    CHECK(qr_header_get(doc, &h) == QR_OK && h.utf8 == rows[r].utf8, "%s: utf8 %d", rows[r].name, (int)h.utf8);
    CHECK(qr_write_buffer(doc, QR_WRITE_DEFAULT, &out, &size) == QR_OK && size > strlen(rows[r].start) &&
              memcmp(out, rows[r].start, strlen(rows[r].start)) == 0,
          "%s: written back in another encoding", rows[r].name);
    CHECK(Contains(out, size, rows[r].utf8 ? kUtf8 : kCp932), "%s: the text's bytes", rows[r].name);
    for (size_t f = 0; f < sizeof forced / sizeof *forced; ++f) {
      CHECK(qr_write_buffer(doc, forced[f].flags, &out, &size) == QR_OK &&
                memcmp(out, forced[f].start, strlen(forced[f].start)) == 0 && Contains(out, size, forced[f].text),
            "%s: flags %d", rows[r].name, forced[f].flags);
    }
    qr_close(doc);
  }
}

/* The host's answers without a document: "he" + message and "hq". */
static void HostAnswers(void) {
  char* target = Path(g_work, "answer.txt");
  size_t size = 0;
  CHECK(qr_write_error(target, "\xE6\x96\x87\xE5\xAD\x97\xE3\x81\x8C\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93",
                       QR_ENC_ANSI) == QR_OK,
        "he");  /* 文字がありません */
  char* bytes = Slurp(target, &size);
  CHECK(bytes && SameBytes(bytes, size, "he\x95\xb6\x8e\x9a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\r\n", 20),
        "he bytes");
  free(bytes);
  CHECK(qr_write_error(target, "x\xF0\x9F\x98\x80", QR_ENC_ANSI) == QR_OK, "he with an emoji");
  bytes = Slurp(target, &size);
  CHECK(bytes && size >= 5 && memcmp(bytes, "hex", 3) == 0 && bytes[3] == '?', "emoji becomes ?");
  free(bytes);
  CHECK(qr_write_error(target, "ok", QR_ENC_UTF8) == QR_OK, "he utf8");
  bytes = Slurp(target, &size);
  CHECK(bytes && SameBytes(bytes, size, "\xEF\xBB\xBFheok\r\n", 9), "he utf8 bytes");
  free(bytes);
  CHECK(qr_write_error(target, "ok", QR_ENC_UTF8_NOBOM) == QR_OK, "he utf8 without a mark");
  bytes = Slurp(target, &size);
  CHECK(bytes && SameBytes(bytes, size, "heok\r\n", 6), "he utf8 bytes without a mark");
  free(bytes);
  CHECK(qr_write_error(target, "ok", 7) == QR_RANGE && qr_write_error(NULL, "ok", 0) == QR_MISUSE, "he misuse");
  CHECK(qr_write_quit(target) == QR_OK, "hq");
  bytes = Slurp(target, &size);
  CHECK(bytes && SameBytes(bytes, size, "hq\r\n", 4), "hq bytes");
  free(bytes);
  CHECK(qr_write_quit(Path(g_work, "no-such-folder/x")) == QR_IOERR && qr_write_quit(NULL) == QR_MISUSE, "hq errors");
}

static void Versions(void) {
  char expected[64];
  int32_t v = qr_libversion_number();
  snprintf(expected, sizeof expected, "%d.%d.%d", (int)(v / 1000000), (int)(v / 1000 % 1000), (int)(v % 1000));
  CHECK(strncmp(qr_libversion(), expected, strlen(expected)) == 0 && v >= 1004000, "%s vs %s", qr_libversion(),
        expected);
  CHECK(qr_interface_version() == QR_INTERFACE_VERSION, "%d", (int)qr_interface_version());
}

/* Whether the host wrote the file; every entity's layer in one call; a move of any kind. */
static void LayersMovesAndTheHostsFile(void) {
  static const struct {
    const char* bytes;
    size_t size;
    int32_t from_host;
  } firsts[] = {
      {"hq\r\nhk 0\r\n", 10, 1},         {"hq", 2, 1},
      {"\xEF\xBB\xBFhq\r\n", 7, 1},      {"\xFF\xFEh\0q\0\r\0\n\0", 10, 1},
      {"\xFE\xFF\0h\0q\0\r\0\n", 10, 1}, {"hqx\r\n", 5, 0},
      {"lg0\r\nhq\r\n", 9, 0},            {"\xFF\xFEh\0x\0", 6, 0},
  };
  qr_doc* doc = NULL;
  for (size_t k = 0; k < sizeof firsts / sizeof firsts[0]; ++k) {
    CHECK(qr_open_buffer(firsts[k].bytes, firsts[k].size, &doc) == QR_OK && qr_from_host(doc) == firsts[k].from_host,
          "first line %zu: %d", k, (int)qr_from_host(doc));
    qr_close(doc);
  }
  CHECK(qr_open_file(Path(g_golden, "host_bz.txt"), &doc) == QR_OK && qr_from_host(doc) == 1, "host_bz");
  qr_close(doc);
  CHECK(qr_open_file(Path(g_golden, "worked_example.txt"), &doc) == QR_OK && qr_from_host(doc) == 0, "worked_example");
  qr_close(doc);
  CHECK(qr_new(&doc) == QR_OK && qr_from_host(doc) == 0 && qr_from_host(NULL) == 0, "new, null");
  qr_close(doc);

  static const char kPlaces[] = "lg3\r\nly5\r\n0 0 1 1\r\nlgf\r\nlya\r\nci 0 0 1\r\nlg0\r\nly0\r\npt 1 1\r\n";
  CHECK(qr_open_buffer(kPlaces, sizeof kPlaces - 1, &doc) == QR_OK && qr_entity_count(doc) == 3, "%s", qr_errmsg(doc));
  uint8_t places[4];
  memset(places, 0xEE, sizeof places);
  CHECK(qr_entity_layers(doc, 0, 3, places) == QR_OK && places[0] == 0x35 && places[1] == 0xFA && places[2] == 0x00 &&
            places[3] == 0xEE,
        "%02x %02x %02x %02x", places[0], places[1], places[2], places[3]);
  CHECK(qr_entity_delete(doc, 1) == QR_OK && qr_entity_layers(doc, 1, 1, places) == QR_OK && places[0] == 0xFF,
        "deleted: %02x", places[0]);
  CHECK(qr_entity_layers(doc, 1, 3, places) == QR_RANGE && qr_entity_layers(doc, -1, 1, places) == QR_RANGE &&
            qr_entity_layers(doc, 0, 1, NULL) == QR_MISUSE && qr_entity_layers(doc, 3, 0, NULL) == QR_OK &&
            qr_entity_layers(NULL, 0, 0, places) == QR_MISUSE,
        "ranges, null pointer, null handle");
  qr_close(doc);

  /* Every kind moved by (1, 2): each point it has, nothing else. */
  CHECK(qr_open_file(Path(g_golden, "all_kinds.txt"), &doc) == QR_OK, "%s", qr_errmsg(doc));
  qr_line line0, line1;
  qr_solid solid0, solid1;
  qr_solid_arc arc0, arc1;
  qr_dimension dim0, dim1;
  qr_text text0;
  CHECK(qr_line_get(doc, 1, &line0) == QR_OK && qr_solid_get(doc, 11, &solid0) == QR_OK &&
            qr_solid_arc_get(doc, 14, &arc0) == QR_OK && qr_dimension_get(doc, 7, &dim0) == QR_OK,
        "the records before");
  for (int32_t i = 0; i < qr_entity_count(doc); ++i) {
    const int want = qr_entity_kind(doc, i) == QR_BLOCK ? QR_MISUSE : QR_OK;
    CHECK(qr_entity_move(doc, i, 1, 2) == want, "move %d: %s", (int)i, qr_errmsg(doc));
  }
  CHECK(qr_line_get(doc, 1, &line1) == QR_OK && line1.x1 == line0.x1 + 1 && line1.y1 == line0.y1 + 2 &&
            line1.x2 == line0.x2 + 1 && line1.y2 == line0.y2 + 2 && line1.curve_no == line0.curve_no,
        "line");
  CHECK(qr_solid_get(doc, 11, &solid1) == QR_OK && solid1.points == 4 && solid1.x[3] == solid0.x[3] + 1 &&
            solid1.y[3] == solid0.y[3] + 2 && solid1.x[0] == solid0.x[0] + 1 && solid1.color == solid0.color,
        "solid");
  CHECK(qr_solid_arc_get(doc, 14, &arc1) == QR_OK && arc1.cx == arc0.cx + 1 && arc1.cy == arc0.cy + 2 &&
            arc1.r == arc0.r && arc1.inner == arc0.inner,
        "circular solid");
  CHECK(qr_dimension_get(doc, 7, &dim1) == QR_OK && dim1.line.x1 == dim0.line.x1 + 1 &&
            dim1.line.y2 == dim0.line.y2 + 2 && dim1.text.x == dim0.text.x + 1 && dim1.text.y == dim0.text.y + 2 &&
            dim1.text.dx == dim0.text.dx,
        "dimension");
  CHECK(qr_entity_move(doc, 1, NAN, 0) == QR_INVALID && qr_entity_move(doc, 1, 1e308, 0) == QR_OK &&
            qr_entity_move(doc, 1, 1.7e308, 0) == QR_INVALID && qr_line_get(doc, 1, &line1) == QR_OK &&
            line1.x1 == line0.x1 + 1 + 1e308,
        "not finite: %s", qr_errmsg(doc));
  CHECK(qr_entity_delete(doc, 2) == QR_OK && qr_entity_move(doc, 2, 1, 1) == QR_MISUSE &&
            qr_entity_move(doc, 99, 1, 1) == QR_RANGE && qr_entity_move(NULL, 0, 1, 1) == QR_MISUSE,
        "deleted, outside, null handle");
  qr_close(doc);
  CHECK(qr_open_buffer(kProtected, sizeof kProtected - 1, &doc) == QR_OK, "%s", qr_errmsg(doc));
  CHECK(qr_text_get(doc, 0, &text0) == QR_OK && qr_entity_move(doc, 0, 1, 1) == QR_PROTECTED &&
            qr_errcode(doc) == QR_PROTECTED && qr_entity_move(doc, 1, 1, 1) == QR_OK,
        "protected: %s", qr_errmsg(doc));
  qr_text text1;
  CHECK(qr_text_get(doc, 0, &text1) == QR_OK && text1.x == text0.x && text1.y == text0.y, "the protected text stays");
  qr_close(doc);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: capi_test GOLDEN_DIR WORK_DIR\n");
    return 2;
  }
  g_golden = argv[1];
  g_work = argv[2];
  Versions();
  FlipsLikeTheCommandLine();
  RoundTripIsExact();
  BasePointKeepsTheBox();
  ProtectedLayersAreLeftAlone();
  AddedEntitiesAreWritten();
  HeaderAndTables();
  ErrorsAreReported();
  EncodingsComeBackAsTheyCame();
  HostAnswers();
  LayersMovesAndTheHostsFile();
  printf("capi_test: %d checks, %d failed\n", g_checks, g_failed);
  return g_failed == 0 ? 0 : 1;
}
