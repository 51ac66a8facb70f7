// The staff access operations on the owner records, run by the owner of alpha on the real
// backend with its rules: add, edit, remove, the list of people, the grantable features and
// the names, addresses and paths they work with.

#include "features/home/access/owner_access_repository.h"

#include "core/app_context.h"
#include "features/home/staff/staff_test_kit.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/app_error.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using home::AccessUserVm;
using home::FeatureMap;
using home::OwnerAccessRepository;
using testsupport::kAlpha;
using testsupport::kBeta;
using testsupport::kOwner;

using stafftest::failureOf;

namespace {

// The addresses of these three people double as document ids under owners/, which is why they are
// written in lower case, the form normalizeEmail gives.
const QString kAlone = QStringLiteral("samo@salon.ba");  // an employee of alpha only
const QString kTwo = QStringLiteral("dvije@salon.ba");   // an employee of beta, added to alpha
const QString kOff = QStringLiteral("ugasen@salon.ba");  // alpha's entry switched off

// A complete access entry with usual values. extra goes in last and insert() replaces a key that
// is there, so {"active", false} overrides the default true, while a new key such as businessName
// is added.
QVariantMap staffEntry(const QString &path, const QString &role, const QVariantMap &extra = {}) {
    QVariantMap e{{"businessPath", path}, {"displayName", "Salon"},
                  {"flow", "slots"},      {"role", role},
                  {"active", true},       {"grantedFeatures", QVariantMap{{"calendar", true}}}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) e.insert(it.key(), it.value());
    return e;
}

// assignedBusinesses is derived from the entries, so the two lists agree. Tests that need them to
// differ, such as list(), overwrite the field afterwards.
QVariantMap person(const QString &email, const QString &first, const QVariantList &entries) {
    QVariantList assigned;
    for (const QVariant &e : entries) assigned << e.toMap().value("businessPath");
    return {{"email", email},         {"firstName", first}, {"lastName", "Radnik"},
            {"phone", "+38765"},      {"active", true},     {"assignedBusinesses", assigned},
            {"accessLevels", entries}};
}

}  // namespace

// Drives the access repository as the signed-in owner and compares what the records hold before
// and after. The backend and the context last for the whole class, while init() puts the staff
// records back before each run; the owner's record is not among them, so grantable() restores it
// itself. A typical test builds its request, awaits the task through failureOf(), where an empty
// text means success, and reads the record straight from the backend with record(). Refusals are
// checked by their message and, in most cases, by a record that has not changed.
class TestOwnerAccess : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestCloud> m_cloud;
    std::unique_ptr<testsupport::TestContext> m_ctx;

    // Makes a new repository per call. The temporary lives until the end of the full expression,
    // so its task has to be awaited inside that same expression, as the tests do with failureOf()
    // and await(); a task kept for later would outlive its repository.
    OwnerAccessRepository repo() const { return OwnerAccessRepository(m_ctx->context().firestore()); }
    // The address is used as the document id as it stands, so it must be normalised already. A
    // missing record comes back as an empty map, which lets a before and after comparison also
    // notice a record that was created by mistake.
    QVariantMap record(const QString &email) {
        const auto doc = m_cloud->read("owners/" + email);
        return doc ? doc->fields : QVariantMap();
    }
    // The fixed first name Nova shows whether a call wrote the name: it replaces Samo, but Dvije
    // stays. reports is sent as false to check that a feature switched off is stored too.
    home::AddAccessRequest addOf(const QString &email, const QString &role, bool active) const {
        home::AddAccessRequest r;
        r.email = OwnerAccessRepository::normalizeEmail(email);
        r.firstName = "Nova";
        r.lastName = "Osoba";
        r.phone = "";
        r.role = role;
        r.active = active;
        r.grantedFeatures = {{"calendar", true}, {"reports", false}};
        r.businessPath = kAlpha;
        r.businessDisplayName = "Alpha salon";
        r.businessFlow = "slots";
        r.callerEmail = kOwner;
        return r;
    }

