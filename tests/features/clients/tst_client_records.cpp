// The readers of the client record, its history, the exemptions and the details page's width
// rules: tables of stored forms and what the client book reads from them.
#include "features/clients/client_details_layout.h"
#include "features/clients/client_history_reading.h"
#include "features/clients/client_record_doc.h"
#include "features/clients/clients_index_controller.h"
#include "features/clients/clients_route_choice.h"
#include "l10n/app_localizations.h"
#include "platform/docs/model/value.h"
#include "shared/clients_index/clients_index_doc.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace clients;

namespace {

// Most expected texts are the Bosnian ones; English serves a single check in routeChoice().
const l10n::AppLocalizationsBs kBs;
const l10n::AppLocalizationsEn kEn;

// Wraps a time in the type that stored documents use for it, since the readers tell a timestamp
// from a plain number.
QVariant ts(qint64 ms) { return QVariant::fromValue(docs::Timestamp::fromMillis(ms)); }

}  // namespace

// Each test here feeds hand-made maps to pure readers, with no backend behind them. A row
// therefore states one stored form and what has to be read from it.
class TestClientRecords : public QObject {
    Q_OBJECT
private slots:
    void record_data();
    void record();
    void counts();
    void accountId_data();
    void accountId();
    void tags_data();
    void tags();
    void historyOrderAndNames();
    void prettySlug_data();
    void prettySlug();
    void exemptions_data();
    void exemptions();
    void blockedKeyAndConsultations();
    void pageReader_data();
    void pageReader();
    void sale_data();
    void sale();
    void tile_data();
    void tile();
    void cardTagAndLoyalty_data();
    void cardTagAndLoyalty();
    void aLargeBooksCardsAreEachClientsOwn();
    void gridAndDenseBounds_data();
    void gridAndDenseBounds();
    void loyaltyArithmetic();
    void routeChoice_data();
    void routeChoice();
};

// Fractions are stored and percentages or KM are shown: 0.15 reads as 15 % and a total of 0.125 as
// 12.5 KM. The percentage is held to 0-100, so 1.5 gives 100 and -0.2 gives 0.
void TestClientRecords::record_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("balanceKm");
    QTest::newRow("defaults") << QVariantMap{} << "(bez imena)"
                              << "" << 0.0 << 0.0;
    // The placeholder stands for a missing name only; a name stored as "" is shown as it is.
    QTest::newRow("empty name stays empty") << QVariantMap{{"name", ""}} << ""
                                            << "" << 0.0 << 0.0;
    // The phone is also found under "clientPhone", and loses its surrounding blanks.
    QTest::newRow("clientPhone with blanks") << QVariantMap{{"name", "Ana"}, {"clientPhone", "  061 111  "}} << "Ana"
                                             << "061 111" << 0.0 << 0.0;
    QTest::newRow("15 %") << QVariantMap{{"loyaltyPercentage", 0.15}, {"loyaltyTotal", 0.125}} << "(bez imena)"
                          << "" << 15.0 << 12.5;
    QTest::newRow("over 100 %") << QVariantMap{{"loyaltyPercentage", 1.5}} << "(bez imena)"
                                << "" << 100.0 << 0.0;
    QTest::newRow("negative") << QVariantMap{{"loyaltyPercentage", -0.2}} << "(bez imena)"
                              << "" << 0.0 << 0.0;
    // The two fields differ in strictness: a percentage stored as text is ignored, but a number
    // stored as the name is turned into text.
    QTest::newRow("text number reads absent") << QVariantMap{{"loyaltyPercentage", "0.5"}, {"name", 7}} << "7"
                                              << "" << 0.0 << 0.0;
}

void TestClientRecords::record() {
    QFETCH(QVariantMap, data);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(double, percent);
    QFETCH(double, balanceKm);
    const ClientRecordDoc r = ClientRecordDoc::fromMap(data);
    // The name needs the language because the placeholder for a missing one is translated.
    QCOMPARE(r.shownName(kBs), name);
    QCOMPARE(r.phone, phone);
    QCOMPARE(r.loyaltyPercent(), percent);
    QCOMPARE(r.loyaltyBalanceKm(), balanceKm);
}

