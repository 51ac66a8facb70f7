/*
 * Checks how a clients index document is read into a sorted list of clients, and how those clients
 * are searched, keyed and measured. Reading merges the three ways a client can be stored into one
 * set of fields per key, and each set becomes a ClientDoc. The text tests cover the folding that
 * both a client's texts and the query go through before they are compared. The key tests fix the
 * names a client is stored under, and the last test weighs a planned merge against the document
 * size limit. Two helpers build an entry and parse a document that should hold one client.
 */
#include "shared/clients_index/client_doc.h"
#include "shared/clients_index/client_index_key.h"
#include "shared/clients_index/clients_index_doc.h"
#include "support/test_main.h"

#include "platform/docs/model/value.h"
#include "platform/docs/model/write.h"

#include <QtTest/QTest>

using clients_index::ClientDoc;
using clients_index::ClientIndexKey;
using clients_index::ClientsIndexDoc;

namespace {

// An empty e-mail and an invalid phone are left out of the map, so the tests built on this see
// absent fields and not empty ones.
QVariantMap entry(const QString &name, const QString &email = {}, const QVariant &phone = {}) {
    QVariantMap m{{"name", name}};
    if (!email.isEmpty()) m.insert("email", email);
    if (phone.isValid()) m.insert("phone", phone);
    return m;
}

// Anything but exactly one client gives a default ClientDoc, so a lost or doubled entry shows up
// in the caller's check of the key, id or text instead of reading past the list.
ClientDoc one(const QVariantMap &data) {
    const QList<ClientDoc> list = ClientsIndexDoc::parse(data);
    return list.size() == 1 ? list.first() : ClientDoc();
}

}  // namespace

class TestClientsIndex : public QObject {
    Q_OBJECT
private slots:
    void mergePrecedence_data();
    void mergePrecedence();
    void malformedNamesChangeNothing_data();
    void malformedNamesChangeNothing();
    void entryReading();
    void utf8OrderDecidesBetweenKeys();
    void sortOrder();
    void aLargeBookReadsAsEachEntryAlone();
    void letters_data();
    void letters();
    void initials_data();
    void initials();
    void search_data();
    void search();
    void normalisedText_data();
    void normalisedText();
    void searchTextOfSeveralTexts_data();
    void searchTextOfSeveralTexts();
    void keys_data();
    void keys();
    void allKeysOfAClient();
    void manualLetter_data();
    void manualLetter();
    void sizeLimit();
};

void TestClientsIndex::mergePrecedence_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("name");
    const QVariantMap nested{{"clients", QVariantMap{{"k", entry("A")}}}};
    // The maps are built up, so whole holds A and B, and single holds A, B and C. To pass, the
    // stronger form has to win over everything beneath it.
    QVariantMap whole = nested;
    whole.insert("clients.k", entry("B"));
    QVariantMap single = whole;
    single.insert("clients.k.name", "C");
    QTest::newRow("nested only") << nested << "A";
    QTest::newRow("whole entry beats nested") << whole << "B";
    QTest::newRow("single field beats both") << single << "C";
    QVariantMap singleOverNested = nested;
    singleOverNested.insert("clients.k.name", "C");
    QTest::newRow("single field beats nested") << singleOverNested << "C";
    // A whole entry written after a single field still loses to it: precedence is by form.
    QVariantMap wholeLacksName = nested;
    // The whole entry brings just an e-mail, so the nested name A has to survive; replacing the
    // entry outright would lose it.
    wholeLacksName.insert("clients.k", QVariantMap{{"email", "k@x.ba"}});
    QTest::newRow("whole entry merges field by field") << wholeLacksName << "A";
}

void TestClientsIndex::mergePrecedence() {
    QFETCH(QVariantMap, data);
    QFETCH(QString, name);
    const ClientDoc c = one(data);
    QCOMPARE(c.key(), QStringLiteral("k"));
    QCOMPARE(c.name().value_or("<none>"), name);
}