private slots:
    void initTestCase() {
        m_cloud = std::make_unique<testsupport::TestCloud>(testsupport::TestCloud::Access::Rules);
        testsupport::addOwner(*m_cloud, kOwner, {staffEntry(kAlpha, "owner")}, true,
                              {{"assignedBusinesses", QVariantList{kAlpha}},
                               {"features", QVariantMap{{"calendar", true}, {"reports", true}, {"finance", "true"}}}});
        m_ctx = std::make_unique<testsupport::TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    // Qt Test calls this before each test function and again before each data row, so a row does
    // not see what an earlier one did to these staff records.
    void init() {
        m_cloud->seedAll({{"owners/" + kAlone,
                           person(kAlone, "Samo", {staffEntry(kAlpha, "employee", {{"businessName", "Stari naziv"}})})},
                          {"owners/" + kTwo, person(kTwo, "Dvije", {staffEntry(kBeta, "manager")})},
                          {"owners/" + kOff, person(kOff, "", {staffEntry(kAlpha, "employee", {{"active", false}})})}});
        // person() writes the last name Radnik, so it is emptied afterwards. With no name at all,
        // this person tests the sorting and the fallback to the address in list().
        m_cloud->commit({docs::WriteBuilder::update("owners/" + kOff, QVariantMap{{"lastName", ""}})});
        // The new person must be absent, or the tests that add this address would exercise an
        // update in place of a creation.
        m_cloud->commit({docs::WriteBuilder::remove("owners/nova@salon.ba")});
    }
    void cleanupTestCase() {
        m_ctx.reset();
        m_cloud.reset();
    }

    void namesAndPaths_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("blanks and capitals") << " A@B.BA " << true;
        // The check is loose: it asks for a dot, but not for one behind the at sign.
        QTest::newRow("dot before the at sign, nothing after") << "a.b@" << true;
        QTest::newRow("no at sign") << "ab" << false;
        QTest::newRow("no dot") << "a@b" << false;
        QTest::newRow("slash") << "a/b@c.d" << false;
        QTest::newRow("two at signs") << "a@@b.c" << false;
        QTest::newRow("blank inside") << "a b@c.d" << false;
        QTest::newRow("control character") << QString("a\tb@c.d") << false;
    }
    void namesAndPaths() {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(OwnerAccessRepository::isValidEmail(OwnerAccessRepository::normalizeEmail(email)), valid);
        QCOMPARE(OwnerAccessRepository::normalizeEmail(" A@B.BA "), QString("a@b.ba"));
        QCOMPARE(OwnerAccessRepository::normalizeBusinessPath(" business_x/b1/ "), QString("business_x/b1"));
        // One closing slash is taken off, not the whole run: two leave one.
        QCOMPARE(OwnerAccessRepository::normalizeBusinessPath("business_x/b1//"), QString("business_x/b1/"));
    }

    // What the add leaves in the person's record.
    void add_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("assigned");
        // The account-wide switch, apart from active inside alpha's entry. It follows the request
        // when alpha is the person's one business and stays as it was when there is another.
        QTest::addColumn<QVariant>("topActive");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("new person") << " Nova@Salon.BA "
                                    << "employee" << true << "" << QStringList{kAlpha} << QVariant(true) << "Nova";
        QTest::newRow("entry for alpha updated in place")
            << kAlone << "manager" << true << "" << QStringList{kAlpha} << QVariant(true) << "Nova";
        QTest::newRow("switch off for alpha alone")
            << kAlone << "employee" << false << "" << QStringList{kAlpha} << QVariant(false) << "Nova";
        // Another business's person keeps the own name and account switch.
        QTest::newRow("person of another business")
            << kTwo << "employee" << false << "" << QStringList{kBeta, kAlpha} << QVariant(true) << "Dvije";
        QTest::newRow("own e-mail, another role")
            << kOwner << "manager" << true << OwnerAccessRepository::ownLockOutMessage() << QStringList{kAlpha}
            << QVariant(true) << "";
        QTest::newRow("own e-mail, switch off")
            << kOwner << "owner" << false << OwnerAccessRepository::ownLockOutMessage() << QStringList{kAlpha}
            << QVariant(true) << "";
        QTest::newRow("address naming another document")
            << "x/y@salon.ba"
            << "employee" << true << "Neispravan email" << QStringList() << QVariant() << "";
    }
    void add() {
        QFETCH(QString, email);
        QFETCH(QString, role);
        QFETCH(bool, active);
        QFETCH(QString, failure);
        QFETCH(QStringList, assigned);
        QFETCH(QVariant, topActive);
        QFETCH(QString, firstName);
        const QString id = OwnerAccessRepository::normalizeEmail(email);
        const bool named = !id.contains('/');
        const QVariantMap before = named ? record(id) : QVariantMap();
        QCOMPARE(failureOf(repo().addAccess(addOf(email, role, active))), failure);
        if (!failure.isEmpty()) {
            if (named) QCOMPARE(record(id), before);
            return;
        }
        const QVariantMap after = record(id);
        QCOMPARE(after.value("email").toString(), id);
        QCOMPARE(after.value("assignedBusinesses").toStringList(), assigned);
        QCOMPARE(after.value("active"), topActive);
        QCOMPARE(after.value("firstName").toString(), firstName);
        // Collects the entries for alpha to show there is exactly one: kAlone had one already,
        // which must be updated and not joined by a second.
        QVariantList alpha;
        for (const QVariant &e : after.value("accessLevels").toList())
            if (e.toMap().value("businessPath") == kAlpha) alpha << e;
        QCOMPARE(alpha.size(), 1);
        const QVariantMap entry = alpha.first().toMap();
        QCOMPARE(entry.value("role").toString(), role);
        // The entry takes the requested switch even where the record's own stays: for kTwo the
        // entry is false and the record true.
        QCOMPARE(entry.value("active"), QVariant(active));
        QCOMPARE(entry.value("displayName").toString(), QString("Alpha salon"));
        // The brace list stands in parentheses because the macro would otherwise be split at its
        // commas.
        QCOMPARE(entry.value("grantedFeatures").toMap(), (QVariantMap{{"calendar", true}, {"reports", false}}));
        // A field the request does not carry survives, so the new values are merged into the old
        // entry and do not replace it whole.
        if (id == kAlone) QCOMPARE(entry.value("businessName").toString(), QString("Stari naziv"));
        if (id == kTwo)
            QCOMPARE(after.value("accessLevels").toList().first().toMap().value("role").toString(), QString("manager"));
    }

    void createdAtOnlyWhenTheRecordIsMade() {
        // init() has removed this record, so the first call creates it and the second, with
        // another role, updates it.
        QVERIFY(failureOf(repo().addAccess(addOf("nova@salon.ba", "employee", true))).isEmpty());
        const QVariantMap first = record("nova@salon.ba");
        QVERIFY(docs::isTimestamp(first.value("createdAt")));
        QCOMPARE(first.value("createdAt"), first.value("updatedAt"));
        QVERIFY(failureOf(repo().addAccess(addOf("nova@salon.ba", "manager", true))).isEmpty());
        const QVariantMap second = record("nova@salon.ba");
        QCOMPARE(second.value("createdAt"), first.value("createdAt"));
        // Unpacked to docs::Timestamp because QVariant has no ordering of its own. The strict
        // comparison needs the second write to get a later time than the first.
        QVERIFY(second.value("updatedAt").value<docs::Timestamp>() > first.value("updatedAt").value<docs::Timestamp>());
    }

    void edit_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("firstName");
        // The request's first name of two blanks is trimmed to nothing and replaces Samo: a blank
        // name does not mean that the old one is kept.
        QTest::newRow("names stored empty") << kAlone << "manager" << false << ""
                                            << "";
        // The role is not checked against a list of known ones; gost is stored as it came.
        QTest::newRow("unknown role written back") << kAlone << "gost" << true << ""
                                                   << "";
        QTest::newRow("person of another business keeps the name") << kTwo << "employee" << true << ""
                                                                   << "Dvije";
        // The edit does not create the record, so before and after are both empty maps.
        QTest::newRow("record gone") << "nema@salon.ba"
                                     << "employee" << true << "Owner document does not exist."
                                     << "";
        QTest::newRow("own lock-out") << kOwner << "employee" << true << OwnerAccessRepository::ownLockOutMessage()
                                      << "";
    }
    void edit() {
        QFETCH(QString, email);
        QFETCH(QString, role);
        QFETCH(bool, active);
        QFETCH(QString, failure);
        QFETCH(QString, firstName);
        // init() gives this person an entry for beta alone, and an edit needs one for alpha. It is
        // added ahead of reading the record, so the later comparison of assignedBusinesses starts
        // from both.
        if (email == kTwo) QVERIFY(failureOf(repo().addAccess(addOf(kTwo, "employee", true))).isEmpty());
        const QVariantMap before = record(email);
        home::EditAccessRequest r;
        r.user.email = email;
        r.user.businessPath = kAlpha;
        r.firstName = "  ";
        r.lastName = "";
        r.phone = "";
        r.role = role;
        r.active = active;
        r.grantedFeatures = {{"calendar", false}, {"reports", true}};
        r.flow = "slots";
        r.displayName = "Alpha salon";
        r.callerEmail = kOwner;
        QCOMPARE(failureOf(repo().editAccess(r)), failure);
        const QVariantMap after = record(email);
        if (!failure.isEmpty()) {
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(after.value("firstName").toString(), firstName);
        QCOMPARE(after.value("assignedBusinesses"), before.value("assignedBusinesses"));
        const auto entry = OwnerAccessRepository::accessForBusiness(after, kAlpha);
        QVERIFY(entry);
        QCOMPARE(entry->value("role").toString(), role);
        QCOMPARE(entry->value("active"), QVariant(active));
        QCOMPARE(entry->value("grantedFeatures").toMap(), (QVariantMap{{"calendar", false}, {"reports", true}}));
    }

    // An entry removed meanwhile is not granted again by an edit.
    void editOfARemovedEntryFails() {
        QVERIFY(failureOf(repo().removeAccess(kAlpha, kAlone, kOwner)).isEmpty());
        const QVariantMap before = record(kAlone);
        home::EditAccessRequest r;
        r.user.email = kAlone;
        r.user.businessPath = kAlpha;
        r.role = "employee";
        r.callerEmail = kOwner;
        // The record itself is still there, so the message differs from the one for a missing
        // record.
        QCOMPARE(failureOf(repo().editAccess(r)), QString("Access entry does not exist."));
        QCOMPARE(record(kAlone), before);
        QVERIFY(!OwnerAccessRepository::accessForBusiness(record(kAlone), kAlpha));
    }

    void removeDropsEveryDuplicate() {
        QVariantMap doubled = person(kAlone, "Samo", {staffEntry(kAlpha, "employee"), staffEntry(kAlpha, "manager")});
        // Both lists name alpha twice. Taking out the first match alone would leave one grant
        // standing, so both have to end up empty.
        doubled["assignedBusinesses"] = QVariantList{kAlpha, kAlpha};
        m_cloud->seed("owners/" + kAlone, doubled);
        QVERIFY(failureOf(repo().removeAccess(kAlpha, kAlone, kOwner)).isEmpty());
        const QVariantMap after = record(kAlone);
        QCOMPARE(after.value("assignedBusinesses").toList(), QVariantList());
        QCOMPARE(after.value("accessLevels").toList(), QVariantList());
        QCOMPARE(after.value("firstName").toString(), QString("Samo"));  // the record stays

        // Removing access from a person without a record counts as done, unlike an edit, which
        // fails on it.
        QVERIFY(failureOf(repo().removeAccess(kAlpha, "nema@salon.ba", kOwner)).isEmpty());
        QCOMPARE(failureOf(repo().removeAccess(kAlpha, kOwner, kOwner)), OwnerAccessRepository::ownLockOutMessage());
    }

    void list() {
        QVERIFY(failureOf(repo().addAccess(addOf(kTwo, "employee", true))).isEmpty());
        // A record that names alpha but has no entry for it is not listed.
        QVariantMap without = person("bez@salon.ba", "Bez", {staffEntry(kBeta, "employee")});
        without["assignedBusinesses"] = QVariantList{kBeta, kAlpha};
        m_cloud->seed("owners/bez@salon.ba", without);
        const QList<AccessUserVm> rows = testsupport::await(repo().loadAccessUsers(kAlpha));
        QStringList order;
        for (const AccessUserVm &r : rows) order << r.email;
        // Without a name first, then by "first last" in lower case.
        QCOMPARE(order, (QStringList{kOff, kOwner, kTwo, kAlone}));
        // An entry that is switched off is still listed, and without a name the address stands in
        // for it.
        QCOMPARE(rows[0].active, false);
        QCOMPARE(rows[0].displayName(), kOff);
        QCOMPARE(rows[2].hasOtherBusinesses, true);
        QCOMPARE(rows[3].hasOtherBusinesses, false);
        QCOMPARE(rows[3].role, QString("employee"));
        QCOMPARE(rows[3].grantedFeatures, (FeatureMap{{"calendar", true}}));
        // init() does not touch this record, so the test removes it itself.
        m_cloud->commit({docs::WriteBuilder::remove("owners/bez@salon.ba")});
    }

    void listFailsOnAValueOfTheWrongKind_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("phone a number") << "phone" << QVariant(qint64(387));
        QTest::newRow("access levels a map") << "accessLevels" << QVariant(QVariantMap{{"a", 1}});
        QTest::newRow("granted features a list") << "grantedFeatures" << QVariant(QVariantList{"calendar"});
    }
    void listFailsOnAValueOfTheWrongKind() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QVariantMap broken = person(kAlone, "Samo", {staffEntry(kAlpha, "employee")});
        // grantedFeatures lies inside the access entry, the other two fields on the record itself,
        // so the wrong value has to go in one level deeper.
        if (field == "grantedFeatures")
            broken["accessLevels"] = QVariantList{staffEntry(kAlpha, "employee", {{field, value}})};
        else broken[field] = value;
        m_cloud->seed("owners/" + kAlone, broken);
        // One broken record fails the whole list instead of being left out, and the message names
        // the field.
        QVERIFY(failureOf(repo().loadAccessUsers(kAlpha)).contains(field));
    }

    void grantable_data() {
        QTest::addColumn<QVariant>("features");
        QTest::addColumn<FeatureMap>("expected");
        // The text "true", the number 1 and false are dropped, so two of the five keys remain.
        QTest::newRow("only the exact true") << QVariant(QVariantMap{{"calendar", true},
                                                                     {"reports", true},
                                                                     {"finance", "true"},
                                                                     {"chat", qint64(1)},
                                                                     {"services", false}})
                                             << FeatureMap{{"calendar", true}, {"reports", true}};
        // Nothing is left after the sifting, so the basic pair stands in. The same goes for a
        // value that is no map and for a missing field.
        QTest::newRow("none true") << QVariant(QVariantMap{{"finance", "true"}})
                                   << home::GrantedFeatureKey::basicPair();
        QTest::newRow("not a map") << QVariant(QVariantList{"reports"}) << home::GrantedFeatureKey::basicPair();
        QTest::newRow("absent") << QVariant() << home::GrantedFeatureKey::basicPair();
    }
    void grantable() {
        QFETCH(QVariant, features);
        QFETCH(FeatureMap, expected);
        QVariantMap own = record(kOwner);
        // Kept to be written back below, since init() does not restore the owner's record and
        // later rows start from it.
        const QVariantMap original = own;
        // An invalid QVariant in the row stands for the absent field, so the key is removed and
        // not stored with an empty value.
        if (features.isValid()) own["features"] = features;
        else own.remove("features");
        m_cloud->seed("owners/" + kOwner, own);
        // Sent with a blank in front and in capitals, so the call has to normalise the address
        // itself.
        const home::AssignableFeatures got = testsupport::await(repo().loadAssignableFeatures(" " + kOwner.toUpper()));
        QCOMPARE(got.assignable, expected);
        QCOMPARE(got.selected, expected);
        m_cloud->seed("owners/" + kOwner, original);
        // Nobody signed in, or an unreadable record: the basic pair.
        QCOMPARE(testsupport::await(repo().loadAssignableFeatures("")).assignable,
                 home::GrantedFeatureKey::basicPair());
        QCOMPARE(testsupport::await(repo().loadAssignableFeatures(kTwo)).assignable,
                 home::GrantedFeatureKey::basicPair());
    }

    void sanitiser_data() {
        QTest::addColumn<FeatureMap>("assignable");
        QTest::addColumn<FeatureMap>("selection");
        QTest::addColumn<FeatureMap>("stored");
        // The stored map has one key per grantable feature, and the selection decides its value:
        // clients is grantable but not picked, so it is stored as false.
        QTest::newRow("every grantable key, selected or not")
            << FeatureMap{{"calendar", true}, {"clients", true}} << FeatureMap{{"calendar", true}}
            << FeatureMap{{"calendar", true}, {"clients", false}};
        QTest::newRow("keys outside dropped")
            << FeatureMap{{"calendar", true}} << FeatureMap{{"finance", true}, {"calendar", true}}
            << FeatureMap{{"calendar", true}};
        // A key listed with false counts as not grantable: reports is dropped although selected,
        // and calendar, grantable but not selected, is stored as false.
        QTest::newRow("a key not grantable") << FeatureMap{{"calendar", true}, {"reports", false}}
                                             << FeatureMap{{"reports", true}} << FeatureMap{{"calendar", false}};
        // With nothing grantable there is nothing to store, so the selected calendar is dropped.
        QTest::newRow("nothing loaded yet") << FeatureMap() << FeatureMap{{"calendar", true}} << FeatureMap();
    }
    void sanitiser() {
        QFETCH(FeatureMap, assignable);
        QFETCH(FeatureMap, selection);
        QFETCH(FeatureMap, stored);
        QCOMPARE(OwnerAccessRepository::sanitizeGrantedFeatures(assignable, selection), stored);
    }
};

ZD_REGISTER_TEST(TestOwnerAccess)

#include "tst_owner_access.moc"
