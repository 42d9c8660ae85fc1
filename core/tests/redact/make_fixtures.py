#!/usr/bin/python3
"""Small PDFs for the redaction tests, each hiding the word Jansen in one
way a PDF can hold a word. Usage: make_fixtures.py OUTDIR"""
import io
import os
import sys

import cairo
from PIL import Image, ImageDraw, ImageFont
from reportlab.lib.enums import TA_JUSTIFY
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.utils import ImageReader
from reportlab.pdfgen import canvas
from reportlab.platypus import Paragraph

OUT = sys.argv[1]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def word_picture(alpha):
    img = Image.new("RGBA" if alpha else "RGB", (360, 90), (0, 0, 0, 0) if alpha else (255, 255, 255))
    draw = ImageDraw.Draw(img)
    draw.text((10, 10), "JANSEN", fill=(0, 0, 0, 255), font=ImageFont.truetype(FONT, 60))
    return img


def start(name, **info):
    c = canvas.Canvas(os.path.join(OUT, name + ".pdf"), pagesize=A4, pageCompression=1)
    c.setTitle(info.get("title", "Rapport"))
    c.setAuthor(info.get("author", "Piet de Vries"))
    c.setSubject(info.get("subject", "Kwartaal"))
    c.setKeywords(info.get("keywords", "offerte"))
    c.setCreator("Rapportmaker")
    c.setFont("Helvetica", 12)
    c.drawString(72, 780, "Bovenaan staat gewoon tekst die blijft.")
    c.drawString(72, 60, "Onderaan staat ook tekst die blijft.")
    return c


def main():
    # Text in a form XObject drawn away from the origin.
    c = start("form")
    c.beginForm("blok")
    c.setFont("Helvetica", 14)
    c.drawString(0, 0, "Klant Jansen betaalt")
    c.endForm()
    c.saveState()
    c.translate(150, 500)
    c.doForm("blok")
    c.restoreState()
    c.save()

    # The word as pixels of an image, and the same with transparency.
    c = start("image")
    c.drawImage(ImageReader(word_picture(False)), 100, 450, width=360, height=90)
    c.save()
    c = start("logo")
    c.setFillColorRGB(0.8, 0.9, 1.0)
    c.rect(80, 430, 400, 130, fill=1, stroke=0)
    c.drawImage(ImageReader(word_picture(True)), 100, 450, width=360, height=90, mask="auto")
    c.save()

    # Bold faked by drawing the line twice, a hair apart.
    c = start("fakebold")
    c.setFont("Helvetica", 16)
    c.drawString(100, 500, "Offerte Jansen Bouw")
    c.drawString(100.3, 500, "Offerte Jansen Bouw")
    c.save()

    # A line crossing the word's place with both ends far outside it.
    c = start("line")
    c.drawString(100, 500, "Aan Jansen gericht")
    c.setLineWidth(2)
    c.line(60, 470, 400, 530)
    c.save()

    # Information, an outline entry and a justified paragraph.
    c = start("info", title="Offerte Jansen", subject="Voor de heer JANSEN, Utrecht")
    c.bookmarkPage("p1")
    c.addOutlineEntry("Brief aan Jansen", "p1", level=0)
    style = ParagraphStyle("j", fontName="Helvetica", fontSize=11, leading=14, alignment=TA_JUSTIFY)
    p = Paragraph("Wij bevestigen hierbij dat de heer Jansen de volledige opdracht heeft ontvangen en "
                  "dat de werkzaamheden volgende week beginnen, zoals eerder met hem is afgesproken.", style)
    p.wrapOn(c, 300, 200)
    p.drawOn(c, 100, 480)
    c.save()

    # A gradient under the word, and an inline image of the word.
    c = start("gradient")
    c.linearGradient(80, 440, 480, 560, ((1, 0.8, 0.8), (0.8, 0.8, 1)), extend=False)
    c.setFillColorRGB(0, 0, 0)
    c.drawString(150, 500, "Meneer Jansen krijgt korting")
    c.drawInlineImage(word_picture(False).resize((120, 30)), 150, 300, width=180, height=45)
    c.save()

    # Text for the annotations the test adds.
    c = start("notes")
    c.drawString(100, 500, "Opmerking over Jansen hier")
    c.drawString(100, 300, "Verderop een ander punt")
    c.save()

    # The word runtime beside punctuation on both sides, hyphenated across a
    # line break, and inside longer words that a whole-word search leaves.
    c = start("word-beside-punctuation")
    c.setFont("Helvetica", 12)
    y = 720
    for p in "[]()^\\\"'-,.":
        c.drawString(72, y, "a %sruntime%s b" % (p, p))
        y -= 16
    c.drawString(72, y, "de runtime hier")
    c.drawString(72, y - 16, "runtimes xruntime runtime_x runtime2")
    c.drawString(72, y - 32, "Dit is de run-")
    c.drawString(72, y - 46, "time van het programma.")
    c.save()

    # A TrueType subset, written by cairo.
    surface = cairo.PDFSurface(os.path.join(OUT, "cairo.pdf"), 595, 842)
    ctx = cairo.Context(surface)
    ctx.select_font_face("DejaVu Sans")
    ctx.set_font_size(14)
    ctx.move_to(72, 72)
    ctx.show_text("Bovenaan staat gewoon tekst die blijft.")
    ctx.move_to(100, 342)
    ctx.show_text("Dossier Jansen gesloten")
    ctx.move_to(72, 780)
    ctx.show_text("Onderaan staat ook tekst die blijft.")
    surface.finish()


main()
