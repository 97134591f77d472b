"""Number the selected texts from top to bottom, then left to right: "1. ", "2. ", ... in front of
each string. The base point keeps its place, so a left-aligned text grows to the right."""
import sys

import quorrin

path = sys.argv[1] if len(sys.argv) > 1 else "JWC_TEMP.TXT"
with quorrin.read(path) as doc:
    texts = sorted(doc.texts, key=lambda t: (-round(t.box()[0][1], 6), round(t.box()[0][0], 6)))
    for number, text in enumerate(texts, start=1):
        text.string = f"{number}. {text.string}"
    doc.write(notice=f"{len(texts)} 個の文字に番号を付けました")
