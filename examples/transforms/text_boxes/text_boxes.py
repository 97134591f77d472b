"""Draw each selected text's box as the host measures it (its count of characters, the layer
group's scale, bz): four lines on the text's own layer, in the text's colour. The texts stay."""
import sys

import quorrin

path = sys.argv[1] if len(sys.argv) > 1 else "JWC_TEMP.TXT"
with quorrin.read(path) as doc:
    texts = list(doc.texts)
    for text in texts:
        corners = text.box()  # the host's own length, since the host wrote the file
        for (x1, y1), (x2, y2) in zip(corners, corners[1:] + corners[:1]):
            doc.add_line(x1, y1, x2, y2, group=text.group, layer=text.layer, color=text.color, line_type=1)
    doc.write(notice=f"{len(texts)} 個の文字の枠を描きました")
