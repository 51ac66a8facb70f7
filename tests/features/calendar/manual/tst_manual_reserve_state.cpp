// The manual reservation sheet's rules without a screen: the catalog read into picks, choosing
// services, the client modes and the e-mail that follows the name, what may be saved and what
// the sheet returns; the questionnaire's steps, the duration check and the block sheet's draft.

#include "features/calendar/manual/block_draft.h"
#include "features/calendar/manual/manual_reserve_sheet_state.h"
#include "features/calendar/manual/service_dialog_states.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <limits>

using namespace calendar;
using namespace calendar::detail;
using booking::ExistingClientPick;
using booking::GuestPick;
using booking::NewClientPick;

namespace {

// Stores the number as a 64-bit integer, where a bare literal would become an int. Prices given as
// double stay double, so the parser meets both number types.
QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }

// Builds one answer as the catalog holds it. With the default zeros it changes neither duration
// nor price; minutes may be negative, which shortens the service.
QVariantMap answer(const QString &id, const QString &text, qint64 minutes = 0, double price = 0) {
    return {{"id", id}, {"text", text}, {"extraDurationMin", i64(minutes)}, {"extraPrice", price}};
}

// Brada (30 min, 20 KM), ananas (15 min, 10 KM, one single-choice question), Dual (60 min,
// two employees), Seg (segmented, two segments).
QVariantMap catalog(qint64 bradaPrice = 20) {
    // The entries are uneven on purpose of the checks below: "seg" has no price, lists the segment
    // at position 2 before the one at position 1, spells one kind with a capital and a trailing
    // blank and leaves the other out. Only Brada's price can be varied, which catalogSync uses to
    // imitate a changed catalog.
    return {
        {"services",
         QVariantMap{
             {"brada", QVariantMap{{"name", "Brada"}, {"durationMin", i64(30)}, {"price", i64(bradaPrice)}}},
             {"ananas", QVariantMap{{"name", "ananas"},
                                    {"durationMin", i64(15)},
                                    {"price", i64(10)},
                                    {"questionnaire", QVariantList{QVariantMap{
                                                          {"id", "q1"},
                                                          {"text", "Dužina?"},
                                                          {"answers", QVariantList{answer("a1", "Kratka", -10, 2.5),
                                                                                   answer("a2", "Duga", 15, 5)}}}}}}},
             {"dual",
              QVariantMap{{"name", "Dual"}, {"durationMin", i64(60)}, {"price", i64(50)}, {"dualEmployee", true}}},
             {"seg", QVariantMap{{"name", "Seg"},
                                 {"durationMin", i64(90)},
                                 {"segmentedEnabled", true},
                                 {"segments",
                                  QVariantList{QVariantMap{{"id", "s2"}, {"position", i64(2)}, {"kind", "Passive "}},
                                               QVariantMap{{"id", "s1"}, {"position", i64(1)}}}}}},
         }}};
}

// The base setup for nearly all the tests: no special options, the segmented-services switch on,
// Bosnian locale and labels. Tests that need another language change the returned copy before they
// build a state from it.
ManualReserveSheetConfig config(ManualReserveSheetOptions options = {}, bool segmented = true) {
    ManualReserveSheetConfig c;
    c.business = base::BusinessPath::fromCityCollection("business_sarajevo", "b1");
    c.segmentedServicesEnabled = segmented;
    c.options = std::move(options);
    c.localeTag = "bs";
    return c;
}

// Turns on the business's two-employee switch. Without it the parser ignores "dualEmployee" in the
// catalog, so the refusal rules could not be reached.
ManualReserveSheetOptions withDual() {
    ManualReserveSheetOptions o;
    o.dualEmployeeEnabled = true;
    return o;
}

// Returns a copy, so a pick stays usable after the list is gone. An id that is not found gives a
// default-constructed pick, not an error; a mistyped id therefore shows up only in a later
// comparison.
ServicePick byId(const QList<ServicePick> &list, const QString &id) {
    for (const auto &p : list) {
        if (p.id == id) return p;
    }
    return {};
}

// Keeps the order of the list, so comparing its result checks the order of the services as well as
// which ones are there.
QStringList ids(const QList<ServicePick> &list) {
    QStringList out;
    for (const auto &p : list) out << p.id;
    return out;
}

}  // namespace

// Each private slot runs as a test of its own, and a slot ending in _data supplies the rows for
// the test of the same name. The class has no fields: every test builds its own state objects, so
// nothing carries over and the tests do not depend on their order. The usual path is to parse a
// catalog into picks, tap or answer them, and then look at the selection, at canSave() and at the
// confirmed draft.
class TestManualReserveState : public QObject {
    Q_OBJECT
private slots:
    void parseServices_data();
    void parseServices();
    void pricesWithCents_data();
    void pricesWithCents();
    void parseOrderAndSegments();
    void tapTwiceToggles();
    void dualRefusal();
    void questionnaireTapAndAnswers();
    void noGuestAndPlaceholder();
    void cyrillicNameNeedsEmail();
    void autoEmailStopsAndResumes();
    void catalogSync();
    void primaryLabel();
    void durationEditAndTotals();
    void confirmSortsAndBuildsClient();
    void searches();
    void labels();
    void questionnaireSteps();
    void duration_data();
    void duration();
    void blockDraft();
};

