// What the calendar tab shows for each session state, store path and flow, in each language.

#include "core/auth/store_context.h"
#include "features/calendar/calendar_route_choice.h"
#include "l10n/app_localizations.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using calendar::CalendarRouteChoice;
using Kind = CalendarRouteChoice::Kind;

// Needed for Kind to be a test data column that QFETCH can read back. It specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CalendarRouteChoice::Kind)

namespace {

// An empty layout leaves calendarLayoutMode as StoreContext sets it, which is what the rows of
// choice() use. The names are the same for every store, and slotsCalendarValues() compares them.
core::StoreContext store(const QString &businessPath, const QString &flow, const QString &layout = QString()) {
    core::StoreContext s;
    s.businessPath = businessPath;
    s.flow = flow;
    s.displayName = QStringLiteral("Salon Alfa");
    s.categorySlug = QStringLiteral("frizer");
    s.categoryName = QStringLiteral("Frizerski salon");
    if (!layout.isEmpty()) s.calendarLayoutMode = layout;
    return s;
}

}  // namespace

// The choice depends only on the owner's state, the optional store and the localizations passed
// in, so no backend, session or window is needed. choice() runs a table of inputs against the
// kind, the ids and the shown text; slotsCalendarValues() covers the fields that only matter to
// the slot calendar.
class TstCalendarRouteChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data() {
        // Each row streams its values in the order of these columns, ten in all, and the types
        // must match. Plain string literals are accepted for the QString columns.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("hasStore");
        QTest::addColumn<QString>("businessPath");
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("cityCollection");
        QTest::addColumn<QString>("businessId");
        QTest::addColumn<QString>("shown");  // the centred text or the placeholder's message