// Counters come in mixed types: whole numbers in text are read, 4.9 is cut down to 4, and the text
// "7.5" counts as 0. The two kinds of cancellation are added up, 1 + 2 = 3, and a counter that is
// not stored is 0.
void TestClientRecords::counts() {
    const ClientRecordDoc r = ClientRecordDoc::fromMap(
        {{"counts",
          QVariantMap{{"total", "7"}, {"done", 4.9}, {"cancel_client", 1}, {"cancel_owner", 2}, {"no_show", "7.5"}}}});
    QCOMPARE(r.counts.total, 7);
    QCOMPARE(r.counts.done, 4);
    QCOMPARE(r.counts.cancelled, 3);
    QCOMPARE(r.counts.denied, 0);
    QCOMPARE(r.counts.noShow, 0);
}

// Works out which account a record belongs to. A stored uid comes first, then the document id, but
// only if that id can be an account's: an e-mail address, its key form and a manual client's id
// give no account.
void TestClientRecords::accountId_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("clientId");
    QTest::addColumn<QString>("account");
    // The uid is trimmed, and neither the empty "clientUid" nor the e-mail used as document id
    // gets in its way.
    QTest::newRow("stored uid wins") << QVariantMap{{"uid", " u9 "}, {"clientUid", ""}} << "ana@x.ba"
                                     << "u9";
    QTest::newRow("account id as document id") << QVariantMap{} << "uid123"
                                               << "uid123";
    QTest::newRow("e-mail id") << QVariantMap{} << "ana@x.ba"
                               << "";
    QTest::newRow("key form of an e-mail") << QVariantMap{} << "ana__at__x__dot__ba"
                                           << "";
    // Both the flag and the id's prefix mark this client as manual, so the row does not tell which
    // of the two settles it.
    QTest::newRow("manual client") << QVariantMap{{"isManualClient", true}} << "manual_abc"
                                   << "";
}

void TestClientRecords::accountId() {
    QFETCH(QVariantMap, data);
    QFETCH(QString, clientId);
    QFETCH(QString, account);
    QCOMPARE(ClientRecordDoc::fromMap(data).accountId(clientId), account);
}

// Stored tags are compared without case or outer blanks, and "risky" is another spelling of
// "risk". Whatever is not recognised, absent values included, becomes "standard", so callers
// always get a known tag.
void TestClientRecords::tags_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("tag");
    QTest::newRow("Risky with capitals and blanks") << QVariant("  RiSkY ") << "risk";
    QTest::newRow("vip") << QVariant("VIP") << "vip";
    QTest::newRow("blocked") << QVariant("blocked") << "blocked";
    QTest::newRow("unknown word") << QVariant("gold") << "standard";
    QTest::newRow("absent") << QVariant() << "standard";
}

void TestClientRecords::tags() {
    QFETCH(QVariant, stored);
    QFETCH(QString, tag);
    QCOMPARE(ClientTag::normalize(stored), tag);
}

// The list is stored out of order on purpose, with one item that is not a map. That item is
// dropped, leaving four of five, and the rest are sorted before names are collected from them.
void TestClientRecords::historyOrderAndNames() {
    const QVariantList history{
        QVariantMap{{"dateYmd", "2025-01-01"}, {"employeeId", "e1"}, {"employeeName", "Newer name"}},
        QVariantMap{{"startAt", ts(2000)},
                    {"employeeId", "e1"},
                    {"employeeName", "Old"},
                    {"services", QVariantList{QVariantMap{{"id", "s1"}, {"name", "Oldest cut"}}}}},
        QVariantMap{{"dateYmd", "2025-03-01"}},
        QVariantMap{{"startAt", ts(5000)}, {"services", QVariantList{QVariantMap{{"id", "s1"}, {"name", "New cut"}}}}},
        QVariant("not a map"),
    };
    const ClientRecordDoc r = ClientRecordDoc::fromMap({{"history", history}});
    QCOMPARE(r.history.size(), 4);
    // Newest start first; entries without a start after them, the later day first.
    QCOMPARE(ClientRecordDoc::startMillis(r.history.at(0)), 5000);
    QCOMPARE(ClientRecordDoc::startMillis(r.history.at(1)), 2000);
    QCOMPARE(r.history.at(2).value("dateYmd").toString(), QStringLiteral("2025-03-01"));
    QCOMPARE(r.history.at(3).value("dateYmd").toString(), QStringLiteral("2025-01-01"));
    // The older entry names the employee and the service.
    QCOMPARE(r.employeeNames.value("e1"), QStringLiteral("Newer name"));
    // The same rule for services: "New cut" stands at place 0 and "Oldest cut" at place 1, so the
    // latter is kept.
    QCOMPARE(r.serviceNames.value("s1"), QStringLiteral("Oldest cut"));
}