// Each row pairs raw catalog data and a locale tag with the names of all resulting picks, but with
// the equipment of the first pick only. Rows that check equipment therefore hold a single service.
void TestManualReserveState::parseServices_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("equipment");  // "id=units,..." of the first service
    // The "sr-Latn" key is a trap: the tag "sr-Latn" is expected to give the "sr" text, so
    // "Capital" must never come out. The name is looked up by the language part of the tag.
    const QVariantMap loc{{"sr", "Šišanje"}, {"en", "Haircut"}, {"sr-Latn", "Capital"}};
    const QVariantMap oneService{
        {"services", QVariantMap{{"k", QVariantMap{{"name", " Sisanje "}, {"nameLocalized", loc}}}}}};
    QTest::newRow("sr-Latn falls to sr") << oneService << "sr-Latn" << QStringList{QString::fromUtf8("Šišanje")} << "";
    // The catalog key is lower-case "en", so the tag's case must not matter.
    QTest::newRow("EN in capitals") << oneService << "EN" << QStringList{"Haircut"} << "";
    QTest::newRow("no text for the tag: trimmed fallback") << oneService << "de" << QStringList{"Sisanje"} << "";
    // Only a real boolean false hides a service here; the string "false" leaves "key1" in the
    // list. An entry that is not a map is skipped without stopping the rest.
    QTest::newRow("inactive left out, key for a missing name")
        << QVariantMap{{"services", QVariantMap{{"off", QVariantMap{{"name", "Off"}, {"isActive", false}}},
                                                {"key1", QVariantMap{{"isActive", "false"}}},
                                                {"bad", QString("x")}}}}
        << "bs" << QStringList{"key1"} << "";
    // Capacities end up between 1 and 999: 2000.7 becomes 999, 0 becomes 1, and a missing capacity
    // counts as 1. The id " e1 " is trimmed before the lookup, while inactive e4, unknown e9 and
    // the null entry disappear.
    QTest::newRow("capacities clamped, inactive items and unknown ids left out")
        << QVariantMap{{"equipment", QVariantMap{{"e1", QVariantMap{{"capacity", 2000.7}}},
                                                 {"e2", QVariantMap{{"capacity", i64(0)}}},
                                                 {"e3", QVariantMap{}},
                                                 {"e4", QVariantMap{{"isActive", false}}}}},
                       {"services",
                        QVariantMap{{"k", QVariantMap{{"name", "A"},
                                                      {"equipmentIds",
                                                       QVariantList{" e1 ", "e2", "e3", "e4", "e9", QVariant()}}}}}}}
        << "bs" << QStringList{"A"} << "e1=999,e2=1,e3=1";
    // Only the keys "pribor" and "priborIds" are present, so units come out as p1=3 only if the
    // parser falls back to them for both the list and the service's references.
    QTest::newRow("older names of equipment")
        << QVariantMap{{"pribor", QVariantMap{{"p1", QVariantMap{{"capacity", i64(3)}}}}},
                       {"services", QVariantMap{{"k", QVariantMap{{"name", "A"}, {"priborIds", QVariantList{"p1"}}}}}}}
        << "bs" << QStringList{"A"} << "p1=3";
}

// Runs once per row with a fresh state, because the locale tag is part of the configuration the
// state is built from.
void TestManualReserveState::parseServices() {
    QFETCH(QVariantMap, data);
    QFETCH(QString, tag);
    QFETCH(QString, equipment);
    ManualReserveSheetConfig c = config();
    c.localeTag = tag;
    ManualReserveSheetState state(c);
    const QList<ServicePick> picks = state.parseServices(data);
    QStringList names;
    for (const auto &p : picks) names << p.name;
    // QTEST fetches the expected "names" column itself, which is why there is no QFETCH for it
    // above.
    QTEST(names, "names");
    QStringList eq;
    // first() must not be called on an empty list. With no picks the joined text stays empty and
    // is still compared with the row's expectation.
    if (!picks.isEmpty()) {
        for (const auto &[id, units] : picks.first().equipment) eq << id + "=" + QString::number(units);
    }
    QCOMPARE(eq.join(","), equipment);
}

// A catalog price with cents is booked rounded, once, after its answers' extras: the
// reservation keeps whole units, and dropping the cents booked "17,50" at 17.
void TestManualReserveState::pricesWithCents_data() {
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("extra");  // the one answer's extra price, chosen; none: no question
    QTest::addColumn<int>("booked");
    // The pair 17.50 and 17.49 brackets the rounding point: the first goes up to 18, the second
    // down to 17.
    QTest::newRow("17.50") << QVariant(17.5) << QVariant() << 18;
    QTest::newRow("17.49") << QVariant(17.49) << QVariant() << 17;
    QTest::newRow("whole") << QVariant(i64(17)) << QVariant() << 17;
    QTest::newRow("below zero, half away from zero") << QVariant(-2.5) << QVariant() << -3;
    // The invalid QVariant goes into the map under "price", so this covers a price that is present
    // but empty; it counts as 0.
    QTest::newRow("none") << QVariant() << QVariant() << 0;
    // 17.5 + 2.5 = 20. Rounding each part first would give 18 + 3 = 21, so this row catches early
    // rounding.
    QTest::newRow("rounded once with the extras") << QVariant(17.5) << QVariant(2.5) << 20;
    // 17.25 + 0.25 = 17.5, booked as 18. Rounding the parts first would give 17 + 0 = 17, the
    // opposite error to the row above.
    QTest::newRow("extras that make it whole") << QVariant(17.25) << QVariant(0.25) << 18;
    // 1e12 does not fit an int, so the result must stop at the largest int; a plain conversion out
    // of range would be undefined behaviour.
    QTest::newRow("too large for whole units") << QVariant(1e12) << QVariant() << std::numeric_limits<int>::max();
}

