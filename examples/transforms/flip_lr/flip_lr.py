"""Flip the base point of every selected text left-right, keeping the characters in place: what
quorrin-flip --type lr does, in a few lines (and the same bytes)."""
import sys

import quorrin

path = sys.argv[1] if len(sys.argv) > 1 else "JWC_TEMP.TXT"
with quorrin.read(path) as doc:
    if not doc.texts:
        quorrin.write_error(path, "文字が選択されていません")
        sys.exit(0)
    doc.flip("lr")
    doc.write()
