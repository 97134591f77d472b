"""Put every selected text on one layer: the host's current layer group and layer (or the ones given
as "GROUP LAYER" in hexadecimal after the file name, as the host names them: 0..F)."""
import sys

import quorrin

path = sys.argv[1] if len(sys.argv) > 1 else "JWC_TEMP.TXT"
with quorrin.read(path) as doc:
    group, layer = doc.header.group, doc.header.layer
    if len(sys.argv) > 3:
        group, layer = int(sys.argv[2], 16), int(sys.argv[3], 16)
    moved = 0
    for text in doc.texts:
        if text.is_protected or (text.group, text.layer) == (group, layer):
            continue
        text.group, text.layer = group, layer
        moved += 1
    doc.write(notice=f"{moved} 個の文字をレイヤ [{group:X}-{layer:X}] に移動")