// Takes a price along both ways into the selection: a service without questions is selected by the
// tap itself, one with a question only when its answers are applied. Both must end with the same
// kind of whole price in the selection and in the reservation map.
void TestManualReserveState::pricesWithCents() {
    QFETCH(QVariant, price);
    QFETCH(QVariant, extra);
    QFETCH(int, booked);
    QVariantMap service{{"name", "Pranje"}, {"durationMin", i64(30)}, {"price", price}};
    if (extra.isValid()) {
        // The answer adds 0 minutes, so only the price is under test. The question is added only
        // for rows with an extra, since its mere presence would turn the tap into a questionnaire.
        service.insert("questionnaire",
                       QVariantList{QVariantMap{{"id", "q1"},
                                                {"text", "Dužina?"},
                                                {"answers", QVariantList{answer("a1", "Duga", 0, extra.toDouble())}}}});
    }
    ManualReserveSheetState state(config());
    const ServicePick pick = byId(state.parseServices({{"services", QVariantMap{{"k", service}}}}), "k");
    if (extra.isValid()) {
        // The tap hands back the pick to work on, and the answers are applied to that one. Nothing
        // is selected between the two calls.
        state.applyQuestionnaireAnswers(state.handleServiceTap(pick).workingPick, {{"q1", {"a1"}}});
    } else {
        // Without a question the price is already rounded when parsed, before any tap.
        QCOMPARE(pick.price, booked);
        state.handleServiceTap(pick);
    }
    QCOMPARE(state.selected().size(), 1);
    QCOMPARE(state.selected().first().price, booked);
    // The map is what the reservation keeps, so it is checked too; it must carry the same whole
    // number as the selected pick.
    QCOMPARE(state.selected().first().toReservationMap().value("price").toLongLong(), booked);
}

void TestManualReserveState::parseOrderAndSegments() {
    ManualReserveSheetState plain(config());
    const QList<ServicePick> picks = plain.parseServices(catalog());
    // Lower-case "ananas" comes before "Brada". A plain case-sensitive sort by name would put it
    // last.
    QCOMPARE(ids(picks), (QStringList{"ananas", "brada", "dual", "seg"}));
    // Without the business's two-employee switch no service is dual.
    QVERIFY(!byId(picks, "dual").dualEmployee);
    // Index 2 relies on the order just checked, in which "dual" is third.
    QVERIFY(ManualReserveSheetState(config(withDual())).parseServices(catalog())[2].dualEmployee);
    const ServicePick seg = byId(picks, "seg");
    QVERIFY(seg.isSegmented());
    // Segments follow their position, not their place in the catalog: s1 (position 1) comes first
    // although s2 is listed before it.
    QCOMPARE(seg.segments[0].id, QStringLiteral("s1"));
    // "Passive " is trimmed and lower-cased; the segment without a kind counts as "active".
    QCOMPARE(seg.segments[1].kind, QStringLiteral("passive"));
    QCOMPARE(seg.segments[0].kind, QStringLiteral("active"));
    const ServicePick ananas = byId(picks, "ananas");
    QCOMPARE(ananas.questions.size(), 1);
    // None of these three flags is in the catalog data, so the checks fix the defaults: one answer
    // per question, question visible, and the service counting towards the duration.
    QCOMPARE(ananas.questions[0].allowMultiple, false);
    QVERIFY(ananas.questions[0].questionVisible);
    QVERIFY(ananas.affectsDuration);
}

void TestManualReserveState::tapTwiceToggles() {
    ManualReserveSheetState state(config());
    const ServicePick brada = byId(state.parseServices(catalog()), "brada");
    QCOMPARE(state.handleServiceTap(brada).kind, ServiceTapOutcome::Kind::Toggled);
    QCOMPARE(ids(state.selected()), QStringList{"brada"});
    // With the default options one chosen service is enough to save. No client is needed, since
    // confirm() then books a guest.
    QVERIFY(state.canSave());
    state.handleServiceTap(brada);
    QVERIFY(state.selected().isEmpty());
    QVERIFY(!state.canSave());
}

