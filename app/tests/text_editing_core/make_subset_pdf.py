#!/usr/bin/python3
"""Writes a one-page PDF whose line "Hallo wereld" is set in a subset of a
TrueType font (only the letters the line uses are embedded).

usage: make_subset_pdf.py FONT_FILE FAMILY TARGET
"""
import sys

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas


def main():
    font_file, family, target = sys.argv[1:4]
    pdfmetrics.registerFont(TTFont(family, font_file))
    page = canvas.Canvas(target, pagesize=(595, 842))
    page.setFont(family, 14)
    page.drawString(72, 760, "Hallo wereld")
    page.drawString(72, 600, "Tweede blok")
    page.save()


if __name__ == "__main__":
    main()
