// The home page's rules without a screen: today's figures and their sentence, which entries and
// notices a person sees, and the write of the chosen language into the owner record on the
// real backend.

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/utils/live_reservations_feed.h"
#include "features/home/default_language_writer.h"
#include "features/home/home_entries.h"
#include "features/home/today_overview.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>

using namespace testsupport;
using home::DefaultLanguageWriter;
using home::HomeEntries;
using home::HomeEntryKind;
using home::HomeNotice;
using home::HomeStoreNotice;
using home::TodayOverview;

namespace {

// The fixed moment for this file. At 08:00 local time, the starts seeded at 09:00, 10:00 and 23:59
// fall on the same day, while one day after 09:00 does not.
const QDateTime kNow(QDate(2025, 3, 3), QTime(8, 0));

// Builds a reservation in which only the status varies. Id and start are the same for each one, so
// a list with two pending ones holds equal ids and must still give 2: the count goes by list
// items, not by distinct ids.
core::LiveReservation withStatus(const QString &status) {
    return {QStringLiteral("r"), kNow, {{QStringLiteral("status"), status}}};
}

// Seeded starts have to carry the document store's own timestamp type, so the date is wrapped
// before it goes into the field map.
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// Keeps the order of the entries, so comparing the result checks their sequence on the page as
// well as their presence.
QStringList keysOf(const QList<home::HomeEntry> &entries) {
    QStringList out;
    for (const auto &e : entries) out << e.key;
    return out;
}

}  // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// The rules for figures, entries, notices and the language value are called directly with plain
// values. Only todayFromTheLiveReservations and languageMerge set up a TestCloud and sign in
// through a TestContext, because they check what is read from or written to records.
class TstHomeLogic : public QObject {
    Q_OBJECT
private slots:
    void todayFigures_data() {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QList<int>>("figures");  // pending, confirmed, done, no show, cancelled
        QTest::addColumn<bool>("showsRing");
        QTest::addColumn<QString>("sentence");
        const QString none = QStringLiteral("Trenutno nema potvrđenih rezervacija.");
        // Pending comes before confirmed in the sentence: with 2 pending and 3 confirmed it speaks
        // of the 2, although the larger number is counted too.
        QTest::newRow("pending wins") << QStringList{"pending", "pending", "confirmed", "confirmed", "confirmed"}
                                      << false << QList<int>{2, 3, 0, 0, 0} << false
                                      << QStringLiteral("Imaš 2 rezervacija koje čekaju reakciju.");
        // With nothing pending the sentence turns to the confirmed ones. The done one has its own
        // figure and does not raise the 3.
        QTest::newRow("confirmed") << QStringList{"confirmed", "confirmed", "confirmed", "done"} << false
                                   << QList<int>{0, 3, 1, 0, 0} << false
                                   << QStringLiteral("Danas imaš 3 potvrđenih rezervacija.");
        // Near matches must not slip into a figure: approval_pending is not pending, and canceled
        // with one l is not cancelled. Four reservations thus leave all five figures at 0 and give
        // the sentence of the empty day.
        QTest::newRow("counted nowhere") << QStringList{"approval_pending", "denied", "blocked", "canceled"} << false
                                         << QList<int>{0, 0, 0, 0, 0} << false << none;
        // No-shows and cancellations are counted but do not change the sentence, which stays that
        // of the empty day.
        QTest::newRow("side figures") << QStringList{"no_show", "cancelled", "cancelled"} << false
                                      << QList<int>{0, 0, 0, 1, 2} << false << none;
        // The ring needs both conditions: still loading and nothing to show yet. Compare the next
        // row, where a single pending reservation turns it off while loading goes on.
        QTest::newRow("loading with nothing") << QStringList{} << true << QList<int>{0, 0, 0, 0, 0} << true << none;
        QTest::newRow("loading with some") << QStringList{"pending"} << true << QList<int>{1, 0, 0, 0, 0} << false
                                           << QStringLiteral("Imaš 1 rezervacija koje čekaju reakciju.");
        QTest::newRow("loaded with nothing") << QStringList{} << false << QList<int>{0, 0, 0, 0, 0} << false << none;
    }
    void todayFigures() {
        QFETCH(QStringList, statuses);
        QFETCH(bool, loading);
        QFETCH(QList<int>, figures);
        QFETCH(bool, showsRing);
        QFETCH(QString, sentence);
        QList<core::LiveReservation> today;
        for (const QString &s : statuses) today << withStatus(s);
        const TodayOverview o = TodayOverview::count(today, loading);
        // The extra parentheses keep the commas of the braced list from being read as further
        // arguments of the QCOMPARE macro.
        QCOMPARE((QList<int>{o.pending, o.confirmed, o.done, o.noShow, o.cancelled}), figures);
        QCOMPARE(o.loading, showsRing);
        QCOMPARE(o.sentence(l10n::AppLocalizationsBs()), sentence);
        // Serbian shows the Bosnian texts; English has its own only for the empty day.
        QCOMPARE(o.sentence(l10n::AppLocalizationsSrLatn()), sentence);
        // The figures are read by position in the column, so index 3 is no show and index 4
        // cancelled. The row "side figures" gives "No show: 1" here and "Otkazane: 2" below.
        QCOMPARE(o.noShowText(), QStringLiteral("No show: ") + QString::number(figures[3]));
        QCOMPARE(o.cancelledText(), QStringLiteral("Otkazane: ") + QString::number(figures[4]));
    }