// Turns an id into a label by splitting at dashes and capitalising the words; a double dash leaves
// no empty word behind. An id of nothing but dashes has no words, so it is returned unchanged
// instead of as an empty label.
void TestClientRecords::prettySlug_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");
    QTest::newRow("dashes") << "hair-cut--long"
                            << "Hair Cut Long";
    QTest::newRow("color-and-cut") << "color-and-cut"
                                   << "Color And Cut";
    QTest::newRow("only dashes") << "--"
                                 << "--";
}

void TestClientRecords::prettySlug() {
    QFETCH(QString, id);
    QFETCH(QString, label);
    QCOMPARE(ClientRecordDoc::prettySlug(id), label);
}

// The three stored forms of an exemption: a nested map, one dotted map per client, and one dotted
// field per flag. The id itself contains a dot, so a reader cannot split such field names at their
// dots and has to look for the full name.
void TestClientRecords::exemptions_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<bool>("consultation");
    QTest::addColumn<bool>("healthCard");
    const QString id = "ana@x.ba";
    QTest::newRow("nested") << QVariantMap{{"clients", QVariantMap{{id, QVariantMap{{"c", true}, {"hc", true}}}}}}
                            << true << true;
    QTest::newRow("per-client map") << QVariantMap{{"clients." + id, QVariantMap{{"c", true}, {"hc", false}}}} << true
                                    << false;
    QTest::newRow("single flags") << QVariantMap{{"clients." + id + ".hc", true}} << false << true;
    // A flag must be a real boolean: neither the text "true" nor the number 1 grants an exemption.
    QTest::newRow("only true counts") << QVariantMap{{"clients." + id + ".c", "true"}, {"clients." + id + ".hc", 1}}
                                      << false << false;
    // A "clients" field of the wrong type reads as no exemptions rather than as an error.
    QTest::newRow("clients not a map") << QVariantMap{{"clients", "x"}} << false << false;
}

void TestClientRecords::exemptions() {
    QFETCH(QVariantMap, data);
    QFETCH(bool, consultation);
    QFETCH(bool, healthCard);
    const ClientExemptions e = WhitelistedClientsDoc::exemptionsOf(data, "ana@x.ba");
    QCOMPARE(e.consultation, consultation);
    QCOMPARE(e.healthCard, healthCard);
}

void TestClientRecords::blockedKeyAndConsultations() {
    // Trimmed, lower-cased, and with commas for dots; the "@" stays. Two spellings of one address
    // thus lead to the same key in the business document.
    QCOMPARE(blockedUserKey("  Ana.Maric@Mail.BA "), QStringLiteral("ana,maric@mail,ba"));
    // Features may be a list of names, matched without regard to case or outer blanks.
    QVERIFY(businessConsultationEnabled({{"features", QVariantList{" Consultations "}}}));
    QVERIFY(businessConsultationEnabled({{"consultations_enabled", true}}));
    // As with the exemptions, the text "true" does not switch anything on.
    QVERIFY(!businessConsultationEnabled({{"consultations", "true"}}));
    // When the two maps disagree, the explicit false under "features" outweighs the true in "ft".
    QVERIFY(!businessConsultationEnabled(
        {{"features", QVariantMap{{"consultations", false}}}, {"ft", QVariantMap{{"cn", true}}}}));
}

