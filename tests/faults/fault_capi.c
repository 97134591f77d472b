/* The C interface's read for the fault-injection script: opens an exchange file with qr_open_file
 * and prints the result code, the number of entities the handle then holds and its message.
 *   fault_capi PATH
 * Exits 0 whatever the result, 2 on a usage error. */
#include <stdio.h>

#include "quorrin/quorrin.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: fault_capi PATH\n", stderr);
    return 2;
  }
  qr_doc* doc = NULL;
  const int rc = qr_open_file(argv[1], &doc);
  printf("%d %d %s\n", rc, (int)qr_entity_count(doc), doc != NULL ? qr_errmsg(doc) : "(no handle)");
  qr_close(doc);
  return 0;
}
