// The employees list as the settings screens read and write it: the reader's fallbacks and its
// strictness, the sparse entry written back, pay percentages, the services screen's rules, and
// the repository, the rules and the live employees cache against the real backend.

#include "core/app_context.h"
#include "core/media/r2_media_service.h"
#include "features/calendar/common/employees_store.h"
#include "features/settings/employees/employee_models.h"
#include "features/settings/employees/employee_payroll_repo.h"
#include "features/settings/employees/employee_profile_rules.h"
#include "features/settings/employees/employee_services_model.h"
#include "features/settings/employees/employees_repo.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/app_error.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

using namespace settings::employees;
using namespace testsupport;

namespace {

// Used with kBiz to build the path handed to the repositories, while kList and kPayroll, built
// from kAlpha, are what the tests read back and seed. Both routes must name the same business, or
// the checks would look at a document the repositories never touch.
const QString kCity = QStringLiteral("business_banja_luka");
const QString kBiz = QStringLiteral("alpha");
const QString kList = kAlpha + "/employees/list";
const QString kPayroll = kAlpha + "/payroll/list";

// Runs the task to its end and turns a thrown std::exception into its text. A task that finishes
// without throwing gives an empty string, so callers test isEmpty() for success and contains() for
// a particular reason.
template <class T>
QString failureOf(QCoro::Task<T> task) {
    try {
        // QCoro tasks can be moved but not copied, so the helper takes ownership and the caller's
        // task is spent afterwards.
        testsupport::await(std::move(task));
    } catch (const std::exception &e) {
        return base::AppError::textOf(e);
    }
    return {};
}

// A missing document and one without fields both come back as an empty map. A test that must tell
// them apart calls cloud.read itself, as the payroll check in anEmployeeIsRefused does.
QVariantMap fieldsOf(TestCloud &cloud, const QString &path) {
    const auto doc = cloud.read(path);
    return doc ? doc->fields : QVariantMap();
}

// Each step of the chain gives an empty map when its key is absent, so an absent entry looks like
// an empty one; removal is therefore checked with contains on "emps". The id is looked up as one
// whole key, so "a.b" is not split at the dot.
QVariantMap entryOf(TestCloud &cloud, const QString &id) {
    return fieldsOf(cloud, kList).value("emps").toMap().value(id).toMap();
}

// Local midnight of the given day, wrapped as a document timestamp because the reader refuses a
// vacation date stored as text.
QVariant ts(int y, int m, int d) {
    return QVariant::fromValue(docs::Timestamp::fromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0))));
}