// Rows pair a history entry with the page's texts. Amounts drop the decimals when whole (25, 20)
// and otherwise show two (25.50); an entry without an amount shows 0.
void TestClientRecords::pageReader_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("services");
    QTest::addColumn<QString>("servicesAmount");
    // The year is cut to two digits and the status matched without case or blanks.
    QTest::newRow("full date") << QVariantMap{{"dateYmd", "2025-03-07"}, {"status", " Completed "}, {"totalPrice", 25}}
                               << "07.03.25" << QString::fromUtf8("Završena") << QStringList() << "25";
    // The day and month keep the digits they were stored with, so no zeros are added. A status
    // without a label of its own is shown as stored.
    QTest::newRow("short parts") << QVariantMap{{"dateYmd", "2025-3-7"}, {"status", "no-show"}, {"totalPrice", 25.5}}
                                 << "7.3.25"
                                 << "no-show" << QStringList() << "25.50";
    // Text that is not a year-month-day date passes through untouched, and so does an amount that
    // is not a number. An empty status becomes "Nepoznato".
    QTest::newRow("other text") << QVariantMap{{"dateYmd", "7.3.2025"}, {"status", ""}, {"servicesTotal", "dvadeset"}}
                                << "7.3.2025"
                                << "Nepoznato" << QStringList() << "dvadeset";
    // Names are trimmed before they are compared, so "Cut" and " Cut " are one service, and the
    // blank name is dropped.
    QTest::newRow("names repeat and blank") << QVariantMap{{"serviceNames", QVariantList{"Cut", " Cut ", ""}}} << ""
                                            << "Nepoznato" << QStringList{"Cut"} << "0";
    // An empty "serviceNames" counts as none, and the reader moves on to "services", whose items
    // may be maps with a name or plain text.
    QTest::newRow("services fallback") << QVariantMap{{"serviceNames", QVariantList{}},
                                                      {"services",
                                                       QVariantList{QVariantMap{{"name", "Color"}}, "Wash"}}}
                                       << ""
                                       << "Nepoznato" << QStringList{"Color", "Wash"} << "0";
    // Ids are shown when the entry has no names to offer.
    QTest::newRow("ids last") << QVariantMap{{"serviceIds", QVariantList{"s1"}}, {"totalPrice", 20.0}} << ""
                              << "Nepoznato" << QStringList{"s1"} << "20";
}

void TestClientRecords::pageReader() {
    QFETCH(QVariantMap, entry);
    QFETCH(QString, date);
    QFETCH(QString, status);
    QFETCH(QStringList, services);
    QFETCH(QString, servicesAmount);
    QCOMPARE(ClientHistoryReading::pageDate(entry.value("dateYmd")), date);
    QCOMPARE(ClientHistoryReading::pageStatusLabel(entry.value("status").toString(), kBs), status);
    QCOMPARE(ClientHistoryReading::services(entry), services);
    QCOMPARE(ClientHistoryReading::serviceAmountText(ClientHistoryReading::servicesAmount(entry)), servicesAmount);
}

// A sale's lines: "n" is the name, "q" the quantity and "p" the amount for the line as a whole.
// Lines a and b give 10 + 5.5 = 15.5 with 3 + 2 = 5 pieces; multiplying "p" by "q" would give 41.
// Line c has quantity 0 and is left out, its 99 included.
void TestClientRecords::sale_data() {
    QTest::addColumn<QVariantMap>("sale");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("total");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<QString>("firstName");
    const QVariantMap lines{{"b", QVariantMap{{"n", "Sampon"}, {"q", 2}, {"p", "5,5"}}},
                            {"a", QVariantMap{{"n", ""}, {"q", "3"}, {"p", 10}}},
                            {"c", QVariantMap{{"n", "Gel"}, {"q", 0}, {"p", 99}}}};
    // The map hands out its lines by key, so "a" comes first although "b" is written first. Its
    // name is empty, and the label is made from its key.
    QTest::newRow("sum of kept lines") << QVariantMap{{"i", lines}} << true << 15.5 << qint64(5) << "Artikal a";
    // Stored totals take precedence over the sums: 40 and 7 in place of 15.5 and 5.
    QTest::newRow("tp and tq win") << QVariantMap{{"i", lines}, {"tp", 40}, {"tq", "7"}} << true << 40.0 << qint64(7)
                                   << "Artikal a";
    // When no line is left there is no sale at all, not a sale worth 0.
    QTest::newRow("all quantities 0") << QVariantMap{{"i", QVariantMap{{"x", QVariantMap{{"q", 0}}}}}} << false << 0.0
                                      << qint64(0) << "";
}