// A dual service must be alone in a reservation. The rule is held in two places: at the tap, which
// refuses and explains, and in canSave(), which covers selections that never went through a tap.
void TestManualReserveState::dualRefusal() {
    ManualReserveSheetState state(config(withDual()));
    const QList<ServicePick> picks = state.parseServices(catalog());
    state.handleServiceTap(byId(picks, "brada"));
    ServiceTapOutcome o = state.handleServiceTap(byId(picks, "dual"));
    QCOMPARE(o.kind, ServiceTapOutcome::Kind::Refused);
    QCOMPARE(o.snackText, QStringLiteral("Dualna usluga mora se rezervisati zasebno."));
    // A refused tap must leave the earlier choice as it was, not swap it for the dual service.
    QCOMPARE(ids(state.selected()), QStringList{"brada"});

    // The dual service can be chosen only once the selection is empty again.
    state.removeSelectedService("brada");
    state.handleServiceTap(byId(picks, "dual"));
    QVERIFY(state.canSave());  // a dual service alone
    // The rule works both ways: nothing can join a dual service already chosen. "ananas" is
    // refused as well and does not open its questionnaire, so the refusal comes before the
    // questions.
    QCOMPARE(state.handleServiceTap(byId(picks, "brada")).kind, ServiceTapOutcome::Kind::Refused);
    QCOMPARE(state.handleServiceTap(byId(picks, "ananas")).kind, ServiceTapOutcome::Kind::Refused);
    QCOMPARE(ids(state.selected()), QStringList{"dual"});
    // Handed in together by a caller, the pair cannot be saved.
    ManualReserveSheetOptions o2 = withDual();
    // Initial services enter the selection without the tap's check, so the conflict has to be
    // caught when saving.
    o2.initialSelectedServices = {byId(picks, "dual"), byId(picks, "brada")};
    QVERIFY(!ManualReserveSheetState(config(o2)).canSave());
}

void TestManualReserveState::questionnaireTapAndAnswers() {
    ManualReserveSheetState state(config());
    const ServicePick ananas = byId(state.parseServices(catalog()), "ananas");
    ServiceTapOutcome o = state.handleServiceTap(ananas);
    QCOMPARE(o.kind, ServiceTapOutcome::Kind::OpenQuestionnaire);
    QVERIFY(o.answersSoFar.isEmpty());
    QVERIFY(state.selected().isEmpty());  // nothing until the dialog answers
    // Answer a2 adds its extras to the catalog's values: 15 + 15 = 30 minutes and 10 + 5 = 15 KM.
    state.applyQuestionnaireAnswers(o.workingPick, {{"q1", {"a2"}}});
    QCOMPARE(state.selected().first().durationMin, 30);
    QCOMPARE(state.selected().first().price, 15);
    // Tapped again: the dialog opens with the answers so far; the service stays selected.
    o = state.handleServiceTap(ananas);
    QCOMPARE(o.kind, ServiceTapOutcome::Kind::OpenQuestionnaire);
    QCOMPARE(o.answersSoFar.value("q1"), QStringList{"a2"});
    QCOMPARE(state.selected().size(), 1);
    // Answered again: the catalog's minutes come back, a typed duration gives way.
    state.applyEditedDuration(state.selected().first(), 99);
    state.applyQuestionnaireAnswers(o.workingPick, {{"q1", {"a1"}}});
    // 15 - 10 = 5 minutes, counted from the catalog's 15 and not from the typed 99 or the earlier
    // 30. Answers therefore never pile up over repeated rounds.
    QCOMPARE(state.selected().first().durationMin, 5);
    QCOMPARE(state.selected().first().price, 13);  // 12.5 rounded away from zero
}

// With noGuestEnabled a reservation needs a real client, so each client mode is walked through
// with and without one. The service is chosen first; otherwise canSave() would be false for lack
// of a service and the client checks would prove nothing.
void TestManualReserveState::noGuestAndPlaceholder() {
    ManualReserveSheetOptions o;
    o.noGuestEnabled = true;
    ManualReserveSheetState state(config(o));
    state.handleServiceTap(byId(state.parseServices(catalog()), "brada"));
    QVERIFY(!state.canSave());  // existing mode, nobody chosen
    state.setClientMode(ManualReserveSheetState::Guest);
    QVERIFY(!state.canSave());
    ExistingClientPick ana;
    ana.key = "ana@x.ba";
    ana.name = "Ana";
    // The mode is set back before the client is chosen, because leaving this mode drops the
    // choice, as the switch to NewClient below shows.
    state.setClientMode(ManualReserveSheetState::ExistingClient);
    state.selectExistingClient(ana);
    QVERIFY(state.canSave());
    state.setClientMode(ManualReserveSheetState::NewClient);
    QVERIFY(!state.selectedExistingClient());  // other modes clear the choice
    // A new client without a name does not satisfy the rule either.
    QVERIFY(!state.canSave());
    state.setNewClientName(QString::fromUtf8("Đorđe Čavić"));
    QCOMPARE(state.newClientEmail(), booking::zentavoEmailForClientName(QString::fromUtf8("Đorđe Čavić")));
    QVERIFY(state.canSave());
    const auto draft = state.confirm();
    QVERIFY(draft);
    const auto *client = std::get_if<NewClientPick>(&draft->client);
    QVERIFY(client);
    QCOMPARE(client->name, QString::fromUtf8("Đorđe Čavić"));
    // The placeholder's first part is the name in plain lower-case Latin letters without the
    // space: Đ becomes "dj" and Č becomes "c".
    QVERIFY(client->email.startsWith("djordjecavic@"));
    // An untouched phone field must come out as no value, not as an empty string.
    QVERIFY(!client->phone);
}