    void englishEmptyDay() {
        // A default-constructed overview stands for the empty day, so no reservations or feed are
        // needed to get this sentence.
        QCOMPARE(TodayOverview().sentence(l10n::AppLocalizationsEn()),
                 QStringLiteral("There are currently no confirmed reservations."));
    }

    // The day comes from the clock and the live reservations of the selected store: yesterday's
    // and those without a start are not today's; a status of any kind counts.
    void todayFromTheLiveReservations() {
        // The clock is fixed before the context exists, so the feed and the count work from the
        // same day, 3 March 2025.
        platform::Clock::setNowForTesting([] { return kNow; });
        TestCloud cloud;
        addOwner(cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        const QString base = kAlpha + QStringLiteral("/reservations_slots/");
        const QDateTime nine(kNow.date(), QTime(9, 0));
        // Five records lead to three counted ones. "Pending " with its capital and trailing space
        // still counts as pending; b is cancelled and c, at 23:59, is confirmed within the day.
        // The record d starts on 4 March and e has no start, so both drop out. That leaves 1
        // pending, 1 confirmed and 1 cancelled; had e been let in, pending would be 2.
        cloud.seed(base + "a", {{"status", "Pending "}, {"startAt", ts(nine)}});
        cloud.seed(base + "b", {{"status", "cancelled"}, {"startAt", ts(nine.addSecs(3600))}});
        cloud.seed(base + "c", {{"status", "confirmed"}, {"startAt", ts(QDateTime(kNow.date(), QTime(23, 59)))}});
        cloud.seed(base + "d", {{"status", "confirmed"}, {"startAt", ts(nine.addDays(1))}});
        cloud.seed(base + "e", {{"status", "pending"}});
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        auto &feed = ctx.context().get<core::LiveReservationsFeed>();
        // Counting has to wait until the feed has stopped loading and has a business; an earlier
        // count could run on an incomplete list.
        QVERIFY(waitFor([&] { return !feed.loading() && feed.business().has_value(); }, 10000));
        const TodayOverview o = TodayOverview::of(feed, platform::Clock::now());
        QCOMPARE((QList<int>{o.pending, o.confirmed, o.cancelled}), (QList<int>{1, 1, 1}));
        QVERIFY(!o.loading);
        // The override belongs to the Clock class and not to this object, so it would outlast the
        // slot if it were left in place.
        platform::Clock::setNowForTesting({});
    }

    void entriesByRole_data() {
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("keys");
        // These five do not depend on store or role. They come last in each expected list, so the
        // other entries must appear ahead of them and in the order given.
        const QStringList always{"darkMode", "language", "problemReport", "deleteAccount", "logOut"};
        QTest::newRow("owner") << true << "owner" << QStringList{"announcement", "reviews", "staffAccess"} + always;
        // Reviews and staff access are for the owner role alone; each of these roles gets just the
        // announcement on top of the common entries.
        for (const char *role : {"manager", "employee", "employee_plus", ""})
            QTest::addRow("%s", role) << true << role << QStringList{"announcement"} + always;
        // Without a store even the owner role adds nothing: the store is a condition for the
        // announcement, the reviews and the staff access.
        QTest::newRow("no store") << false << "owner" << always;
    }
    void entriesByRole() {
        QFETCH(bool, store);
        QFETCH(QString, role);
        QFETCH(QStringList, keys);
        QCOMPARE(keysOf(HomeEntries::visible(store, role)), keys);
        // The looks of an entry do not depend on the row, so these checks repeat with the same
        // outcome for each role.
        QVERIFY(HomeEntries::of(HomeEntryKind::LogOut).danger && !HomeEntries::of(HomeEntryKind::LogOut).chevron);
        QVERIFY(HomeEntries::of(HomeEntryKind::DeleteAccount).danger &&
                HomeEntries::of(HomeEntryKind::DeleteAccount).gapBefore);
    }

    // Both enums travel through the table as int and are cast back in the test, so a failing row
    // prints numbers rather than names.
    void storeNotice_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("store");
        QTest::addColumn<bool>("hasStores");
        QTest::addColumn<int>("notice");
        QTest::newRow("store selected") << int(core::OwnerState::allowed) << true << true << int(HomeStoreNotice::None);
        // Having stores without a selected one is no reason for a notice; only the lack of both
        // gives NoLocations, as in the next row.
        QTest::newRow("stores, none selected")
            << int(core::OwnerState::allowed) << false << true << int(HomeStoreNotice::None);
        QTest::newRow("allowed without stores")
            << int(core::OwnerState::allowed) << false << false << int(HomeStoreNotice::NoLocations);
        QTest::newRow("no access") << int(core::OwnerState::noAccess) << false << false
                                   << int(HomeStoreNotice::NoAccess);
        // The state is decisive here: hasStores is true, and the result is still NoAccess.
        QTest::newRow("signed out") << int(core::OwnerState::signedOut) << false << true
                                    << int(HomeStoreNotice::NoAccess);
    }
    void storeNotice() {
        QFETCH(int, state);
        QFETCH(bool, store);
        QFETCH(bool, hasStores);
        QFETCH(int, notice);
        QCOMPARE(int(HomeNotice::of(core::OwnerState(state), store, hasStores)), notice);
    }

