// The manual booking's client book against the real backend: the merged index as the live list
// gives it, adding a typed client (found, shared e-mail, new), and completing a chosen client.

#include "features/calendar/manual/clients_repo.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/booking/manual_reserve_draft.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>

using namespace calendar;
using booking::ExistingClientPick;

namespace {

// kPath is built from kCity and kBiz, while kIndex and recordPath spell the same path out as text.
// Whoever changes the city or the business id must change all of them, or the seeds land in
// documents the repo does not read.
const QString kCity = QStringLiteral("business_sarajevo");
const QString kBiz = QStringLiteral("b1");
const base::BusinessPath kPath = base::BusinessPath::fromCityCollection(kCity, kBiz);
const QString kIndex = QStringLiteral("business_sarajevo/b1/meta/clients_index");
QString recordPath(const QString &id) { return QStringLiteral("business_sarajevo/b1/clients/") + id; }

// The first list the live list delivers for the seeded index.
QList<ExistingClientPick> firstList(testsupport::TestCloud &cloud) {
    // reg is declared after got, so it is destroyed first; the callback writes to got through a
    // reference and must not run once got is gone.
    ClientsRepo repo(cloud.firestore());
    std::optional<QList<ExistingClientPick>> got;
    auto reg = repo.watchClientsFromIndex(kPath, [&got](const QList<ExistingClientPick> &l) { got = l; });
    testsupport::waitFor([&] { return got.has_value(); });
    // A list that did not arrive in time also comes back empty. That is why the missing index test
    // goes on to check the cache instead of trusting the empty list alone.
    return got.value_or(QList<ExistingClientPick>());
}

}  // namespace

// Qt Test runs each private slot as one test and takes the rows of a test from the slot of the
// same name ending in _data. Tests that need the backend create their own TestCloud as a local, so
// nothing seeded in one test or row is seen by the next.
class TestClientsRepo : public QObject {
    Q_OBJECT
private slots:
    void mergedList();
    void missingIndexIsEmptyAndCached();
    void fromRaw_data();
    void fromRaw();
    void upsert_data();
    void upsert();
    void upsertKeepsExistingRecord();
    void hydrateManualPickReadsNothing();
    void hydrate_data();
    void hydrate();
    void placeholderEmail_data();
    void placeholderEmail();
    void selectionKey();
};

void TestClientsRepo::mergedList() {
    testsupport::TestCloud cloud;
    // Ana is stored in three layers: nested in the clients map, as a whole entry under a literal
    // dotted name, and as one dotted field. Her phone is "1", then "2", then "  061 3 ", and the
    // last one wins after trimming. The other entries are there to be dropped: a value that is no
    // map, an empty key between two dots, a blank name, and a letters field that is no client.
    cloud.seed(
        kIndex,
        {
            {"clients",
             QVariantMap{{"ana__at__x__dot__ba",
                          QVariantMap{{"name", "Ana Old"}, {"email", "ana@x.ba"}, {"phone", "1"}, {"tag", "vip"}}},
                         {"bad", QString("not a map")}}},
            {"clients.ana__at__x__dot__ba", QVariantMap{{"name", "Ana"}, {"phone", "2"}}},
            {"clients.ana__at__x__dot__ba.phone", "  061 3 "},
            {"clients.mia__at__x__dot__ba.name", "Mia"},
            {"clients..skipped", "x"},
            {"clients.blank", QVariantMap{{"name", "  "}}},
            {"letters.A.ana__at__x__dot__ba", true},
        });
    const QList<ExistingClientPick> list = firstList(cloud);
    // Two clients remain, Ana and Mia, so this size also proves that the malformed entries were
    // skipped.
    QCOMPARE(list.size(), 2);
    // Literal whole entry over nested, the single field over both; nested-only fields stay.
    QCOMPARE(list[0].name, QStringLiteral("Ana"));
    QCOMPARE(list[0].phone.value_or(""), QStringLiteral("061 3"));
    QCOMPARE(list[0].tag.value_or(""), QStringLiteral("vip"));
    QCOMPARE(list[0].email.value_or(""), QStringLiteral("ana@x.ba"));
    // An entry of one single field: its index key stands in for its id.
    QCOMPARE(list[1].name, QStringLiteral("Mia"));
    QCOMPARE(list[1].key, QStringLiteral("mia__at__x__dot__ba"));
    QVERIFY(!list[1].email);
}