void TestManualReserveState::cyrillicNameNeedsEmail() {
    ManualReserveSheetState state(config());
    state.handleServiceTap(byId(state.parseServices(catalog()), "brada"));
    state.setClientMode(ManualReserveSheetState::NewClient);
    state.setNewClientName(QString::fromUtf8("Ђорђе"));
    // No placeholder is made from a Cyrillic name, so the field stays empty and an address has to
    // be typed before saving.
    QCOMPARE(state.newClientEmail(), QString());
    QVERIFY(!state.canSave());
    // While the new client is incomplete the builder falls back to a guest. Callers need canSave()
    // to tell this from a guest chosen on purpose.
    QVERIFY(std::holds_alternative<GuestPick>(state.buildClientPickOrGuest()));
    state.setNewClientEmail(" Djordje@Mail.BA ");
    state.setNewClientPhone(" 061 ");
    QVERIFY(state.canSave());
    // Dereferencing confirm() relies on the QVERIFY above, which leaves the test on failure. The
    // built client has a trimmed, lower-cased e-mail and a trimmed phone.
    const auto client = std::get<NewClientPick>(state.confirm()->client);
    QCOMPARE(client.email, QStringLiteral("djordje@mail.ba"));
    QCOMPARE(client.phone.value_or(""), QStringLiteral("061"));
}

// The e-mail follows the name until another address is typed, and follows again once the field is
// emptied or holds the placeholder itself. autoEmailEnabled() tells which of the two applies.
void TestManualReserveState::autoEmailStopsAndResumes() {
    ManualReserveSheetState state(config());
    state.setClientMode(ManualReserveSheetState::NewClient);
    state.setNewClientName("Ana");
    QCOMPARE(state.newClientEmail(), booking::zentavoEmailForClientName("Ana"));
    state.setNewClientEmail("moja@mail.ba");
    QVERIFY(!state.autoEmailEnabled());
    // A name change must not overwrite an address the user typed.
    state.setNewClientName("Ana Marija");
    QCOMPARE(state.newClientEmail(), QStringLiteral("moja@mail.ba"));
    state.setNewClientEmail("");
    QVERIFY(state.autoEmailEnabled());
    // The name has to change after the field is emptied, so that this shows the following at work
    // and not just the flag.
    state.setNewClientName("Ana Maria");
    QCOMPARE(state.newClientEmail(), booking::zentavoEmailForClientName("Ana Maria"));
    // Typing the placeholder itself (in capitals) keeps the e-mail following the name.
    state.setNewClientEmail(booking::zentavoEmailForClientName("Ana Maria").toUpper());
    QVERIFY(state.autoEmailEnabled());
}

// Syncing is done in two steps: syncSelectedServicesWithCatalog() only works out a new selection,
// or returns nothing if there is no change, and applySyncedSelection() puts it in place. What the
// user set by hand has to survive both.
void TestManualReserveState::catalogSync() {
    ManualReserveSheetState state(config());
    const QList<ServicePick> first = state.parseServices(catalog());
    state.handleServiceTap(byId(first, "brada"));
    state.applyQuestionnaireAnswers(byId(first, "ananas"), {{"q1", {"a2"}}});
    QVERIFY(!state.syncSelectedServicesWithCatalog(first));  // nothing changed
    // A setting the user made by hand, put in before the catalog changes so that the refresh could
    // lose it.
    state.toggleServiceAffectsDuration("brada", false);

    // The catalog's price and minutes of Brada change; "dual" is not selected.
    QVariantMap changed = catalog(25);
    // toMap() returns copies, so each changed level must be inserted back into the one above it,
    // or the edit would be lost.
    QVariantMap services = changed.value("services").toMap();
    QVariantMap brada = services.value("brada").toMap();
    brada.insert("durationMin", i64(45));
    services.insert("brada", brada);
    changed.insert("services", services);
    const auto refreshed = state.syncSelectedServicesWithCatalog(state.parseServices(changed));
    QVERIFY(refreshed);
    QCOMPARE(state.selectedPick("brada")->price, 20);  // nothing applied until the sheet does
    state.applySyncedSelection(*refreshed);
    // The order of selection is kept, although the parsed catalog lists "ananas" first.
    QCOMPARE(ids(state.selected()), (QStringList{"brada", "ananas"}));
    // Price and minutes are treated differently: the catalog's new 25 KM replaces 20, while the
    // selected 30 minutes stay although the catalog now says 45.
    QCOMPARE(state.selectedPick("brada")->price, 25);
    QCOMPARE(state.selectedPick("brada")->durationMin, 30);
    QCOMPARE(state.selectedPick("brada")->affectsDuration, false);
    // Still 10 + 5 for the chosen answer a2; a refresh must not fall back to the bare catalog
    // price of 10.
    QCOMPARE(state.selectedPick("ananas")->price, 15);
    QVERIFY(!state.syncSelectedServicesWithCatalog(state.parseServices(changed)));  // settles

    // Deleted from the catalog: the service stays with its values.
    services.remove("brada");
    changed.insert("services", services);
    // A selected service that the catalog no longer has counts as no change, so the sync neither
    // removes it nor reports anything.
    QVERIFY(!state.syncSelectedServicesWithCatalog(state.parseServices(changed)));
    QCOMPARE(state.selectedPick("brada")->price, 25);

    // A pick handed in by an editing caller takes over the catalog's questionnaire.
    ServicePick stored;
    // The stored pick has no questions and its own 40 minutes against the catalog's 15. After the
    // sync it has the question but keeps the 40.
    stored.id = "ananas";
    stored.name = "ananas";
    stored.durationMin = 40;
    stored.price = 10;
    ManualReserveSheetOptions o;
    o.servicesOnly = true;
    o.initialSelectedServices = {stored};
    ManualReserveSheetState editing(config(o));
    const auto taken = editing.syncSelectedServicesWithCatalog(editing.parseServices(catalog()));
    QVERIFY(taken);
    QCOMPARE(taken->first().questions.size(), 1);
    QCOMPARE(taken->first().durationMin, 40);
}

