# A one-page form made by ReportLab: a text field, a check box, a choice,
# and two radio buttons of one group, each with a value.
import sys

from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

c = canvas.Canvas(sys.argv[1], pagesize=A4)
c.drawString(72, 800, "Aanvraag")
form = c.acroForm
form.textfield(name="name", tooltip="Name", value="Jan", x=72, y=700, width=200, height=20)
form.checkbox(name="agree", x=72, y=650, checked=True, buttonStyle="check")
form.choice(name="colour", value="green", options=["red", "green", "blue"], x=72, y=600, width=120, height=20)
form.radio(name="pick", value="a", selected=True, x=72, y=550)
form.radio(name="pick", value="b", selected=False, x=120, y=550)
c.showPage()
c.save()
