"""Calls a type checker must refuse: each line marked "# expect: CODE" must give mypy's error CODE on
that line, and no other line may give one (run.py checks both)."""
import quorrin
from quorrin import Line, Text

doc = quorrin.new()
doc.flip("sideways")  # expect: arg-type
doc.flip("lr", rule="Host")  # expect: arg-type
doc.set_base_points("lower-rihgt")  # expect: arg-type
doc.to_bytes(encoding="latin-1")  # expect: arg-type
doc.write(encoding="utf-16-le")  # expect: arg-type
quorrin.write_error("JWC_TEMP.TXT", "message", encoding="sjis")  # expect: arg-type
text = doc.add_text("abc", 0, 0, kind="cx")  # expect: arg-type
text.kind = "c3"  # expect: assignment
text.x = "1.5"  # expect: assignment
text.width = 3  # expect: attr-defined
doc.add_text("abc", 0, 0, width=3)  # expect: call-arg
line: Line = doc.query(Text)[0]  # expect: assignment
first_text: Text = doc.texts[0]
first_line: Line = doc.lines[0]
some: Text = doc[0]  # expect: assignment
texts_on_layer: "list[Text]" = doc.query(Text, layer=3)[1:]
doc.query(Text, layer="3")  # expect: call-overload