void TestClientRecords::sale() {
    QFETCH(QVariantMap, sale);
    QFETCH(bool, present);
    QFETCH(double, total);
    QFETCH(qint64, quantity);
    QFETCH(QString, firstName);
    const auto summary = ClientHistoryReading::saleSummary({{"sale", sale}});
    QCOMPARE(summary.has_value(), present);
    // Nothing more to compare without a summary, and reading through an empty optional would be
    // undefined.
    if (!summary) return;
    QCOMPARE(summary->total, total);
    QCOMPARE(summary->totalQuantity, quantity);
    // Fixed at 2 for every row that gets here, as each of them uses the same three lines, one of
    // which is dropped.
    QCOMPARE(summary->lines.size(), 2);
    QCOMPARE(summary->lines.first().name, firstName);
}

// A tile's title is the day and, if known, the start time; its second line is the status and the
// employee. A part that is missing takes its separator with it.
void TestClientRecords::tile_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("statusLine");
    // Made from local time and turned into milliseconds, so that 09:05 is expected in whatever
    // time zone the test runs.
    const QDateTime local(QDate(2025, 3, 7), QTime(9, 5));
    QTest::newRow("start time, never the end")
        << QVariantMap{{"dateYmd", "2025-03-07"},
                       {"startAt", ts(local.toMSecsSinceEpoch())},
                       {"endAt", ts(local.toMSecsSinceEpoch() + 3600000)},
                       {"status", "Done "},
                       {"employeeName", "Mia"}}
        << QString::fromUtf8("2025-03-07 • 09:05") << QString::fromUtf8("Završena • Mia");
    // Without a timestamp the start is taken from the stored text. A status that has no label is
    // shown as written.
    QTest::newRow("stored start text") << QVariantMap{{"dateYmd", "2025-03-07"},
                                                      {"startHm", "10:30"},
                                                      {"status", "denied"}}
                                       << QString::fromUtf8("2025-03-07 • 10:30") << "denied";
    // The blank status is kept, which is why two spaces precede the dot: the stored one and the
    // separator's own.
    QTest::newRow("no time, blank status")
        << QVariantMap{{"dateYmd", "2025-03-07"}, {"status", " "}, {"employeeName", "Mia"}} << "2025-03-07"
        << QString::fromUtf8("  • Mia");
    QTest::newRow("nothing") << QVariantMap{} << ""
                             << "";
}

void TestClientRecords::tile() {
    QFETCH(QVariantMap, entry);
    QFETCH(QString, title);
    QFETCH(QString, statusLine);
    QCOMPARE(ClientHistoryReading::tileTitle(entry), title);
    QCOMPARE(ClientHistoryReading::tileStatusLine(entry, kBs), statusLine);
    // Money stored as text needs a decimal point: "12.5" is read, while "12,5" is no number here
    // and counts as 0. Typed input follows another rule, see loyaltyArithmetic().
    QCOMPARE(ClientHistoryReading::moneyText(QVariant("12,5")), QStringLiteral("0.00 BAM"));
    QCOMPARE(ClientHistoryReading::moneyText(QVariant("12.5")), QStringLiteral("12.50 BAM"));
}