void TestClientsRepo::missingIndexIsEmptyAndCached() {
    testsupport::TestCloud cloud;
    // firstList uses a repo of its own that is gone by the next line. The new repo still finds the
    // index cached, so the cache belongs to the backend client and not to one ClientsRepo.
    QVERIFY(firstList(cloud).isEmpty());
    ClientsRepo repo(cloud.firestore());
    // An optional holding an empty map means the index was read and does not exist; an empty
    // optional, as for the other cloud below, means it was not read yet.
    QCOMPARE(repo.cachedIndex(kPath), std::optional<QVariantMap>(QVariantMap()));
    // Another backend's client shares nothing with this one.
    testsupport::TestCloud other;
    QVERIFY(!ClientsRepo(other.firestore()).cachedIndex(kPath));
}

void TestClientsRepo::fromRaw_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("loyalty");
    // The rows fix the order in which the key is chosen: the entry's id, then the e-mail trimmed
    // and in small letters, then the key passed in by the caller.
    QTest::newRow("account client") << QVariantMap{{"id", "uid7"}, {"name", "Ana"}, {"uid", " uid7 "}} << "uid7"
                                    << "Ana" << false << false;
    // Without a name the normalized e-mail serves as both key and name, and an e-mail without a
    // uid makes the client manual.
    QTest::newRow("e-mail, no name") << QVariantMap{{"email", " Ana@X.ba "}} << "ana@x.ba"
                                     << "ana@x.ba" << true << false;
    // An @ in the id is enough to make the client manual, even when the entry has no e-mail field.
    QTest::newRow("id holding @") << QVariantMap{{"id", "mia@x.ba"}, {"name", "Mia"}} << "mia@x.ba"
                                  << "Mia" << true << false;
    // Any tag counts as loyalty here, even "standard" with no percentage or total beside it.
    QTest::newRow("tag standard alone") << QVariantMap{{"name", "Ivo"}, {"tag", "standard"}} << "fallback"
                                        << "Ivo" << false << true;
    // Numbers stored as text are parsed before they are judged: "0" gives no loyalty, while " 2.5
    // " in the next row is trimmed and counts as a positive total.
    QTest::newRow("percentage 0 as text") << QVariantMap{{"name", "Ivo"}, {"loyaltyPercentage", "0"}} << "fallback"
                                          << "Ivo" << false << false;
    QTest::newRow("total as text") << QVariantMap{{"name", "Ivo"}, {"loyaltyTotal", " 2.5 "}} << "fallback"
                                   << "Ivo" << false << true;
}

void TestClientsRepo::fromRaw() {
    QFETCH(QVariantMap, entry);
    // The second argument is the index key of the entry; the rows with neither id nor e-mail
    // expect it back as the pick's key.
    const ExistingClientPick p = detail::fromRaw(entry, QStringLiteral("fallback"));
    QTEST(p.key, "key");
    QTEST(p.name, "name");
    QTEST(p.isManualClient, "manual");
    QTEST(p.hasLoyalty(), "loyalty");
}

