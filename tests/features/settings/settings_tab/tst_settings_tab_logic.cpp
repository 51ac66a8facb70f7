// The logic behind the Settings tab: the calendar view preferences (their normalised copies,
// the load from the local settings with its refusals, updates and reset), and the reservation
// rules over the real backend (what a load shows, what a save stores and deletes, the change
// mark, and failures).

#include "features/settings/business_profile/business_profile_state.h"
#include "features/settings/business_profile/map_picker_state.h"
#include "features/settings/calendar_view_settings_manager.h"
#include "features/settings/reservation_rules/reservation_rules_state.h"
#include "features/settings/settings_route_choice.h"
#include "platform/desktop/geolocation.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace testsupport;
using settings::CalendarViewSettings;
using settings::CalendarViewSettingsManager;
using settings::detail::BusinessProfileState;
using settings::detail::ReservationRulesState;
using settings::detail::WorkingDay;

namespace {

// The rules tests reach this same document through
// BusinessPath::fromCityCollection("business_banja_luka", "alpha"), so the two spellings must
// change together or seeds and reads will miss what the state loads and saves.
const QString kBiz = "business_banja_luka/alpha";

using Changes = CalendarViewSettings::Changes;
using Stored = QList<QPair<QString, QVariant>>;

// Picks the setter by the type held in the QVariant, so a row can store a value of the wrong kind
// on purpose. Whatever is neither a bool nor a QString goes through setInt and would lose a
// fraction.
void store(const Stored &values) {
    platform::SettingsStore &s = platform::SettingsStore::instance();
    for (const auto &[key, v] : values) {
        if (v.typeId() == QMetaType::Bool) s.setBool(key, v.toBool());
        else if (v.typeId() == QMetaType::QString) s.setString(key, v.toString());
        else s.setInt(key, v.toLongLong());
    }
}

// A manager whose load has run.
std::unique_ptr<CalendarViewSettingsManager> loadedManager() {
    // The constructor only queues its load. Without draining the queue, a caller that compares
    // settings() right away would see the defaults instead of what the store holds.
    auto m = std::make_unique<CalendarViewSettingsManager>();
    testsupport::processQueued();  // the load it queued
    return m;
}

// The order is snap minutes, start hour, end hour, zoom percent, scroll to now, current time line,
// employee columns. The tables depend on it: of(15, 7, 21, 100, true, true, 2) equals the default
// settings.
CalendarViewSettings of(int snap, int start, int end, int zoom, bool now, bool line, int emps) {
    return {snap, start, end, zoom, now, line, emps};
}

// The messages compared below are written out in this language, so a state built with other
// strings would fail on text alone. hoursCheckNamesTheDay passes the English ones instead.
std::shared_ptr<const l10n::AppLocalizations> bs() { return std::make_shared<l10n::AppLocalizationsBs>(); }

// Reads the document again on each call, so it must be called after the save under test. The
// document has to exist; a document without rules gives an empty map.
QVariantMap rrOf(TestCloud &cloud) { return cloud.read(kBiz)->fields.value("rr").toMap(); }

// A position service that answers as told.
class FakeGeolocation : public platform::Geolocation {
public:
    // Read with value(), so a list that is too short yields a default-constructed Permission
    // instead of an out-of-range access.
    QList<Permission> answers;  // checkPermission, then requestPermission
    bool fails = false;
    // Lets a test tell a refusal after asking the user from a refusal where asking was skipped.
    int requests = 0;
    QCoro::Task<Permission> checkPermission() override {
        // Thrown inside a coroutine, the error is kept in the task and rises where the caller
        // awaits it, as a real service failure would. It comes before the answers are read, so
        // they may be empty.
        if (fails) throw base::AppError::plain(QStringLiteral("no service"));
        co_return answers.value(0);
    }
    QCoro::Task<Permission> requestPermission() override {
        ++requests;
        co_return answers.value(1);
    }
    // Both numbers lie outside the map's range on purpose: the picker must hold the latitude at 90
    // and wrap the longitude, 190 - 360 = -170.
    QCoro::Task<Position> currentPosition() override { co_return Position{95, 190}; }
};

}  // namespace

// QTest carries table columns through the meta-type system, which has to know these types. The
// macro specialises a Qt template, so it must stand outside the anonymous namespace.
Q_DECLARE_METATYPE(CalendarViewSettings)
Q_DECLARE_METATYPE(Changes)

class TestSettingsTabLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created by the tests that need a backend and left empty by the rest. It must exist before
    // rules() is called.
    std::unique_ptr<TestCloud> m_cloud;

    // Seeds the document, then returns a state that has finished loading it. Because each call
    // seeds again, a test that wants to see what an earlier save stored has to pass the saved
    // fields back in, as in rules(m_cloud->read(kBiz)->fields).
    std::unique_ptr<ReservationRulesState> rules(const QVariantMap &doc) {
        m_cloud->seed(kBiz, doc);
        auto s = std::make_unique<ReservationRulesState>(
            m_cloud->firestore(), bs(), base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"));
        await(s->load());
        return s;
    }

private slots:
    // QTest runs this before each data row, not just once per test function, so values stored by
    // one row cannot reach the next.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::SettingsStore::useFolder(m_dir->path());
    }
    // Also runs for tests that made no cloud, where resetting an empty pointer does nothing.
    void cleanup() {
        m_cloud.reset();
        m_dir.reset();
    }

    // QTest pairs a function ending in _data with the test of the same name and runs that test
    // once per row. The rows fix the rules: the end hour lies at least one after the start, zoom
    // stays within 50 to 400, and columns within 1 to 15.
    void copyWithNormalises_data() {
        QTest::addColumn<CalendarViewSettings>("from");
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<CalendarViewSettings>("expected");
        const CalendarViewSettings d;
        // The start wins and the end gives way: 22 is past the end of 21, so the end becomes 22 +
        // 1 = 23.
        QTest::newRow("start 22 after end 21")
            << d << Changes{.visibleStartHour = 22} << of(15, 22, 23, 100, true, true, 2);
        // The end hour may reach 24, the close of the day, so a start of 23 still leaves a full
        // hour to show.
        QTest::newRow("start 23") << d << Changes{.visibleStartHour = 23} << of(15, 23, 24, 100, true, true, 2);
        // Even when the end is the value being changed, it is the one corrected: 6 lies before the
        // start of 7, so it turns into 8 and the start stays put.
        QTest::newRow("end 6 before start 7") << d << Changes{.visibleEndHour = 6} << of(15, 7, 8, 100, true, true, 2);
        QTest::newRow("end equal to start") << d << Changes{.visibleEndHour = 7} << of(15, 7, 8, 100, true, true, 2);
        QTest::newRow("zoom low and columns high")
            << d << Changes{.hourScalePercent = 20, .maxVisibleEmployees = 40} << of(15, 7, 21, 50, true, true, 15);
        QTest::newRow("zoom high and no columns")
            << d << Changes{.hourScalePercent = 500, .maxVisibleEmployees = 0} << of(15, 7, 21, 400, true, true, 1);
        // The snap interval has no range or step of its own, so an odd 7 passes through unchanged.
        QTest::newRow("snap and switches as given")
            << d << Changes{.snapMinutes = 7, .scrollToNow = false, .showCurrentTimeLine = false}
            << of(7, 7, 21, 100, false, false, 2);
        // An empty change set still corrects the values it starts from: end 9 after start 10
        // becomes 11, zoom 1000 becomes 400, and -3 columns become 1.
        QTest::newRow("no change normalises")
            << of(30, 10, 9, 1000, true, false, -3) << Changes{} << of(30, 10, 11, 400, true, false, 1);
    }
    void copyWithNormalises() {
        QFETCH(CalendarViewSettings, from);
        QFETCH(Changes, changes);
        QFETCH(CalendarViewSettings, expected);
        QCOMPARE(from.copyWith(changes), expected);
    }

    // Stored values go through the same corrections as copyWith, so numbers out of range are
    // repaired rather than refused. A key that is absent takes its default, as the rows with one
    // or two keys show.
    void loadReadsTheStoredValues_data() {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<CalendarViewSettings>("expected");
        QTest::newRow("nothing stored") << Stored{} << CalendarViewSettings{};
        QTest::newRow("every key") << Stored{{"cal_snap_minutes", 30},        {"cal_visible_start_hour", 6},
                                             {"cal_visible_end_hour", 20},    {"cal_hour_scale_percent", 125},
                                             {"cal_scroll_to_now", false},    {"cal_show_current_time_line", false},
                                             {"cal_max_visible_employees", 4}}
                                   << of(30, 6, 20, 125, false, false, 4);
        QTest::newRow("zoom 20, no columns") << Stored{{"cal_hour_scale_percent", 20}, {"cal_max_visible_employees", 0}}
                                             << of(15, 7, 21, 50, true, true, 1);
        QTest::newRow("zoom 500, 40 columns")
            << Stored{{"cal_hour_scale_percent", 500}, {"cal_max_visible_employees", 40}}
            << of(15, 7, 21, 400, true, true, 15);
        QTest::newRow("end before start") << Stored{{"cal_visible_start_hour", 10}, {"cal_visible_end_hour", 9}}
                                          << of(15, 10, 11, 100, true, true, 2);
    }
    void loadReadsTheStoredValues() {
        QFETCH(Stored, stored);
        QFETCH(CalendarViewSettings, expected);
        // The store must be filled before the manager is built, since building it queues the read.
        store(stored);
        CalendarViewSettingsManager m;
        // Attached after construction, yet it still catches the load's signal, because the load
        // waits in the event queue until the test lets it run.
        QSignalSpy notified(&m, &platform::ChangeNotifier::changed);
        QVERIFY(waitFor([&] { return m.isLoaded(); }));
        QCOMPARE(m.settings(), expected);
        // One load gives one notification, however many keys it found. The row with nothing stored
        // expects it too, so a listener can rely on the signal to learn that loading is over.
        QCOMPARE(notified.count(), 1);
    }

    // A value of the wrong type is treated differently from one out of range: it spoils the whole
    // load instead of being corrected.
    void wrongKindKeepsTheDefaultsSilently_data() {
        QTest::addColumn<Stored>("stored");
        // The snap of 30 is valid by itself. It is there to show that one bad neighbour discards
        // it as well, leaving the default of 15 rather than a half-applied mix.
        QTest::newRow("number as text") << Stored{{"cal_snap_minutes", 30}, {"cal_hour_scale_percent", QString("120")}};
        QTest::newRow("switch as text") << Stored{{"cal_visible_start_hour", 9}, {"cal_scroll_to_now", QString("no")}};
    }
    void wrongKindKeepsTheDefaultsSilently() {
        QFETCH(Stored, stored);
        store(stored);
        CalendarViewSettingsManager m;
        QSignalSpy notified(&m, &platform::ChangeNotifier::changed);
        // There is no signal to wait for in this case, so the test drains the queue and checks
        // that something ran. Without that check, the comparisons below would also pass before the
        // load had started.
        QVERIFY(testsupport::processQueued());  // the load it queued has run
        QCOMPARE(m.settings(), CalendarViewSettings{});
        QCOMPARE(notified.count(), 0);
    }

    // Covers an update made from inside the notification of another. The inner one is the newer
    // choice, so both the object and the store must end with it, although the outer call returns
    // last.
    void updateNotifiesThenStoresTheLast() {
        auto m = loadedManager();
        int calls = 0;
        CalendarViewSettings seenAtNotify;
        const CalendarViewSettings second = of(5, 8, 18, 150, false, true, 3);
        // A listener that updates again while the first update is being stored.
        connect(m.get(), &platform::ChangeNotifier::changed, this, [&] {
            // Counted before the nested update, so the second notification sees 2 and stops.
            // Counting afterwards would let the listener call itself without end.
            ++calls;
            seenAtNotify = m->settings();
            if (calls == 1) m->update(second);
        });
        m->update(of(10, 22, 21, 90, true, false, 20));
        QCOMPARE(calls, 2);
        QCOMPARE(m->settings(), second);
        // A second manager reads the store and not the first one's memory. If the outer update
        // wrote its own argument after notifying, start 22 and zoom 90 would come back here
        // instead of 8 and 150.
        const auto again = loadedManager();
        QCOMPARE(again->settings(), second);
    }

    void firstNotificationCarriesTheNormalisedValue() {
        auto m = loadedManager();
        CalendarViewSettings seen;
        connect(m.get(), &platform::ChangeNotifier::changed, this, [&] { seen = m->settings(); });
        m->update(of(10, 22, 21, 90, true, false, 20));
        // Start 22 pushes the end from 21 to 23, and 20 columns are cut to 15. Listeners therefore
        // see the corrected value at once and need no checks of their own.
        QCOMPARE(seen, of(10, 22, 23, 90, true, false, 15));
    }

    // Reset writes the defaults out instead of removing the keys, so each of the seven has a
    // stored value afterwards.
    void resetWritesEverySevenKeys() {
        auto m = loadedManager();
        platform::SettingsStore &s = platform::SettingsStore::instance();
        // Loading an empty store does not write the default snap back. This makes the value found
        // after reset() the work of reset() itself.
        QVERIFY(!s.contains("cal_snap_minutes"));
        m->reset();
        QCOMPARE(s.getInt("cal_snap_minutes"), std::optional<qint64>(15));
        QCOMPARE(s.getInt("cal_visible_start_hour"), std::optional<qint64>(7));
        QCOMPARE(s.getInt("cal_visible_end_hour"), std::optional<qint64>(21));
        QCOMPARE(s.getInt("cal_hour_scale_percent"), std::optional<qint64>(100));
        QCOMPARE(s.getBool("cal_scroll_to_now"), std::optional<bool>(true));
        QCOMPARE(s.getBool("cal_show_current_time_line"), std::optional<bool>(true));
        QCOMPARE(s.getInt("cal_max_visible_employees"), std::optional<qint64>(2));
        // Moves all seven values off their defaults, so the reload below fails if reset() leaves
        // one of them behind in the store.
        m->update(of(30, 1, 2, 60, false, false, 9));
        m->reset();
        QCOMPARE(loadedManager()->settings(), CalendarViewSettings{});
    }

    // The enums travel as plain ints, which the table can hold without declaring them to the
    // meta-type system; the test casts them back.
    void routerChoosesByFlow_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("flow");  // "-": no store selected
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");  // the centred text or the notice's message
        using K = settings::SettingsRouteChoice::Kind;
        const int allowed = int(core::OwnerState::allowed);
        // A store is given here as well, which shows that the owner's access is decided before the
        // store or its flow is looked at.
        QTest::newRow("signed out") << int(core::OwnerState::signedOut) << "slots" << int(K::NoAccess)
                                    << "Nisi prijavljen ili nemaš pristup.";
        QTest::newRow("no store") << allowed << "-" << int(K::NoStore) << "Izaberi lokaciju u Home (Store picker).";
        QTest::newRow("slots") << allowed << "slots" << int(K::Slots) << "";
        QTest::newRow("tables") << allowed << "tables" << int(K::Tables) << "";
        // Flows that are known but have no settings page get their own message, while a name that
        // is not recognised gets the "Nepoznat flow" one below.
        QTest::newRow("date") << allowed << "date" << int(K::FlowNotImplemented)
                              << "Ova lokacija koristi \"date\" flow.\nSettings za date još nije implementiran.";
        QTest::newRow("contact")
            << allowed << "contact" << int(K::FlowNotImplemented)
            << "Ova lokacija koristi \"contact\" flow.\nSettings za contact još nije implementiran.";
        // The flow is compared exactly, with no change of case and no trimming. The message quotes
        // it as stored, so a stray blank stays visible.
        QTest::newRow("case counts") << allowed << "Slots" << int(K::FlowNotImplemented)
                                     << "Nepoznat flow \"Slots\".\nTreba dodati podršku u SettingsRouterPage.";
        QTest::newRow("blanks count") << allowed << " slots" << int(K::FlowNotImplemented)
                                      << "Nepoznat flow \" slots\".\nTreba dodati podršku u SettingsRouterPage.";
    }
    void routerChoosesByFlow() {
        QFETCH(int, state);
        QFETCH(QString, flow);
        QFETCH(int, kind);
        QFETCH(QString, text);
        std::optional<core::StoreContext> store;
        if (flow != "-") {
            store.emplace();
            store->businessPath = "business_banja_luka/alpha";
            store->flow = flow;
        }
        const auto c = settings::SettingsRouteChoice::choose(core::OwnerState(state), store);
        QCOMPARE(int(c.kind), kind);
        if (c.kind == settings::SettingsRouteChoice::Kind::FlowNotImplemented) {
            QCOMPARE(c.message, text);
            QCOMPARE(c.title, QString("Settings"));
            // The id is the last segment of the business path, "alpha" out of
            // "business_banja_luka/alpha".
            QCOMPARE(c.businessId, QString("alpha"));
            QCOMPARE(c.flow, flow);
        } else {
            // Slots and Tables lead to real pages, so their expected text is empty; the other two
            // kinds carry the sentence shown in the centre.
            QCOMPARE(c.text, text);
        }
    }

    // ---- reservation rules ----------------------------------------------------------------

    void tryParseInt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("empty") << "" << std::optional<qint64>();
        QTest::newRow("spaces") << "   " << std::optional<qint64>();
        QTest::newRow("padded") << " 60 " << std::optional<qint64>(60);
        QTest::newRow("negative") << "-5" << std::optional<qint64>(-5);
        QTest::newRow("plus") << "+7" << std::optional<qint64>(7);
        QTest::newRow("sign only") << "-" << std::optional<qint64>();
        QTest::newRow("decimal") << "1.5" << std::optional<qint64>();
        QTest::newRow("letters") << "12a" << std::optional<qint64>();
    }
    // The result is optional so that an empty or unreadable text stays distinct from 0. Saving
    // depends on this: a cleared limit is deleted, while a typed "0" is stored as 0.
    void tryParseInt() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(ReservationRulesState::tryParseInt(text), expected);
    }

    // Each row compares six switches as one string of digits plus the four texts. In "111011" the
    // single 0 in fourth place is multiple services turned off.
    void loadShowsTheStoredRules_data() {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QStringList>("expected");  // aa ac mu ms ch wg | lead | days | cancel | threshold
        // A document without rules still allows several services per booking; the other five
        // switches start off.
        QTest::newRow("no rules") << QVariantMap{{"n", "Alfa"}} << QStringList{"000100", "", "", "", "none"};
        // With cancelling allowed and no deadline stored, the field shows 24.
        QTest::newRow("cancel allowed, no deadline")
            << QVariantMap{{"rr", QVariantMap{{"ac", true}}}} << QStringList{"010100", "", "", "24", "none"};
        // A stored deadline stays hidden while cancelling is off, so the 5 does not appear.
        QTest::newRow("deadline without cancelling")
            << QVariantMap{{"rr", QVariantMap{{"cb", 5}}}} << QStringList{"000100", "", "", "", "none"};
        // The waiting list is read here from the longer key "waiting", whereas a save writes "wg",
        // as the multi-slot test below shows.
        QTest::newRow("limits and threshold 30") << QVariantMap{{"rr", QVariantMap{{"aa", true},
                                                                                   {"ml", 60},
                                                                                   {"md", 30},
                                                                                   {"mu", true},
                                                                                   {"mt", 30},
                                                                                   {"ms", false},
                                                                                   {"ac", true},
                                                                                   {"cb", 2}}},
                                                                {"ft", QVariantMap{{"ch", true}, {"waiting", true}}}}
                                                 << QStringList{"111011", "60", "30", "2", "30"};
        // Limits of zero or less count as no limit and show as empty. The threshold 25 is not
        // among the choices offered, so none is selected, yet the multi-slot switch itself stays
        // on.
        QTest::newRow("zero and negative limits, threshold 25")
            << QVariantMap{{"rr", QVariantMap{{"ml", 0}, {"md", -3}, {"mu", true}, {"mt", 25}}}}
            << QStringList{"001100", "", "", "", "none"};
    }
    void loadShowsTheStoredRules() {
        QFETCH(QVariantMap, doc);
        QFETCH(QStringList, expected);
        m_cloud = std::make_unique<TestCloud>();
        const auto s = rules(doc);
        QVERIFY(!s->loading());
        QVERIFY(!s->changed());
        QVERIFY(!s->canSave());
        const auto bit = [](bool b) { return b ? QChar('1') : QChar('0'); };
        // The empty QString at the front makes the additions join characters into a string.
        const QString flags = QString() + bit(s->autoAccept()) + bit(s->allowCancel()) + bit(s->multiSlot()) +
                              bit(s->allowMultipleServices()) + bit(s->chatEnabled()) + bit(s->waitingListEnabled());
        const QString threshold = s->threshold() ? QString::number(*s->threshold()) : QString("none");
        QCOMPARE((QStringList{flags, s->minLeadText(), s->maxDaysText(), s->cancelDeadlineText(), threshold}),
                 expected);
    }

    // Follows one threshold through its life: chosen by turning the switch on, stored by a save,
    // kept on screen when the switch goes off, and removed by the next save.
    void multiSlotChoosesFiftyAndOffDeletesIt() {
        m_cloud = std::make_unique<TestCloud>();
        auto s = rules({{"ft", QVariantMap{{"pay", true}}}});
        s->setMultiSlot(true);
        // No threshold was stored, so turning the switch on picks 50; the user can save without
        // making a further choice.
        QCOMPARE(s->threshold(), std::optional<int>(50));
        QVERIFY(s->canSave());
        s->setChatEnabled(true);
        QSignalSpy messages(s.get(), &ReservationRulesState::message);
        await(s->save());
        QCOMPARE(messages.value(0).value(0).toString(), QString("Pravila su sačuvana."));
        QVERIFY(!s->changed());
        QVariantMap rr = rrOf(*m_cloud);
        QCOMPARE(rr.value("mu"), QVariant(true));
        QCOMPARE(rr.value("mt").toInt(), 50);
        // Besides the visible settings, a save stamps the rules with "v" and "ua".
        QCOMPARE(rr.value("v").toInt(), 1);
        QVERIFY(rr.contains("ua"));
        const QVariantMap ft = m_cloud->read(kBiz)->fields.value("ft").toMap();
        // The two feature switches are merged into the map: "pay", which this state does not
        // manage, survives, and the waiting list is written as false although it was not touched.
        QCOMPARE(ft, (QVariantMap{{"pay", true}, {"ch", true}, {"wg", false}}));
        // The business document carries its own "ua" in addition to the one inside the rules.
        QVERIFY(m_cloud->read(kBiz)->fields.contains("ua"));
        // Off keeps the choice on screen and deletes it from the rules.
        s->setMultiSlot(false);
        QCOMPARE(s->threshold(), std::optional<int>(50));
        await(s->save());
        rr = rrOf(*m_cloud);
        QCOMPARE(rr.value("mu"), QVariant(false));
        QVERIFY(!rr.contains("mt"));
        // The argument is read before rules() seeds again, so the new state loads exactly what the
        // save left behind.
        QVERIFY(rules(m_cloud->read(kBiz)->fields)->chatEnabled());
    }

    void unofferedThresholdIsDeletedOnSave() {
        m_cloud = std::make_unique<TestCloud>();
        auto s = rules({{"rr", QVariantMap{{"mu", true}, {"mt", 35}}}});
        QCOMPARE(s->threshold(), std::optional<int>());
        // An unrelated change, made because a freshly loaded state is not savable. The threshold
        // goes although nobody edited it: 35 could not be shown, and the save writes what the
        // screen holds.
        s->setAutoAccept(true);
        await(s->save());
        QVERIFY(!rrOf(*m_cloud).contains("mt"));
        QCOMPARE(rrOf(*m_cloud).value("aa"), QVariant(true));
    }

    // Clearing a field and typing 0 look the same after a reload but are stored differently: the
    // first deletes the key, the second writes 0.
    void clearedLimitsAreDeleted() {
        m_cloud = std::make_unique<TestCloud>();
        auto s = rules({{"rr", QVariantMap{{"ml", 60}, {"md", 30}, {"minLeadTimeMin", 90}}}});
        // The short key "ml" wins over the older "minLeadTimeMin", so 60 is shown and not 90.
        QCOMPARE(s->minLeadText(), QString("60"));
        s->setMinLeadText("");
        s->setMaxDaysText("0");
        await(s->save());
        const QVariantMap rr = rrOf(*m_cloud);
        QVERIFY(!rr.contains("ml"));
        QCOMPARE(rr.value("md").toInt(), 0);
        // The older long key still falls back, as it is neither written nor removed here.
        const auto again = rules(m_cloud->read(kBiz)->fields);
        QCOMPARE(again->maxDaysText(), QString());
        QCOMPARE(again->minLeadText(), QString("90"));
    }

    void cancelDeadlineFollowsTheSwitch() {
        m_cloud = std::make_unique<TestCloud>();
        auto s = rules({{"rr", QVariantMap{{"ac", true}, {"cb", 6}}}});
        QCOMPARE(s->cancelDeadlineText(), QString("6"));
        // Turning cancelling off leaves the text alone, so switching back before saving loses
        // nothing. The deletion happens in the save.
        s->setAllowCancel(false);
        QCOMPARE(s->cancelDeadlineText(), QString("6"));
        await(s->save());
        QVERIFY(!rrOf(*m_cloud).contains("cb"));
        // Allowed again with an empty field: deleted, the readers then give 24.
        auto t = rules({{"rr", QVariantMap{{"cb", 6}}}});
        QCOMPARE(t->cancelDeadlineText(), QString());
        // The switch does not fill in the field, neither with the hidden 6 nor with 24. Those
        // values come from a load, and this load ran while cancelling was off.
        t->setAllowCancel(true);
        QCOMPARE(t->cancelDeadlineText(), QString());
        await(t->save());
        QVERIFY(!rrOf(*m_cloud).contains("cb"));
        QCOMPARE(rules(m_cloud->read(kBiz)->fields)->cancelDeadlineText(), QString("24"));
        // A negative deadline is stored as typed; neither the field nor the save applies a lower
        // bound.
        t->setCancelDeadlineText("-2");
        await(t->save());
        QCOMPARE(rrOf(*m_cloud).value("cb").toInt(), -2);
    }

    void failuresAreReported() {
        m_cloud = std::make_unique<TestCloud>();
        // No business: the load reports and leaves the starting values.
        ReservationRulesState none(m_cloud->firestore(), bs(), base::BusinessPath::fromCityCollection("", "alpha"));
        QSignalSpy noneMessages(&none, &ReservationRulesState::message);
        await(none.load());
        QVERIFY(!none.loading());
        QVERIFY(noneMessages.value(0).value(0).toString().startsWith("Greška: "));
        // The starting value for multiple services is on, which shows that the failed load did not
        // clear the form.
        QVERIFY(none.allowMultipleServices());
        none.setAutoAccept(true);
        QVERIFY(none.changed());
        // A change alone is not enough to save: without a business there is no document to write
        // to, so canSave() stays false.
        QVERIFY(!none.canSave());
        // A refused save keeps the change mark for another try.
        auto s = rules({});
        s->setAutoAccept(true);
        m_cloud->stop();
        QSignalSpy messages(s.get(), &ReservationRulesState::message);
        // The longer wait leaves room for a save that has to give up on a stopped server.
        await(s->save(), 60000);
        m_cloud->start();
        QVERIFY(messages.value(0).value(0).toString().startsWith("Greška pri snimanju: "));
        // The saving mark must be cleared on failure too, or the user could not try again.
        QVERIFY(!s->saving());
        QVERIFY(s->canSave());
    }
    void mapPoints() {
        using settings::detail::MapPoint;
        // Blank fields open the map at a fixed starting point, which the unreadable "x" below
        // falls back to as well.
        QCOMPARE(MapPoint::fromFields("", " "), (MapPoint{44.7722, 17.191}));
        // Latitude is held at its limit, while longitude wraps around. The wrapped range includes
        // -180 but not 180, so 180 becomes -180.
        QCOMPARE(MapPoint::fromFields("95", "180"), (MapPoint{90, -180}));
        QCOMPARE(MapPoint::fromFields("-91", "190"), (MapPoint{-90, -170}));
        QCOMPARE(MapPoint::fromFields("43,5", "-180"), (MapPoint{43.5, -180}));
        // Each coordinate falls back by itself: "x" takes the default latitude, while -541 is
        // still used and wraps by two full turns, -541 + 720 = 179.
        QCOMPARE(MapPoint::fromFields("x", "-541"), (MapPoint{44.7722, 179}));
        QCOMPARE(MapPoint::fieldText(44.7722), QString("44.772200"));
        QCOMPARE(MapPoint::fieldText(-180), QString("-180.000000"));
    }

    // An empty message stands for success. The requests column holds how often the user may be
    // asked: once after a plain denial, and not at all when access is already granted or denied
    // forever.
    void currentLocation_data() {
        using P = platform::Geolocation::Permission;
        QTest::addColumn<QList<P>>("answers");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message");
        QTest::newRow("granted") << QList<P>{P::WhileInUse} << false << 0 << "";
        QTest::newRow("denied, then granted") << QList<P>{P::Denied, P::Always} << false << 1 << "";
        QTest::newRow("denied twice") << QList<P>{P::Denied, P::Denied} << false << 1
                                      << "Pristup lokaciji nije dozvoljen.";
        QTest::newRow("denied forever, not asked")
            << QList<P>{P::DeniedForever} << false << 0 << "Pristup lokaciji nije dozvoljen.";
        QTest::newRow("no service") << QList<P>{} << true << 0 << "GPS greška: no service";
    }
    void currentLocation() {
        using P = platform::Geolocation::Permission;
        QFETCH(QList<P>, answers);
        QFETCH(bool, fails);
        QFETCH(int, requests);
        QFETCH(QString, message);
        // Declared before the picker, which is handed this object and works with it, so it is
        // destroyed after the picker.
        FakeGeolocation geo;
        geo.answers = answers;
        geo.fails = fails;
        settings::detail::MapPickerState s({44, 17}, geo, bs());
        QSignalSpy messages(&s, &settings::detail::MapPickerState::message);
        await(s.goMyLocation());
        QCOMPARE(geo.requests, requests);
        // With no signal recorded, value(0) gives an empty list and then an empty string, so the
        // rows with an empty message also check that nothing was reported.
        QCOMPARE(messages.value(0).value(0).toString(), message);
        // A refusal or failure leaves the pin where the picker opened, at 44, 17.
        const settings::detail::MapPoint expected =
            message.isEmpty() ? settings::detail::MapPoint{90, -170} : settings::detail::MapPoint{44, 17};
        QCOMPARE(s.pos(), expected);
        QCOMPARE(s.coordinatesText(), message.isEmpty() ? QString("Širina: 90.000000, Dužina: -170.000000")
                                                        : QString("Širina: 44.000000, Dužina: 17.000000"));
    }

    // ---- business profile -----------------------------------------------------------------

    void fieldChecks_data() {
        // The three checks accept an empty text because the fields are optional, and for the email
        // blanks alone count as empty.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("email empty") << "email"
                                     << "  " << true;
        QTest::newRow("email plain") << "email"
                                     << "info@salon.example" << true;
        QTest::newRow("email no point after at") << "email"
                                                 << "info@salon" << false;
        QTest::newRow("email blank inside") << "email"
                                            << "in fo@salon.example" << false;
        QTest::newRow("email two ats") << "email"
                                       << "a@b@c.d" << false;
        QTest::newRow("phone empty") << "phone"
                                     << "" << true;
        QTest::newRow("phone five digits") << "phone"
                                           << "12345" << false;
        // The minimum of six counts characters, not digits: this text has only two digits but
        // passes, while the five digits of "12345" do not.
        QTest::newRow("phone six characters") << "phone"
                                              << "+(1)-2" << true;
        QTest::newRow("phone with blanks") << "phone"
                                           << "+387 65 123 456" << true;
        QTest::newRow("phone letters") << "phone"
                                       << "065 12a 456" << false;
        QTest::newRow("link empty") << "url"
                                    << "" << true;
        QTest::newRow("link no point") << "url"
                                       << "instagram/salon" << false;
        QTest::newRow("link with space") << "url"
                                         << "salon.example/a b" << false;
        // No scheme is required. The link check refuses texts without a point and texts with a
        // space inside.
        QTest::newRow("link loose") << "url"
                                    << "salon.example" << true;
    }
    void fieldChecks() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Any kind other than "email" and "phone" ends up in the link check, so a misspelt kind in
        // the table would be tested against the wrong rule.
        const bool got = kind == "email"   ? BusinessProfileState::validEmail(text)
                         : kind == "phone" ? BusinessProfileState::validPhone(text)
                                           : BusinessProfileState::validUrlLoose(text);
        QCOMPARE(got, valid);
    }

    void numbersAndTimes() {
        // A comma is accepted as the decimal mark and outer blanks are ignored.
        QCOMPARE(BusinessProfileState::tryParseDouble(" 44,7722 "), std::optional<double>(44.7722));
        QCOMPARE(BusinessProfileState::tryParseDouble("x"), std::optional<double>());
        QCOMPARE(BusinessProfileState::parseHHmm(QString("9:5")), std::optional<QTime>(QTime(9, 5)));
        // Times end at 23:59, so 24:00 gives no value. For a working day this means a missing end,
        // which hoursCheckNamesTheDay relies on.
        QCOMPARE(BusinessProfileState::parseHHmm(QString("24:00")), std::optional<QTime>());
        QCOMPARE(BusinessProfileState::parseHHmm(QString("10:00:00")), std::optional<QTime>());
        QCOMPARE(BusinessProfileState::parseHHmm(QVariant()), std::optional<QTime>());
        QCOMPARE(BusinessProfileState::fmt(QTime(9, 5)), QString("09:05"));
        // A whole number keeps one decimal, and others keep just the digits they need, unlike
        // MapPoint::fieldText, which pads to six.
        QCOMPARE(BusinessProfileState::coordinateText(44), QString("44.0"));
        QCOMPARE(BusinessProfileState::coordinateText(43.85), QString("43.85"));
        QCOMPARE(BusinessProfileState::coordinateText(-17.191), QString("-17.191"));
    }

    // Rounds to the nearest quarter: 7 minutes go down and 8 go up, and 10:53 carries into the
    // next hour. From 23:53 on, the nearest quarter would be midnight of the next day, so 23:59 is
    // used to keep the end after the start.
    void quarterRounding_data() {
        QTest::addColumn<QTime>("picked");
        QTest::addColumn<QTime>("expected");
        QTest::newRow("10:05") << QTime(10, 5) << QTime(10, 0);
        QTest::newRow("10:07") << QTime(10, 7) << QTime(10, 0);
        QTest::newRow("10:08") << QTime(10, 8) << QTime(10, 15);
        QTest::newRow("10:53") << QTime(10, 53) << QTime(11, 0);
        QTest::newRow("23:52") << QTime(23, 52) << QTime(23, 45);
        QTest::newRow("23:53 stays in the day") << QTime(23, 53) << QTime(23, 59);
        QTest::newRow("23:55 stays in the day") << QTime(23, 55) << QTime(23, 59);
    }
    void quarterRounding() {
        QFETCH(QTime, picked);
        QFETCH(QTime, expected);
        QCOMPARE(BusinessProfileState::roundToQuarter(picked), expected);
    }

    void dayEditsAndTheirChecks() {
        m_cloud = std::make_unique<TestCloud>();
        BusinessProfileState s(m_cloud->firestore(), bs(), kBiz);
        QCOMPARE(s.hours(), BusinessProfileState::initialHours());
        // An end at or before the start moves to an hour after it, at most 23:59.
        s.setDayTime("mon", false, QTime(8, 0));
        QCOMPARE(s.hours().value("mon").end, std::optional<QTime>(QTime(10, 0)));
        s.setDayTime("mon", true, QTime(23, 15));
        QCOMPARE(s.hours().value("mon").end, std::optional<QTime>(QTime(23, 59)));
        // Off keeps the times for the next on; a day that never had times gets 09:00–17:00.
        s.setDayOpen("mon", false);
        // Editing the time of a closed day has no effect; the start remains 23:15.
        s.setDayTime("mon", true, QTime(6, 0));
        QCOMPARE(s.hours().value("mon").start, std::optional<QTime>(QTime(23, 15)));
        s.setDayOpen("mon", true);
        QCOMPARE(s.hours().value("mon"), (WorkingDay{true, QTime(23, 15), QTime(23, 59)}));
        s.setDayOpen("sun", true);
        QCOMPARE(s.hours().value("sun"), (WorkingDay{true, QTime(9, 0), QTime(17, 0)}));
        s.setDayOpen("sat", false);
        const QVariantMap wh = s.workingHoursToFirestore();
        // All seven days are written, closed ones included, under two-letter keys. QVariantMap
        // sorts its keys, hence the alphabetical order.
        QCOMPARE(wh.keys(), (QStringList{"fr", "mo", "sa", "su", "th", "tu", "we"}));
        // An open day is stored as a list of start and end texts.
        QCOMPARE(wh.value("mo").toList(), (QVariantList{"23:15", "23:59"}));
        QCOMPARE(wh.value("sa").toInt(), 0);
        QVERIFY(!s.validationMessage());
    }

    // A save reports the first problem it meets, in the order coordinates, email, phone, links.
    // Several rows hold two faults to pin down which one is named.
    void saveChecksInOrder_data() {
        QTest::addColumn<QList<int>>("fields");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");
        using F = BusinessProfileState;
        // The coordinates belong together: one filled and one empty is refused, while both empty
        // is allowed.
        QTest::newRow("one coordinate") << QList<int>{F::Latitude} << QStringList{"44.7"}
                                        << "Geografska širina i dužina nisu ispravne.";
        QTest::newRow("latitude 90.5") << QList<int>{F::Latitude, F::Longitude} << QStringList{"90.5", "17"}
                                       << "Geografska širina mora biti između -90 i 90.";
        QTest::newRow("longitude -180.1") << QList<int>{F::Latitude, F::Longitude} << QStringList{"-90", "-180.1"}
                                          << "Geografska dužina mora biti između -180 i 180.";
        // Exactly 90 and 180 pass the coordinate check, so the email is reached, and it is named
        // before the phone, which is wrong too.
        QTest::newRow("bounds accepted, bad email") << QList<int>{F::Latitude, F::Longitude, F::Email, F::Phone}
                                                    << QStringList{"90", "180", "a@b", "1"} << "Email nije ispravan";
        QTest::newRow("phone") << QList<int>{F::Phone, F::Website} << QStringList{"12345", "x"}
                               << "Broj telefona nije ispravan.";
        QTest::newRow("first bad link") << QList<int>{F::Instagram, F::TikTok} << QStringList{"ig", "tt"}
                                        << "Jedan od društvenih linkova nije ispravan.";
    }
    void saveChecksInOrder() {
        QFETCH(QList<int>, fields);
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        m_cloud = std::make_unique<TestCloud>();
        m_cloud->seed(kBiz, {{"n", "Alfa"}});
        BusinessProfileState s(m_cloud->firestore(), bs(), kBiz);
        // Loading comes first because it fills the form; the edits then go on top of the loaded
        // values.
        await(s.load());
        for (int i = 0; i < fields.size(); ++i) s.setText(BusinessProfileState::Field(fields[i]), texts[i]);
        QSignalSpy messages(&s, &BusinessProfileState::message);
        await(s.save());
        QCOMPARE(messages.value(0).value(0).toString(), message);
        // A failed check stops the save before anything is written, so not even the working hours
        // or a time stamp appear in the document.
        QCOMPARE(m_cloud->read(kBiz)->fields, (QVariantMap{{"n", "Alfa"}}));
    }

    void hoursCheckNamesTheDay() {
        m_cloud = std::make_unique<TestCloud>();
        m_cloud->seed(kBiz,
                      {{"wh", QVariantMap{{"tu", QVariantMap{{"open", true}, {"start", "9:5"}, {"end", "24:00"}}}}}});
        BusinessProfileState s(m_cloud->firestore(), std::make_shared<l10n::AppLocalizationsEn>(), kBiz);
        await(s.load());
        // The older map form of a day is still read. "9:5" becomes 09:05, while "24:00" is refused
        // and leaves the end empty instead of closing the day.
        QCOMPARE(s.hours().value("tue"), (WorkingDay{true, QTime(9, 5), std::nullopt}));
        // A day that the stored hours do not mention keeps its initial times.
        QCOMPARE(s.hours().value("mon"), BusinessProfileState::initialHours().value("mon"));
        QCOMPARE(*s.validationMessage(), QString("Set both start and end time for Tuesday."));
        s.setDayTime("tue", false, QTime(9, 0));
        // The edit supplies the missing end and is corrected at once: 09:00 lies before the start
        // of 09:05, so the end becomes 10:05 and the message goes away.
        QCOMPARE(s.hours().value("tue").end, std::optional<QTime>(QTime(10, 5)));
        QVERIFY(!s.validationMessage());
    }

    void loadAndSaveTheProfile() {
        m_cloud = std::make_unique<TestCloud>();
        // The document holds short keys beside older long ones with different values, so the
        // checks after the load show which of them wins.
        m_cloud->seed(kBiz, {{"n", "Alfa"},
                             {"ad", "Glavna 1"},
                             {"gp", QVariantList{43.85, 18.41}},
                             {"address", "Stara 9"},
                             {"so", QVariantMap{{"ig", "ig.example/alfa"}, {"instagram", "old.example/alfa"}}},
                             {"geo", QVariantMap{{"lat", 44}, {"lng", 17}}},
                             {"rr", QVariantMap{{"aa", true}}},
                             {"ph", "+387 65 000 000"}});
        BusinessProfileState s(m_cloud->firestore(), bs(), kBiz);
        await(s.load());
        QVERIFY(!s.loading());
        // With neither "a" nor "active" stored, the business counts as inactive.
        QVERIFY(!s.active());
        QCOMPARE(s.text(BusinessProfileState::Latitude), QString("43.85"));
        QCOMPARE(s.text(BusinessProfileState::Longitude), QString("18.41"));
        QCOMPARE(s.text(BusinessProfileState::Address), QString("Glavna 1"));
        QCOMPARE(s.text(BusinessProfileState::Instagram), QString("ig.example/alfa"));
        // Cleared fields stay cleared: their older long keys go with them.
        s.setText(BusinessProfileState::Address, "  ");
        s.setText(BusinessProfileState::Instagram, "");
        s.setText(BusinessProfileState::Latitude, "");
        s.setText(BusinessProfileState::Longitude, "");
        s.setText(BusinessProfileState::Website, " salon.example ");
        QSignalSpy messages(&s, &BusinessProfileState::message);
        await(s.save());
        QCOMPARE(messages.value(0).value(0).toString(), QString("Sačuvano"));
        const QVariantMap doc = m_cloud->read(kBiz)->fields;
        QCOMPARE(doc.value("ad").toString(), QString());
        // The older key has to go as well. If it stayed, the next load could fall back to it and
        // the cleared address would return as "Stara 9".
        QVERIFY(!doc.contains("address"));
        // Two empty coordinates remove the point in both its forms, for the same reason: the older
        // "geo" would otherwise bring back 44 and 17.
        QVERIFY(!doc.contains("gp"));
        QVERIFY(!doc.contains("geo"));
        // All four links are written, with an empty text for those not set. The older "instagram"
        // is gone, and the website has lost its outer blanks.
        QCOMPARE(doc.value("so").toMap(), (QVariantMap{{"ig", ""}, {"fb", ""}, {"wb", "salon.example"}, {"tt", ""}}));
        QCOMPARE(doc.value("ph").toString(), QString("+387 65 000 000"));
        // The document had no hours, so the save stores the initial ones, with Sunday closed as 0.
        QCOMPARE(doc.value("wh").toMap().size(), 7);
        QCOMPARE(doc.value("wh").toMap().value("su").toInt(), 0);
        // The profile save leaves alone what belongs to other screens, such as the reservation
        // rules and the name.
        QCOMPARE(doc.value("rr").toMap(), (QVariantMap{{"aa", true}}));
        QCOMPARE(doc.value("n").toString(), QString("Alfa"));
        // Saving the form does not write the active flag; toggleActive() does that in a write of
        // its own.
        QVERIFY(!doc.contains("a"));
        BusinessProfileState again(m_cloud->firestore(), bs(), kBiz);
        await(again.load());
        QCOMPARE(again.text(BusinessProfileState::Address), QString());
        QCOMPARE(again.text(BusinessProfileState::Instagram), QString());
        QCOMPARE(again.text(BusinessProfileState::Latitude), QString());
        // A point typed with a comma is stored as numbers; a whole one reads back with ".0".
        again.setText(BusinessProfileState::Latitude, "44");
        again.setText(BusinessProfileState::Longitude, "17,191");
        await(again.save());
        // The field held "17,191", so a comparison with doubles shows that the text was parsed
        // before storing.
        QCOMPARE(m_cloud->read(kBiz)->fields.value("gp").toList(), (QVariantList{44.0, 17.191}));
        BusinessProfileState third(m_cloud->firestore(), bs(), kBiz);
        await(third.load());
        QCOMPARE(third.text(BusinessProfileState::Latitude), QString("44.0"));
    }

    void activeSwitchWritesAlone() {
        m_cloud = std::make_unique<TestCloud>();
        m_cloud->seed(kBiz, {{"n", "Alfa"}, {"active", true}});
        BusinessProfileState s(m_cloud->firestore(), bs(), kBiz);
        await(s.load());
        // The flag is read from the older "active" here, while the switch writes the short "a".
        QVERIFY(s.active());
        QSignalSpy messages(&s, &BusinessProfileState::message);
        await(s.toggleActive(false));
        QVERIFY(!s.active());
        QCOMPARE(messages.value(0).value(0).toString(), QString("Biznis je deaktiviran."));
        const QVariantMap doc = m_cloud->read(kBiz)->fields;
        QCOMPARE(doc.value("a"), QVariant(false));
        QVERIFY(doc.contains("ua"));
        // No hours appear in the document, so edits still open in the form are not saved along
        // with the switch.
        QVERIFY(!doc.contains("wh"));
        m_cloud->stop();
        await(s.toggleActive(true), 60000);
        m_cloud->start();
        // When the write fails, the switch shows the stored state again and not the one asked for.
        QVERIFY(!s.active());
        // The same spy covers both toggles, so the failure is the second message, at index 1.
        QVERIFY(messages.value(1).value(0).toString().startsWith(QString::fromUtf8("Greška pri promjeni statusa: ")));
        QVERIFY(!s.togglingActive());
    }

    void failedLoadKeepsTheInitialForm() {
        m_cloud = std::make_unique<TestCloud>();
        // A Firestore document path needs a collection and an id. This single segment is no such
        // path, so the load fails.
        BusinessProfileState s(m_cloud->firestore(), bs(), "nothing");
        QSignalSpy messages(&s, &BusinessProfileState::message);
        await(s.load());
        QVERIFY(!s.loading());
        // loading() turns false after success and failure alike, so this separate mark is what
        // tells an untouched form from a loaded one.
        QVERIFY(s.loadFailed());
        QVERIFY(messages.value(0).value(0).toString().startsWith("Došlo je do problema: "));
        QCOMPARE(s.hours(), BusinessProfileState::initialHours());
    }
};

// The .moc file included below holds the meta-object code that lets QTest find the private slots.
// As the class is defined in this .cpp, that include has to follow the class.
ZD_REGISTER_TEST(TestSettingsTabLogic)
#include "shared/base/business_path.h"
#include "tst_settings_tab_logic.moc"
