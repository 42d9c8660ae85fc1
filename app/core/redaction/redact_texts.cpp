/*
 * Builds the Dutch texts for marks, search hits and removed attachments from the counts it is
 * given. The functions keep no state and do not depend on each other; each picks the singular or
 * plural wording, and some have a separate answer for a count below one.
 */
#include "core/redaction/redact_texts.h"

namespace folvane::app {

// Zero takes the plural too: 0 gives "0 gebieden gemarkeerd".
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
  // The first paragraph is the same for both cases and ends with the empty line; the form flag
  // picks the middle of the second, and the closing advice starts with a space because it follows
  // straight on.
  return QStringLiteral(
             "De tekst, afbeeldingen en opmerkingen onder de zwarte vlakken worden uit het bestand verwijderd. Ze zijn "
             "daarna niet meer terug te halen: niet door het vlak weg te halen, niet door te kopiëren en niet door te "
             "zoeken.\n\n") +
         (hasForm ? QStringLiteral("Invulvelden onder de zwarte vlakken gaan daarbij verloren, en bijlagen die de "
                                   "zwartgemaakte woorden bevatten ook; de andere invulvelden en de rest van het "
                                   "document blijven, zonder de zwartgemaakte woorden.")
                  : QStringLiteral("De rest van het document blijft, zonder de zwartgemaakte woorden; bijlagen die "
                                   "de zwartgemaakte woorden bevatten gaan daarbij verloren.")) +
         QStringLiteral(" Bewaar het origineel als je het nog nodig hebt.");
}

QString RedactTexts::resultLine(int hits, int pages) {
  // Below one hit the page count is ignored. Otherwise 3 hits on 1 page give "3 keer gevonden op 1
  // pagina.", and on 2 pages the ending is "2 pagina's.".
  if (hits < 1) return QStringLiteral("Niet gevonden.");
  return QString::number(hits) + QStringLiteral(" keer gevonden op ") +
         (pages == 1 ? QStringLiteral("1 pagina") : QString::number(pages) + QStringLiteral(" pagina's")) +
         QLatin1Char('.');
}

QString RedactTexts::attachmentsGone(int attachments) {
  // Both other texts begin with a spaced dot, so the result can be put straight behind a notice;
  // the empty string then adds nothing.
  if (attachments < 1) return {};
  return attachments == 1
             ? QStringLiteral(" · 1 bijlage verwijderd: die bevatte zwartgemaakte tekst of was onleesbaar")
             : QStringLiteral(" · ") + QString::number(attachments) +
                   QStringLiteral(" bijlagen verwijderd: die bevatten zwartgemaakte tekst of waren onleesbaar");
}

QString RedactTexts::markButton(int hits) {
  // Meant for one hit or more: 1 gives "Markeren", 5 gives "Alle 5 markeren". The search dialog
  // asks for it when it has hits.
  return hits == 1 ? QStringLiteral("Markeren") : QStringLiteral("Alle ") + QString::number(hits) + QStringLiteral(" markeren");
}

}  // namespace folvane::app