void TestClientsIndex::malformedNamesChangeNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("whole entry holding a text") << "clients.k" << QVariant("Z");
    QTest::newRow("empty key") << "clients." << QVariant(QVariantMap{{"name", "Z"}});
    QTest::newRow("empty field name") << "clients.k." << QVariant("Z");
    QTest::newRow("second dot right after the prefix") << "clients..name" << QVariant("Z");
    QTest::newRow("letter mark") << "letters.A.k" << QVariant(true);
    // The name starts with clients but has no dot after it, so a prefix test without the dot would
    // take it for client data.
    QTest::newRow("other top-level field") << "clientsX" << QVariant(QVariantMap{{"name", "Z"}});
}

void TestClientsIndex::malformedNamesChangeNothing() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    // Each row's field is added to one sound entry, a text where a map is due and an empty map.
    // The result must be Ana alone, so the last two are dropped as well, and a Z in the name would
    // mean the row's field was read.
    const QVariantMap data{
        {"clients", QVariantMap{{"k", entry("Ana")}, {"skip", "not a map"}, {"empty", QVariantMap{}}}}, {field, value}};
    const QList<ClientDoc> list = ClientsIndexDoc::parse(data);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().name().value_or(""), QStringLiteral("Ana"));
}

void TestClientsIndex::entryReading() {
    // Only a single field: listed under its key, no name, no e-mail, letter "#".
    const ClientDoc onlyTag = one({{"clients.u1.tag", "vip"}});
    QCOMPARE(onlyTag.id(), QStringLiteral("u1"));
    QVERIFY(!onlyTag.name());
    QVERIFY(!onlyTag.email());
    QCOMPARE(onlyTag.firstLetter(), QStringLiteral("#"));

    // No e-mail: the id stands in for it; no id: the e-mail names the client.
    const ClientDoc noEmail = one({{"clients", QVariantMap{{"k", QVariantMap{{"id", "manual_x"}, {"name", "Ana"}}}}}});
    QCOMPARE(noEmail.email().value_or(""), QStringLiteral("manual_x"));
    const ClientDoc noId = one({{"clients", QVariantMap{{"k", entry("Ana", "ana@x.ba")}}}});
    QCOMPARE(noId.id(), QStringLiteral("ana@x.ba"));

    // A stored letter wins over the name and is upper-cased; "indexLetter" is the fallback.
    QVariantMap stored = entry("Ana");
    stored.insert("firstLetter", QString::fromUtf8("č"));
    // A stored letter may lie outside A to Z. The letter worked out from a name may not, as the Š
    // row in letters_data shows with its #.
    QCOMPARE(one({{"clients", QVariantMap{{"k", stored}}}}).firstLetter(), QString::fromUtf8("Č"));
    QVariantMap indexLetter = entry("Ana");
    indexLetter.insert("indexLetter", "m");
    QCOMPARE(one({{"clients", QVariantMap{{"k", indexLetter}}}}).firstLetter(), QStringLiteral("M"));

    // A wrong-typed field reads as its text or as absent; the entry stays listed.
    const ClientDoc odd =
        one({{"clients", QVariantMap{{"k", QVariantMap{{"name", 42}, {"phone", QVariantMap{}}, {"email", "a@b.c"}}}}}});
    QCOMPARE(odd.name().value_or(""), QStringLiteral("42"));
    QVERIFY(!odd.phone());
}