void TestClientsRepo::upsert_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");     // "-": none
    QTest::addColumn<QString>("id");        // "manual_": a generated manual id
    QTest::addColumn<QString>("indexKey");  // "=id": the id itself
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("recordMade");
    // The typed e-mail is trimmed and put in small letters, the name is compared without case and
    // the phone without blanks, so "061 222 333" equals the stored "061222333". The client
    // therefore keeps ana-id instead of getting a new id.
    QTest::newRow("same client, name case and phone blanks differ") << " Ana@X.ba "
                                                                    << "ana KOVAC"
                                                                    << "061 222 333"
                                                                    << "ana-id"
                                                                    << "ana__at__x__dot__ba"
                                                                    << "A" << true;
    // Two people may share an address. The second one gets a generated id, and that id is also the
    // index key, so the entry of the first client under the e-mail key is not overwritten.
    QTest::newRow("e-mail shared with another name") << "ana@x.ba"
                                                     << "Ana Druga"
                                                     << "-"
                                                     << "manual_"
                                                     << "=id"
                                                     << "A" << true;
    // The id stays the plain e-mail while the index key has its special characters spelled out: +
    // becomes __plus__, @ becomes __at__ and the dot becomes __dot__. The letter comes from the
    // name, "ana" to "A", not from the Z of the address.
    QTest::newRow("new e-mail, small a") << "Zed+1@Y.ba"
                                         << "ana"
                                         << "-"
                                         << "zed+1@y.ba"
                                         << "zed__plus__1__at__y__dot__ba"
                                         << "A" << true;
    QTest::newRow("new e-mail, no name") << "xena@y.ba"
                                         << ""
                                         << "-"
                                         << "xena@y.ba"
                                         << "xena__at__y__dot__ba"
                                         << "X" << true;
    // A slash separates the parts of a document path, so this e-mail cannot be a record id and a
    // generated one is used instead.
    QTest::newRow("e-mail holding /") << "a/b@y.ba"
                                      << "Bo"
                                      << "-"
                                      << "manual_"
                                      << "=id"
                                      << "B" << true;
}

void TestClientsRepo::upsert() {
    QFETCH(QString, email);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, id);
    QFETCH(QString, indexKey);
    QFETCH(QString, letter);
    QFETCH(bool, recordMade);
    testsupport::TestCloud cloud;
    // Only the index is seeded, without a record for ana-id. The row that finds Ana still expects
    // a record afterwards, so an upsert also creates the record of a client that was already
    // known.
    cloud.seed(kIndex, {{"clients", QVariantMap{{"ana__at__x__dot__ba", QVariantMap{{"id", "ana-id"},
                                                                                    {"email", "ana@x.ba"},
                                                                                    {"name", "Ana Kovac"},
                                                                                    {"phone", "061222333"}}}}}});
    ClientsRepo repo(cloud.firestore());
    const std::optional<QString> ph = phone == "-" ? std::nullopt : std::optional<QString>(phone);
    const ExistingClientPick p = testsupport::await(repo.upsertClientByEmail(kPath, email, name, ph));
    if (id == "manual_") {
        // "manual_" has 7 characters and the generated part 20, which makes 27.
        QVERIFY2(p.key.startsWith("manual_") && p.key.size() == 27, qPrintable(p.key));
        QVERIFY(!p.key.contains('/'));
    } else {
        QCOMPARE(p.key, id);
    }
    // A generated id is known only after the call, so "=id" is resolved here from the returned
    // pick.
    const QString key = indexKey == "=id" ? p.key : indexKey;
    QCOMPARE(p.email.value_or(""), email.trimmed().toLower());
    QCOMPARE(p.name, name.trimmed().isEmpty() ? email.trimmed().toLower() : name.trimmed());
    QCOMPARE(p.firstLetter.value_or(""), letter);
    QVERIFY(p.isManualClient);

    const auto index = cloud.read(kIndex);
    QVERIFY(index);
    // Literal top-level names, as the index's readers expect them.
    const QVariantMap entry = index->fields.value("clients." + key).toMap();
    QCOMPARE(entry.value("id").toString(), p.key);
    QCOMPARE(entry.value("isManualClient").toBool(), true);
    QCOMPARE(entry.value("firstLetter").toString(), letter);
    // The phone field is written even when no phone was given; the rows with "-" depend on this
    // check. Its value is then null, as upsertKeepsExistingRecord shows.
    QCOMPARE(entry.contains("phone"), true);
    QCOMPARE(index->fields.value("letters." + letter + "." + key).toBool(), true);
    // A dot inside the key would make "clients.<key>" look like an entry with a further field, the
    // form mergedList uses for a single phone.
    QVERIFY(!key.contains('.'));
    QCOMPARE(cloud.read(recordPath(p.key)).has_value(), recordMade);
}

