// The owner's changes to a client and the client's deletion, against the real backend: what
// each change writes to the record, the clients index, the business document and the
// exemptions, and what the backend's deletion removes and keeps.
#include "cloud/records/client_records_keeper.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/clients/client_booking_access.h"
#include "features/clients/client_details_layout.h"
#include "features/clients/client_owner_actions.h"
#include "features/clients/client_record_doc.h"
#include "features/clients/owner_client_mutations.h"
#include "features/settings/employees/employees_repo.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write.h"
#include "shared/base/app_error.h"
#include "shared/clients_index/client_index_key.h"
#include "shared/clients_index/clients_index_doc.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace testsupport;
using clients::ClientOwnerActions;
using clients_index::ClientsIndexDoc;

namespace {

// The paths of Ana's record, the clients index and the exemptions, all under the one business that
// actionsFor() addresses. The actions build their path from a city collection and a business id,
// so these constants must name the same business or the checks below would read documents no
// action touches.
const QString kRecord = kAlpha + "/clients/";
const QString kIndex = kAlpha + "/meta/clients_index";
const QString kWhitelist = kAlpha + "/meta/whitelisted_clients";
// The record is stored under the plain address, while the index keys the same client with each "@"
// and "." spelled out as in kAnaKey. The business document uses a third form for blocked clients,
// with commas for the dots: "ana,maric@mail,ba".
const QString kAna = "ana.maric@mail.ba";
const QString kAnaKey = "ana__dot__maric__at__mail__dot__ba";

// Runs a task to its end and turns a thrown error into the text its message gives; an empty string
// means the task went through. The task is taken by value and moved on, because a QCoro task
// cannot be copied.
QString failureOf(QCoro::Task<> task) {
    try {
        testsupport::await(std::move(task));
    } catch (const std::exception &e) {
        return base::AppError::messageOf(e);
    }
    return {};
}

// A missing document reads as an empty map, so a check that a field is absent passes for a missing
// document too. The map is keyed by literal field names: value("clients.x.tag") finds a top-level
// field whose name contains dots and does not descend into a nested "clients" map.
QVariantMap fieldsOf(TestCloud &cloud, const QString &path) {
    const auto doc = cloud.read(path);
    return doc ? doc->fields : QVariantMap();
}

}  // namespace