void TestClientsIndex::utf8OrderDecidesBetweenKeys() {
    // The whole-entry name sorts before its own single fields in every order, so the single
    // field always wins, also next to keys with characters beyond the first plane.
    const QString key = QString::fromUtf8("k\xF0\x9F\x98\x80");
    // The first key ends in a four-byte UTF-8 character, a surrogate pair in QString. By bytes it
    // sorts after the other key, F0 against EF, but by UTF-16 units it sorts before it, so the two
    // orders disagree on these names.
    const QVariantMap data{{"clients." + key, entry("Whole")},
                           {"clients." + key + ".name", "Single"},
                           {QString::fromUtf8("clients.k\xEF\xBF\xBD"), entry("Other")}};
    const QList<ClientDoc> list = ClientsIndexDoc::parse(data);
    QCOMPARE(list.size(), 2);
    QStringList names;
    for (const ClientDoc &c : list) names << c.name().value_or("");
    QVERIFY2(names.contains("Single") && names.contains("Other"), qPrintable(names.join(',')));
}

void TestClientsIndex::sortOrder() {
    const QVariantMap data{{"clients", QVariantMap{{"1", entry(QString::fromUtf8("Čedo"))},
                                                   {"2", entry("zora")},
                                                   {"3", QVariantMap{{"email", "x@y.z"}}},
                                                   {"4", entry("Ana", "b@x.ba")},
                                                   {"5", entry("ana", "a@x.ba")}}}};
    QStringList keys;
    for (const ClientDoc &c : ClientsIndexDoc::parse(data)) keys << c.key();
    // No name first; equal names by e-mail; "č" after "z" (code units).
    QCOMPARE(keys, QStringList({"3", "5", "4", "2", "1"}));
}

void TestClientsIndex::aLargeBookReadsAsEachEntryAlone() {
    // Large enough to be read in parts; repeated names (ties keep the keys' order), names
    // overridden by single fields, phones, missing e-mails.
    QVariantMap nested;
    QVariantMap data;
    for (int n = 0; n < 2400; ++n) {
        const QString key = QStringLiteral("k%1").arg(n, 4, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("%1 Client%2").arg(QChar(u'A' + n % 26)).arg(n % 300);
        // Every third client has no e-mail and every seventh takes its name from a single field.
        // Client 21 is both: key k0021, no e-mail, nested name V Client21 and final name Single
        // 21.
        nested.insert(key, entry(name, n % 3 ? QStringLiteral("c%1@x.ba").arg(n) : QString(),
                                 QStringLiteral("061 %1").arg(100000 + n)));
        if (n % 7 == 0) data.insert("clients." + key + ".name", QStringLiteral("Single %1").arg(n));
    }
    data.insert("clients", nested);
    const QList<ClientDoc> list = ClientsIndexDoc::parse(data);
    const QMap<QString, QVariantMap> entries = ClientsIndexDoc::mergeEntries(data);
    QCOMPARE(list.size(), 2400);
    QSet<QString> seen;
    for (qsizetype p = 0; p < list.size(); ++p) {
        const ClientDoc &c = list.at(p);
        seen.insert(c.key());
        // Built from its own merged fields with no neighbours, so a difference from c points to
        // the way the whole list is read.
        const ClientDoc alone = ClientDoc::fromIndexMap(c.key(), entries.value(c.key()));
        QCOMPARE(c.id(), alone.id());
        QCOMPARE(c.name(), alone.name());
        QCOMPARE(c.email(), alone.email());
        QCOMPARE(c.phone(), alone.phone());
        QCOMPARE(c.firstLetter(), alone.firstLetter());
        QVERIFY(c.matchesQuery(c.name().value_or(QString()) + " " + c.phone().value_or(QString())));
        if (p == 0) continue;
        const ClientDoc &before = list.at(p - 1);
        // lessThan must not place a client before its predecessor. When neither of the two is less
        // than the other they are equal to the sort, and the lower key has to come first.
        QVERIFY2(!ClientDoc::lessThan(c, before), qPrintable(c.key()));
        if (!ClientDoc::lessThan(before, c)) QVERIFY2(before.key() < c.key(), qPrintable(c.key()));
    }
    QCOMPARE(seen.size(), 2400);
}

// The letter is A to Z or #. Blanks in front are skipped, but Š is not folded to S: it goes to #
// like a digit or a Cyrillic letter.
void TestClientsIndex::letters_data() {
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QString>("letter");
    QTest::newRow("absent") << QVariant() << "#";
    QTest::newRow("blank") << QVariant("   ") << "#";
    QTest::newRow("small a") << QVariant("  ana") << "A";
    QTest::newRow("Š") << QVariant(QString::fromUtf8("Šejla")) << "#";
    QTest::newRow("Cyrillic") << QVariant(QString::fromUtf8("Марко")) << "#";
    QTest::newRow("digit") << QVariant("7even") << "#";
}

void TestClientsIndex::letters() {
    QFETCH(QVariant, name);
    QFETCH(QString, letter);
    const std::optional<QString> n = name.isValid() ? std::optional(name.toString()) : std::nullopt;
    QCOMPARE(clients_index::computeIndexLetter(n), letter);
}

// The first letters of the first two words, in upper case. Marks stay on, so đ gives Đ here, while
// the search form turns it into d.
void TestClientsIndex::initials_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("three words") << QString::fromUtf8("Ana Marić Kovač") << "AM";
    QTest::newRow("one word") << "ana"
                              << "A";
    QTest::newRow("blank") << "   "
                           << "?";
    QTest::newRow("spaces around and between") << "  ana    \t marić  "
                                               << "AM";
    QTest::newRow("letters with marks") << QString::fromUtf8("šejla đukić") << QString::fromUtf8("ŠĐ");
}

