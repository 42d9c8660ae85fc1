#!/usr/bin/python3
"""Writes core/src/redact/standard_font_tables.inc: the widths of the
standard fonts (from the metrics of Ghostscript's metric-compatible URW
fonts) and the three named simple-font encodings (from Ghostscript's
encoding resources). Usage: make_standard_font_metrics.py OUTFILE"""
import re
import subprocess
import sys

AFM = "/usr/share/fonts/type1/urw-base35/"
FONTS = [
    ("Times-Roman", "NimbusRoman-Regular"), ("Times-Bold", "NimbusRoman-Bold"),
    ("Times-Italic", "NimbusRoman-Italic"), ("Times-BoldItalic", "NimbusRoman-BoldItalic"),
    ("Helvetica", "NimbusSans-Regular"), ("Helvetica-Bold", "NimbusSans-Bold"),
    ("Helvetica-Oblique", "NimbusSans-Italic"), ("Helvetica-BoldOblique", "NimbusSans-BoldItalic"),
    ("Symbol", "StandardSymbolsPS"), ("ZapfDingbats", "D050000L"),
]
ENCODINGS = ["StandardEncoding", "WinAnsiEncoding", "MacRomanEncoding"]


def encoding(name):
    out = subprocess.run(["gs", "-q", "-dNODISPLAY", "-dNOSAFER", "-c",
                          "/%s /Encoding findresource { == } forall quit" % name],
                         capture_output=True, text=True, check=True).stdout.split()
    assert len(out) == 256
    return [n.lstrip("/") for n in out]


def metrics(afm):
    widths, builtin = {}, [".notdef"] * 256
    for line in open(AFM + afm + ".afm", encoding="latin-1"):
        m = re.match(r"C (-?\d+) ; WX (\d+) ; N (\S+)", line)
        if m:
            widths[m.group(3)] = int(m.group(2))
            if 0 <= int(m.group(1)) < 256:
                builtin[int(m.group(1))] = m.group(3)
    return widths, builtin


encodings = {e: encoding(e) for e in ENCODINGS}
used = set(n for e in encodings.values() for n in e) - {".notdef"}
out = ["// Made by scripts/make_standard_font_metrics.py; do not edit.", ""]
for e in ENCODINGS:
    out.append("constexpr const char* k%s = \"%s\";" % (e, " ".join(encodings[e])))
out.append("")
out.append("constexpr StandardFontTable kStandardFonts[] = {")
for pdf_name, afm in FONTS:
    widths, builtin = metrics(afm)
    symbolic = pdf_name in ("Symbol", "ZapfDingbats")
    names = sorted(widths) if symbolic else sorted(n for n in widths if n in used)
    pairs = " ".join("%s %d" % (n, widths[n]) for n in names)
    enc = " ".join(builtin) if symbolic else ""
    out.append("    {\"%s\", \"%s\", \"%s\"}," % (pdf_name, pairs, enc))
out.append("};")
open(sys.argv[1], "w").write("\n".join(out) + "\n")
