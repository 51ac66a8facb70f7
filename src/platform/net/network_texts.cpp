/*
 * Holds the messages about an unreachable backend in four forms and picks one by QLocale's
 * default. The public functions pass their texts to inCurrentLanguage(), which looks the locale up
 * on each call, so a changed default shows in the next text.
 */
#include "platform/net/network_texts.h"

#include <QtCore/QLocale>

namespace platform {

namespace {

// Filled by position, so the texts must be given in this order, as UTF-8.
struct Texts {
    const char *bs;
    const char *en;
    const char *sr;      // Cyrillic
    const char *srLatn;  // Latin
};

// Bosnian is the fallback for every language other than English and Serbian: a German locale gets
// it too. Serbian is Cyrillic unless the locale's script is Latin.
QString inCurrentLanguage(const Texts &t) {
    const QLocale locale;
    if (locale.language() == QLocale::English) return QString::fromUtf8(t.en);
    if (locale.language() == QLocale::Serbian)
        return QString::fromUtf8(locale.script() == QLocale::LatinScript ? t.srLatn : t.sr);
    return QString::fromUtf8(t.bs);
}

}  // namespace

QString backendUnreachableText() {
    return inCurrentLanguage(
        {"Server nije dostupan: provjerite vezu s internetom.", "The server cannot be reached: check the connection.",
         "Сервер није доступан: проверите везу са интернетом.", "Server nije dostupan: proverite vezu sa internetom."});
}

QString backendNoAnswerText() {
    return inCurrentLanguage({"Server nije odgovorio na vrijeme.", "The server did not answer in time.",
                              "Сервер није одговорио на време.", "Server nije odgovorio na vreme."});
}

QString liveUpdatesLostText() {
    return inCurrentLanguage(
        {"Veza sa serverom je prekinuta: promjene se ne vide dok se ne vrati. Pokušavam ponovo…",
         "The connection to the server is lost: changes do not show until it is back. Trying again…",
         "Веза са сервером је прекинута: промене се не виде док се не врати. Покушавам поново…",
         "Veza sa serverom je prekinuta: promene se ne vide dok se ne vrati. Pokušavam ponovo…"});
}

}  // namespace platform