void TestClientsIndex::initials() {
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(ClientDoc::fromIndexMap("k", {{"name", name}}).initials(), initials);
}

// A query matches when each of its words is in the client's text, in whatever order, or when its
// digits are part of the phone number. A query with nothing left after folding matches like an
// empty one.
void TestClientsIndex::search_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    const QString cevap = QString::fromUtf8("Ćamil Đozić");
    QTest::newRow("empty query") << "Ana"
                                 << ""
                                 << "" << true;
    QTest::newRow("only signs") << "Ana"
                                << ""
                                << "?!-" << true;
    QTest::newRow("only Cyrillic") << "Ana"
                                   << "" << QString::fromUtf8("Марко") << true;
    QTest::newRow("marks in the name, none in the query") << cevap << ""
                                                          << "camil dozic" << true;
    QTest::newRow("marks in the query, none in the name") << "Camil Dozic"
                                                          << "" << QString::fromUtf8("ćamil đozić") << true;
    QTest::newRow("capital mark") << "Cedo"
                                  << "" << QString::fromUtf8("ČEDO") << true;
    QTest::newRow("đ does not find dj") << "Djordje"
                                        << "" << QString::fromUtf8("đorđe") << false;
    QTest::newRow("every word somewhere") << "Ana Maric"
                                          << ""
                                          << "maric ana" << true;
    QTest::newRow("one word missing") << "Ana Maric"
                                      << ""
                                      << "ana kovac" << false;
    QTest::newRow("e-mail") << "Ana"
                            << ""
                            << "ana@x" << true;
    // Both numbers lose the international prefix or the leading 0 before they are compared: +387
    // 61 123 456 becomes 61123456 and 061 123 becomes 61123, which is its beginning.
    QTest::newRow("local form finds international") << "Ana"
                                                    << "+387 61 123 456"
                                                    << "061 123" << true;
    QTest::newRow("international finds local") << "Ana"
                                               << "061123456"
                                               << "0038761123" << true;
    QTest::newRow("digits inside") << "Ana"
                                   << "061-123-456"
                                   << "123456" << true;
    QTest::newRow("other digits") << "Ana"
                                  << "061123456"
                                  << "062" << false;
    QTest::newRow("0 reduces to nothing") << "Ana"
                                          << ""
                                          << "0" << true;
    QTest::newRow("00387 reduces to nothing") << "Ana"
                                              << ""
                                              << "00387" << true;
    QTest::newRow("3870 reduces to nothing") << "Ana"
                                             << ""
                                             << "3870" << true;
    // The prefix goes first and one 0 after it, so 3870 ends up empty and matches. 0387 does not
    // start with the prefix; it loses its 0, and the 387 that remains is searched as plain digits,
    // which 61123456 does not contain.
    QTest::newRow("0387 keeps 387") << "Ana"
                                    << "061123456"
                                    << "0387" << false;
    QTest::newRow("0387 by its digits") << "Ana"
                                        << "061 387 22"
                                        << "0387" << true;
    // The digits are enough: 555 is in the phone number, so zzz being nowhere does not matter.
    QTest::newRow("words and digits, words nowhere") << "Ana"
                                                     << "061 555"
                                                     << "zzz 555" << true;
    // A query without digits must skip the phone test. An empty run of digits is part of every
    // number and would make each client match.
    QTest::newRow("digit-free query, no word") << "Ana"
                                               << "061 555"
                                               << "mirza" << false;
}