// The button's text and the draft's requestGeneratedTimes have to agree: "Dalje" appears when
// exactly one segmented service is chosen with the segmented switch on, otherwise a save label.
void TestManualReserveState::primaryLabel() {
    const QList<ServicePick> picks = ManualReserveSheetState(config()).parseServices(catalog());
    ManualReserveSheetOptions only;
    only.servicesOnly = true;
    only.initialSelectedServices = {byId(picks, "seg")};
    ManualReserveSheetState editing(config(only));
    QCOMPARE(editing.primaryLabel(), QStringLiteral("Dalje"));
    QVERIFY(editing.confirm()->requestGeneratedTimes);
    only.initialSelectedServices = {byId(picks, "brada")};
    QCOMPARE(ManualReserveSheetState(config(only)).primaryLabel(), QString::fromUtf8("Sačuvaj usluge"));

    ManualReserveSheetOptions booking;
    booking.initialSelectedServices = {byId(picks, "seg")};
    // The pick itself is still segmented, so it is the business switch alone that turns the
    // generated times off.
    ManualReserveSheetState off(config(booking, false));
    QCOMPARE(off.primaryLabel(), QString::fromUtf8("Sačuvaj"));
    QVERIFY(!off.confirm()->requestGeneratedTimes);
    ManualReserveSheetConfig en = config(booking, false);
    en.english = true;
    QCOMPARE(ManualReserveSheetState(en).primaryLabel(), QStringLiteral("Save"));
    // Two services: no generated times even with the switch on.
    booking.initialSelectedServices = {byId(picks, "seg"), byId(picks, "brada")};
    QCOMPARE(ManualReserveSheetState(config(booking)).primaryLabel(), QString::fromUtf8("Sačuvaj"));
}

void TestManualReserveState::durationEditAndTotals() {
    ManualReserveSheetState state(config());
    const QList<ServicePick> picks = state.parseServices(catalog());
    state.handleServiceTap(byId(picks, "brada"));
    state.handleServiceTap(byId(picks, "seg"));
    // 30 + 90 = 120 minutes.
    QCOMPARE(state.totalDuration(), 120);
    state.toggleServiceAffectsDuration("brada", false);
    // Brada's 30 minutes no longer count, but its price does: the total stays 20, as "seg" has no
    // price and adds 0.
    QCOMPARE(state.totalDuration(), 90);
    QCOMPARE(state.totalPrice(), 20.0);
    state.applyEditedDuration(*state.selectedPick("brada"), 45);
    // Typing a duration turns counting back on, since edited minutes that did not count would have
    // no effect: 45 + 90 = 135.
    QCOMPARE(state.selectedPick("brada")->affectsDuration, true);
    QCOMPARE(state.totalDuration(), 135);
    QCOMPARE(state.selectedPick("brada")->price, 20);
    QCOMPARE(ids(state.selected()), (QStringList{"brada", "seg"}));  // replaced in place
}

void TestManualReserveState::confirmSortsAndBuildsClient() {
    ManualReserveSheetState state(config());
    const QList<ServicePick> picks = state.parseServices(catalog());
    state.handleServiceTap(byId(picks, "brada"));
    state.applyQuestionnaireAnswers(byId(picks, "ananas"), {{"q1", {"a1"}}});
    state.setNoteText("  kasni 5 min  ");
    auto draft = state.confirm();
    QVERIFY(draft);
    // Brada was selected first, yet the draft lists "ananas" first: confirm() sorts the services,
    // while the selection itself keeps the order of the taps.
    QCOMPARE(ids(draft->services), (QStringList{"ananas", "brada"}));
    QVERIFY(std::holds_alternative<GuestPick>(draft->client));  // existing mode, nobody chosen
    QCOMPARE(draft->note, QStringLiteral("kasni 5 min"));

    ExistingClientPick ana;
    ana.key = "k";
    ana.name = "Ana";
    state.selectExistingClient(ana);
    QCOMPARE(std::get<ExistingClientPick>(state.confirm()->client).key, QStringLiteral("k"));
    state.setClientMode(ManualReserveSheetState::Guest);
    QVERIFY(std::holds_alternative<GuestPick>(state.confirm()->client));

    ManualReserveSheetOptions only;
    only.servicesOnly = true;
    only.initialSelectedServices = {byId(picks, "brada")};
    ManualReserveSheetState editing(config(only));
    // A new client without a name would normally block saving. With servicesOnly the draft is
    // still made, with a guest as client and the typed note left out.
    editing.setClientMode(ManualReserveSheetState::NewClient);  // no client rules in this mode
    editing.setNoteText("x");
    draft = editing.confirm();
    QVERIFY(draft);
    QVERIFY(std::holds_alternative<GuestPick>(draft->client));
    QCOMPARE(draft->note, QString());
}

