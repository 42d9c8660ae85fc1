#!/usr/bin/python3
"""A page whose text is set in a composite font (Type0, Identity-H) over
DejaVu Sans whose /ToUnicode maps every glyph but the space: the words are
apart on the page only by the space glyph's advance. The codes are the
glyph numbers, but the space's, which is 2 (as in fonts subset by office
programs; /CIDToGIDMap says so). Usage: make_unmapped_space.py OUT.pdf"""
import sys

from fontTools.ttLib import TTFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LINES = ["Example text: an Example of words set apart", "by a space glyph without a mapping"]

font = TTFont(FONT)
cmap = font.getBestCmap()
order = font.getGlyphOrder()
scale = 1000 / font["head"].unitsPerEm
glyph = {c: order.index(cmap[ord(c)]) for c in set("".join(LINES))}
SPACE = 2
assert SPACE not in glyph.values()
gid = {c: SPACE if c == " " else g for c, g in glyph.items()}
widths = {gid[c]: round(font["hmtx"][order[g]][0] * scale) for c, g in glyph.items()}
cid_to_gid = bytearray()
for cid in range(max(gid.values()) + 1):
    cid_to_gid += (glyph[" "] if cid == SPACE else cid).to_bytes(2, "big")

content = "BT /F1 14 Tf 72 720 Td 18 TL\n"
for line in LINES:
    content += "<" + "".join("%04X" % gid[c] for c in line) + "> Tj T*\n"
content += "ET\n"
unicode_map = "".join("<%04X> <%04X>\n" % (g, ord(c)) for c, g in sorted(gid.items()) if c != " ")
to_unicode = ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
              "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
              "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
              "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
              "%d beginbfchar\n%sendbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n"
              % (len(gid) - 1, unicode_map))
program = open(FONT, "rb").read()

objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
    None,  # the content
    b"<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /DescendantFonts [6 0 R]"
    b" /ToUnicode 8 0 R >>",
    ("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDToGIDMap 10 0 R"
     " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R"
     " /DW 1000 /W [%s] >>" % " ".join("%d [%d]" % (g, w) for g, w in sorted(widths.items()))).encode(),
    b"<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0"
    b" /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 9 0 R >>",
    None,  # the ToUnicode map
    None,  # the font program
    None,  # the glyph of each code
]
streams = {4: content.encode(), 8: to_unicode.encode(), 9: program, 10: bytes(cid_to_gid)}

out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
offsets = []
for number in range(1, len(objects) + 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % number
    if number in streams:
        data = streams[number]
        extra = b" /Length1 %d" % len(data) if number == 9 else b""
        out += b"<< /Length %d%s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"
    else:
        out += objects[number - 1]
    out += b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for offset in offsets:
    out += b"%010d 00000 n \n" % offset
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(out)