void TestClientsIndex::search() {
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, query);
    QFETCH(bool, matches);
    QVariantMap e = entry(name, "ana@x.ba");
    if (!phone.isEmpty()) e.insert("phone", phone);
    QCOMPARE(ClientDoc::fromIndexMap("k", e).matchesQuery(query), matches);
}

// The search form and the lower case of texts with and without letters beyond the local ones
// (those take the full case tables).
void TestClientsIndex::normalisedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("blanks around and between") << "  ANA \t Marić "
                                               << "ana maric";
    QTest::newRow("local capitals and small letters") << QString::fromUtf8("ČĆŠĐŽ čćšđž") << "ccsdz ccsdz";
    // @ is kept while the dot and the slash become blanks, so ana@x in a query stays one word.
    QTest::newRow("e-mail and phone signs") << "Mail@X.BA 061/111"
                                            << "mail@x ba 061 111";
    QTest::newRow("other marked letters become blanks") << QString::fromUtf8("Ünal Öz") << "nal z";
    QTest::newRow("no-break space") << QString::fromUtf8("A\u00A0B") << "a b";
    // Lower case turns this one letter into two units, an i and a combining dot. The dot becomes a
    // blank, which splits the word, and the text grows on the way.
    QTest::newRow("dotted capital I") << QString::fromUtf8("İva") << "i va";
    QTest::newRow("Cyrillic") << QString::fromUtf8("Марко 7") << "7";
    QTest::newRow("empty") << ""
                           << "";
}

void TestClientsIndex::normalisedText() {
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QCOMPARE(clients_index::normalizeSearchText(text), normalised);
    // Whatever path lowerText takes for a text, it must agree with Qt's own conversion, also where
    // the result is longer than the input.
    QCOMPARE(clients_index::lowerText(text), text.toLower());
}

// A client's search text is made from its name, e-mail and phone in place: the same as the
// joined text's, after whatever the buffer already holds.
void TestClientsIndex::searchTextOfSeveralTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("phone");
    QTest::newRow("plain") << "Ana Marić"
                           << "ana@x.ba"
                           << "061 111";
    QTest::newRow("one text takes the case tables") << QString::fromUtf8("İva Öz") << "A@B"
                                                    << "+387";
    QTest::newRow("empty and blank texts") << ""
                                           << "  "
                                           << "7";
    QTest::newRow("signs at the joins") << "Ana-"
                                        << "-@-"
                                        << "-0";
    QTest::newRow("all empty") << ""
                               << ""
                               << "";
}

void TestClientsIndex::searchTextOfSeveralTexts() {
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, phone);
    const QString expected = clients_index::normalizeSearchText(name + u' ' + email + u' ' + phone);
    QString out = QStringLiteral("held");
    clients_index::appendSearchText(out, {name, email, phone});
    // The new text starts right behind held, with no blank between. The second call repeats this
    // on an empty buffer, so the added text may not depend on what the buffer holds.
    QCOMPARE(out, QStringLiteral("held") + expected);
    QString alone;
    clients_index::appendSearchText(alone, {name, email, phone});
    QCOMPARE(alone, expected);
}

