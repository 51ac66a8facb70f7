// Who may read and write what, through the real store with the rules in place: business data
// only with an active access entry in an active owner record, the owner records themselves,
// the update settings; and the same answers over HTTP with real ID tokens.
#include "cloud/auth/auth_part.h"
#include "cloud/rules/rules_part.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

using cloud::Caller;
using docs::WriteBuilder;
using testsupport::TestCloud;

namespace {

// Document paths of the two businesses, collection first and then id, with no slash at either end.
// The same strings serve as "businessPath" in access entries, as elements of "assignedBusinesses"
// and as prefixes for documents inside a business, so one change here moves the whole fixture.
const QString B1 = QStringLiteral("business_banja_luka/b1");
const QString B2 = QStringLiteral("business_banja_luka/b2");

// Builds one access entry. The display name is what follows the first slash, so
// "business_banja_luka/b1" gives "b1". "active" is a QVariant so that a row can leave it out:
// passing QVariant() stores no "active" key at all, which is a different case from storing false.
QVariantMap entry(const QString &path, const QString &role, const QVariant &active = true) {
    QVariantMap e{{"businessPath", path}, {"flow", "slots"}, {"role", role}, {"displayName", path.section('/', 1)}};
    if (active.isValid()) e.insert("active", active);
    return e;
}

// Takes the entry by value, so the caller's map stays as it was and the copy comes back with the
// grants added. The grants belong to this one entry, unlike "features", which record() puts on the
// whole person.
QVariantMap granting(QVariantMap entry, const QVariantMap &features) {
    entry.insert("grantedFeatures", features);
    return entry;
}

// Builds an owner record in which "assignedBusinesses" is derived from the entries, in their
// order, so the two fields agree: entries for B1 and B2 give the list [B1, B2]. Rows that need
// them to disagree write the fields by hand. "active" is a QVariant so that the text "true" can be
// stored in place of a bool. "features" holds just "calendar", and the rows about granting
// features depend on that.
QVariantMap record(const QString &email, const QVariant &active, const QVariantList &entries) {
    QVariantList assigned;
    for (const QVariant &e : entries) assigned << e.toMap().value("businessPath");
    return {{"email", email},          {"firstName", "Ime"},
            {"lastName", "Prezime"},   {"phone", "+38765000000"},
            {"active", active},        {"assignedBusinesses", assigned},
            {"accessLevels", entries}, {"features", QVariantMap{{"calendar", true}}}};
}

// The people of the fixture: their e-mail, whether the address is verified, and their record.
struct Person {
    QString email;
    bool verified;
};

// The keys are the names used in the "who" column of the data tables. The table is built once, on
// the first call, and handed out by reference.
const QHash<QString, Person> &people() {
    static const QHash<QString, Person> all{
        {"owner", {"owner@b1.ba", true}},          // owner of b1
        {"staff", {"staff@b1.ba", true}},          // employee of b1, owner of b2
        {"stranger", {"stranger@x.ba", true}},     // no record
        {"inactiveEntry", {"off@b1.ba", true}},    // b1 entry switched off
        {"inactiveRecord", {"gone@b1.ba", true}},  // record switched off
        {"textActive", {"text@b1.ba", true}},      // "active" stored as the text "true"
        {"unverified", {"owner2@b1.ba", false}},   // a full record, but the address is not verified
        {"newUser", {"new@x.ba", true}},           // verified, no record yet
        {"manager", {"manager@b1.ba", true}},      // manager of b1
    };
    return all;
}

// Turns a name from the tables into a caller with the uid "uid-" plus the name, for example
// "uid-owner"; report() and the acceptance rows rely on that form. A name that is not in people()
// yields a user with an empty address that is not verified, so a misspelt name can look like a
// proper refusal.
Caller callerOf(const QString &who) {
    if (who == "anonymous") return Caller::anonymous();
    const Person p = people().value(who);
    return Caller::user("uid-" + who, p.email, p.verified);
}

QList<QPair<QString, QVariantMap>> fixture() {
    return {
        {"owners/owner@b1.ba", record("owner@b1.ba", true, {entry(B1, "owner")})},
        {"owners/staff@b1.ba", record("staff@b1.ba", true, {entry(B1, "employee"), entry(B2, "owner")})},
        {"owners/off@b1.ba", record("off@b1.ba", true, {entry(B1, "owner", false)})},
        {"owners/gone@b1.ba", record("gone@b1.ba", false, {entry(B1, "owner")})},
        {"owners/text@b1.ba", record("text@b1.ba", "true", {entry(B1, "owner")})},
        {"owners/granted@b1.ba", record("granted@b1.ba", true, {granting(entry(B1, "employee"), {{"reports", true}})})},
        {"owners/owner2@b1.ba", record("owner2@b1.ba", true, {entry(B1 + "/", "owner", QVariant())})},
        {"owners/manager@b1.ba", record("manager@b1.ba", true, {entry(B1, "manager")})},
        {"owners/b1only@b1.ba", record("b1only@b1.ba", true, {entry(B1, "employee")})},
        // Another business's parts in the forms older writers left: a duplicate, a number, a text.
        {"owners/junk@b1.ba",
         {{"email", "junk@b1.ba"},
          {"firstName", "Stari"},
          {"active", true},
          {"assignedBusinesses", QVariantList{B2, B2, qint64(5)}},
          {"accessLevels", QVariantList{entry(B2, "employee"), "junk"}}}},
        {B1 + "/health_card_settings/config", {{"enabled", false}}},
        {B1 + "/health_card_acceptances/a1",
         {{"termsVersion", "health-card-owner-v1"},
          {"acceptedByUid", "uid-owner"},
          {"acceptedByEmail", "owner@b1.ba"}}},
        {B1, {{"n", "Salon 1"}, {"f", "slots"}}},
        {B1 + "/reservations_slots/r1", {{"status", "confirmed"}}},
        {B1 + "/employees/list", {{"emps", QVariantMap()}}},
        {B1 + "/services/translations", {{"version", qint64(1)}}},
        {B1 + "/meta/reviews_meta", {{"totalReviews", qint64(1)}, {"latestBatch", qint64(1)}}},
        {B1 + "/meta/reviews_batch_1", {{"items", QVariantMap{{"a", QVariantMap{{"reviewId", "a"}}}}}}},
        {"support_reports/owners/items/old", {{"kind", "general_issue"}}},
        {B2, {{"n", "Salon 2"}, {"f", "slots"}}},
        {"config/app_update", {{"minimumVersion", "1.0.0"}}},
        {"elsewhere/doc", {{"x", qint64(1)}}},
    };
}

// A staff record as the owner of b1 would leave it after `change`.
QVariantMap staffWith(const std::function<void(QVariantMap &)> &change) {
    // Must stay equal to the staff record in fixture(): the row that uses it writes the record
    // whole, so a difference here would count as a further change by the owner and could turn the
    // answer.
    QVariantMap r = record("staff@b1.ba", true, {entry(B1, "employee"), entry(B2, "owner")});
    change(r);
    return r;
}

// A problem report as the home page's sheet writes it, from `who`.
QVariantMap report(const QString &id, const QString &who, const QVariantMap &changes = {}) {
    // Builds a complete, acceptable report and then applies `changes`. A valid value replaces or
    // adds a field, and an invalid QVariant takes the field out. A stored null is written with
    // docs::nullValue(), as "displayName" is, since an empty QVariant would mean removal here.
    const Person p = people().value(who);
    QVariantMap r{
        {"reportId", id},
        {"kind", "general_issue"},
        {"status", "pending"},
        {"createdAt", docs::FieldValue::serverTimestamp()},
        {"updatedAt", docs::FieldValue::serverTimestamp()},
        {"category", "technical_issue"},
        {"description", "Ne radi."},
        {"sourceApp", "owner"},
        {"sourceScreen", "home_page"},
        {"platform", "windows"},
        {"reporter", QVariantMap{{"uid", "uid-" + who}, {"email", p.email}, {"displayName", docs::nullValue()}}},
        {"context", QVariantMap{{"section", "owner_home_general_issue"}}}};
    // Runs last, so that a change wins over the defaults, including the nested "reporter" map,
    // which is replaced as a whole and not merged.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value().isValid()) r.insert(it.key(), it.value());
        else r.remove(it.key());
    }
    return r;
}