        const QString path = QStringLiteral("business_banja_luka/alpha");
        // A complete store is passed here, yet the missing access decides first and the city and
        // id stay empty.
        QTest::newRow("not allowed, en") << "en" << false << true << path << "slots"
                                         << "" << Kind::NoAccess << ""
                                         << ""
                                         << "You are not signed in or do not have access.";
        QTest::newRow("not allowed, sr") << "sr" << false << true << path << "slots"
                                         << "" << Kind::NoAccess << ""
                                         << ""
                                         << "Nisi prijavljen ili nemaš pristup.";
        // With hasStore false the store is never built, so the path and flow columns are mere
        // fillers. Bosnian, Serbian and English each have their own wording.
        QTest::newRow("no store, bs") << "bs" << true << false << ""
                                      << ""
                                      << "" << Kind::NoStore << ""
                                      << ""
                                      << "Izaberi lokaciju u Home.";
        QTest::newRow("no store, sr") << "sr" << true << false << ""
                                      << ""
                                      << "" << Kind::NoStore << ""
                                      << ""
                                      << "Izaberi lokaciju na početnoj strani.";
        QTest::newRow("no store, en") << "en" << true << false << ""
                                      << ""
                                      << "" << Kind::NoStore << ""
                                      << ""
                                      << "Select a location in Home.";
        QTest::newRow("slots") << "bs" << true << true << path << "slots"
                               << "" << Kind::SlotsCalendar << "business_banja_luka"
                               << "alpha"
                               << "";
        // The path splits into " ", "business_banja_luka", "", "alpha" and "x". Once the blank
        // parts are dropped, the first two left are the city and the id, and "x" is ignored.
        QTest::newRow("slots, blank parts dropped") << "bs" << true << true << " /business_banja_luka//alpha/x"
                                                    << "slots"
                                                    << "" << Kind::SlotsCalendar << "business_banja_luka"
                                                    << "alpha"
                                                    << "";
        // The slots rule above would take the second part, "bistro", as the id; the tables flow
        // takes the last one, "extra".
        QTest::newRow("tables: city from the slug, id the last part")
            << "bs" << true << true << "business_banja_luka/bistro/extra"
            << "tables"
            << "" << Kind::TablesDashboard << "business_banja_luka"
            << "extra"
            << "";
        // Dropping the blank part leaves one, too few for a collection and a document, so the
        // slots flow ends in a notice. The id is still the raw last part, a single space, and the
        // message quotes the path untrimmed.
        QTest::newRow("one part")
            << "en" << true << true << "business_banja_luka/ "
            << "slots"
            << "" << Kind::FlowNotImplemented << ""
            << " "
            << "Invalid businessPath.\nExpected format \"collection/docId\".\nReceived: \"business_banja_luka/ \"";
        // "date" and "contact" are known flows and get the "not implemented yet" wording; other
        // names fall to the "unknown flow" message further down.
        QTest::newRow("date, bs")
            << "bs" << true << true << path << "date"
            << "" << Kind::FlowNotImplemented << ""
            << "alpha"
            << "Ova lokacija koristi \"date\" flow.\nDesktop kalendar za date još nije implementiran.";
        QTest::newRow("contact, en")
            << "en" << true << true << path << "contact"
            << "" << Kind::FlowNotImplemented << ""
            << "alpha"
            << "This location uses the \"contact\" flow.\nDesktop calendar for contact is not implemented yet.";
        // The capital letter alone makes this an unknown flow, and the message repeats it as
        // given.
        QTest::newRow("flow compared exactly")
            << "en" << true << true << path << "Slots"
            << "" << Kind::FlowNotImplemented << ""
            << "alpha"
            << "Unknown flow \"Slots\".\nSupport needs to be added in CalendarRouterPage.";
        QTest::newRow("unknown flow, sr") << "sr" << true << true << path << "queue"
                                          << "" << Kind::FlowNotImplemented << ""
                                          << "alpha"
                                          << "Nepoznat flow \"queue\".\nTreba dodati podršku u CalendarRouterPage.";
    }
    void choice() {
        QFETCH(QString, language);
        QFETCH(bool, allowed);
        QFETCH(bool, hasStore);
        QFETCH(QString, businessPath);
        QFETCH(QString, flow);
        QFETCH(QString, layout);
        QFETCH(Kind, kind);
        QFETCH(QString, cityCollection);
        QFETCH(QString, businessId);
        QFETCH(QString, shown);
        const auto l10n = l10n::lookupAppLocalizations(QLocale(language));
        // The explicit std::optional gives both arms of the conditional a common type; a bare
        // StoreContext and std::nullopt have none.
        const std::optional<core::StoreContext> s =
            hasStore ? std::optional(store(businessPath, flow, layout)) : std::nullopt;
        const CalendarRouteChoice c =
            CalendarRouteChoice::choose(allowed ? core::OwnerState::allowed : core::OwnerState::noAccess, s, *l10n);
        // These three hold for every row. Which field carries the shown text depends on the kind:
        // text for the two centred messages, message for the notice. The calendar rows leave the
        // column empty and it is not compared.
        QCOMPARE(c.kind, kind);
        QCOMPARE(c.cityCollection, cityCollection);
        QCOMPARE(c.businessId, businessId);
        if (kind == Kind::NoAccess || kind == Kind::NoStore) QCOMPARE(c.text, shown);
        if (kind == Kind::FlowNotImplemented) {
            QCOMPARE(c.message, shown);
            // The flow is handed on unchanged, even in the "one part" row, where the path and not
            // the flow is at fault.
            QCOMPARE(c.flow, flow);
            // Bosnian and Serbian share one title, so only English is told apart.
            QCOMPARE(c.title,
                     language == QLatin1String("en") ? QStringLiteral("Calendar") : QStringLiteral("Kalendar"));
        }
    }

    // The slot calendar gets the store's names and whether its layout is dense.
    void slotsCalendarValues() {
        const auto l10n = l10n::lookupAppLocalizations(QLocale(QStringLiteral("bs")));
        // Both layouts are run so that dense is seen true as well as false; a value stuck at
        // either would fail one pass.
        for (const QString &layout : {QStringLiteral("dense"), QStringLiteral("standard")}) {
            const auto c = CalendarRouteChoice::choose(
                core::OwnerState::allowed,
                store(QStringLiteral("business_banja_luka/alpha"), QStringLiteral("slots"), layout), *l10n);
            QCOMPARE(c.displayName, QStringLiteral("Salon Alfa"));
            QCOMPARE(c.categorySlug, QStringLiteral("frizer"));
            QCOMPARE(c.categoryName, QStringLiteral("Frizerski salon"));
            QCOMPARE(c.dense, layout == QLatin1String("dense"));
        }
    }
};

ZD_REGISTER_TEST(TstCalendarRouteChoice)

#include "tst_calendar_route_choice.moc"