void TestClientsRepo::upsertKeepsExistingRecord() {
    testsupport::TestCloud cloud;
    // The record id is the e-mail itself, so the upsert of a new address meets a record that
    // already exists.
    cloud.seed(recordPath("mia@x.ba"), {{"name", "Mia Stara"}, {"visits", QVariant::fromValue<qint64>(3)}});
    ClientsRepo repo(cloud.firestore());
    const ExistingClientPick p = testsupport::await(repo.upsertClientByEmail(kPath, "mia@x.ba", "Mia", QString("  ")));
    QCOMPARE(p.key, QStringLiteral("mia@x.ba"));
    QVERIFY(!p.phone);
    // All fields are compared, so the test fails if the upsert renames Mia Stara to Mia, drops her
    // visits or adds a field. The new name goes to the index and to the returned pick.
    QCOMPARE(cloud.read(recordPath("mia@x.ba"))->fields,
             (QVariantMap{{"name", "Mia Stara"}, {"visits", QVariant::fromValue<qint64>(3)}}));
    QVERIFY(docs::isNull(cloud.read(kIndex)->fields.value("clients.mia__at__x__dot__ba").toMap().value("phone")));
}

void TestClientsRepo::hydrateManualPickReadsNothing() {
    testsupport::TestCloud cloud;
    ClientsRepo repo(cloud.firestore());
    // The backend is stopped before the call, so a pick with a generated id and no e-mail has to
    // come back without any answer from it. The name keeps its blanks, which shows that the pick
    // is returned as it was.
    cloud.stop();
    ExistingClientPick pick;
    pick.key = "manual_x";
    pick.name = "  Neko ";
    pick.isManualClient = true;
    const ExistingClientPick out = testsupport::await(repo.hydrateClient(kPath, pick));
    QCOMPARE(out.name, pick.name);
    QCOMPARE(out.key, pick.key);
}

void TestClientsRepo::hydrate_data() {
    QTest::addColumn<QVariantMap>("index");
    QTest::addColumn<QString>("recordId");  // "": no record
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<QString>("pickKey");
    QTest::addColumn<QString>("pickName");
    QTest::addColumn<QString>("pickEmail");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("manual");
    // The name in this entry is deliberately just the e-mail. Such a name is not taken as a real
    // one, so a better name has to come from the record or from the pick.
    const QVariantMap accountIndex{{"clients.u1", QVariantMap{{"id", "u1"},
                                                              {"clientUid", "u1"},
                                                              {"email", "ivo@x.ba"},
                                                              {"name", "ivo@x.ba"},
                                                              {"loyaltyPercentage", 0.1}}}};
    QTest::newRow("record completes an account client")
        << accountIndex << "u1"
        << QVariantMap{{"clientName", "Ivo Ivić"}, {"clientPhone", " 062 "}, {"clientFCM", "tok"}} << "u1"
        << ""
        << ""
        << "Ivo Ivić"
        << "062"
        << "u1" << false;
    QTest::newRow("names equal to the e-mail: the pick's own stays") << accountIndex << "" << QVariantMap{} << "u1"
                                                                     << "IVO@x.ba"
                                                                     << ""
                                                                     << "IVO@x.ba"
                                                                     << ""
                                                                     << "u1" << false;
    QTest::newRow("nothing known: Klijent") << QVariantMap{} << "" << QVariantMap{} << "u9"
                                            << ""
                                            << ""
                                            << "Klijent"
                                            << ""
                                            << "" << false;
    // The pick's key is not in the index, so the entry k1 is found by its e-mail, compared without
    // case. It supplies the phone and the uid, and the uid makes the client not manual.
    QTest::newRow("found by e-mail in another entry")
        << QVariantMap{{"clients",
                        QVariantMap{{"k1", QVariantMap{{"email", "Mia@X.ba"}, {"phone", "065"}, {"uid", "u5"}}}}}}
        << "" << QVariantMap{} << "old-key"
        << "Mia"
        << "mia@x.ba"
        << "Mia"
        << "065"
        << "u5" << false;
    QTest::newRow("record id holding / is not read") << QVariantMap{} << "" << QVariantMap{} << "a/b"
                                                     << "Bo"
                                                     << "bo@x.ba"
                                                     << "Bo"
                                                     << ""
                                                     << "" << true;
}