// Reduces a call to one word, so that each test can compare a single string: "allowed" when
// nothing is thrown, otherwise the code of the DocsError. Other exceptions are not caught and end
// the test as an error of its own.
QString outcome(const std::function<void()> &work) {
    try {
        work();
        return "allowed";
    } catch (const docs::DocsError &e) {
        return e.code();
    }
}

}  // namespace

// One test cloud serves all the tests, and init() rewrites the fixture before each test function
// and each data row, so a row may change or delete what it likes. The tables come in pairs: a
// function ending in _data fills the rows, and the function of the same name runs once for each of
// them. An expected refusal means exactly "permission-denied".
class TestCloudRules : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;

private slots:
    // Access::Rules starts the cloud with the rules in force. It is created once for the whole
    // class; the separation between rows comes from init() and not from a new cloud.
    void initTestCase() { m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules); }
    void init() {
        // Everything goes into one commit that takes no caller, so the fixture can hold documents
        // that no person in the tables could write.
        QList<docs::Write> writes;
        // These addresses must have no record when a row starts: some rows read a missing record
        // and others create one. A set of the fixture alone would leave behind what an earlier row
        // created, hence the removals. On the first run the documents do not exist yet, so
        // removing a missing one has to succeed.
        writes << WriteBuilder::remove("owners/new@x.ba") << WriteBuilder::remove("owners/newperson@x.ba");
        for (const char *id : {"r1", "r2", "r3", "r4", "r5"})
            writes << WriteBuilder::remove(QStringLiteral("support_reports/owners/items/") + id);
        // Covers the ids n1 to n6 used in writes_data(). An acceptance can be made once only, so
        // one left over from an earlier run of the row would turn an allowed creation into a
        // refused change. A new row with a new id needs its removal here as well.
        for (int i = 1; i <= 6; ++i)
            writes << WriteBuilder::remove(B1 + "/health_card_acceptances/n" + QString::number(i));
        // Comes after the removals. It also brings back what an allowed row deleted or changed,
        // such as the reservation r1 or the owner's own record.
        for (const auto &[path, fields] : fixture()) writes << WriteBuilder::set(path, fields);
        m_cloud->commit(writes);
    }
    void cleanupTestCase() { m_cloud.reset(); }

    void reads_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");  // a document, or "?collection" for a query
        QTest::addColumn<bool>("allowed");
        // The values must follow the order of the columns added above, as QTest matches them by
        // position and type.
        auto row = [](const char *name, const char *who, const QString &path, bool allowed) {
            QTest::newRow(name) << QString::fromLatin1(who) << path << allowed;
        };
        row("owner reads the business", "owner", B1, true);
        row("owner reads a reservation", "owner", B1 + "/reservations_slots/r1", true);
        row("owner queries reservations", "owner", "?" + B1 + "/reservations_slots", true);
        // Access is decided by the path, so a document that does not exist is still an allowed
        // read. The row also shows that get() does not throw for a missing document, since
        // "not-found" would not count as "allowed".
        row("owner reads a missing document of the business", "owner", B1 + "/clients/nobody", true);
        row("employee reads the business", "staff", B1, true);
        row("employee reads the catalog", "staff", B1 + "/services/translations", true);
        row("employee reads the health-card settings", "staff", B1 + "/health_card_settings/config", true);
        row("stranger reads the health-card settings", "stranger", B1 + "/health_card_settings/config", false);
        row("stranger queries the acceptances", "stranger", "?" + B1 + "/health_card_acceptances", false);
        // The owner's record has a single entry, for b1. Being an owner somewhere gives no right
        // to the data of another business.
        row("owner of b1 reads b2", "owner", B2, false);
        row("owner of b1 queries b2", "owner", "?" + B2 + "/reservations_slots", false);
        row("stranger reads the business", "stranger", B1, false);
        row("stranger queries reservations", "stranger", "?" + B1 + "/reservations_slots", false);
        row("inactive entry", "inactiveEntry", B1 + "/reservations_slots/r1", false);
        row("inactive record", "inactiveRecord", B1, false);
        row("record active as text", "textActive", B1, false);
        // The record behind this address is active and names b1, yet the caller's address is not
        // verified, so the record does not speak for the caller.
        row("unverified address with a record", "unverified", B1, false);
        row("anonymous reads the business", "anonymous", B1, false);
        // Even an owner cannot list the collection of businesses; a business is reached by its own
        // path.
        row("list of businesses", "owner", "?business_banja_luka", false);
        row("update settings, signed in", "unverified", "config/app_update", true);
        row("update settings, anonymous", "anonymous", "config/app_update", true);
        row("other settings", "owner", "config/other", false);
        row("unknown collection", "owner", "elsewhere/doc", false);
        row("own record", "owner", "owners/owner@b1.ba", true);
        row("own record, unverified", "unverified", "owners/owner2@b1.ba", false);
        row("own missing record", "newUser", "owners/new@x.ba", true);
        row("owner reads a record that names the business", "owner", "owners/staff@b1.ba", true);
        // "staff" is an owner in b2 only, and the record read names b1 only. The right to read a
        // single record comes from owning some business, not from sharing one with the person.
        // Without it an owner could not fetch the record of someone from another business before
        // adding them.
        row("owner reads a record of another business only", "staff", "owners/owner@b1.ba", true);
        row("manager reads a record", "manager", "owners/staff@b1.ba", false);
        row("owner reads a missing record", "owner", "owners/newperson@x.ba", true);
        row("stranger reads a record", "stranger", "owners/owner@b1.ba", false);
        row("stranger reads a missing record", "stranger", "owners/newperson@x.ba", false);
        // This caller's entry for b1 has the role "owner" but is switched off, so the row also
        // shows that an inactive entry gives no right over other people's records.
        row("employee reads a colleague's record", "inactiveEntry", "owners/staff@b1.ba", false);
        row("query of all owner records", "owner", "?owners", false);
        row("owner reads the reviews", "owner", B1 + "/meta/reviews_batch_1", true);
        row("employee reads the reviews", "staff", B1 + "/meta/reviews_meta", true);
        // Reports can be sent but not read back, not even by an active owner.
        row("sender reads a report", "owner", "support_reports/owners/items/old", false);
        row("reports queried", "owner", "?support_reports/owners/items", false);
    }
    void reads() {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        const Caller caller = callerOf(who);
        const QString result = outcome([&] {
            if (path.startsWith('?')) {
                docs::StructuredQuery q;
                // Splits the collection path at its last slash:
                // "?business_banja_luka/b1/reservations_slots" gives the parent
                // "business_banja_luka/b1" and the collection "reservations_slots". For "?owners"
                // there is a single section, so the parent is empty and the query runs at the top
                // level.
                q.parent = path.mid(1).section('/', 0, -2);
                q.collectionId = path.mid(1).section('/', -1);
                m_cloud->store().query(caller, q);
            } else {
                m_cloud->store().get(caller, path);
            }
        });
        // Compares the exact code, so a call that fails for another reason, such as a badly formed
        // path, does not pass as a refusal.
        QCOMPARE(result, allowed ? QString("allowed") : QString("permission-denied"));
    }

    // The people of a business are listed by exactly one query, and only for its owners.
    void listsOfPeople_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("op");  // "array-contains", "==", or "" for no filter
        QTest::addColumn<QVariant>("value");
        // Adds a second filter, active == true, beside the one on "assignedBusinesses".
        QTest::addColumn<bool>("extraFilter");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("by b1's owner") << "owner"
                                       << "array-contains" << QVariant(B1) << false << true;
        // "staff" belongs to b1 as an employee and to b2 as an owner. This row and the next run
        // the same query with the two paths, so the role is seen to count for the business named
        // in the filter.
        QTest::newRow("b2's owner lists b1") << "staff"
                                             << "array-contains" << QVariant(B1) << false << false;
        QTest::newRow("b2's owner lists b2") << "staff"
                                             << "array-contains" << QVariant(B2) << false << true;
        QTest::newRow("b1's manager") << "manager"
                                      << "array-contains" << QVariant(B1) << false << false;
        QTest::newRow("inactive owner entry") << "inactiveEntry"
                                              << "array-contains" << QVariant(B1) << false << false;
        QTest::newRow("unfiltered") << "owner"
                                    << "" << QVariant() << false << false;
        // The extra filter would only narrow the result, but the query is still refused: the
        // accepted form is the one filter and nothing beside it.
        QTest::newRow("another filter too") << "owner"
                                            << "array-contains" << QVariant(B1) << true << false;
        QTest::newRow("equality") << "owner"
                                  << "==" << QVariant(B1) << false << false;
        // The value must be a text to name a business; a number is refused like any other wrong
        // query, with "permission-denied" and not with an error of its own.
        QTest::newRow("not a text") << "owner"
                                    << "array-contains" << QVariant(qint64(1)) << false << false;
    }
    void listsOfPeople() {
        QFETCH(QString, who);
        QFETCH(QString, op);
        QFETCH(QVariant, value);
        QFETCH(bool, extraFilter);
        QFETCH(bool, allowed);
        docs::StructuredQuery q;
        q.collectionId = "owners";
        // An empty `op` leaves the query without a filter on the business. Any text other than
        // "==" is taken as array-contains, so a new operator in the table needs a case here.
        if (!op.isEmpty())
            q.filters << docs::FieldFilter{
                docs::FieldPath{"assignedBusinesses"},
                op == "==" ? docs::FieldFilter::Op::Equal : docs::FieldFilter::Op::ArrayContains, value};
        if (extraFilter) q.filters << docs::FieldFilter{docs::FieldPath{"active"}, docs::FieldFilter::Op::Equal, true};
        // Filled through the lambda's reference capture. After a refusal it stays empty, which is
        // why the contents are looked at only for allowed rows.
        QList<docs::Document> found;
        const QString result = outcome([&] { found = m_cloud->store().query(callerOf(who), q); });
        QCOMPARE(result, allowed ? QString("allowed") : QString("permission-denied"));
        if (allowed && value == QVariant(B1)) {
            QStringList ids;
            for (const auto &d : found) ids << d.id();
            QVERIFY(ids.contains("staff@b1.ba"));
            QVERIFY(!ids.contains("junk@b1.ba"));
        }
    }

    // Another person's record is read the way the staff screens read it, once: the list of a
    // business's people, and one record by its address before it is written back. Many at once
    // or followed live, it would lay open the phone and every business and role of anybody
    // whose address an owner knows.
    void ownerRecordsAreReadOnce_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");  // a document, or "?" for the list of b1's people
        // The enum travels through the table as an int and is cast back in the test, so the column
        // needs no type of its own.
        QTest::addColumn<int>("reach");
        QTest::addColumn<bool>("allowed");
        const int one = int(cloud::AccessRequest::Reach::One);
        const int many = int(cloud::AccessRequest::Reach::Many);
        const int live = int(cloud::AccessRequest::Reach::Live);
        // The caller is the owner of b2 and the record belongs to b1. The next two rows keep both
        // and change just the reach, so the reach alone turns the answer.
        QTest::newRow("a person of another business, once") << "staff"
                                                            << "owners/owner@b1.ba" << one << true;
        QTest::newRow("the same, in a batch") << "staff"
                                              << "owners/owner@b1.ba" << many << false;
        QTest::newRow("the same, followed live") << "staff"
                                                 << "owners/owner@b1.ba" << live << false;
        QTest::newRow("a person of the business, in a batch") << "owner"
                                                              << "owners/staff@b1.ba" << many << false;
        // A missing record gets the same refusal as an existing one, so following an address is no
        // way to learn when a record for it appears.
        QTest::newRow("a missing record, followed live") << "owner"
                                                         << "owners/newperson@x.ba" << live << false;
        // The limit on reach concerns other people's records. One's own may be read in a batch and
        // followed live, as this row and the next show.
        QTest::newRow("the own record, in a batch") << "owner"
                                                    << "owners/owner@b1.ba" << many << true;
        QTest::newRow("the own record, followed live") << "owner"
                                                       << "owners/owner@b1.ba" << live << true;
        QTest::newRow("the business's people, once") << "owner"
                                                     << "?" << one << true;
        // The same caller and the same filter as in the row above; a list that may be fetched once
        // may not be followed.
        QTest::newRow("the business's people, followed live") << "owner"
                                                              << "?" << live << false;
    }
    void ownerRecordsAreReadOnce() {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(int, reach);
        QFETCH(bool, allowed);
        // The reach is passed to queryStored() and getStored() as their last argument, which is
        // why this test calls them and not query() and get() as reads() does.
        const auto how = cloud::AccessRequest::Reach(reach);
        const QString result = outcome([&] {
            if (path == "?") {
                docs::StructuredQuery q;
                q.collectionId = "owners";
                q.filters << docs::FieldFilter{docs::FieldPath{"assignedBusinesses"},
                                               docs::FieldFilter::Op::ArrayContains, B1};
                m_cloud->store().queryStored(callerOf(who), q, nullptr, how);
            } else {
                m_cloud->store().getStored(callerOf(who), path, nullptr, how);
            }
        });
        QCOMPARE(result, allowed ? QString("allowed") : QString("permission-denied"));
    }

    // Each row is one write by one caller, committed alone on a fresh fixture. Many rows differ
    // from an allowed neighbour in a single point, so when a rule changes, the neighbours show
    // which condition has moved.
    void writes_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");  // set, merge, update, delete
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<bool>("allowed");
        auto row = [](const char *name, const char *who, const QString &path, const char *kind, const QVariantMap &data,
                      bool allowed) {
            QTest::newRow(name) << QString::fromLatin1(who) << path << QString::fromLatin1(kind) << data << allowed;
        };
        // A marker that stands for the time of the commit, not a time taken here, so one value can
        // be shared by all the rows.
        const QVariant now = docs::FieldValue::serverTimestamp();
        // Business data.
        row("owner writes a reservation", "owner", B1 + "/reservations_slots/r2", "set", {{"status", "pending"}}, true);
        row("employee updates a reservation", "staff", B1 + "/reservations_slots/r1", "update", {{"status", "done"}},
            true);
        row("owner deletes a reservation", "owner", B1 + "/reservations_slots/r1", "delete", {}, true);
        row("owner of b1 writes b2", "owner", B2 + "/reservations_slots/x", "set", {{"status", "pending"}}, false);
        row("inactive entry writes", "inactiveEntry", B1 + "/reservations_slots/r1", "update", {{"status", "x"}},
            false);
        // The entry inside this record is active and has the role "owner"; it is the record's own
        // switch that refuses the write.
        row("inactive record writes", "inactiveRecord", B1, "merge", {{"n", "X"}}, false);
        row("unverified writes", "unverified", B1, "merge", {{"n", "X"}}, false);
        row("anonymous writes", "anonymous", B1, "merge", {{"n", "X"}}, false);
        // The catalog: changed by the owner (and a manager), only read by the staff.
        row("owner writes the services list", "owner", B1 + "/services/list", "merge", {{"categories", QVariantMap()}},
            true);
        // The same person and business as in the row for employees/list below, which is allowed.
        // What is closed to an employee is the catalog under services, for merging and for
        // deleting alike.
        row("employee writes the services list", "staff", B1 + "/services/list", "merge",
            {{"categories", QVariantMap()}}, false);
        row("employee deletes the translations", "staff", B1 + "/services/translations", "delete", {}, false);
        row("employee writes beside the services", "staff", B1 + "/employees/list", "merge", {{"emps", QVariantMap()}},
            true);
        row("update settings written", "owner", "config/app_update", "merge", {{"minimumVersion", "9"}}, false);
        // Health cards: switched by the owner or a manager; acceptances made once, in one's own name.
        const QString settings = B1 + "/health_card_settings/config";
        // Ends in a slash so that the rows can append an id, as in accepted + "n1".
        const QString accepted = B1 + "/health_card_acceptances/";
        // A complete acceptance for the given account. The uid and the e-mail are separate
        // arguments so that a row can make just one of them wrong.
        auto acceptance = [](const QString &uid, const QString &email) {
            return QVariantMap{{"termsVersion", "health-card-owner-v1"},
                               {"acceptedAt", docs::FieldValue::serverTimestamp()},
                               {"acceptedByUid", uid},
                               {"acceptedByEmail", email},
                               {"retentionDays", qint64(365)}};
        };
        row("owner switches health cards", "owner", settings, "merge", {{"enabled", true}, {"updatedAt", now}}, true);
        row("manager switches health cards", "manager", settings, "merge", {{"enabled", false}}, true);
        row("employee switches health cards", "staff", settings, "merge", {{"enabled", true}}, false);
        row("employee deletes the health-card settings", "staff", settings, "delete", {}, false);
        // The person refused for b1 two rows above is allowed here, because their entry for b2 has
        // the role "owner". A role holds for one business and does not carry over.
        row("owner of b2 switches b2's health cards", "staff", B2 + "/health_card_settings/config", "merge",
            {{"enabled", true}}, true);
        row("owner accepts in own name", "owner", accepted + "n1", "set", acceptance("uid-owner", "owner@b1.ba"), true);
        row("manager accepts in own name", "manager", accepted + "n2", "set",
            acceptance("uid-manager", "manager@b1.ba"), true);
        row("employee accepts", "staff", accepted + "n3", "set", acceptance("uid-staff", "staff@b1.ba"), false);
        // The e-mail is the caller's own and the uid is not; the next row turns this round. Both
        // have to match the caller, and either one alone is not enough.
        row("owner accepts under another uid", "owner", accepted + "n4", "set",
            acceptance("uid-manager", "owner@b1.ba"), false);
        row("owner accepts under another e-mail", "owner", accepted + "n5", "set",
            acceptance("uid-owner", "manager@b1.ba"), false);
        row("acceptance without its account", "owner", accepted + "n6", "set",
            {{"termsVersion", "health-card-owner-v1"}}, false);
        row("owner changes an acceptance", "owner", accepted + "a1", "merge", {{"retentionDays", qint64(1)}}, false);
        // The data would be accepted under a new id, as it is for n1. It is refused because a1
        // already exists, so a whole rewrite is a change and not a second creation.
        row("owner rewrites an acceptance whole", "owner", accepted + "a1", "set",
            acceptance("uid-owner", "owner@b1.ba"), false);
        row("owner deletes an acceptance", "owner", accepted + "a1", "delete", {}, false);
        // The protection reaches below the acceptance: the owner's general right to write inside
        // b1 does not open documents nested under a1.
        row("owner writes below an acceptance", "owner", accepted + "a1/notes/x", "set",
            acceptance("uid-owner", "owner@b1.ba"), false);
        // A person's own record.
        row("own language", "owner", "owners/owner@b1.ba", "merge", {{"defaultLanguage", "en"}, {"updatedAt", now}},
            true);
        // The merge creates the record. A verified person may do that with the language and the
        // time of the update, and the row for access levels on a missing record below shows that
        // the same path does not let them give themselves access.
        row("own language on a missing record", "newUser", "owners/new@x.ba", "merge",
            {{"defaultLanguage", "en"}, {"updatedAt", now}}, true);
        // The b1 entry is unchanged and the b2 entry is new. The caller has a say over b1 only,
        // and owning the record adds nothing to that.
        row("own access levels", "owner", "owners/owner@b1.ba", "update",
            {{"accessLevels", QVariantList{entry(B1, "owner"), entry(B2, "owner")}}}, false);
        row("own access levels on a missing record", "newUser", "owners/new@x.ba", "set",
            {{"accessLevels", QVariantList{entry(B1, "owner")}}, {"active", true}}, false);
        // In an update a dotted key names a nested field, so this touches "pay" inside "features"
        // and leaves "calendar" alone. It is refused just as a write of the whole map would be.
        row("own features", "owner", "owners/owner@b1.ba", "update", {{"features.pay", true}}, false);
        // An account that was switched off cannot switch itself on again, although the record is
        // the caller's own and the address is verified.
        row("own account switch", "inactiveRecord", "owners/gone@b1.ba", "update", {{"active", true}}, false);
        row("own language, unverified", "unverified", "owners/owner2@b1.ba", "merge", {{"defaultLanguage", "en"}},
            false);
        // Deleting is open for one's own record only; the owner's delete of the staff record
        // further down is refused.
        row("own record deleted", "owner", "owners/owner@b1.ba", "delete", {}, true);
        // Another person's record, by the owner of b1.
        row("owner changes the b1 entry", "owner", "owners/staff@b1.ba", "set", staffWith([](QVariantMap &r) {
                // toList() and toMap() give copies, so the changed entry has to be put back into
                // the list and the list into the record. Index 0 is the b1 entry, in the order
                // staffWith() builds them; the b2 entry at index 1 goes back untouched, and the
                // write is allowed because of that.
                QVariantList levels = r["accessLevels"].toList();
                QVariantMap e = levels[0].toMap();
                e["role"] = "manager";
                e["grantedFeatures"] = QVariantMap{{"calendar", true}};
                levels[0] = e;
                r["accessLevels"] = levels;
                r["updatedAt"] = docs::FieldValue::serverTimestamp();
            }),
            true);
        // An array is replaced whole, so the write has to carry the b2 parts unchanged. Both
        // fields lose b1 together; dropping it from "assignedBusinesses" alone would leave an
        // entry that the list of people does not find.
        row("owner removes the b1 entry and element", "owner", "owners/staff@b1.ba", "update",
            {{"accessLevels", QVariantList{entry(B2, "owner")}},
             {"assignedBusinesses", QVariantList{B2}},
             {"updatedAt", now}},
            true);
        // The b2 entry goes from "owner" to "employee" while the b1 entry stays the same. The
        // owner of b1 may not touch what the person holds in another business.
        row("owner changes the b2 entry", "owner", "owners/staff@b1.ba", "update",
            {{"accessLevels", QVariantList{entry(B1, "employee"), entry(B2, "employee")}}}, false);
        row("owner drops b2 from assigned", "owner", "owners/staff@b1.ba", "update",
            {{"assignedBusinesses", QVariantList{B1}}}, false);
        row("owner renames an existing person", "owner", "owners/staff@b1.ba", "update", {{"firstName", "Novo"}},
            false);
        row("owner switches the person's account", "owner", "owners/staff@b1.ba", "update", {{"active", false}}, false);
        row("owner grants own features", "owner", "owners/staff@b1.ba", "update",
            {{"features", QVariantMap{{"pay", true}}}}, false);
        // The owner of b1 holds only "calendar" among the features.
        row("owner grants the basic pair", "owner", "owners/staff@b1.ba", "update",
            {{"accessLevels", QVariantList{granting(entry(B1, "employee"), {{"calendar", true}, {"clients", true}}),
                                           entry(B2, "owner")}}},
            true);
        // "reports" is neither among the owner's features nor already granted to this person, so
        // it cannot be given. "clients" is not among the owner's features either, yet the row
        // above allows it together with "calendar".
        row("owner grants a feature of nobody's", "owner", "owners/staff@b1.ba", "update",
            {{"accessLevels", QVariantList{granting(entry(B1, "employee"), {{"calendar", true}, {"reports", true}}),
                                           entry(B2, "owner")}}},
            false);
        // The stored b1 entry already has "reports" set to true, so writing it again gives nothing
        // new, even though the owner does not hold it. The role changes in the same write, which
        // shows that an old grant does not block other changes to the entry.
        row("owner keeps an earlier grant", "owner", "owners/granted@b1.ba", "update",
            {{"accessLevels", QVariantList{granting(entry(B1, "manager"), {{"reports", true}, {"calendar", true}})}}},
            true);
        // A value of false takes away or withholds and is not a grant. So "reports" can be
        // switched off and "finance" named as false, though the owner holds neither.
        row("owner withholds a feature", "owner", "owners/granted@b1.ba", "update",
            {{"accessLevels", QVariantList{granting(entry(B1, "employee"), {{"reports", false}, {"finance", false}})}}},
            true);
        row("owner creates a record with a feature of nobody's", "owner", "owners/newperson@x.ba", "set",
            {{"email", "newperson@x.ba"},
             {"assignedBusinesses", QVariantList{B1}},
             {"accessLevels", QVariantList{granting(entry(B1, "employee"), {{"finance", true}})}}},
            false);
        row("owner deletes another record", "owner", "owners/staff@b1.ba", "delete", {}, false);
        // The model of an allowed creation: the "email" equals the address in the path, b1 is the
        // one business named, and the entry is for b1 without any grants. The refused creations
        // around it each break a part of this.
        row("owner creates a record for b1", "owner", "owners/newperson@x.ba", "set",
            {{"email", "newperson@x.ba"},
             {"firstName", "Nova"},
             {"lastName", "Osoba"},
             {"phone", ""},
             {"active", true},
             {"assignedBusinesses", QVariantList{B1}},
             {"accessLevels", QVariantList{entry(B1, "employee")}},
             {"createdAt", now},
             {"updatedAt", now}},
            true);
        // The same kind of record, but for b2, where the caller has no entry.
        row("owner creates a record for b2", "owner", "owners/newperson@x.ba", "set",
            {{"email", "newperson@x.ba"},
             {"active", true},
             {"assignedBusinesses", QVariantList{B2}},
             {"accessLevels", QVariantList{entry(B2, "owner")}}},
            false);
        row("owner creates a record with features", "owner", "owners/newperson@x.ba", "set",
            {{"email", "newperson@x.ba"},
             {"accessLevels", QVariantList{entry(B1, "employee")}},
             {"features", QVariantMap{{"pay", true}}}},
            false);
        row("owner creates a record under another address", "owner", "owners/newperson@x.ba", "set",
            {{"email", "someone@else.ba"}, {"accessLevels", QVariantList{entry(B1, "employee")}}}, false);
        row("employee changes a colleague's b1 entry", "staff", "owners/owner@b1.ba", "update",
            {{"accessLevels", QVariantList{entry(B1, "employee")}}}, false);
        // The person writes their own record and is an owner in b2, but in b1 they are an
        // employee. Neither fact lets them raise their own role in b1.
        row("owner of b2 makes themself owner of b1", "staff", "owners/staff@b1.ba", "update",
            {{"accessLevels", QVariantList{entry(B1, "owner"), entry(B2, "owner")}}}, false);
        row("stranger changes a record", "stranger", "owners/staff@b1.ba", "update", {{"accessLevels", QVariantList{}}},
            false);
        // A record of b1 alone: its owner may set the person's name, phone and account switch.
        row("owner renames a person of b1 alone", "owner", "owners/b1only@b1.ba", "update",
            {{"firstName", "Novo"}, {"phone", "+38766000000"}, {"updatedAt", now}}, true);
        row("owner switches the account of a person of b1 alone", "owner", "owners/b1only@b1.ba", "update",
            {{"active", false}}, true);
        // The stored record has [B2, B2, 5] as businesses and an entry for b2 followed by a text.
        // The new one has [B2, B1] and two proper entries. It is allowed, so the comparison of the
        // other business's parts must look past the duplicate, the number and the text; a plain
        // comparison of the lists would refuse every write to such an old record.
        row("owner adds b1 to a person of another business", "owner", "owners/junk@b1.ba", "set",
            {{"email", "junk@b1.ba"},
             {"firstName", "Stari"},
             {"active", true},
             {"assignedBusinesses", QVariantList{B2, B1}},
             {"accessLevels", QVariantList{entry(B2, "employee"), entry(B1, "employee")}},
             {"updatedAt", now}},
            true);
        // Differs from the row above in the first name, "Stari" to "Novo", and in leaving out the
        // time of the update. The person still belongs to b2, so adding b1 does not bring the
        // right to rename them.
        row("owner renames while adding b1 to a person of another business", "owner", "owners/junk@b1.ba", "set",
            {{"email", "junk@b1.ba"},
             {"firstName", "Novo"},
             {"active", true},
             {"assignedBusinesses", QVariantList{B2, B1}},
             {"accessLevels", QVariantList{entry(B2, "employee"), entry(B1, "employee")}}},
            false);
        // Writing the address the record already has changes nothing and passes; the next row,
        // with another address, is refused.
        row("owner writes the address of a record", "owner", "owners/b1only@b1.ba", "update",
            {{"email", "b1only@b1.ba"}}, true);
        row("owner writes another address into a record", "owner", "owners/b1only@b1.ba", "update",
            {{"email", "other@b1.ba"}}, false);
        // An entry for b1 that the list of b1's people would not show.
        row("owner hides an entry for b1", "owner", "owners/newperson@x.ba", "set",
            {{"email", "newperson@x.ba"},
             {"assignedBusinesses", QVariantList{}},
             {"accessLevels", QVariantList{entry(B1, "employee")}}},
            false);
        // The entry for b1 stays in "accessLevels" while "assignedBusinesses" names b2 alone. The
        // list of b1's people filters on "assignedBusinesses", so such an entry would give access
        // without being shown, and the write is refused even for the owner of b1.
        row("owner brings back a removed entry", "owner", "owners/staff@b1.ba", "update",
            {{"assignedBusinesses", QVariantList{B2}},
             {"accessLevels", QVariantList{entry(B2, "owner"), entry(B1, "employee")}}},
            false);
        // The owner's own record, through the owner's right over b1.
        row("owner keeps the own ownership", "owner", "owners/owner@b1.ba", "update",
            {{"accessLevels", QVariantList{granting(entry(B1, "owner"), {{"calendar", true}})}}, {"updatedAt", now}},
            true);
        // This row and those after it close the ways in which an owner could lose the own hold on
        // b1: another role, an entry switched off, an account switched off, and the entry removed.
        row("owner makes self an employee", "owner", "owners/owner@b1.ba", "update",
            {{"accessLevels", QVariantList{entry(B1, "employee")}}}, false);
        row("owner switches the own entry off", "owner", "owners/owner@b1.ba", "update",
            {{"accessLevels", QVariantList{entry(B1, "owner", false)}}}, false);
        // On the record of another person of b1 alone this same write is allowed. Here it is the
        // caller's own record, so the right over b1 does not apply.
        row("owner switches the own account off", "owner", "owners/owner@b1.ba", "update", {{"active", false}}, false);
        row("owner removes the own entry", "owner", "owners/owner@b1.ba", "update",
            {{"accessLevels", QVariantList{}}, {"assignedBusinesses", QVariantList{}}}, false);
        // A manager may change the catalog and the health-card settings, but has no right over
        // records, the own one included.
        row("manager makes self owner", "manager", "owners/manager@b1.ba", "update",
            {{"accessLevels", QVariantList{entry(B1, "owner")}}}, false);
        // Reviews and announcements are the server's to write.
        row("owner writes a review batch", "owner", B1 + "/meta/reviews_batch_1", "update",
            {{"items.a.hasReply", true}}, false);
        row("owner writes the reviews summary", "owner", B1 + "/meta/reviews_meta", "merge",
            {{"totalReviews", qint64(9)}}, false);
        row("owner writes an announcement", "owner", B1 + "/announcements/a1", "set", {{"message", "Hej"}}, false);
        // Keeps the refusals above narrow: inside meta the reviews documents are closed to the
        // owner, while another document beside them can still be written.
        row("owner writes other meta", "owner", B1 + "/meta/clients_index", "merge", {{"x", true}}, true);
        // Problem reports: created once, in the sender's own name.
        row("report", "staff", "support_reports/owners/items/r1", "set", report("r1", "staff"), true);
        // A report needs a verified address but no owner record, so a person without any business
        // can send one too.
        row("report of a person without a record", "stranger", "support_reports/owners/items/r2", "set",
            report("r2", "stranger"), true);
        // The id in the path and the "reportId" agree, so what is wrong is the reporter: the uid
        // and e-mail are the owner's, while "staff" is the caller.
        row("report in another's name", "staff", "support_reports/owners/items/r3", "set",
            report("r3", "staff",
                   {{"reporter",
                     QVariantMap{{"uid", "uid-owner"}, {"email", "owner@b1.ba"}, {"displayName", docs::nullValue()}}}}),
            false);
        // The path ends in r4 and the "reportId" inside says r1; the two have to be the same.
        row("report under another id", "staff", "support_reports/owners/items/r4", "set", report("r1", "staff"), false);
        // The set of fields is closed: an unknown one refuses the whole report and is not just
        // ignored.
        row("report with a field more", "staff", "support_reports/owners/items/r5", "set",
            report("r5", "staff", {{"priority", "high"}}), false);
        // The field is present but holds two spaces, so a description of blanks counts as none.
        row("report without its description", "staff", "support_reports/owners/items/r5", "set",
            report("r5", "staff", {{"description", "  "}}), false);
        row("report of an unknown category", "staff", "support_reports/owners/items/r5", "set",
            report("r5", "staff", {{"category", "Tehnički problem"}}), false);
        // The creation time must be the server's marker; a time chosen by the sender is refused.
        row("report with a time of the sender's", "staff", "support_reports/owners/items/r5", "set",
            report("r5", "staff", {{"createdAt", "2025-01-01"}}), false);
        row("report changed", "staff", "support_reports/owners/items/old", "merge", {{"status", "done"}}, false);
        row("report removed", "owner", "support_reports/owners/items/old", "delete", {}, false);
        row("report, unverified", "unverified", "support_reports/owners/items/r5", "set", report("r5", "unverified"),
            false);
        // An anonymous caller has no uid or address to match, so the report carries the owner's,
        // and it is refused as well.
        row("report, anonymous", "anonymous", "support_reports/owners/items/r5", "set", report("r5", "owner"), false);
    }
    void writes() {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(QVariantMap, data);
        QFETCH(bool, allowed);
        // Read without a caller, so it works also for documents the person in the row may not see.
        // It has to come before the commit, to be compared with the state after a refusal.
        const auto before = m_cloud->read(path);
        // Anything other than the three named kinds falls through to a removal, so a misspelt kind
        // in the table would delete the document.
        docs::Write write = kind == "set"      ? WriteBuilder::set(path, data)
                            : kind == "merge"  ? WriteBuilder::merge(path, data)
                            : kind == "update" ? WriteBuilder::update(path, data)
                                               : WriteBuilder::remove(path);
        const QString result = outcome([&] { m_cloud->store().commit(callerOf(who), {write}); });
        QCOMPARE(result, allowed ? QString("allowed") : QString("permission-denied"));
        if (!allowed) QCOMPARE(m_cloud->read(path), before);  // a refusal changes nothing
    }

    // The same table's answers come out over HTTP, with real tokens: the owner reads b1, the
    // stranger is refused, a forged token is not a caller at all.
    void overHttpWithTokens() {
        auto &accounts = m_cloud->server().part<cloud::AuthPart>()->accounts();
        accounts.createAccount("owner@b1.ba", "lozinka1", true);
        accounts.createAccount("stranger@x.ba", "lozinka1", true);
        const QString ownerToken = accounts.signIn("owner@b1.ba", "lozinka1").idToken;
        const QString strangerToken = accounts.signIn("stranger@x.ba", "lozinka1").idToken;
        QNetworkAccessManager network;
        // Sends one GET and returns its HTTP status. The wait is limited to five seconds; a reply
        // that brings no status gives 0, which matches none of the expected codes. Reading the
        // status after deleteLater() is in order, as the object is deleted only when control
        // returns to the event loop.
        auto get = [&](const QString &path, const QString &token) {
            QNetworkRequest request(QUrl(m_cloud->baseUrl().toString() + "/v1/projects/" + m_cloud->projectId() +
                                         "/databases/(default)/documents/" + path));
            // An empty token leaves the header out altogether, which makes the request anonymous.
            // That differs from sending a bad token, as the 403 and 401 below show.
            if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
            QNetworkReply *reply = network.get(request);
            testsupport::waitFor([reply] { return reply->isFinished(); }, 5000);
            reply->deleteLater();
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        QCOMPARE(get(B1, ownerToken), 200);
        QCOMPARE(get(B1, strangerToken), 403);
        QCOMPARE(get(B1, QString()), 403);
        // Replaces the last four characters, which belong to the signature, and keeps the length
        // and the claims. The answer is 401 and not 403: the request fails on who is asking,
        // before any rule about b1 is tried.
        QCOMPARE(get(B1, ownerToken.left(ownerToken.size() - 4) + "AAAA"), 401);
        QCOMPARE(get("owners/owner@b1.ba", ownerToken), 200);
        QCOMPARE(get("owners/owner@b1.ba", strangerToken), 403);

        // Other people's records one at a time: a batch of one reads as a transaction does, a
        // batch of several is refused whole.
        auto batchGet = [&](const QStringList &paths) {
            // The request body needs full resource names, starting at "projects/", where get()
            // puts the short path into the URL.
            QJsonArray names;
            for (const QString &p : paths)
                names << "projects/" + m_cloud->projectId() + "/databases/(default)/documents/" + p;
            QNetworkRequest request(QUrl(m_cloud->baseUrl().toString() + "/v1/projects/" + m_cloud->projectId() +
                                         "/databases/(default)/documents:batchGet"));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            request.setRawHeader("Authorization", "Bearer " + ownerToken.toLatin1());
            QNetworkReply *reply =
                network.post(request, QJsonDocument(QJsonObject{{"documents", names}}).toJson(QJsonDocument::Compact));
            testsupport::waitFor([reply] { return reply->isFinished(); }, 5000);
            reply->deleteLater();
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        // A single name counts as one read, so another person's record is given out even through
        // the batch address.
        QCOMPARE(batchGet({"owners/staff@b1.ba"}), 200);
        // Two names, but both the caller's own record, to which the limit on batches does not
        // apply.
        QCOMPARE(batchGet({"owners/owner@b1.ba", "owners/owner@b1.ba"}), 200);
        // The owner could read each of these three records alone. Together they are refused, and
        // the status is that of the whole request, so none of them comes back.
        QCOMPARE(batchGet({"owners/staff@b1.ba", "owners/off@b1.ba", "owners/manager@b1.ba"}), 403);
    }

    // The check the server functions and the media worker use.
    void businessAccessForFunctions() {
        auto *rules = m_cloud->server().part<cloud::RulesPart>();
        QVERIFY(rules);
        // The path may point anywhere inside the business.
        // "business_banja_luka/b1/reservations_slots/r1" is cut back to "business_banja_luka/b1",
        // and the role comes from the caller's entry for it.
        const auto owner = rules->businessAccess(callerOf("owner"), B1 + "/reservations_slots/r1");
        QVERIFY(owner);
        QCOMPARE(owner->businessPath, B1);
        QCOMPARE(owner->role, QString("owner"));
        QCOMPARE(rules->businessAccess(callerOf("staff"), B1)->role, QString("employee"));
        // No access comes back as an empty result and not as an exception, so callers have to test
        // it before they use it.
        QVERIFY(!rules->businessAccess(callerOf("owner"), B2));
        QVERIFY(!rules->businessAccess(callerOf("unverified"), B1));
        // Takes the bare id and finds the full path through the caller's entries. "staff" has b1
        // first and b2 second, so the match is made by id and not by taking the first entry.
        QCOMPARE(rules->businessAccessById(callerOf("staff"), "b2")->businessPath, B2);
        // An entry that is switched off does not count here either, although its id matches.
        QVERIFY(!rules->businessAccessById(callerOf("inactiveEntry"), "b1"));
        QVERIFY(rules->ownerRecord(callerOf("owner")));
        QVERIFY(!rules->ownerRecord(callerOf("unverified")));  // an unverified address speaks for no record
    }
};

// Registers the class with the shared test main. The include below is needed because a class with
// Q_OBJECT is declared in a .cpp file, so its generated code has to be compiled together with it.
ZD_REGISTER_TEST(TestCloudRules)
#include "tst_cloud_rules.moc"