// Which of the index's overlapping forms a card takes its tag and loyalty from. Each row adds one
// form to the previous maps, so the expected values show the precedence.
void TestClientRecords::cardTagAndLoyalty_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("loyalty");
    const QString key = "ana__at__x__dot__ba";
    const QVariantMap nested{
        {"clients", QVariantMap{{key, QVariantMap{{"email", "ana@x.ba"}, {"name", "Ana"}, {"tag", "vip"}}}}}};
    QTest::newRow("nested only") << nested << "vip" << 0;
    // With "vip" in the nested entry and "risk" in a dotted field, the nested entry decides.
    QVariantMap both = nested;
    both.insert("clients." + key + ".tag", "risk");
    QTest::newRow("nested beats single field") << both << "vip" << 0;
    QVariantMap whole{{"clients." + key, QVariantMap{{"email", "ana@x.ba"}, {"name", "Ana"}, {"tag", "vip"}}}};
    // The whole dotted entry puts Ana in the list, but her card does not take the tag from it and
    // falls back to "standard".
    QTest::newRow("whole entry not consulted") << whole << "standard" << 0;
    QVariantMap plainMail = whole;
    // Loyalty is also looked up under the plain address. 0.155 is 15.5 % and is rounded to 16.
    plainMail.insert("clients.ana@x.ba.loyaltyPercentage", 0.155);
    QTest::newRow("plain e-mail, rounded") << plainMail << "standard" << 16;
    QVariantMap over = whole;
    over.insert("clients." + key + ".loyaltyPercentage", 1.7);
    QTest::newRow("over 100") << over << "standard" << 100;
    QVariantMap comma = whole;
    // A decimal comma is not accepted in a stored fraction, so the loyalty reads as 0.
    comma.insert("clients." + key + ".loyaltyPercentage", "0,2");
    QTest::newRow("decimal comma") << comma << "standard" << 0;
}

void TestClientRecords::cardTagAndLoyalty() {
    QFETCH(QVariantMap, data);
    QFETCH(QString, tag);
    QFETCH(int, loyalty);
    // A single field under the plain e-mail also stands as an entry of its own ("ana@x"): the
    // card of Ana's own key is the one looked at.
    const auto list = clients_index::ClientsIndexDoc::parse(data);
    const auto ana =
        std::find_if(list.cbegin(), list.cend(), [](const auto &c) { return c.key() == "ana__at__x__dot__ba"; });
    // Has to hold before ana is dereferenced below.
    QVERIFY(ana != list.cend());
    const ClientCardInfo info = ClientsIndexController::cardInfoFromData(data, *ana);
    QCOMPARE(info.tag, tag);
    QCOMPARE(info.loyaltyPercent(), loyalty);
    // The whole list's lookup, as a snapshot does it, finds the same.
    const QList<ClientCardInfo> all = ClientsIndexController::cardInfosFromData(data, list);
    QCOMPARE(all.size(), list.size());
    // Cards come back in the order of the list, so Ana's distance from its start is also her
    // card's place.
    QCOMPARE(all.at(ana - list.cbegin()).tag, tag);
    QCOMPARE(all.at(ana - list.cbegin()).loyaltyPercent(), loyalty);
}

// Tags repeat every 4 clients and loyalty every 5, so neighbouring clients differ and a card
// shifted by one place would show. Client 1235 has 1235 % 4 = 3, "standard", and 35 / 100 = 0.35.
void TestClientRecords::aLargeBooksCardsAreEachClientsOwn() {
    // Enough clients for the cards to be worked out in parts: each card is its own client's.
    QVariantMap nested;
    QVariantMap data;
    const QStringList tags{"vip", "risk", "blocked", "standard"};
    for (int n = 0; n < 1500; ++n) {
        const QString key = QStringLiteral("c%1__at__x__dot__ba").arg(n);
        nested.insert(key, QVariantMap{{"email", QStringLiteral("c%1@x.ba").arg(n)},
                                       {"name", QStringLiteral("Client %1").arg(n)},
                                       {"tag", tags.at(n % 4)}});
        // Four clients in five get no loyalty field, and the field sits outside the nested map, so
        // the lookup has to join two places for each card.
        if (n % 5 == 0) data.insert("clients." + key + ".loyaltyPercentage", (n % 100) / 100.0);
    }
    data.insert("clients", nested);
    const auto list = clients_index::ClientsIndexDoc::parse(data);
    const QList<ClientCardInfo> all = ClientsIndexController::cardInfosFromData(data, list);
    QCOMPARE(all.size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The parsed list need not be in number order, so the number is read back from the name:
        // "Client " is 7 characters long and the digits follow.
        const int n = list.at(i).name().value_or(QString()).mid(7).toInt();
        QCOMPARE(all.at(i).tag, tags.at(n % 4));
        QCOMPARE(all.at(i).loyaltyFraction, n % 5 == 0 ? (n % 100) / 100.0 : 0.0);
    }
}