class TestClientActions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Built on *m_cloud, so it has to go first. Being declared after m_cloud gives that order on
    // destruction, and cleanup() follows it by hand.
    std::unique_ptr<TestContext> m_ctx;

    // Taken from the context that stands at the time of the call; deletionRefusals() replaces that
    // context halfway.
    docs::Firestore &fs() { return m_ctx->context().firestore(); }
    // Each call gives a new object holding no memory of earlier ones, so two calls can play two
    // owners who each act from their own view.
    ClientOwnerActions actionsFor(const QString &clientId) {
        return ClientOwnerActions(fs(), base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"),
                                  clientId);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so every row
    // starts from the same stored state and no row sees another's writes.
    void init() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")}, true,
                 {{"features", QVariantMap{{"loyalty", true}}}});
        // The foreign key in blockedUsers is a witness: blocking and unblocking Ana must leave it
        // in place, which a write replacing the whole map would not do.
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}, {"blockedUsers", QVariantMap{{"other,x@y,z", true}}}});
        // Loyalty is stored as fractions: 0.15 is 15 %, and a balance of 0.2 is 20 KM. The index
        // entry seeded next has no loyalty fields, so any that appear there were put there by an
        // action.
        m_cloud->seed(
            kRecord + kAna,
            {{"name", "Ana"}, {"email", kAna}, {"phone", "061"}, {"loyaltyTotal", 0.2}, {"loyaltyPercentage", 0.15}});
        m_cloud->seed(
            kIndex, {{"clients", QVariantMap{{kAnaKey, QVariantMap{{"id", kAna}, {"email", kAna}, {"name", "Ana"}}}}}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        // Comes last because QVERIFY leaves the function when it fails; Qt Test then does not run
        // the test function itself.
        QVERIFY(m_ctx->signIn(kOwner));
    }
    void cleanup() {
        m_ctx.reset();
        m_cloud.reset();
    }

    // Follows one client through blocked, vip and risk. The blocked key has to appear and
    // disappear with the tag, and the index has to follow the record at each step.
    void tagBlocksAndUnblocks() {
        ClientOwnerActions a = actionsFor(kAna);
        testsupport::await(a.setTag(kAna, "blocked"));
        QCOMPARE(fieldsOf(*m_cloud, kRecord + kAna).value("tag").toString(), QStringLiteral("blocked"));
        const QVariantMap index = fieldsOf(*m_cloud, kIndex);
        // The action writes single dotted fields beside the nested entry seeded in init(), so the
        // tag is looked up under its full dotted name.
        QCOMPARE(index.value("clients." + kAnaKey + ".tag").toString(), QStringLiteral("blocked"));
        // The seeded index entry had no percentage: this 0.15 was carried over from the record
        // along with the tag.
        QCOMPARE(index.value("clients." + kAnaKey + ".loyaltyPercentage").toDouble(), 0.15);
        QVERIFY(docs::isTimestamp(index.value("clients." + kAnaKey + ".updatedAt")));
        QVariantMap blocked = fieldsOf(*m_cloud, kAlpha).value("blockedUsers").toMap();
        // The address with its dots turned into commas; a dot would separate the steps of a
        // Firestore field path.
        QVERIFY(blocked.value("ana,maric@mail,ba").toBool());
        QVERIFY(blocked.contains("other,x@y,z"));

        testsupport::await(a.setTag(kAna, "vip"));
        blocked = fieldsOf(*m_cloud, kAlpha).value("blockedUsers").toMap();
        QVERIFY(!blocked.contains("ana,maric@mail,ba"));
        QVERIFY(blocked.contains("other,x@y,z"));

        // Between two tags that are not "blocked" the business document is not written.
        const auto before = m_cloud->read(kAlpha)->updateTime;
        // The time is read after the change to "vip", since that change did write the business
        // document to take the blocked key out. From "vip" to "risk" there is no key to add or
        // remove.
        testsupport::await(a.setTag(kAna, "risk"));
        QCOMPARE(m_cloud->read(kAlpha)->updateTime, before);
        QCOMPARE(fieldsOf(*m_cloud, kRecord + kAna).value("tag").toString(), QStringLiteral("risk"));
    }

    // Two desks showed Ana as "standard": one blocks her while the other makes her "vip", and
    // the second sets her loyalty meanwhile. Whatever lands last, the blocked key stands exactly
    // while the stored tag is "blocked", and the index carries the stored tag and loyalty.
    void tagChangesOfTwoDesks() {
        // A second context on the same backend, with its own sign-in. As a local it is gone before
        // cleanup() drops the cloud, and it is declared ahead of deskB, which uses its Firestore.
        TestContext other(*m_cloud);
        QVERIFY(other.signIn(kOwner));
        ClientOwnerActions deskA = actionsFor(kAna);
        // Built by hand because actionsFor() would bind the action to the first desk's context.
        ClientOwnerActions deskB(other.context().firestore(),
                                 base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"), kAna);
        // A QCoro task starts running when it is called, so the three changes are under way
        // together before the first await below. Awaiting each call in turn would put them in
        // sequence and test nothing of their overlap.
        QCoro::Task<> loyalty = deskB.setLoyaltyPercentage(20, kAna);
        QCoro::Task<> block = deskA.setTag(kAna, "blocked");
        QCoro::Task<> vip = deskB.setTag(kAna, "vip");
        testsupport::await(std::move(loyalty));
        testsupport::await(std::move(block));
        testsupport::await(std::move(vip));

        const QVariantMap record = fieldsOf(*m_cloud, kRecord + kAna);
        // Either tag may land last, so none is expected by name. The stored tag is read back and
        // the index and the blocked key are held against it.
        const QString tag = record.value("tag").toString();
        const QVariantMap index = fieldsOf(*m_cloud, kIndex);
        QCOMPARE(index.value("clients." + kAnaKey + ".tag").toString(), tag);
        // The 20 passed in is a percentage and is stored as the fraction 0.2. It must survive both
        // tag changes, in the record and in the index, whichever order they took.
        QCOMPARE(record.value("loyaltyPercentage").toDouble(), 0.2);
        QCOMPARE(index.value("clients." + kAnaKey + ".loyaltyPercentage").toDouble(), 0.2);
        const QVariantMap blocked = fieldsOf(*m_cloud, kAlpha).value("blockedUsers").toMap();
        QCOMPARE(blocked.contains("ana,maric@mail,ba"), tag == QStringLiteral("blocked"));
        QVERIFY(blocked.contains("other,x@y,z"));
    }

    // Without an e-mail address there is nothing to make a blocked key from: the tag still reaches
    // the index, under the client's id, and the business document stays as it was.
    void tagWithoutEmailAndUnknownTag() {
        m_cloud->seed(kRecord + "manual_x", {{"name", "Bez"}, {"isManualClient", true}});
        ClientOwnerActions a = actionsFor("manual_x");
        const auto before = m_cloud->read(kAlpha)->updateTime;
        testsupport::await(a.setTag("", "blocked"));
        QCOMPARE(m_cloud->read(kAlpha)->updateTime, before);
        QCOMPARE(fieldsOf(*m_cloud, kIndex).value("clients.manual_x.tag").toString(), QStringLiteral("blocked"));
        // Writing is stricter than reading: an unknown tag is refused here, whereas
        // ClientTag::normalize reads a stored "gold" as "standard".
        QCOMPARE(failureOf(a.setTag("", "gold")), QStringLiteral("Nepoznat status klijenta."));
    }

    // A phone is trimmed before it is stored, in the record and the index alike, and an empty one
    // deletes the field.
    void phoneSetAndCleared() {
        ClientOwnerActions a = actionsFor(kAna);
        testsupport::await(a.setPhone(" 062 333 ", kAna));
        QCOMPARE(fieldsOf(*m_cloud, kRecord + kAna).value("phone").toString(), QStringLiteral("062 333"));
        QCOMPARE(fieldsOf(*m_cloud, kIndex).value("clients." + kAnaKey + ".phone").toString(),
                 QStringLiteral("062 333"));
        testsupport::await(a.setPhone("", kAna));
        // Asks contains() rather than comparing the text, because a field stored as "" and a field
        // that is gone both read as an empty string.
        QVERIFY(!fieldsOf(*m_cloud, kRecord + kAna).contains("phone"));
        QVERIFY(!fieldsOf(*m_cloud, kIndex).contains("clients." + kAnaKey + ".phone"));
        QVERIFY(docs::isTimestamp(fieldsOf(*m_cloud, kIndex).value("updatedAt")));
        // One character past the limit named in the message.
        QCOMPARE(failureOf(a.setPhone(QString(41, '1'), kAna)),
                 QStringLiteral("Broj telefona može imati najviše 40 znakova."));
    }

    // What the owner types, and the fraction expected in the store: "12,5" is 12.5 % and becomes
    // 0.125, while 150 is first cut to 100 and -3 raised to 0.
    void loyaltyPercentage_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("12,5") << "12,5" << 0.125;
        QTest::newRow("150") << "150" << 1.0;
        QTest::newRow("-3") << "-3" << 0.0;
    }
    // Takes the typed text through the same three steps as the form's helpers: parse, clamp to
    // 0-100, then hand the percentage to the action, which stores a hundredth of it. The parse
    // result is dereferenced unchecked, so each row must hold a readable number.
    void loyaltyPercentage() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        const double p = clients::clampLoyaltyPercent(*clients::parseTypedNumber(typed));
        testsupport::await(actionsFor(kAna).setLoyaltyPercentage(p, kAna));
        QCOMPARE(fieldsOf(*m_cloud, kRecord + kAna).value("loyaltyPercentage").toDouble(), stored);
        QCOMPARE(fieldsOf(*m_cloud, kIndex).value("clients." + kAnaKey + ".loyaltyPercentage").toDouble(), stored);
    }

    // Amounts are in KM and the store holds hundredths of that: 20 KM less 30 stops at 0, and 20
    // KM plus 5 gives 0.25. The direction comes from the flag alone, so a typed minus sign does
    // not turn an addition around.
    void loyaltyBalance_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("add");
        QTest::addColumn<double>("stored");
        QTest::newRow("subtract past zero") << 30.0 << false << 0.0;
        QTest::newRow("add 5") << 5.0 << true << 0.25;
        QTest::newRow("add -5 adds 5") << -5.0 << true << 0.25;
    }
    void loyaltyBalance() {
        QFETCH(double, amount);
        QFETCH(bool, add);
        QFETCH(double, stored);
        const double next = clients::adjustedLoyaltyBalance(0.2, amount, add);
        // The first argument is the balance the owner was looking at and must match the stored
        // one, here the 0.2 seeded in init(); the second is the new balance.
        testsupport::await(actionsFor(kAna).adjustLoyaltyBalance(0.2, next, kAna));
        QCOMPARE(fieldsOf(*m_cloud, kRecord + kAna).value("loyaltyTotal").toDouble(), stored);
        QCOMPARE(fieldsOf(*m_cloud, kIndex).value("clients." + kAnaKey + ".loyaltyTotal").toDouble(), stored);
    }

    // Two owners adjust from the same balance: the second writes nothing and is told why.
    void staleBalanceWritesNothing() {
        testsupport::await(actionsFor(kAna).adjustLoyaltyBalance(0.2, 0.3, kAna));
        // Still names 0.2 as the balance seen, but the first adjustment has stored 0.3, so the
        // change to 0.25 is refused. Without that comparison it would silently wipe out the first
        // owner's change.
        const QString failure = failureOf(actionsFor(kAna).adjustLoyaltyBalance(0.2, 0.25, kAna));
        QCOMPARE(failure, ClientOwnerActions::staleBalanceMessage(false));
        QCOMPARE(fieldsOf(*m_cloud, kRecord + kAna).value("loyaltyTotal").toDouble(), 0.3);
        QCOMPARE(fieldsOf(*m_cloud, kIndex).value("clients." + kAnaKey + ".loyaltyTotal").toDouble(), 0.3);
    }

    // Exemptions are keyed by the client's raw id, not by the index key. The same flag may be
    // stored in three forms, and taking it away has to clear each of them.
    void exemptionsByRawIdAndRemovalOfAllForms() {
        ClientOwnerActions a = actionsFor(kAna);
        testsupport::await(a.setConsultationExemption(true));
        QVERIFY(fieldsOf(*m_cloud, kWhitelist).value("clients." + kAna + ".c").toBool());
        // The chat's per-client map and the nested map hold it too.
        m_cloud->seed(
            kWhitelist,
            {{"clients." + kAna + ".c", true},
             {"clients." + kAna, QVariantMap{{"c", true}, {"hc", true}}},
             {"clients", QVariantMap{{kAna, QVariantMap{{"c", true}}}, {"other", QVariantMap{{"c", true}}}}}});
        // Ana's consultation flag now stands as a single field, inside her dotted map and inside
        // the nested map. One left behind would still exempt her, since exemptionsOf() accepts a
        // true from any of the three.
        testsupport::await(a.setConsultationExemption(false));
        const QVariantMap data = fieldsOf(*m_cloud, kWhitelist);
        const clients::ClientExemptions e = clients::WhitelistedClientsDoc::exemptionsOf(data, kAna);
        QVERIFY(!e.consultation);
        QVERIFY(e.healthCard);  // the other exemption stays
        // Clearing Ana's flag in the nested map must not take her neighbour's along.
        QVERIFY(clients::WhitelistedClientsDoc::exemptionsOf(data, "other").consultation);
        testsupport::await(a.setHealthCardExemption(false));
        QVERIFY(!clients::WhitelistedClientsDoc::exemptionsOf(fieldsOf(*m_cloud, kWhitelist), kAna).healthCard);
    }

    // A client the manual booking wrote (whole entry with its letter mark) is one entry before
    // and after an owner action, and the action lands on it.
    void manualEntryTakesActionsOnTheSameEntry() {
        const QString mail = "nina@x.ba";
        // The key the index derives from an address; the whole entry below is stored under it, as
        // one dotted field holding a map.
        const QString key = clients_index::ClientIndexKey::fromEmail(mail);
        m_cloud->seed(kRecord + mail, {{"name", "Nina"}, {"email", mail}, {"isManualClient", true}});
        m_cloud->seed(kIndex, {{"clients." + key, QVariantMap{{"id", mail},
                                                              {"email", mail},
                                                              {"name", "Nina"},
                                                              {"phone", QVariant::fromValue(nullptr)},
                                                              {"isManualClient", true},
                                                              {"firstLetter", "N"}}},
                               {"letters.N." + key, true}});
        testsupport::await(actionsFor(mail).setTag(mail, "vip"));
        const auto list = ClientsIndexDoc::parse(fieldsOf(*m_cloud, kIndex));
        // Had the action written under another form of the key, such as the plain address, the
        // parsed list would show Nina twice.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().key(), key);
        // The tag sits in a field of its own beside the whole entry; mergeEntries() is what brings
        // the two together under one key.
        QCOMPARE(ClientsIndexDoc::mergeEntries(fieldsOf(*m_cloud, kIndex)).value(key).value("tag").toString(),
                 QStringLiteral("vip"));
    }

    // An index near the store's limit: the change is refused before anything is written.
    void fullIndexRefusesBeforeWriting() {
        // 1030 names of 1000 characters come to 1,030,000 bytes, a little short of Firestore's 1
        // MiB document limit; the pad then takes up nearly all that is left.
        QVariantMap nested;
        const QString filler(1000, QLatin1Char('x'));
        for (int i = 0; i < 1030; ++i) nested.insert(QString("c%1").arg(i), QVariantMap{{"name", filler}});
        QVariantMap index{{"clients", nested}};
        const qint64 size = ClientsIndexDoc::sizeAfterMerge(index, {});
        // The 40 held back leaves room for the pad field's own name and overhead. Too little would
        // push the seeded index itself past the limit, which the next check rules out; too much
        // would let the tag change fit.
        index.insert("pad", QString(int(docs::kMaxDocumentSize - size - 40), QLatin1Char('p')));
        QVERIFY(ClientsIndexDoc::sizeAfterMerge(index, {}) <= docs::kMaxDocumentSize);
        m_cloud->seed(kIndex, index);
        const QString failure = failureOf(actionsFor(kAna).setTag(kAna, "vip"));
        QCOMPARE(failure, ClientsIndexDoc::fullMessage(false));
        // The record must still lack the tag: the index size has to be checked ahead of the
        // record's write, or the two would disagree after the refusal.
        QVERIFY(!fieldsOf(*m_cloud, kRecord + kAna).contains("tag"));
    }

    // Ids that cannot name a document: a slash would add a step to the path, Firestore does not
    // allow ".." as an id, and blanks name nothing.
    void unusableClientIds_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("slash") << "a/b";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("blank") << "  ";
    }
    void unusableClientIds() {
        QFETCH(QString, id);
        // The phone is valid and the missing e-mail is no hindrance, so the refusal can come from
        // the id alone.
        QCOMPARE(failureOf(actionsFor(id).setPhone("1", "")), QStringLiteral("Klijent ne postoji."));
    }

    // One client scattered over the index in every shape: nested, whole dotted entry, single
    // fields under the encoded id ("+" as "__plus__") and under the lower-cased e-mail key, and an
    // entry under an unrelated key that is his by its "id". His letter marks must go with them.
    void deletionRemovesEveryIndexForm() {
        const QString uid = "u1+2";
        m_cloud->seed(kRecord + uid, {{"name", "Mirza"}, {"email", "Mirza@X.ba"}});
        m_cloud->seed(kAlpha + "/reservations_slots/r1", {{"clientId", uid}, {"status", "done"}});
        m_cloud->seed(
            kIndex,
            {{"clients", QVariantMap{{uid, QVariantMap{{"name", "Mirza"}}}, {kAnaKey, QVariantMap{{"name", "Ana"}}}}},
             {"clients." + uid, QVariantMap{{"name", "Mirza"}}},
             {"clients.u1__plus__2.tag", "vip"},
             {"clients.mirza__at__x__dot__ba.phone", "1"},
             {"clients.elsewhere", QVariantMap{{"id", uid}, {"name", "Mirza again"}}},
             {"clients.other.tag", "vip"},
             {"letters.M.mirza__at__x__dot__ba", true},
             {"letters.M.elsewhere", true},
             {"letters.A." + kAnaKey, true}});
        // The backend brings the record up to date with the reservation a moment after its commit:
        // a deletion that came first would be undone by it (the reservation stays).
        m_cloud->server().part<cloud::ClientRecordsKeeper>()->flush();
        // The blanks around both parts of the path are deliberate: the deletion has to reach the
        // same business without them.
        testsupport::await(clients::OwnerClientMutations().deleteClient(
            base::BusinessPath::fromCityCollection(" business_banja_luka ", " alpha "), uid));
        QVERIFY(!m_cloud->read(kRecord + uid));
        QVERIFY(m_cloud->read(kAlpha + "/reservations_slots/r1"));
        const QVariantMap index = fieldsOf(*m_cloud, kIndex);
        // Compares the complete list of fields, so a leftover in any form fails. A QVariantMap
        // gives its keys sorted, hence the order of the expected list.
        QCOMPARE(index.keys(), QStringList({"clients", "clients.other.tag", "letters.A." + kAnaKey}));
        QCOMPARE(index.value("clients").toMap().keys(), QStringList({kAnaKey}));
    }

    // A manual duplicate shares the original's e-mail address, so its key forms include the
    // original's e-mail key; only entries of the deleted client go.
    void deletionKeepsOtherClientsEntries_data() {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QVariantMap>("index");
        QTest::addColumn<QStringList>("keysLeft");  // of the nested "clients" map
        const QVariantMap ana{{"id", kAna}, {"email", kAna}, {"name", "Ana"}};
        // The entry under Ana's e-mail key carries her id, not "m1", and that id decides whose it
        // is.
        QTest::newRow("manual duplicate with the same e-mail")
            << "m1"
            << QVariantMap{{"clients", QVariantMap{{kAnaKey, ana}, {"m1", QVariantMap{{"id", "m1"}, {"email", kAna}}}}}}
            << QStringList{kAnaKey};
        // With no entry of its own to remove, the deletion must still not fall back on the one
        // found under the shared address.
        QTest::newRow("record without an index entry")
            << "m1" << QVariantMap{{"clients", QVariantMap{{kAnaKey, ana}}}} << QStringList{kAnaKey};
        // The other way round: the original goes by its id, and the duplicate stays although it
        // holds the same address.
        QTest::newRow("the original, its duplicate stays")
            << kAna
            << QVariantMap{{"clients", QVariantMap{{kAnaKey, ana}, {"m1", QVariantMap{{"id", "m1"}, {"email", kAna}}}}}}
            << QStringList{"m1"};
    }
    void deletionKeepsOtherClientsEntries() {
        QFETCH(QString, clientId);
        QFETCH(QVariantMap, index);
        QFETCH(QStringList, keysLeft);
        m_cloud->seed(kRecord + "m1", {{"name", "Ana (ručno)"}, {"email", kAna}});
        m_cloud->seed(kIndex, index);
        // Goes through failureOf() so that an unexpected refusal shows its message in the test
        // output.
        QCOMPARE(failureOf(clients::OwnerClientMutations().deleteClient(
                     base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"), clientId)),
                 QString());
        QVERIFY(!m_cloud->read(kRecord + clientId));
        const QString other = clientId == kAna ? QStringLiteral("m1") : kAna;
        QVERIFY(m_cloud->read(kRecord + other));
        QCOMPARE(fieldsOf(*m_cloud, kIndex).value("clients").toMap().keys(), keysLeft);
    }

    // Refusals of three kinds: a malformed collection name, a client that cannot be deleted, and
    // an owner without access. After them Ana's record must still be there.
    void deletionRefusals() {
        clients::OwnerClientMutations m;
        // The collection needs the "business_" prefix and a city after it: the first call lacks
        // the city, the second the prefix.
        QCOMPARE(failureOf(m.deleteClient(base::BusinessPath::fromCityCollection("business_", "alpha"), kAna)),
                 QStringLiteral("Neispravna business kolekcija."));
        QCOMPARE(failureOf(m.deleteClient(base::BusinessPath::fromCityCollection("banja_luka", "alpha"), kAna)),
                 QStringLiteral("Neispravna business kolekcija."));
        // From here on the message is made of a fixed opening and the reason that stopped the
        // deletion.
        QCOMPARE(
            failureOf(m.deleteClient(base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"), "nobody")),
            QStringLiteral("Brisanje klijenta nije uspjelo: Klijent ne postoji."));
        QCOMPARE(
            failureOf(m.deleteClient(base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"), "a/b")),
            QStringLiteral("Brisanje klijenta nije uspjelo: Neispravan zahtjev."));
        QVERIFY(m_cloud->read(kRecord + kAna));

        // An owner of another business only.
        m_ctx.reset();
        addOwner(*m_cloud, "drugi@salon.ba", {accessEntry(kBeta, "owner")});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn("drugi@salon.ba"));
        QCOMPARE(
            failureOf(m.deleteClient(base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"), kAna)),
            QStringLiteral("Brisanje klijenta nije uspjelo: Nemate pristup ovom salonu."));
        QVERIFY(m_cloud->read(kRecord + kAna));
    }

    // The hash is trimmed and lower-cased before it becomes a map key. Without that, the later
    // removal, which passes it in plain form, would miss the entry.
    void bookingPermissionWrite() {
        const QString list = kAlpha + "/employees/list";
        m_cloud->seed(list, {{"emps", QVariantMap{{"e1", QVariantMap{{"name", "Mia"}}}}}});
        const QString hash = core_hash();
        const settings::employees::EmployeesRepo repo(fs());
        testsupport::await(
            repo.setClientBookingPermission(base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"),
                                            "e1", "  " + hash.toUpper() + " ", true));
        QVariantMap filter =
            fieldsOf(*m_cloud, list).value("emps").toMap().value("e1").toMap().value("clientBookingFilter").toMap();
        QVERIFY(filter.value("enabled").toBool());
        QVERIFY(filter.value("allowedClientUidHashes").toMap().value(hash).toBool());
        testsupport::await(repo.setClientBookingPermission(
            base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"), "e1", hash, false));
        filter =
            fieldsOf(*m_cloud, list).value("emps").toMap().value("e1").toMap().value("clientBookingFilter").toMap();
        // Taking away the last permission empties the list of allowed clients but leaves the
        // filter switched on.
        QVERIFY(filter.value("enabled").toBool());
        QVERIFY(filter.value("allowedClientUidHashes").toMap().isEmpty());
        // A blank hash is refused, as it would be an empty map key; the message names the argument
        // at fault.
        QVERIFY(failureOf(repo.setClientBookingPermission(
                              base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"), "e1", "  ", true))
                    .contains("clientUidHash"));
    }

private:
    // 64 lower-case characters, already in the form the repo stores, so the tests can use it
    // directly as the expected key.
    static QString core_hash() { return QStringLiteral("ab").repeated(32); }
};

ZD_REGISTER_TEST(TestClientActions)
#include "shared/base/business_path.h"
#include "tst_client_actions.moc"
