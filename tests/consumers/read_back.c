/* Another project's C program over Quorrin's installed shared library: reads the same selection as
 * read_back.cpp through the C interface, checks its one text and writes it back into memory.
 *   usage: read_back_c INPUT */
#include <stdio.h>
#include <string.h>

#include "quorrin/quorrin.h"

int main(int argc, char** argv) {
  qr_doc* doc = NULL;
  const char* data = NULL;
  size_t size = 0;
  int ok;
  if (argc != 2) {
    fprintf(stderr, "usage: read_back_c INPUT\n");
    return 2;
  }
  ok = qr_open_file(argv[1], &doc) == QR_OK && qr_encoding(doc) == QR_ENC_ANSI && qr_entity_count(doc) == 1 &&
       qr_entity_kind(doc, 0) == QR_TEXT &&
       strcmp(qr_text_string(doc, 0), "\xE5\xAF\x9D\xE5\xAE\xA4\xEF\xBD\xB6\xEF\xBE\x80") == 0 &&
       qr_write_buffer(doc, QR_WRITE_DEFAULT, &data, &size) == QR_OK && size > 4 && memcmp(data, "hd\r\n", 4) == 0;
  if (!ok) fprintf(stderr, "read_back_c: %s\n", doc ? qr_errmsg(doc) : "no document");
  qr_close(doc);
  if (ok) puts("read_back_c: ok");
  return ok ? 0 : 1;
}