void TestManualReserveState::searches() {
    const QList<ServicePick> picks = ManualReserveSheetState(config()).parseServices(catalog());
    const ServicePick ananas = byId(picks, "ananas");
    // The search text is trimmed and compared without regard to case, and it also looks into the
    // questionnaire, not just the service's name.
    QVERIFY(serviceMatchesSearch(ananas, "  DUGA "));  // an answer's text
    QVERIFY(serviceMatchesSearch(ananas, QString::fromUtf8("dužina")));
    QVERIFY(!serviceMatchesSearch(ananas, "duzina"));  // no folding of marks
    // An empty search matches, so the full list shows before anything is typed.
    QVERIFY(serviceMatchesSearch(ananas, ""));
    ExistingClientPick c;
    c.name = "Ana";
    c.tag = "VIP";
    c.phone = "061 222";
    // Tag and phone are searched as well as the name, and part of a value is enough.
    QVERIFY(clientMatchesSearch(c, " vip"));
    QVERIFY(clientMatchesSearch(c, "061 2"));
    QVERIFY(!clientMatchesSearch(c, "mia"));
}

void TestManualReserveState::labels() {
    // Each effect gets its own signed label and a zero effect gets none. Cents show as two
    // decimals, while a whole price has no decimals: 2.5 gives "+2.50 KM", 5 gives "+5 KM".
    QCOMPARE(answerEffectLabels(ServiceQuestionAnswerPick{"a", "A", -10, 2.5, {}}),
             (QStringList{"-10 min", "+2.50 KM"}));
    QCOMPARE(answerEffectLabels(ServiceQuestionAnswerPick{"a", "A", 15, 5, {}}), (QStringList{"+15 min", "+5 KM"}));
    QCOMPARE(answerEffectLabels(ServiceQuestionAnswerPick{"a", "A", 0, -2, {}}), (QStringList{"-2 KM"}));
    QVERIFY(answerEffectLabels(ServiceQuestionAnswerPick{"a", "A", 0, 0, {}}).isEmpty());
    // Unlike the answer labels, the pill shows two decimals even for a whole price. A zero part is
    // left out with its separator, and two zeros give an empty text.
    QCOMPARE(summaryPillText(45, 25), QString::fromUtf8("45 min • 25.00 KM"));
    QCOMPARE(summaryPillText(0, 12.5), QStringLiteral("12.50 KM"));
    QCOMPARE(summaryPillText(0, 0), QString());
    ExistingClientPick c;
    c.name = "";
    QCOMPARE(clientRowLine(c), QString());
    c.email = "a@x.ba";
    c.tag = " vip ";
    // The empty name is skipped, so the line starts with the e-mail and has no leading separator;
    // the tag is trimmed.
    QCOMPARE(clientRowLine(c), QString::fromUtf8("a@x.ba • vip"));
}

// Walks one questionnaire of three questions forwards, back and to the end. Only the second allows
// several answers, so both kinds of tapping are covered.
void TestManualReserveState::questionnaireSteps() {
    ServicePick s;
    s.name = "Farbanje";
    for (int i = 1; i <= 3; ++i) {
        ServiceQuestionPick q;
        q.questionId = QStringLiteral("q%1").arg(i);
        q.question = QStringLiteral("Pitanje %1").arg(i);
        q.allowMultiple = i == 2;
        q.answers = {{"a", "A", 0, 0, {}}, {"b", "B", 0, 0, {}}};
        s.questions << q;
    }
    // "foreign" belongs to no question of this service. It must come back untouched in the result,
    // and the caller's own map must not change while the user taps.
    const QMap<QString, QStringList> initial{{"q1", {"b"}}, {"foreign", {"x"}}};
    const QMap<QString, QStringList> callersCopy = initial;
    ServiceQuestionnaireState st(s, initial);
    QCOMPARE(ServiceQuestionnaireState::counterText(st.step(), st.count()), QStringLiteral("1/3"));
    QCOMPARE(st.chosenForCurrent(), QStringList{"b"});
    st.tapAnswer("a");
    st.tapAnswer("a");  // a chosen single answer stays chosen
    QCOMPARE(st.chosenForCurrent(), QStringList{"a"});
    QCOMPARE(st.next(), ServiceQuestionnaireState::Step::Advanced);
    QCOMPARE(st.hintText(), QString::fromUtf8("Možeš izabrati više odgovora"));
    // The second question has no answer yet, so next() stays on it.
    QCOMPARE(st.next(), ServiceQuestionnaireState::Step::NeedsAnswer);
    st.tapAnswer("b");
    st.tapAnswer("a");
    // Several answers are kept in the order of the taps, b before a, not in the order the question
    // lists them.
    QCOMPARE(st.chosenForCurrent(), (QStringList{"b", "a"}));
    st.tapAnswer("b");
    st.tapAnswer("a");
    QCOMPARE(st.next(), ServiceQuestionnaireState::Step::NeedsAnswer);  // the last one removed
    st.tapAnswer("a");
    QCOMPARE(st.next(), ServiceQuestionnaireState::Step::Advanced);
    // The third question is the last, so the button now offers to finish.
    QCOMPARE(st.primaryLabel(), QString::fromUtf8("Završi"));
    st.tapAnswer("b");
    st.back();
    st.back();
    QCOMPARE(st.step(), 0);
    // Going back keeps earlier answers, which is why the three next() calls below pass without
    // another tap.
    QCOMPARE(st.chosenForCurrent(), QStringList{"a"});
    QCOMPARE(st.next(), ServiceQuestionnaireState::Step::Advanced);
    QCOMPARE(st.next(), ServiceQuestionnaireState::Step::Advanced);
    QCOMPARE(st.next(), ServiceQuestionnaireState::Step::Finished);
    const QMap<QString, QStringList> expected{{"q1", {"a"}}, {"q2", {"a"}}, {"q3", {"b"}}, {"foreign", {"x"}}};
    QCOMPARE(st.selectedByQuestion(), expected);
    QCOMPARE(initial, callersCopy);
}