// An id containing an @ is treated as an e-mail: trimmed, put in lower case and its signs spelled
// out. Without the @ the capitals and dots stay, and a slash is still replaced. A blank id gives
// way to the e-mail.
void TestClientsIndex::keys_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("key");
    QTest::newRow("e-mail with capitals, dots and plus") << " Ana.Maric+x@Mail.ba "
                                                         << ""
                                                         << "ana__dot__maric__plus__x__at__mail__dot__ba";
    QTest::newRow("manual id unchanged") << "manual_AbC123"
                                         << ""
                                         << "manual_AbC123";
    QTest::newRow("account id keeps its dots") << "uid.with.dots"
                                               << ""
                                               << "uid.with.dots";
    QTest::newRow("slash in an id") << "a/b"
                                    << ""
                                    << "a__slash__b";
    QTest::newRow("blank id, e-mail") << "  "
                                      << "A@B.c"
                                      << "a__at__b__dot__c";
}

void TestClientsIndex::keys() {
    QFETCH(QString, id);
    QFETCH(QString, email);
    QFETCH(QString, key);
    QCOMPARE(ClientIndexKey::forClient(id, email), key);
}

// The client's usual key comes first, then the key of the e-mail, then the id with its signs
// spelled out as in an e-mail. When id and e-mail are the same address the three fall together and
// one is returned.
void TestClientsIndex::allKeysOfAClient() {
    QCOMPARE(ClientIndexKey::allKeysFor("u.1+2", "Ana@x.ba"),
             QStringList({"u.1+2", "ana__at__x__dot__ba", "u__dot__1__plus__2"}));
    QCOMPARE(ClientIndexKey::allKeysFor("ana@x.ba", "ana@x.ba"), QStringList({"ana__at__x__dot__ba"}));
}

// Unlike the letter of computeIndexLetter, this one may be Č. With no name the e-mail's first
// letter is used, and # is left when both are empty.
void TestClientsIndex::manualLetter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("letter");
    QTest::newRow("small a") << " ana"
                             << ""
                             << "A";
    QTest::newRow("Č kept") << QString::fromUtf8("čedo") << "" << QString::fromUtf8("Č");
    QTest::newRow("no name, e-mail") << ""
                                     << "xena@a.b"
                                     << "X";
    QTest::newRow("nothing") << ""
                             << ""
                             << "#";
}

void TestClientsIndex::manualLetter() {
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, letter);
    QCOMPARE(ClientsIndexDoc::manualEntryLetter(name, email), letter);
}

void TestClientsIndex::sizeLimit() {
    // An index just under the limit takes a small field and refuses a big one.
    QVariantMap current;
    QVariantMap nested;
    const QString filler(1000, QLatin1Char('x'));
    for (int i = 0; i < 1030; ++i) nested.insert(QString("c%1").arg(i), QVariantMap{{"name", filler}});
    current.insert("clients", nested);
    const qint64 now = ClientsIndexDoc::sizeAfterMerge(current, {});
    // Guards the two checks below by making sure the starting size is where they need it. Less
    // than 40000 is left under the limit, so a name of 50000 characters cannot fit, while the
    // index itself is still within it.
    QVERIFY2(now < docs::kMaxDocumentSize && now > docs::kMaxDocumentSize - 40000, qPrintable(QString::number(now)));
    QVERIFY(!ClientsIndexDoc::wouldPassLimit(current, {{"clients.c1.tag", "vip"}}));
    const QVariantMap big{{"clients.new", QVariantMap{{"name", QString(50000, QLatin1Char('y'))}}}};
    QVERIFY(ClientsIndexDoc::wouldPassLimit(current, big));
}

ZD_REGISTER_TEST(TestClientsIndex)
#include "tst_clients_index.moc"
