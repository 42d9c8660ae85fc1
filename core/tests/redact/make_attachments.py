#!/usr/bin/python3
"""Files to attach to a redacted document, each holding the word Jansen in
one way a file can, or not at all. Usage: make_attachments.py OUTDIR"""
import bz2
import gzip
import lzma
import os
import sys
import zipfile

from reportlab.pdfgen import canvas

OUT = sys.argv[1]


def pdf(name, text, author="Piet de Vries"):
    c = canvas.Canvas(os.path.join(OUT, name), pageCompression=1)
    c.setAuthor(author)
    c.drawString(72, 720, text)
    c.save()


def archive(name, parts):
    with zipfile.ZipFile(os.path.join(OUT, name), "w", zipfile.ZIP_DEFLATED) as z:
        for part, content in parts.items():
            z.writestr(part, content)


def main():
    pdf("intern.pdf", "Intern verslag over Jansen")
    pdf("schoon.pdf", "Verslag zonder namen")
    pdf("auteur.pdf", "Verslag zonder namen", author="Jansen")
    note = "Notitie: Jansen belt terug\n"
    with open(os.path.join(OUT, "notitie.txt"), "wb") as f:
        f.write(b"\xff\xfe" + note.encode("utf-16-le"))
    with open(os.path.join(OUT, "notitie-be.txt"), "wb") as f:
        f.write(note.encode("utf-16-be"))
    # Word splits a word over runs when its spelling check or history
    # marks part of it.
    archive("brief.docx", {
        "[Content_Types].xml": '<?xml version="1.0"?><Types/>',
        "word/document.xml": '<?xml version="1.0"?><w:document><w:body><w:p><w:r><w:t>Beste heer Jan</w:t></w:r>'
                             '<w:r><w:t>sen,</w:t></w:r></w:p></w:body></w:document>',
    })
    archive("tabel.ods", {
        "mimetype": "application/vnd.oasis.opendocument.spreadsheet",
        "content.xml": '<?xml version="1.0"?><office:document-content><text:p>Omzet 2024</text:p>'
                       '</office:document-content>',
    })
    with open(os.path.join(OUT, "kapot.docx"), "wb") as f:
        f.write(b"PK\x03\x04" + b"\x00" * 40)
    # Packed whole, as logs and exports are.
    notes = b"Gesprek met Jansen over de verhuizing\n"
    write("notes.txt.gz", gzip.compress(notes))
    write("notes.txt.bz2", bz2.compress(notes))
    write("notes.txt.xz", lzma.compress(notes))
    write("schoon.txt.gz", gzip.compress(b"Gesprek over de verhuizing\n"))
    # Text that unpacks to more than may be read: 257 MiB from a quarter of
    # a megabyte.
    write("bom.txt.gz", gzip.compress(b"a" * (257 << 20), compresslevel=1))
    # RTF spells a word with escapes and splits it over groups.
    write("notes.rtf", b"{\\rtf1\\ansi\\uc1{\\fonttbl{\\f0 Arial;}}\\f0 Meneer J\\u97?nsen belt\\par}")
    write("groepen.rtf", b"{\\rtf1\\ansi\\ansicpg1252 Meneer {\\b Jan}s\\'65n, caf\\'e9\\par}")
    write("schoon.rtf", b"{\\rtf1\\ansi Caf\\'e9 {\\i de} Jan\\u8217?s\\par}")
    # Bytes that are no text: a word in them could not be read.
    write("foto.bin", b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


main()