void TestClientsRepo::hydrate() {
    QFETCH(QVariantMap, index);
    QFETCH(QString, recordId);
    QFETCH(QVariantMap, record);
    QFETCH(QString, pickKey);
    QFETCH(QString, pickName);
    QFETCH(QString, pickEmail);
    testsupport::TestCloud cloud;
    // A row with an empty index seeds no index document at all, so it covers the missing index and
    // not one that exists with no fields.
    if (!index.isEmpty()) cloud.seed(kIndex, index);
    if (!recordId.isEmpty()) cloud.seed(recordPath(recordId), record);
    // The document that "a/b" would reach if it were taken for a path.
    cloud.seed("business_sarajevo/b1/clients/a/b/c", {{"name", "Wrong"}});
    ClientsRepo repo(cloud.firestore());
    ExistingClientPick pick;
    pick.key = pickKey;
    pick.name = pickName;
    if (!pickEmail.isEmpty()) pick.email = pickEmail;
    const ExistingClientPick out = testsupport::await(repo.hydrateClient(kPath, pick));
    QTEST(out.name, "name");
    QTEST(out.phone.value_or(""), "phone");
    QTEST(out.clientUid.value_or(""), "uid");
    QTEST(out.isManualClient, "manual");
    // The read filled the cache (an empty map for a missing index).
    QCOMPARE(repo.cachedIndex(kPath).has_value(), true);
}

void TestClientsRepo::placeholderEmail_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    const QString domain = "@" + booking::placeholderEmailDomain();
    // Đ becomes dj, č and ć become c, and blanks are removed, so "  Đorđe Čavić " gives
    // djordjecavic.
    QTest::newRow("Đorđe Čavić") << QString::fromUtf8("  Đorđe Čavić ") << "djordjecavic" + domain;
    QTest::newRow("žšć and digits") << QString::fromUtf8("Žana Šić 2") << "zanasic2" + domain;
    // When no usable character is left the result is an empty string, without the domain. Cyrillic
    // letters are not transliterated and end the same way.
    QTest::newRow("punctuation only") << "-- !? --"
                                      << "";
    QTest::newRow("Cyrillic") << QString::fromUtf8("Ђорђе") << "";
}

void TestClientsRepo::placeholderEmail() {
    QFETCH(QString, name);
    QTEST(booking::zentavoEmailForClientName(name), "email");
    // The top-level name .invalid is reserved and cannot resolve, so mail to a placeholder address
    // reaches nobody.
    QVERIFY(booking::placeholderEmailDomain().endsWith(".invalid"));
}

void TestClientsRepo::selectionKey() {
    ExistingClientPick p;
    p.key = " Ana@X.ba ";
    p.name = " Ana K ";
    p.phone = " 061 A ";
    // The parts are trimmed and joined by a bar. Key and name are put in small letters, but the
    // phone keeps its capital A; the last part is empty for this pick.
    QCOMPARE(manualClientSelectionKey(p), QStringLiteral("ana@x.ba|ana k|061 A|"));
    // A uid of blanks counts as no uid, so the manual client is preserved. A real uid ends that,
    // even though isManualClient is still true.
    p.clientUid = " ";
    p.isManualClient = true;
    QVERIFY(shouldPreserveSelectedManualClient(p));
    p.clientUid = "u1";
    QVERIFY(!shouldPreserveSelectedManualClient(p));
}

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc has to be included here,
// after the class.
ZD_REGISTER_TEST(TestClientsRepo)
#include "shared/base/business_path.h"
#include "tst_clients_repo.moc"