// Each pair of rows stands on either side of a limit: 780, 1180 and 1500 still belong to the
// narrower layout. The aspect ratio changes at the middle limit only, from 2.05 to 2.35.
void TestClientRecords::gridAndDenseBounds_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("ratio");
    QTest::newRow("780") << 780.0 << 2 << 2.05;
    QTest::newRow("781") << 781.0 << 3 << 2.05;
    QTest::newRow("1180") << 1180.0 << 3 << 2.05;
    QTest::newRow("1181") << 1181.0 << 4 << 2.35;
    QTest::newRow("1500") << 1500.0 << 4 << 2.35;
    QTest::newRow("1501") << 1501.0 << 6 << 2.35;
}

void TestClientRecords::gridAndDenseBounds() {
    QFETCH(double, width);
    QFETCH(int, columns);
    QFETCH(double, ratio);
    const MetricsGridShape s = metricsGridShape(width);
    QCOMPARE(s.columns, columns);
    QCOMPARE(s.aspectRatio, ratio);
    // The dense layout starts at 1100 itself and is unrelated to the column limits above.
    QVERIFY(!isDenseWindow(1099));
    QVERIFY(isDenseWindow(1100));
}

void TestClientRecords::loyaltyArithmetic() {
    // A failed parse would yield -1 and fail the comparison, where dereferencing an empty result
    // would be undefined.
    QCOMPARE(parseTypedNumber(" 12,5 ").value_or(-1), 12.5);
    QVERIFY(!parseTypedNumber("abc"));
    // Infinity is turned away at the parser, so the arithmetic that follows works with finite
    // numbers.
    QVERIFY(!parseTypedNumber("Infinity"));
    QCOMPARE(clampLoyaltyPercent(150), 100.0);
    QCOMPARE(clampLoyaltyPercent(-3), 0.0);
    QCOMPARE(adjustedLoyaltyBalance(0.2, 30, false), 0.0);  // never below 0
    QCOMPARE(adjustedLoyaltyBalance(0.2, -5, true), 0.25);  // the sign typed is ignored
}

// The kind is carried as an int, which Qt Test can store and print without the enum being
// registered. "tables" is a known flow with a message of its own; any other name is quoted back as
// unknown.
void TestClientRecords::routeChoice_data() {
    QTest::addColumn<QString>("flow");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("slots") << "slots" << int(ClientsRouteChoice::Kind::ClientsIndex) << "";
    QTest::newRow("tables")
        << "tables" << int(ClientsRouteChoice::Kind::FlowNotImplemented)
        << QString::fromUtf8("Ova lokacija koristi \"tables\" flow.\nKlijenti za tables još nisu implementirani.");
    QTest::newRow("other") << "queue" << int(ClientsRouteChoice::Kind::FlowNotImplemented)
                           << QString::fromUtf8("Nepoznat flow \"queue\".\nTreba dodati podršku u ClientsRouterPage.");
}

void TestClientRecords::routeChoice() {
    QFETCH(QString, flow);
    QFETCH(int, kind);
    QFETCH(QString, message);
    core::StoreContext store;
    // Collection and business id joined by a slash; the choice has to split them again, as checked
    // below.
    store.businessPath = "business_banja_luka/alpha";
    store.flow = flow;
    const ClientsRouteChoice c = ClientsRouteChoice::choose(core::OwnerState::allowed, store, kBs);
    QCOMPARE(int(c.kind), kind);
    QCOMPARE(c.message, message);
    if (c.kind == ClientsRouteChoice::Kind::ClientsIndex) {
        QCOMPARE(c.cityCollection, QStringLiteral("business_banja_luka"));
        QCOMPARE(c.businessId, QStringLiteral("alpha"));
    }
    // An allowed owner with no location chosen gets a prompt instead of a page, and it is held in
    // text, not in message.
    QCOMPARE(ClientsRouteChoice::choose(core::OwnerState::allowed, std::nullopt, kEn).text,
             QStringLiteral("Select a location in Home."));
}

ZD_REGISTER_TEST(TestClientRecords)
#include "tst_client_records.moc"
