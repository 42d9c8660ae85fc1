#!/usr/bin/python3
"""Writes a copy of a TrueType font under another family name.

usage: rename_font.py SOURCE TARGET FAMILY STYLE
STYLE is the subfamily ("Regular", "Bold", "Italic", "Bold Italic").
"""
import sys

from fontTools.ttLib import TTFont


def main():
    source, target, family, style = sys.argv[1:5]
    font = TTFont(source)
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (16, 17, 21, 22):
            names.removeNames(nameID=record.nameID)
    full = family if style == "Regular" else family + " " + style
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    for name_id, text in ((1, family), (2, style), (3, postscript), (4, full), (6, postscript)):
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)
    font.save(target)


if __name__ == "__main__":
    main()