void TestManualReserveState::duration_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("minutes");  // 0: refused
    QTest::addColumn<QString>("error");
    QTest::newRow("blanks around 90") << " 90 " << 90 << "";
    QTest::newRow("1440") << "1440" << 1440 << "";
    QTest::newRow("+30") << "+30" << 30 << "";
    // The limit includes 1440, which is 24 × 60; 1441 is the first value refused.
    QTest::newRow("1441") << "1441" << 0 << QString::fromUtf8("Trajanje ne može biti duže od 24h.");
    QTest::newRow("0") << "0" << 0 << QString::fromUtf8("Trajanje mora biti veće od 0.");
    // "-5" reads as a number and is refused for its size, while "-" alone is not a number and gets
    // the other message.
    QTest::newRow("-5") << "-5" << 0 << QString::fromUtf8("Trajanje mora biti veće od 0.");
    QTest::newRow("1,5") << "1,5" << 0 << "Unesi broj minuta.";
    QTest::newRow("letters") << "pola sata" << 0 << "Unesi broj minuta.";
    QTest::newRow("empty") << "  " << 0 << "Unesi broj minuta.";
    QTest::newRow("sign alone") << "-" << 0 << "Unesi broj minuta.";
    // Digits that overflow count as unreadable, so the message asks for a number of minutes and
    // does not mention the 24 hours.
    QTest::newRow("too long to fit") << "99999999999999999999" << 0 << "Unesi broj minuta.";
}

void TestManualReserveState::duration() {
    QFETCH(QString, field);
    QFETCH(int, minutes);
    QFETCH(QString, error);
    const auto result = submitDuration(field);
    // submitDuration() returns either minutes or an error text. std::get throws if the other one
    // is held, so a wrongly accepted or refused value ends the test with an exception, not a
    // comparison message.
    if (minutes > 0) QCOMPARE(std::get<int>(result), minutes);
    else QCOMPARE(std::get<QString>(result), error);
}

void TestManualReserveState::blockDraft() {
    BlockReasonSheetState bs(blockReasons(false));
    // Finishing without touching anything must already give a usable draft: a default reason and
    // colour, with empty texts. QString treats null and empty as equal, so these comparisons
    // accept either.
    BlockDraft d = bs.done();
    QCOMPARE(d.reason, QStringLiteral("Pauza"));
    QCOMPARE(d.note, QString());
    QCOMPARE(d.displayText, QString());
    QCOMPARE(d.color, 0xFF374151u);
    QCOMPARE(BlockReasonSheetState(blockReasons(true)).done().reason, QStringLiteral("Break"));
    // The fields are set directly, as input with stray blanks. Texts made only of blanks, tabs
    // included, become empty, and the reason loses its outer blanks.
    bs.note = "   ";
    bs.displayText = " \t ";
    bs.m_reason = " Drugo ";
    d = bs.done();
    QCOMPARE(d.note, QString());
    QCOMPARE(d.displayText, QString());
    QCOMPARE(d.reason, QStringLiteral("Drugo"));
    // None of the offered swatches may get a black check mark. On failure the message names the
    // colour in hexadecimal, since the loop itself would not show which one it was.
    for (const quint32 c : blockSwatches()) QVERIFY2(!checkMarkIsBlack(c), qPrintable(QString::number(c, 16)));
    // White and a light yellow cover the other branch, which no swatch reaches.
    QVERIFY(checkMarkIsBlack(0xFFFFFFFF));
    QVERIFY(checkMarkIsBlack(0xFFFFEB3B));
}

// The class with Q_OBJECT is defined in this source file, so the generated .moc must be included
// here, after the class is complete; without it the test's meta-object code would be missing at
// link time.
ZD_REGISTER_TEST(TestManualReserveState)
#include "shared/base/business_path.h"
#include "tst_manual_reserve_state.moc"