// A catalog with one category and three services; s1 has a questionnaire with one choice
// question (a1, a2) and one text question.
QVariantMap catalog() {
    // q2 carries no answers, which is what makes it a text question: the worked example expects
    // only q1 among the stored answer choices.
    const QVariantList questionnaire{
        QVariantMap{{"id", "q1"},
                    {"text", "Dužina"},
                    {"answers", QVariantList{QVariantMap{{"id", "a1"}, {"text", "Kratka"}, {"extraDurationMin", 5}},
                                             QVariantMap{{"id", "a2"}, {"text", "Duga"}, {"extraPrice", 4.5}}}}},
        QVariantMap{{"id", "q2"}, {"text", "Napomena"}}};
    // Only s1 repeats its id inside its own map; for s2 and s3 the listing has to take the id from
    // the map key. The positions 3, 1 and none are out of key order on purpose, so a listing that
    // kept the key order s1, s2, s3 would fail.
    return {
        {"categories", QVariantMap{{"c1", QVariantMap{{"name", "Kosa"}}}}},
        {"services",
         QVariantMap{{"s1", QVariantMap{{"id", "s1"},
                                        {"name", "Šišanje"},
                                        {"categoryName", "Kosa"},
                                        {"price", 25},
                                        {"position", 3},
                                        {"durationMin", 30},
                                        {"questionnaire", questionnaire}}},
                     {"s2", QVariantMap{{"name", "Pranje"}, {"categoryName", "Kosa"}, {"price", 10}, {"position", 1}}},
                     {"s3", QVariantMap{{"name", "Feniranje"}, {"categoryName", "Kosa"}, {"price", 25}}}}}};
}

}  // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists. The tests that need a backend build their own TestCloud, so no stored data passes
// from one to the next; the overridden clock is the one thing that would, and cleanup resets it.
class TestEmployeesLogic : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, also when a QCOMPARE has
    // returned early. Without it the time pinned in entriesReadAndWrittenBack would leak into
    // later tests.
    void cleanup() { platform::Clock::setNowForTesting({}); }

    // Each row is one stored entry, the field to look at and the value the reader must give for
    // it. All rows are read under the id "abc", which matters only where the colour falls back to
    // one derived from the id.
    void readerFallbacks_data() {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("field");
        // A QVariant column lets flags and numbers share one table. Colours are given as qint64
        // because 0xFF1E88E5 is 4280191205, above the 2147483647 a signed 32-bit int can hold.
        QTest::addColumn<QVariant>("expected");
        // An absent flag means active, which is why saving an active employee may delete the flag
        // instead of writing true.
        QTest::newRow("only a display name is active")
            << QVariantMap{{"displayName", "Ana"}} << "isActive" << QVariant(true);
        QTest::newRow("isActive as the text false")
            << QVariantMap{{"isActive", "false"}} << "isActive" << QVariant(false);
        // A position stored as a floating-point number is not converted: 2.0 yields the default 0
        // and not 2.
        QTest::newRow("sortOrder 2.0 reads 0") << QVariantMap{{"sortOrder", 2.0}} << "sortOrder" << QVariant(qint64(0));
        // Six digits are read as red, green and blue, and full opacity FF is put in front.
        QTest::newRow("six digits get alpha")
            << QVariantMap{{"color", "1E88E5"}} << "color" << QVariant(qint64(0xFF1E88E5));
        // With eight digits the first pair is already the alpha, so 80 is kept and not raised to
        // FF.
        QTest::newRow("0x and eight digits")
            << QVariantMap{{"color", "0x801E88E5"}} << "color" << QVariant(qint64(0x801E88E5));
        QTest::newRow("eight digits") << QVariantMap{{"color", "FF1E88E5"}} << "color" << QVariant(qint64(0xFF1E88E5));
        QTest::newRow("# falls back to the id's colour")
            << QVariantMap{{"color", "#1E88E5"}} << "color" << QVariant(qint64(0xFFF57C00));  // "abc" -> index 3
        // The alpha byte here is 12 and stays so; completing the alpha applies to six-digit text,
        // not to stored integers.
        QTest::newRow("an integer is kept unmasked")
            << QVariantMap{{"color", qint64(0x12345678)}} << "color" << QVariant(qint64(0x12345678));
    }
    void readerFallbacks() {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const Employee e = Employee::fromMap("abc", entry);
        // Any field name other than the first two ends up comparing the colour, so a row for a new
        // field needs its own branch here, or it would be checked against the wrong member.
        const QVariant actual = field == "isActive"    ? QVariant(e.isActive)
                                : field == "sortOrder" ? QVariant(e.sortOrder)
                                                       : QVariant(e.color);
        QCOMPARE(actual, expected);
    }

    void entriesReadAndWrittenBack() {
        // Exact results for one id are pinned, so a change to either function shows at once. The
        // profile default for "abc" is 0xFFFFA726 while the reader's fallback for the same id is
        // 0xFFF57C00: the two defaults differ and cannot be swapped for one another.
        QCOMPARE(detail::oneAtATimeHash30("abc"), 756227931u);
        QCOMPARE(profileDefaultColorForId("abc"), qint64(0xFFFFA726));
        // A document without "emps" is an empty list and no error; "emps" of the wrong type
        // throws, as strictReader shows.
        QVERIFY(parseEmployeesFromDoc({}).isEmpty());

        // Equal positions keep the stored order; a bare entry writes back three keys.
        const QVariantMap data{{"emps", QVariantMap{{"a", QVariantMap{{"displayName", "A"}, {"sortOrder", 1}}},
                                                    {"b", QVariantMap{{"displayName", " B "}}},
                                                    {"c", QVariantMap{{"displayName", "C"}}},
                                                    {"x", "not an entry"}}}};
        // "x" is skipped because its value is not a map, which leaves three. b and c have no
        // position and read as 0, a has 1, so the order is b, c, a.
        const QList<Employee> list = parseEmployeesFromDoc(data);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].id + list[1].id + list[2].id, QStringLiteral("bca"));
        // The display name goes back with its spaces, unlike the first name further down, which is
        // trimmed. The fallback colour and position become stored values on this write, while the
        // active flag is left out because true is the default.
        QCOMPARE(list[0].toMap(),
                 (QVariantMap{
                     {"displayName", " B "}, {"color", detail::colorFromEmployeeId("b")}, {"sortOrder", qint64(0)}}));
        // The full name does not fall back to the display name: with neither first nor last name
        // stored, only the single space is left, although the display name is " B ".
        QCOMPARE(list[0].fullName(), QStringLiteral(" "));

        // Nested values: the preference clamped, defaults written as {}, answers cleaned, empty
        // answer overrides dropped, a missing "to" read as now.
        const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
        // Pins the time the reader puts in for a missing vacation end, so that the comparison with
        // `now` below can be exact.
        platform::Clock::setNowForTesting([now] { return now; });
        const QVariantMap entry{
            {"firstName", "  Ana  "},
            {"isActive", false},
            {"serviceOverrides",
             QVariantMap{
                 {"s1",
                  QVariantMap{
                      {"enabled", true},
                      {"segmentPermissions", QVariantMap{{"g1", QVariantMap{{"preference", 42}}},
                                                         {"g2", QVariantMap{{"preference", 5}, {"canReceive", true}}}}},
                      {"allowedAnswerIdsByQuestion", QVariantMap{{"q1", QVariantList{" a1 ", "a1", "", "a2"}}}},
                      {"answerOverrides", QVariantMap{{"a1", QVariantMap{}}, {"a2", QVariantMap{{"extraPrice", 2}}}}}}},
                 {"s2", "broken"}}},
            {"vacations", QVariantList{QVariantMap{{"from", ts(2026, 3, 28)}, {"note", " more "}}, 7}}};
        const Employee e = Employee::fromMap("e1", entry);
        const ServiceOverride &o = e.serviceOverrides.value("s1");
        // 42 is brought down to the upper bound 10 instead of being rejected.
        QCOMPARE(o.segmentPermissions.value("g1").preference, 10);
        // The ids are trimmed, then blanks and repeats go: " a1 ", "a1", "" and "a2" leave a1 and
        // a2 in their stored order.
        QCOMPARE(o.allowedAnswerIdsByQuestion.value("q1"), (QStringList{"a1", "a2"}));
        QCOMPARE(o.answerOverrides.keys(), QStringList{"a2"});
        // An override that is not a map is read as a disabled one and keeps its service id. In the
        // vacations list the stray 7 is dropped instead, which is why one period remains of two
        // elements.
        QCOMPARE(e.serviceOverrides.value("s2"), ServiceOverride::disabled());
        QCOMPARE(e.vacations.size(), 1);
        // The end becomes 1 March, before the start on 28 March: the reader fills the gap and
        // neither swaps nor drops the period.
        QCOMPARE(e.vacations[0].to, now);
        const QVariantMap back = e.toMap();
        QCOMPARE(back.value("firstName").toString(), QStringLiteral("Ana"));
        QCOMPARE(back.value("isActive"), QVariant(false));
        const QVariantMap perms =
            back.value("serviceOverrides").toMap().value("s1").toMap().value("segmentPermissions").toMap();
        // g1 keeps its clamped 10 because that differs from the default. g2 holds preference 5 and
        // canReceive true, which are the defaults, so its key stays with an empty map and the
        // permission itself is not lost.
        QCOMPARE(perms.value("g1").toMap(), (QVariantMap{{"preference", qint64(10)}}));
        QCOMPARE(perms.value("g2").toMap(), QVariantMap());
        QCOMPARE(back.value("vacations").toList().value(0).toMap().value("note").toString(), QStringLiteral("more"));
    }

    // Each row puts a value of the wrong type where the reader expects a list, a map, a timestamp
    // or a number. These must throw, unlike the odd but readable values in readerFallbacks, so a
    // malformed document is not taken for one that lacks data.
    void strictReader_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("emps a list") << QVariantMap{{"emps", QVariantList{}}};
        QTest::newRow("vacations a map") << QVariantMap{
            {"emps", QVariantMap{{"e", QVariantMap{{"vacations", QVariantMap{}}}}}}};
        QTest::newRow("from a text") << QVariantMap{
            {"emps",
             QVariantMap{{"e", QVariantMap{{"vacations", QVariantList{QVariantMap{{"from", "2026-01-01"}}}}}}}}};
        // The text "12" is not parsed as a price, although the text "false" is accepted for the
        // active flag: the leniency differs from field to field.
        QTest::newRow("price a text") << QVariantMap{
            {"emps",
             QVariantMap{{"e", QVariantMap{{"serviceOverrides", QVariantMap{{"s", QVariantMap{{"price", "12"}}}}}}}}}};
        QTest::newRow("overrides a list")
            << QVariantMap{{"emps", QVariantMap{{"e", QVariantMap{{"serviceOverrides", QVariantList{}}}}}}};
    }
    void strictReader() {
        QFETCH(QVariantMap, data);
        bool failed = false;
        // Only base::AppError counts as the expected refusal; an exception of another type is not
        // caught here and cannot pass for one.
        try {
            parseEmployeesFromDoc(data);
        } catch (const base::AppError &) {
            failed = true;
        }
        QVERIFY(failed);
    }

    // Percentages outside the range are treated differently at each end: 150 is capped at 100,
    // while 0 and -5 are dropped as if nothing were set. The text "20" is dropped too, and the key
    // " c1 " is trimmed to "c1".
    void payrollPercentages() {
        const auto s = EmployeePayrollSettings::fromMap(
            {{"payByCategory", QVariantMap{{" c1 ", 150}, {"c2", 0}, {"c3", -5}, {"c4", "20"}, {"c5", 12.5}}},
             {"payrollByService", QVariantMap{{"s1", 30}}}});
        QCOMPARE(s.payrollByCategory, (QMap<QString, double>{{"c1", 100}, {"c5", 12.5}}));
        QCOMPARE(s.payrollByService, (QMap<QString, double>{{"s1", 30}}));
        // Whatever longer key the values were read from, they are written under "p" and "sp"
        // together with the format number "v".
        QCOMPARE(s.toMap(), (QVariantMap{{"v", qint64(1)},
                                         {"p", QVariantMap{{"c1", qint64(100)}, {"c5", 12.5}}},
                                         {"sp", QVariantMap{{"s1", qint64(30)}}}}));
        // Typed text follows the same limits as stored values: a comma works as the decimal sign,
        // 250 is capped at 100, and both 0 and text that is no number give no percentage.
        QCOMPARE(detail::parsePayrollPercentText("12,5"), std::optional<double>(12.5));
        QCOMPARE(detail::parsePayrollPercentText("250"), std::optional<double>(100));
        QCOMPARE(detail::parsePayrollPercentText("0"), std::nullopt);
        QCOMPARE(detail::parsePayrollPercentText("abc"), std::nullopt);
        // Fractions are shown with two decimals, whole percentages with none.
        QCOMPARE(detail::payrollPercentText(12.5), QStringLiteral("12.50"));
        QCOMPARE(detail::payrollPercentText(15), QStringLiteral("15"));

        // The inactive k3 is left out, and its category "Boje" goes with it. k1 and k2 name no
        // category and are gathered under "other", sorted by name, so "A" (k2) comes before "b"
        // (k1).
        const auto rows = detail::payrollCategoryRows(
            {{"services",
              QVariantMap{
                  {"k1", QVariantMap{{"name", "b"}}},
                  {"k2", QVariantMap{{"name", "A"}}},
                  {"k3",
                   QVariantMap{{"name", "Z"}, {"categoryId", "c"}, {"categoryName", "Boje"}, {"isActive", false}}}}}});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].categoryId + "/" + rows[0].categoryName, QStringLiteral("other/Ostalo"));
        QCOMPARE(rows[0].services[0].id + rows[0].services[1].id, QStringLiteral("k2k1"));
    }

    // Switching on a service with a catalog price, position and questionnaire stores exactly
    // those and every answer of its choice question.
    void servicesWorkedExample() {
        const Employee e = Employee::fromMap("e1", {{"displayName", "Ana"}});
        // The employee has no overrides yet, so everything listed here comes from the catalog.
        const ServicesListing listing = listEmployeeServices(catalog(), e);
        QCOMPARE(listing.categories.size(), 1);
        QStringList order;
        for (const QVariantMap &s : listing.categories[0].services) order << s.value("id").toString();
        QCOMPARE(order, (QStringList{"s2", "s1", "s3"}));  // positions 1, 3, none

        // Index 1 is s1, the service with the questionnaire, because the listing is sorted by
        // position.
        const ServiceRowValues row = serviceRowValues(listing.categories[0].services[1], e, false, true);
        QVERIFY(row.showAnswers);
        // updateOverride returns a changed copy and leaves `e` as it was; the edits below are
        // chained by passing on each result.
        const Employee on = updateOverride(e, row.switchedOn());
        // The catalog's duration of 30 minutes is not copied into the override, and q2 is absent
        // because it has no answers to allow.
        QCOMPARE(serviceOverridesSaveValue(on).toMap(),
                 (QVariantMap{{"s1", QVariantMap{{"enabled", true},
                                                 {"price", 25.0},
                                                 {"position", qint64(3)},
                                                 {"allowedAnswerIdsByQuestion",
                                                  QVariantMap{{"q1", QVariantList{"a1", "a2"}}}}}}}));

        // Answer pruning: an answer's override goes with its selection; none selected means all.
        ServiceRowValues r = serviceRowValues(listing.categories[0].services[1], on, false, true);
        // The typed comma is read as a decimal sign, giving 3.5. The result is optional, empty for
        // text that is no number, so it may be dereferenced only because this input is known to
        // parse.
        Employee edited = updateOverride(on, *r.answerPriceTyped("a2", "3,5"));
        // A row reflects the employee it was built from, so it is built again after every edit;
        // going on with the old one would apply the next change to outdated overrides.
        r = serviceRowValues(listing.categories[0].services[1], edited, false, true);
        QCOMPARE(r.override.answerOverrides.value("a2").extraPrice, std::optional<double>(3.5));
        // Leaving only a1 selected takes the 3.5 typed for a2 away as well, so no price remains
        // for an answer that can no longer be chosen.
        edited = updateOverride(edited, r.answersSelected("q1", {"a1"}));
        r = serviceRowValues(listing.categories[0].services[1], edited, false, true);
        QVERIFY(r.override.answerOverrides.isEmpty());
        // An empty selection removes the question's key instead of storing an empty list. The
        // effective answers are then a1 and a2 again, so the screen cannot express "no answer
        // allowed".
        edited = updateOverride(edited, r.answersSelected("q1", {}));
        r = serviceRowValues(listing.categories[0].services[1], edited, false, true);
        QVERIFY(r.override.allowedAnswerIdsByQuestion.isEmpty());
        QCOMPARE(r.effectiveAllowed.value("q1"), (QStringList{"a1", "a2"}));
        QVERIFY(!r.priceTyped("x"));  // a price that is no number reports nothing

        // The last override off deletes the field.
        const Employee off = updateOverride(edited, r.switchedOff());
        // s1 was the only override, so the value to save is the marker that deletes the field and
        // not an empty map.
        QVERIFY(docs::isSentinel(serviceOverridesSaveValue(off)));
        QCOMPARE(detail::priceText(12.5), QStringLiteral("12.50"));
        QCOMPARE(detail::priceText(12), QStringLiteral("12"));
    }

    // Switching a category on fills in catalog prices but keeps the employee's own durations: s3
    // goes from 30 to the catalog's 25 and stays at 50 minutes. Switching it off removes the
    // overrides of the services handed in and no others.
    void categoryToggleKeepsDurationsAndTakesCatalogPrices() {
        ServiceOverride custom;
        custom.enabled = true;
        custom.durationMin = 50;
        custom.price = 30;
        ServiceOverride unlisted;  // a service gone from the catalog, stored disabled
        unlisted.price = 7;
        Employee e = Employee::fromMap("e1", {});
        e.serviceOverrides = {{"s3", custom}, {"gone", unlisted}};
        const ServicesListing listing = listEmployeeServices(catalog(), e);
        // s1 and s2 have no override yet, so one enabled service of three does not make the
        // category fully enabled.
        QVERIFY(!listing.categories[0].fullyEnabled());
        const Employee all = toggleCategory(e, true, listing.categories[0].services);
        QCOMPARE(all.serviceOverrides.value("s3").durationMin, std::optional<qint64>(50));
        QCOMPARE(all.serviceOverrides.value("s3").price, std::optional<double>(25));
        QVERIFY(listEmployeeServices(catalog(), all).categories[0].fullyEnabled());
        const Employee none = toggleCategory(all, false, listing.categories[0].services);
        // "gone" is not in the catalog, so it is not among the listed services and keeps its
        // override through both switches.
        QCOMPARE(none.serviceOverrides.keys(), QStringList{"gone"});
        // A disabled override is still written in full when it carries a value; dropping it would
        // lose the price 7.
        QCOMPARE(serviceOverridesSaveValue(none).toMap().value("gone").toMap(),
                 (QVariantMap{{"enabled", false}, {"price", 7.0}}));
    }

    // Each row gives a stored photo address and what may be shown for it. The media address is the
    // same for all rows, and plain http is accepted only beneath it, while https is accepted on
    // any host.
    void photoAddresses_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");  // "" = the placeholder
        // The surrounding spaces are trimmed and the path is appended to the media address, whose
        // trailing slash must not be doubled.
        QTest::newRow("relative") << " business_x/b/employees/e/p.jpg "
                                  << "http://127.0.0.1:9/media/business_x/b/employees/e/p.jpg";
        QTest::newRow("under the media address") << "http://127.0.0.1:9/media/a.jpg"
                                                 << "http://127.0.0.1:9/media/a.jpg";
        QTest::newRow("https anywhere") << "https://cdn.example/a.jpg"
                                        << "https://cdn.example/a.jpg";
        QTest::newRow("plain http elsewhere") << "http://intranet.local/a.jpg"
                                              << "";
        QTest::newRow("another scheme") << "file:///etc/passwd"
                                        << "";
        // A relative path that climbs out with ".." is not joined to the media address at all.
        QTest::newRow("climbing out") << "../../secret.jpg"
                                      << "";
        QTest::newRow("blank") << "  "
                               << "";
    }
    void photoAddresses() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // A refused address comes back as an empty optional, which value_or turns into the empty
        // text the table uses for it.
        QCOMPARE(employeePhotoAddress(stored, "http://127.0.0.1:9/media/").value_or(QString()), expected);
    }

    // Save sends what the profile edits and nothing else.
    void profileSaveFieldsTable() {
        // Joins the segments of each field path with "/", so a nested field can be told from its
        // parent: "clientBookingFilter/enabled" against "clientBookingFilter". The order is kept,
        // and the indexes used below depend on it.
        const auto keysOf = [](const QList<EmployeesRepo::EntryField> &fields) {
            QStringList keys;
            for (const auto &f : fields) keys << f.first.segments().join('/');
            return keys;
        };
        ProfileSaveInput in;
        in.firstName = " Ana ";
        in.lastName = QString::fromUtf8("Kovač");
        in.sortOrderText = "4";
        in.color = 0xFF42A5F5;
        in.active = true;
        in.selectedClientsOnly = true;
        // For an entry that existed the position is not sent, even though "4" was typed; sortOrder
        // is missing from the keys expected below.
        in.entryExisted = true;
        in.loadedHadFilter = true;
        auto fields = profileSaveFields(in);
        // With the filter on, only its nested "enabled" is addressed, which leaves the hashes
        // stored beside it alone. Replacing the whole filter would take them away.
        QCOMPARE(keysOf(fields), (QStringList{"displayName", "color", "firstName", "lastName", "photoUrl", "isActive",
                                              "clientBookingFilter/enabled"}));
        // The display name is put together from the trimmed first and last name: " Ana " and
        // "Kovač" give "Ana Kovač".
        QCOMPARE(fields[0].second.toString(), QString::fromUtf8("Ana Kovač"));
        QVERIFY(docs::isSentinel(fields[4].second));  // no photo: deleted
        QVERIFY(docs::isSentinel(fields[5].second));  // active: the flag goes
        // A new entry gets its position; switching the filter off removes one that existed,
        // and sends nothing when there was none.
        in.entryExisted = false;
        in.selectedClientsOnly = false;
        in.active = false;
        fields = profileSaveFields(in);
        QVERIFY(keysOf(fields).contains("sortOrder"));
        // The bare key must be present here: switching off addresses the whole filter, so the
        // allowed hashes go with it.
        QVERIFY(keysOf(fields).contains("clientBookingFilter"));
        // Inactive has to be written out as false, because a missing flag reads as active.
        QCOMPARE(fields[keysOf(fields).indexOf("isActive")].second, QVariant(false));
        in.loadedHadFilter = false;
        // Searching the joined text finds the filter as a whole as well as its nested "enabled",
        // so neither may be sent.
        QVERIFY(!keysOf(profileSaveFields(in)).join(',').contains("clientBookingFilter"));
    }

    // Both ends of a period count as days off. 28 to 31 March gives four days. Where clocks go
    // forward on 29 March 2026 this span lasts only 71 hours, and dividing by 24 would give 2 + 1
    // = 3, so dates must be counted and not hours.
    void vacationDays() {
        const VacationRange march{
            QDateTime(QDate(2026, 3, 28), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(0, 0)), {}};
        QCOMPARE(daysInclusive(march.from, march.to), 4);
        const VacationRange next{
            QDateTime(QDate(2026, 4, 1), QTime(0, 0)), QDateTime(QDate(2026, 4, 1), QTime(0, 0)), {}};
        const VacationRange touching{march.to, march.to.addDays(2), {}};
        // 1 April follows directly on 31 March and is free, while a period starting on 31 March
        // itself shares that day and overlaps.
        QVERIFY(!overlaps(march, next));
        QVERIFY(overlaps(march, touching));
        QCOMPARE(fmt(QDateTime(QDate(2026, 3, 5), QTime(0, 0))), QStringLiteral("05.03.2026."));
    }

    // The repository against the backend, as an owner.
    void repositoryWrites() {
        // The backend applies its access rules here, so the account needs an owner entry for the
        // business and must be signed in before the repository can write.
        TestCloud cloud(TestCloud::Access::Rules);
        addOwner(cloud, kOwner, {accessEntry(kAlpha, "owner")});
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        const EmployeesRepo repo(ctx.context().firestore());

        // The first employee creates the document; a second leaves the first and other fields.
        await(repo.upsertEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "emp_1",
                                  {{"displayName", "Ana"}, {"sortOrder", 0}}));
        QCOMPARE(entryOf(cloud, "emp_1").value("displayName").toString(), QStringLiteral("Ana"));
        // Adds a field that the later upserts know nothing about. If adding emp_2 or emp_3
        // replaced the whole document, the check for "availability" below would fail.
        await(repo.patchEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "emp_1",
                                 {{"availability", QVariantMap{{"days", QVariantMap{}}}}}));
        await(repo.upsertEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "emp_2",
                                  {{"displayName", "Bo"}, {"sortOrder", 1}}));
        await(repo.upsertEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "emp_3",
                                  {{"displayName", "Cia"}, {"sortOrder", 2}}));
        QVERIFY(entryOf(cloud, "emp_1").contains("availability"));

        // A reorder lands in one write: the one snapshot after it holds every new position.
        QList<QVariantMap> seen;
        auto listen = ctx.context().firestore().doc(kList).addSnapshotListener(
            [&seen](const docs::DocumentSnapshot &s) { seen << s.data(); });
        // The listener first reports the document as it stands. That snapshot is awaited and
        // cleared, so the count below covers only what the reorder causes.
        QVERIFY(waitFor([&] { return !seen.isEmpty(); }));
        seen.clear();
        await(repo.reorderEmployees(base::BusinessPath::fromCityCollection(kCity, kBiz), {"emp_3", "emp_1", "emp_2"}));
        QVERIFY(waitFor([&] { return !seen.isEmpty(); }));
        // Gives a possible second snapshot the chance to arrive before counting; without this, a
        // reorder split over several writes could still pass with one.
        processQueued();
        QCOMPARE(seen.size(), 1);
        const auto order = parseEmployeesFromDoc(fieldsOf(cloud, kList));
        // The positions follow the order of the ids passed in, so reading the list again gives
        // emp_3, emp_1, emp_2.
        QCOMPARE(order[0].id + order[1].id + order[2].id, QStringLiteral("emp_3emp_1emp_2"));

        // Field paths are segments: a stored key holding "." is written where it stands.
        cloud.seed(kList, {{"emps", QVariantMap{{"a.b", QVariantMap{{"displayName", "Dot"}}},
                                                {"a", QVariantMap{{"displayName", "A"}}}}}});
        // Taken as a dotted path, "a.b" would mean the field b inside entry "a". That entry is
        // seeded next to it to show that it stays untouched.
        await(repo.patchEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "a.b", {{"isActive", false}}));
        QCOMPARE(entryOf(cloud, "a.b").value("isActive"), QVariant(false));
        QCOMPARE(entryOf(cloud, "a"), (QVariantMap{{"displayName", "A"}}));

        // A blank hash writes nothing; a hash is trimmed and lower-cased; revoking keeps the filter on.
        QVERIFY(failureOf(repo.setClientBookingPermission(base::BusinessPath::fromCityCollection(kCity, kBiz), "a",
                                                          "   ", true))
                    .contains("clientUidHash"));
        QCOMPARE(entryOf(cloud, "a"), (QVariantMap{{"displayName", "A"}}));
        // Revoking on an entry that had no filter still switches the filter on, with no hash
        // allowed. Were it left off, taking away a client's permission would not restrict
        // anything.
        await(
            repo.setClientBookingPermission(base::BusinessPath::fromCityCollection(kCity, kBiz), "a", " X.Y ", false));
        QCOMPARE(entryOf(cloud, "a").value("clientBookingFilter").toMap(), (QVariantMap{{"enabled", true}}));
        await(repo.setClientBookingPermission(base::BusinessPath::fromCityCollection(kCity, kBiz), "a", " X.Y ", true));
        // " X.Y " is stored as the single key "x.y"; its dot does not split it into nested fields.
        QCOMPARE(entryOf(cloud, "a").value("clientBookingFilter").toMap().value("allowedClientUidHashes").toMap(),
                 (QVariantMap{{"x.y", true}}));

        // Deleting reports its failure; payroll is created on its first save with older keys read.
        await(repo.deleteEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "a"));
        QVERIFY(!fieldsOf(cloud, kList).value("emps").toMap().contains("a"));
        // Puts percentages inside the employee's list entry while no payroll document exists yet.
        // loadEmployee has to find them there, giving 20 for c1.
        cloud.seed(kList, {{"emps", QVariantMap{{"e1", QVariantMap{{"p", QVariantMap{{"c1", 20}}}}}}}});
        const EmployeePayrollRepo payroll(ctx.context().firestore());
        QCOMPARE(
            await(payroll.loadEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1")).payrollByCategory,
            (QMap<QString, double>{{"c1", 20}}));
        await(payroll.saveEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1",
                                   EmployeePayrollSettings{{{"c1", 12.5}}, {}}));
        // The first save creates the payroll document with its format number and a time of change
        // on the entry.
        const QVariantMap stored = fieldsOf(cloud, kPayroll);
        QCOMPARE(stored.value("v"), QVariant(qint64(1)));
        QCOMPARE(stored.value("emps").toMap().value("e1").toMap().value("p").toMap(), (QVariantMap{{"c1", 12.5}}));
        QVERIFY(docs::isTimestamp(stored.value("emps").toMap().value("e1").toMap().value("updatedAt")));
        // The list entry still says 20, so reading 12.5 shows that the payroll document takes
        // precedence once it holds the employee.
        QCOMPARE(
            await(payroll.loadEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1")).payrollByCategory,
            (QMap<QString, double>{{"c1", 12.5}}));
    }

    // Two desks save the first payroll of two employees at once: both find no document, and
    // both entries are kept.
    void firstPayrollSavesOfTwoDesks() {
        TestCloud cloud;
        const std::unique_ptr<docs::Firestore> deskA = cloud.newClient();
        const std::unique_ptr<docs::Firestore> deskB = cloud.newClient();
        const EmployeePayrollRepo payrollA(*deskA);
        const EmployeePayrollRepo payrollB(*deskB);
        // A QCoro task starts running when it is created, so both saves are under way before
        // either is awaited. Awaiting the first before starting the second would let the second
        // find the document, and the case where both must create it would not be tested.
        QCoro::Task<> saveA = payrollA.saveEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1",
                                                    EmployeePayrollSettings{{{"c1", 10}}, {}});
        QCoro::Task<> saveB = payrollB.saveEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e2",
                                                    EmployeePayrollSettings{{{"c1", 20}}, {}});
        await(std::move(saveA));
        await(std::move(saveB));
        const QVariantMap emps = fieldsOf(cloud, kPayroll).value("emps").toMap();
        // If the later save wrote the whole document from its own view, only one of the two ids
        // would be left.
        QCOMPARE(emps.keys(), QStringList({"e1", "e2"}));
        QCOMPARE(emps.value("e1").toMap().value("p").toMap(), (QVariantMap{{"c1", 10}}));
        QCOMPARE(emps.value("e2").toMap().value("p").toMap(), (QVariantMap{{"c1", 20}}));
    }

    // Two desks add a vacation period each from the same opening copy: both periods are kept;
    // a period that overlaps one stored meanwhile, or an employee deleted meanwhile, writes nothing.
    void vacationPeriodsOfTwoDesks() {
        TestCloud cloud;
        cloud.seed(kList, {{"emps", QVariantMap{{"e1", QVariantMap{{"displayName", "Ana"}}}}}});
        const std::unique_ptr<docs::Firestore> deskA = cloud.newClient();
        const std::unique_ptr<docs::Firestore> deskB = cloud.newClient();
        const EmployeesRepo repoA(*deskA);
        const EmployeesRepo repoB(*deskB);
        const auto day = [](int month, int d) { return QDateTime(QDate(2026, month, d), QTime(0, 0)); };
        const VacationRange march{day(3, 2), day(3, 6), "more"};
        const VacationRange april{day(4, 6), day(4, 10), {}};
        // Both additions are started before either is awaited, so each desk works without having
        // seen the other's period.
        QCoro::Task<EmployeesRepo::VacationChange> addA =
            repoA.addVacation(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1", march);
        QCoro::Task<EmployeesRepo::VacationChange> addB =
            repoB.addVacation(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1", april);
        using Outcome = EmployeesRepo::VacationChange::Outcome;
        QCOMPARE(int(await(std::move(addA)).outcome), int(Outcome::Done));
        QCOMPARE(int(await(std::move(addB)).outcome), int(Outcome::Done));
        // Both periods have to come back equal in every part, the note "more" on the first
        // included.
        QCOMPARE(parseEmployeesFromDoc(fieldsOf(cloud, kList)).value(0).vacations,
                 (QList<VacationRange>{march, april}));

        // The new period begins on 10 April, the last day of the stored one, and sharing that
        // single day is enough to refuse it. The result carries the periods as stored, including
        // the one the other desk added.
        const EmployeesRepo::VacationChange overlapping = await(repoA.addVacation(
            base::BusinessPath::fromCityCollection(kCity, kBiz), "e1", VacationRange{day(4, 10), day(4, 12), {}}));
        QCOMPARE(int(overlapping.outcome), int(Outcome::Overlaps));
        QCOMPARE(overlapping.stored, (QList<VacationRange>{march, april}));

        // A period is removed by its value and not by its place in a list, so desk B can remove
        // the one desk A added.
        QCOMPARE(
            int(await(repoB.removeVacation(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1", march)).outcome),
            int(Outcome::Done));
        QCOMPARE(parseEmployeesFromDoc(fieldsOf(cloud, kList)).value(0).vacations, (QList<VacationRange>{april}));

        // A missing employee is reported as an outcome and not thrown, unlike the other writes
        // into a deleted entry, and no entry is created for the period.
        QCOMPARE(
            int(await(repoA.addVacation(base::BusinessPath::fromCityCollection(kCity, kBiz), "e2", march)).outcome),
            int(Outcome::EmployeeMissing));
        QVERIFY(!fieldsOf(cloud, kList).value("emps").toMap().contains("e2"));
    }

    // Two desks edit one employee's services from the same opening copy: each save changes only
    // the services its own desk edited, so both edits are kept; the last one removed takes the field.
    void serviceOverridesOfTwoDesks() {
        TestCloud cloud;
        ServiceOverride on;
        on.enabled = true;
        ServiceOverride priced = on;
        priced.price = 10;
        // Starts with s1 at price 10 and s2 without a price, so one service can be repriced and
        // another removed.
        cloud.seed(kList,
                   {{"emps", QVariantMap{{"e1", QVariantMap{{"displayName", "Ana"},
                                                            {"serviceOverrides", QVariantMap{{"s1", priced.toMap()},
                                                                                             {"s2", on.toMap()}}}}}}}});
        const std::unique_ptr<docs::Firestore> deskA = cloud.newClient();
        const std::unique_ptr<docs::Firestore> deskB = cloud.newClient();
        const EmployeesRepo repoA(*deskA);
        const EmployeesRepo repoB(*deskB);
        const base::BusinessPath business = base::BusinessPath::fromCityCollection(kCity, kBiz);
        // Both desks load before either saves, so both copies hold s1 at 10 and s2. The loaded
        // result is dereferenced directly, which holds because e1 was seeded above.
        const QMap<QString, ServiceOverride> openedA = await(repoA.loadEmployee(business, "e1"))->serviceOverrides;
        const QMap<QString, ServiceOverride> openedB = await(repoB.loadEmployee(business, "e1"))->serviceOverrides;
        // Desk A prices s1 anew and switches s2 off; desk B switches s3 on.
        QMap<QString, ServiceOverride> editedA = openedA;
        ServiceOverride repriced = on;
        repriced.price = 20;
        editedA.insert("s1", repriced);
        editedA.remove("s2");
        QMap<QString, ServiceOverride> editedB = openedB;
        editedB.insert("s3", on);
        // The difference names only the edited service. Sending all of desk B's copy would set s1
        // back to 10 and bring s2 back after desk A's save.
        QCOMPARE(serviceOverrideChanges(openedB, editedB).keys(), QStringList{"s3"});
        await(repoA.changeServiceOverrides(business, "e1", serviceOverrideChanges(openedA, editedA)));
        await(repoB.changeServiceOverrides(business, "e1", serviceOverrideChanges(openedB, editedB)));
        const QMap<QString, ServiceOverride> stored = await(repoA.loadEmployee(business, "e1"))->serviceOverrides;
        // s2 stays removed and s3 is added, with s1 at desk A's new price of 20.
        QCOMPARE(stored.keys(), (QStringList{"s1", "s3"}));
        QCOMPARE(stored.value("s1"), repriced);

        // Comparing with an empty map marks both remaining services as removed. The field itself
        // then goes, so the entry is back to its display name alone.
        await(repoB.changeServiceOverrides(business, "e1", serviceOverrideChanges(stored, {})));
        QCOMPARE(entryOf(cloud, "e1"), (QVariantMap{{"displayName", "Ana"}}));
    }

    // Another desk deletes the employee while this one still shows it: a write into the entry is
    // refused with a clear message and brings back no entry without a name; the others stay.
    void writesIntoADeletedEmployeeAreRefused_data() {
        QTest::addColumn<QString>("write");
        for (const char *write : {"profile", "photo", "services", "reorder", "client permission"})
            QTest::newRow(write) << QString(write);
    }
    void writesIntoADeletedEmployeeAreRefused() {
        QFETCH(QString, write);
        TestCloud cloud;
        cloud.seed(kList, {{"emps", QVariantMap{{"e1", QVariantMap{{"displayName", "Ana"}}},
                                                {"e2", QVariantMap{{"displayName", "Bo"}}}}}});
        const std::unique_ptr<docs::Firestore> deskA = cloud.newClient();
        const std::unique_ptr<docs::Firestore> deskB = cloud.newClient();
        const EmployeesRepo repoA(*deskA);
        const base::BusinessPath business = base::BusinessPath::fromCityCollection(kCity, kBiz);
        // Desk A reads the entry before desk B deletes it, as a screen that is still open would
        // have done.
        QVERIFY(await(repoA.loadEmployee(business, "e1")));
        await(EmployeesRepo(*deskB).deleteEmployee(business, "e1"));

        ProfileSaveInput profile;
        profile.displayName = "Ana K";
        ServiceOverride on;
        on.enabled = true;
        // Only the chosen branch is evaluated, so one write starts per row. The last branch takes
        // every name not matched above it, so a new row needs a branch of its own.
        QCoro::Task<> writing =
            write == "profile"    ? repoA.patchEmployeeFields(business, "e1", profileSaveFields(profile))
            : write == "photo"    ? repoA.patchEmployee(business, "e1", {{"photoUrl", "https://media.example/e1.jpg"}})
            : write == "services" ? repoA.changeServiceOverrides(business, "e1", {{"s1", on}})
            : write == "reorder"  ? repoA.reorderEmployees(business, {"e2", "e1"})
                                  : repoA.setClientBookingPermission(business, "e1", "h1", true);
        QCOMPARE(failureOf(std::move(writing)), QString::fromUtf8("Zaposleni više ne postoji."));
        // In the reorder row e2 still exists, yet it gets no position either: one missing id
        // refuses the whole reorder, so no half-applied order is left behind.
        QCOMPARE(fieldsOf(cloud, kList).value("emps").toMap(),
                 (QVariantMap{{"e2", QVariantMap{{"displayName", "Bo"}}}}));

        // A profile opened for an id the list never held still creates its entry, the document
        // too when there is none.
        if (write != "profile") return;
        // Creating has to be asked for. The same call without this argument was refused above,
        // which keeps an open profile from reviving a deleted employee.
        await(repoA.patchEmployeeFields(business, "e9", profileSaveFields(profile), EmployeesRepo::IfMissing::Create));
        QCOMPARE(entryOf(cloud, "e9").value("displayName").toString(), QStringLiteral("Ana K"));
        // Removes the whole list document, so the second save must create both the document and
        // the entry.
        cloud.commit({docs::WriteBuilder::remove(kList)});
        await(repoA.patchEmployeeFields(business, "e9", profileSaveFields(profile), EmployeesRepo::IfMissing::Create));
        QCOMPARE(entryOf(cloud, "e9").value("displayName").toString(), QStringLiteral("Ana K"));
    }

    // A delete removes the entry first: when that fails, the images stay.
    void deleteKeepsImagesWhenTheEntryStays() {
        TestCloud cloud(TestCloud::Access::Rules);
        addOwner(cloud, kOwner, {accessEntry(kAlpha, "owner")});
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        const QString photo = cloud.dataDir() + "/media/business_banja_luka/alpha/employees/e1/p.jpg";
        // The file can only be created once its folders exist.
        QDir().mkpath(QFileInfo(photo).absolutePath());
        // The temporary QFile creates an empty file and closes it when it is destroyed at the end
        // of the statement; the test needs only the file's existence.
        QFile(photo).open(QIODevice::WriteOnly);
        const EmployeesRepo repo(ctx.context().firestore());
        const core::R2MediaService media;
        // Without a list document there is no entry to remove, so the first step fails and the
        // images must not be touched. In the other order, a failed delete would leave an employee
        // whose photos are gone.
        QVERIFY(
            !failureOf(deleteEmployeeWithImages(repo, media, base::BusinessPath::fromCityCollection(kCity, kBiz), "e1"))
                 .isEmpty());  // no list document
        QVERIFY(QFile::exists(photo));
        cloud.seed(kList, {{"emps", QVariantMap{{"e1", QVariantMap{{"displayName", "Ana"}}}}}});
        // With the entry in place the same call succeeds and takes both the entry and the photo.
        await(deleteEmployeeWithImages(repo, media, base::BusinessPath::fromCityCollection(kCity, kBiz), "e1"));
        QVERIFY(!QFile::exists(photo));
        QVERIFY(!fieldsOf(cloud, kList).value("emps").toMap().contains("e1"));
    }

    // Staff records: an "employee" reads the list and may only change client filters.
    void anEmployeeIsRefused() {
        TestCloud cloud(TestCloud::Access::Rules);
        // The role in the access entry decides what is allowed, not the name of the account: the
        // same kOwner account is given "employee" here.
        addOwner(cloud, kOwner, {accessEntry(kAlpha, "employee")});
        cloud.seed(kList, {{"emps", QVariantMap{{"e1", QVariantMap{{"displayName", "Ana"}}}}}});
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        const EmployeesRepo repo(ctx.context().firestore());
        // Reading the list is allowed to this role, so the refusals below concern the writes and
        // not a missing sign-in.
        QCOMPARE(parseEmployeesFromDoc(await(repo.loadDoc(base::BusinessPath::fromCityCollection(kCity, kBiz)))).size(),
                 1);
        QVERIFY(failureOf(repo.upsertEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e2",
                                              {{"displayName", "X"}}))
                    .contains("permission", Qt::CaseInsensitive));
        QVERIFY(!failureOf(repo.patchEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1",
                                              {{"displayName", "Y"}}))
                     .isEmpty());
        QVERIFY(!failureOf(repo.deleteEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1")).isEmpty());
        const EmployeePayrollRepo payroll(ctx.context().firestore());
        QVERIFY(!failureOf(payroll.saveEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1",
                                                EmployeePayrollSettings{{{"c1", 10}}, {}}))
                     .isEmpty());
        // Checked after all the refused writes, so none of them may have left a partial change.
        QCOMPARE(entryOf(cloud, "e1"), (QVariantMap{{"displayName", "Ana"}}));
        // Reads the document directly because fieldsOf could not tell a missing payroll document
        // from an empty one.
        QVERIFY(!cloud.read(kPayroll));
        // This write goes to the same entry that refused a new display name, so the permission
        // depends on which fields change.
        await(repo.setClientBookingPermission(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1", "h1", true));
        QVERIFY(entryOf(cloud, "e1").value("clientBookingFilter").toMap().value("enabled").toBool());
    }

    // The calendar's cache follows the list: a rename made elsewhere shows without a new load.
    void cacheFollowsTheList() {
        TestCloud cloud;
        cloud.seed(kList, {{"emps", QVariantMap{{"e1", QVariantMap{{"displayName", "Ana"}}}}}});
        calendar::EmployeesStore store(cloud.firestore());
        // After this first load the test does not load this business again; later changes must
        // reach the store by themselves.
        await(store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, kBiz)));
        QCOMPARE(store.data().value("e1").displayName, QStringLiteral("Ana"));
        // A second client makes the changes, so the store can learn of them only through the
        // backend.
        auto other = cloud.newClient();
        const EmployeesRepo repo(*other);
        await(repo.patchEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e1",
                                 {{"displayName", "Ana Marić"}}));
        await(
            repo.upsertEmployee(base::BusinessPath::fromCityCollection(kCity, kBiz), "e2", {{"displayName", "Novi"}}));
        // The new employee is written after the rename has been awaited, so once the store holds
        // two entries the rename must be there as well, and the next line needs no wait of its
        // own.
        QVERIFY(waitFor([&] { return store.data().size() == 2; }));
        QCOMPARE(store.data().value("e1").displayName, QStringLiteral("Ana Marić"));
        // Another business moves the one listener along.
        await(store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "beta")));
        QVERIFY(store.data().isEmpty());
    }
};

// Registers the class with the shared test runner. Because the Q_OBJECT class is declared in a
// .cpp file, the generated .moc has to be included after it, at the end.
ZD_REGISTER_TEST(TestEmployeesLogic)
#include "shared/base/business_path.h"
#include "tst_employees_logic.moc"