    // Before and after are the chosen tags, where none means that the system's language is
    // followed. Only a change yields a value: going from en to none gives the system's tag,
    // sr-Latn, while en to en and none to none give nothing, whatever the system's language is.
    void languageToStore_data() {
        QTest::addColumn<QString>("before");  // "-" = none
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("stored");  // "-" = nothing written
        QTest::newRow("bs to en") << "bs"
                                  << "en"
                                  << "bs"
                                  << "en";
        QTest::newRow("to the system's") << "en"
                                         << "-"
                                         << "sr-Latn"
                                         << "sr-Latn";
        QTest::newRow("system without a tag") << "en"
                                              << "-"
                                              << ""
                                              << "bs";
        QTest::newRow("unchanged") << "en"
                                   << "en"
                                   << "bs"
                                   << "-";
        QTest::newRow("both none") << "-"
                                   << "-"
                                   << "bs"
                                   << "-";
    }
    void languageToStore() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, system);
        QFETCH(QString, stored);
        // Turns the table's "-" into an empty optional. The second branch names the optional type
        // because a conditional expression needs a common type for both sides.
        const auto opt = [](const QString &v) {
            return v == QStringLiteral("-") ? std::nullopt : std::optional<QString>(v);
        };
        QCOMPARE(DefaultLanguageWriter::valueToStore(opt(before), opt(after), system), opt(stored));
    }

    // The merge keeps the rest of the record and makes one where there was none; without a
    // signed-in user nothing is written and nothing fails.
    void languageMerge() {
        TestCloud cloud;
        // The loyalty flag sits in a nested map that the writer knows nothing of, so a write
        // replacing the record instead of merging into it would lose it.
        addOwner(cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))}, true,
                 {{QStringLiteral("features"), QVariantMap{{QStringLiteral("loyalty"), true}}}});
        addOwner(cloud, QStringLiteral("nov@salon.ba"), {});
        {
            // The inner block ends this context before the second person signs in, so the two
            // sessions share the cloud but do not overlap.
            TestContext ctx(cloud);
            DefaultLanguageWriter &writer = ctx.context().get<DefaultLanguageWriter>();
            testsupport::await(writer.saveDefaultLanguageToOwnerDoc(QStringLiteral("en")));  // nobody signed in
            QVERIFY(ctx.signIn(kOwner));
            testsupport::await(writer.saveDefaultLanguageToOwnerDoc(QStringLiteral("en")));
            const auto doc = cloud.read(QStringLiteral("owners/") + kOwner);
            QVERIFY(doc);
            QCOMPARE(doc->fields.value(QStringLiteral("defaultLanguage")).toString(), QStringLiteral("en"));
            // Only the type is checked, since the moment of the write is not known to the test.
            QVERIFY(doc->fields.value(QStringLiteral("updatedAt")).canConvert<docs::Timestamp>());
            QCOMPARE(doc->fields.value(QStringLiteral("accessLevels")).toList().size(), 1);
            QVERIFY(doc->fields.value(QStringLiteral("features")).toMap().value(QStringLiteral("loyalty")).toBool());
        }
        TestContext other(cloud);
        QVERIFY(other.signIn(QStringLiteral("nov@salon.ba")));
        testsupport::await(
            other.context().get<DefaultLanguageWriter>().saveDefaultLanguageToOwnerDoc(QStringLiteral("sr-Latn")));
        const auto made = cloud.read(QStringLiteral("owners/nov@salon.ba"));
        QVERIFY(made);
        QCOMPARE(made->fields.value(QStringLiteral("defaultLanguage")).toString(), QStringLiteral("sr-Latn"));
        // The new record holds just the language and one further field, so the writer must not
        // fill in access levels or other owner data when it creates one.
        QCOMPARE(made->fields.size(), 2);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output included below is needed for its
// slots to be found and linked.
ZD_REGISTER_TEST(TstHomeLogic)

#include "tst_home_logic.moc"
