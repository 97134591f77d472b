#!/usr/bin/env python3
"""The same job through the quorrin package, for the Python benchmark: read, flip every text's base
point left-right, write. MODE "bulk" calls doc.flip("lr"); "per-text" walks doc.texts and calls
text.set_base_point on each, as a transform that decides per text would.
usage: package_python_flip.py IN OUT [bulk|per-text]"""
import sys

import quorrin

FLIP_LR = (2, 1, 0, 5, 4, 3, 8, 7, 6)

src, dst = sys.argv[1], sys.argv[2]
mode = sys.argv[3] if len(sys.argv) > 3 else "bulk"
with quorrin.read(src) as doc:
    if mode == "bulk":
        doc.flip("lr")
    else:
        for text in doc.texts:
            text.set_base_point(FLIP_LR[text.code])
    doc.write(dst)
