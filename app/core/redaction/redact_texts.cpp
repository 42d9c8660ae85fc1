#include "core/redaction/redact_texts.h"

namespace folvane::app {

QString RedactTexts::badge(int marks) {
  return marks == 1 ? QStringLiteral("1 gebied gemarkeerd")
                    : QString::number(marks) + QStringLiteral(" gebieden gemarkeerd");
}

QString RedactTexts::hint(int marks) {
  return marks < 1 ? QStringLiteral(
                         "Sleep over wat weg moet, of klik op tekst · bij opslaan wordt het definitief verwijderd")
                   : QStringLiteral(
                         "Bij opslaan worden deze gebieden zwart en verdwijnt de inhoud eronder definitief");
}

QString RedactTexts::confirmTitle(int marks) {
  return marks == 1 ? QStringLiteral("1 gebied zwart maken?")
                    : QString::number(marks) + QStringLiteral(" gebieden zwart maken?");
}

QString RedactTexts::confirmText(bool hasForm) {
  return QStringLiteral(
             "De tekst, afbeeldingen en opmerkingen onder de zwarte vlakken worden uit het bestand verwijderd. Ze zijn "
             "daarna niet meer terug te halen: niet door het vlak weg te halen, niet door te kopiëren en niet door te "
             "zoeken.\n\n") +
         (hasForm ? QStringLiteral("Invulvelden van het document gaan daarbij verloren; de rest van het document blijft, "
                                   "zonder de zwartgemaakte woorden.")
                  : QStringLiteral("De rest van het document blijft, zonder de zwartgemaakte woorden.")) +
         QStringLiteral(" Bewaar het origineel als je het nog nodig hebt.");
}

QString RedactTexts::resultLine(int hits, int pages) {
  if (hits < 1) return QStringLiteral("Niet gevonden.");
  return QString::number(hits) + QStringLiteral(" keer gevonden op ") +
         (pages == 1 ? QStringLiteral("1 pagina") : QString::number(pages) + QStringLiteral(" pagina's")) +
         QLatin1Char('.');
}

QString RedactTexts::markButton(int hits) {
  return hits == 1 ? QStringLiteral("Markeren") : QStringLiteral("Alle ") + QString::number(hits) + QStringLiteral(" markeren");
}

}  // namespace folvane::app
