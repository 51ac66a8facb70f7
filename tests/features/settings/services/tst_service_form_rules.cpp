// The rules of the category and service sheets and their editors: what a field accepts, the
// switches that exclude each other, what a save hands over, and the cleaning steps of the
// segments, questionnaire and template editors.

#include "features/settings/services/service_form_rules.h"
#include "l10n/app_localizations.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace settings;

namespace {

// The id doubles as the name and the duration is fixed at 10, so segments built here differ just
// in id and position, the two things the order tests compare.
ServiceSegment seg(const QString &id, std::optional<int> position) {
    ServiceSegment s;
    s.id = id;
    s.name = id;
    s.durationMin = 10;
    s.position = position;
    return s;
}

// Writes each segment as "id@position", with -1 for a missing position, so one list comparison
// checks order and numbering together. A segment "c" without a position would read "c@-1".
QStringList ids(const QList<ServiceSegment> &segments) {
    QStringList out;
    for (const auto &s : segments) out << s.id + "@" + QString::number(s.position.value_or(-1));
    return out;
}

// Ids are built from the texts as given, blanks included, and the texts are stored untrimmed. That
// leaves the trimming to the code under test. The type defaults to choice, the kind that must have
// an answer.
ServiceQuestion question(const QString &text, const QStringList &answers,
                         const QString &type = ServiceQuestion::kChoice) {
    ServiceQuestion q;
    q.id = "q_" + text;
    q.text = text;
    q.inputType = type;
    for (const QString &a : answers) {
        ServiceQuestionAnswer answer;
        answer.id = "a_" + a;
        answer.text = a;
        q.answers << answer;
    }
    return q;
}

}  // namespace

// Checks the form rules as plain functions over values, with no backend and no signed-in user. Qt
// Test runs a slot once for every row of the "_data" slot with the same name, so a new case is
// usually a new row. The name, duration, price and segment checks return an optional message, and
// an empty optional means the text is accepted. The later slots pass whole form states, segments,
// questions and template fields through the functions and compare what comes back.
class TestServiceFormRules : public QObject {
    Q_OBJECT
private slots:
    // The text goes to the check exactly as typed. Rows sit on both sides of a limit: 40 and 41
    // letters for a category, 60 and 61 for a service, 1440 and 1441 minutes, 99999 and 100000 for
    // a price.
    void fieldMessages_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");  // "" when accepted
        QTest::newRow("category blanks") << "category"
                                         << "   "
                                         << "Unesi naziv kategorije";
        // Length is counted after trimming: " K " has three characters but one letter, so it is
        // too short. The row above trims to nothing and gets the message for a missing name
        // instead.
        QTest::newRow("category 1") << "category"
                                    << " K "
                                    << "Naziv je prekratak";
        QTest::newRow("category 40") << "category" << QString(40, 'k') << "";
        QTest::newRow("category 41") << "category" << QString(41, 'k') << QString::fromUtf8("Naziv je predugačak");
        QTest::newRow("service empty") << "name"
                                       << ""
                                       << "Unesi naziv usluge";
        QTest::newRow("service 1") << "name"
                                   << "S"
                                   << "Naziv je prekratak";
        QTest::newRow("service 60") << "name" << QString(60, 's') << "";
        QTest::newRow("service 61") << "name" << QString(61, 's') << QString::fromUtf8("Naziv je predugačak");
        // A blank duration is accepted, because a service may have none. payloadRules shows what a
        // blank one becomes on saving.
        QTest::newRow("duration empty") << "duration"
                                        << " "
                                        << "";
        QTest::newRow("duration 1440") << "duration"
                                       << "1440"
                                       << "";
        QTest::newRow("duration 1441") << "duration"
                                       << "1441" << QString::fromUtf8("Previše");
        // A negative whole number gets its own message, not the "Broj" one for text that cannot be
        // read as a number.
        QTest::newRow("duration -5") << "duration"
                                     << "-5" << QString::fromUtf8("Ne može minus");
        // Minutes must be whole, so a fraction counts as no number here, while a price may have
        // decimals.
        QTest::newRow("duration 1.5") << "duration"
                                      << "1.5"
                                      << "Broj";
        // The decimal comma is accepted for prices; payloadRules follows the same text to the
        // stored value 12.5.
        QTest::newRow("price 12,5") << "price"
                                    << "12,5"
                                    << "";
        QTest::newRow("price 99999") << "price"
                                     << "99999"
                                     << "";
        QTest::newRow("price 100000") << "price"
                                      << "100000" << QString::fromUtf8("Previše");
        QTest::newRow("price -1") << "price"
                                  << "-1" << QString::fromUtf8("Ne može minus");
        QTest::newRow("price abc") << "price"
                                   << "abc"
                                   << "Broj";
    }
    // The field column picks the check. A new row must use one of these four names: with another
    // one no check runs and the result stays empty, which equals the expected "" of an accepted
    // text.
    void fieldMessages() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        std::optional<QString> got;
        if (field == "category") got = categoryNameError(text, nullptr);
        if (field == "name") got = serviceNameError(text, nullptr);
        if (field == "duration") got = serviceDurationError(text, nullptr);
        if (field == "price") got = servicePriceError(text, nullptr);
        // An empty optional is turned into "" so that accepted rows can be written in the same
        // text column as the messages.
        QCOMPARE(got.value_or(QString()), message);
    }

    // The same checks take their texts from the localizations passed in; the nullptr of the table
    // above gives the local-language messages. The results are dereferenced directly, so the
    // inputs here must be ones that are refused.
    void englishMessages() {
        const l10n::AppLocalizationsEn en;
        QCOMPARE(*categoryNameError("", &en), QString("Enter a category name"));
        QCOMPARE(*serviceDurationError("x", &en), QString("Number"));
    }

    // Each row: the switches on before, the switch turned, the switches on after.
    void interlocks_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("turned");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("expect");
        // Exclusions work in both directions: this row turns segments on against dual, and the
        // next turns dual on against segments. The switch turned last wins.
        QTest::newRow("segmented on drops dual") << "dual"
                                                 << "segmented" << true << "segmented";
        // One turn can drop two switches at once, as dual excludes both manual-only and segments.
        QTest::newRow("dual on drops manual and segments") << "segmented manual"
                                                           << "dual" << true << "dual";
        QTest::newRow("manual on drops dual") << "dual"
                                              << "manual" << true << "manual";
        QTest::newRow("consultation on drops request") << "request"
                                                       << "consultation" << true << "consultation";
        QTest::newRow("request on drops consultation") << "consultation"
                                                       << "request" << true << "request";
        // Consultation stays on, which shows that turning segments off changes no unrelated
        // switch.
        QTest::newRow("segmented off empties the segments") << "segmented consultation"
                                                            << "segmented" << false << "consultation";
        QTest::newRow("dual off touches nothing") << "dual consultation"
                                                  << "dual" << false << "consultation";
    }
    // Builds a state from the words in "before", turns one switch and lists the switches that are
    // on afterwards. That list is made in the fixed order segmented, dual, manual, consultation,
    // request, so an expected text with several words must follow it.
    void interlocks() {
        QFETCH(QString, before);
        QFETCH(QString, turned);
        QFETCH(bool, on);
        QFETCH(QString, expect);
        const QStringList was = before.split(' ');
        ServiceFormState s;
        s.segmented = was.contains("segmented");
        s.dualEmployee = was.contains("dual");
        s.manualOnly = was.contains("manual");
        s.consultationRequired = was.contains("consultation");
        s.onDemand = was.contains("request");
        // A segment is present in every row, even where segments are off, so that its loss or
        // survival can be seen at the end.
        s.segments = {seg("a", 0)};
        const QHash<QString, ServiceToggle> toggles{{"segmented", ServiceToggle::Segmented},
                                                    {"dual", ServiceToggle::DualEmployee},
                                                    {"manual", ServiceToggle::ManualOnly},
                                                    {"consultation", ServiceToggle::Consultation},
                                                    {"request", ServiceToggle::OnDemand}};
        // withToggle returns a new state and the result is read from that. A word missing from the
        // hash would give the enum's zero value, not an error, so new rows need a word listed
        // above.
        const ServiceFormState after = withToggle(s, toggles.value(turned), on);
        QStringList onNow;
        if (after.segmented) onNow << "segmented";
        if (after.dualEmployee) onNow << "dual";
        if (after.manualOnly) onNow << "manual";
        if (after.consultationRequired) onNow << "consultation";
        if (after.onDemand) onNow << "request";
        QCOMPARE(onNow.join(' '), expect);
        // The segment list is emptied in two cases: segments turned off, or dual turned on. In the
        // "manual on drops dual" row, for example, segment "a" is still there.
        const bool dropped = (turned == "segmented" && !on) || (turned == "dual" && on);
        QCOMPARE(after.segments.isEmpty(), dropped);
    }

    // Turning off the questionnaire or the equipment throws its list away, while turning off the
    // details keeps the template fields. Each call works on the state returned by the one before.
    void offSwitchesAndTheirLists() {
        ServiceFormState s;
        s.questionnaire = true;
        s.questions = {question("Q", {"A"})};
        s.equipment = true;
        s.equipmentIds = {"lampa"};
        s.details = true;
        s.resourceFields = {ServiceResourceField{}};
        s = withToggle(s, ServiceToggle::Questionnaire, false);
        s = withToggle(s, ServiceToggle::Equipment, false);
        s = withToggle(s, ServiceToggle::Details, false);
        QVERIFY(s.questions.isEmpty());
        QVERIFY(s.equipmentIds.isEmpty());
        QCOMPARE(s.resourceFields.size(), 1);  // the template waits for the switch to come back
    }

    // Follows one form state through servicePayloadFrom with closed gates, then with open ones,
    // and ends with an empty form. The form, the gates and the stored values are given different
    // settings so that the result shows which of them decided.
    void payloadRules() {
        ServiceFormState s;
        s.name = "  Pramenovi ";
        s.description = " Opis ";
        s.price = " 12,5 ";
        s.categoryId = "kosa";
        s.details = false;
        s.resourceFields = {ServiceResourceField{"f1", "Boja", "text", std::nullopt, 0, {}}};
        s.equipment = false;
        // The id is left in the list although the equipment switch is off; the payload must come
        // out without it.
        s.equipmentIds = {"lampa"};
        s.consultationRequired = true;
        s.healthCardRequired = true;
        s.manualOnly = false;
        s.segments = {seg("a", 0)};
        ServiceFormPayload stored;
        // The stored flag is true and the form's is false, so a true result below can have come
        // just from the stored service.
        stored.manualOnly = true;
        // Every gate closed: closed switches save false, the manual-only flag keeps the stored one.
        ServiceFormPayload p = servicePayloadFrom(s, ServiceFormGates{}, stored);
        QCOMPARE(p.name, QString("Pramenovi"));
        QCOMPARE(p.description, QString("Opis"));
        // A blank duration gives no value and raises the clear flag. The price has a value, 12.5
        // from " 12,5 ", so its clear flag stays down.
        QVERIFY(!p.durationMin && p.clearDuration);
        QCOMPARE(*p.price, 12.5);
        QVERIFY(!p.clearPrice);
        QVERIFY(!p.consultationRequired && !p.healthCardRequired);
        QVERIFY(p.manualOnly);
        QVERIFY(p.equipmentIds.isEmpty());
        // The details switch is off, yet the template field is still handed over, in line with
        // withToggle keeping the fields.
        QCOMPARE(p.resourceFields.size(), 1);
        QVERIFY(p.segments.isEmpty());  // segmentation off
        QCOMPARE(p.categoryId, std::optional<QString>("kosa"));
        // Open gates: the switches as set; without a stored service manual-only starts false.
        p = servicePayloadFrom(s, ServiceFormGates::allOpen(), std::nullopt);
        QVERIFY(p.consultationRequired && p.healthCardRequired && !p.manualOnly);
        // With nothing entered, nothing stored and the gates closed, manual-only has no stored
        // flag to keep and comes out false.
        p = servicePayloadFrom(ServiceFormState{}, ServiceFormGates{}, std::nullopt);
        QVERIFY(p.clearDuration && p.clearPrice && !p.durationMin && !p.price && !p.manualOnly);
    }

    void segmentsComeBackNumbered() {
        // Stored at 5, 2 and none: opened as none, 2, 5 and returned at 0, 1, 2.
        const QList<ServiceSegment> opened =
            initialSegmentsDialogState({seg("a", 5), seg("b", 2), seg("c", std::nullopt)});
        QCOMPARE(ids(reindexSegments(opened)), QStringList({"c@0", "b@1", "a@2"}));
        const QList<ServiceSegment> three = {seg("1", 0), seg("2", 1), seg("3", 2)};
        // A target equal to the list size is accepted and means the end: moving place 0 to 3 in a
        // list of three puts "1" last, and the positions are numbered again from 0.
        QCOMPARE(ids(movedSegments(three, 0, 3)), QStringList({"2@0", "3@1", "1@2"}));
        QCOMPARE(ids(movedSegments(three, 2, 0)), QStringList({"3@0", "1@1", "2@2"}));
        const QString first = newSegmentId(QString::fromUtf8("Pranje košе"));
        // Letters outside plain ASCII are not turned into their plain forms here, so the readable
        // part stops after "ko". slugifyNameToId behaves differently and makes an "s" of "Š".
        QVERIFY2(first.startsWith("pranje-ko-"), qPrintable(first));
        // Part of the id does not come from the name, so two segments with the same name can be
        // told apart.
        QVERIFY(newSegmentId("Pranje kose") != newSegmentId("Pranje kose"));
        QCOMPARE(segmentNameError(" ").value_or(""), QString("Unesi naziv segmenta"));
        // Unlike a service's duration, a segment's must be given, and all five bad kinds (blank,
        // zero, text, negative, fraction) share one message.
        for (const char *bad : {"", "0", "abc", "-3", "1.5"})
            QCOMPARE(segmentDurationError(bad).value_or(""), QString("Unesi trajanje > 0"));
        // 2000 lies above the 1440 minutes allowed for a service's duration, so that limit does
        // not hold for a segment. Blanks around the number are ignored.
        QVERIFY(!segmentDurationError(" 2000 "));
    }

    // answersOfFirst is the number of answers left in the first question, or -1 when there is no
    // question to look at. Rows that expect an error never reach that check.
    void questionnaireCleaning_data() {
        QTest::addColumn<QList<ServiceQuestion>>("questions");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("answersOfFirst");
        QTest::newRow("blank answers go") << QList<ServiceQuestion>{question(" Boja? ", {" Crna ", "  "})} << "" << 1;
        // Questions are numbered from 1 in the messages: the first is fine and the second loses
        // its one blank answer, so the text names question 2.
        QTest::newRow("no answer left") << QList<ServiceQuestion>{question("Prvo", {"Da"}), question("Drugo", {"   "})}
                                        << "Pitanje 2 mora imati barem jedan odgovor." << 0;
        QTest::newRow("no text") << QList<ServiceQuestion>{question("  ", {"Da"})}
                                 << "Pitanje 1 mora imati upisan tekst." << 0;
        // The rule of at least one answer holds for choice questions; one answered by text passes
        // with none.
        QTest::newRow("text question needs no answers")
            << QList<ServiceQuestion>{question("Lijekovi?", {}, ServiceQuestion::kText)} << "" << 0;
        QTest::newRow("none") << QList<ServiceQuestion>{} << "" << -1;
    }
    void questionnaireCleaning() {
        QFETCH(QList<ServiceQuestion>, questions);
        QFETCH(QString, error);
        QFETCH(int, answersOfFirst);
        const QuestionnaireCleaning c = cleanQuestionnaire(questions);
        QCOMPARE(c.error.value_or(QString()), error);
        if (!error.isEmpty()) return;
        // Cleaning removes blank answers but no questions: a question that cannot be kept is
        // reported as an error instead.
        QCOMPARE(c.questions.size(), questions.size());
        if (answersOfFirst < 0) return;
        QCOMPARE(c.questions[0].answers.size(), answersOfFirst);
        QCOMPARE(c.questions[0].text, questions[0].text.trimmed());
        if (answersOfFirst) QCOMPARE(c.questions[0].answers[0].text, QString("Crna"));
    }

    // The flag picks the starting answers. False gives one blank answer to fill in; true, for the
    // health card, gives two, and the first, "DA", asks for details.
    void newQuestionsStartWithTheirAnswers() {
        const QList<ServiceQuestionAnswer> service = defaultHealthCardAnswers(false);
        QCOMPARE(service.size(), 1);
        QVERIFY(service[0].id.startsWith("a_") && service[0].text.isEmpty());
        const QList<ServiceQuestionAnswer> card = defaultHealthCardAnswers(true);
        QCOMPARE(card.size(), 2);
        QCOMPARE(card[0].text, QString("DA"));
        QVERIFY(card[0].requiresDetails);
        const ServiceQuestion q = newQuestion(card);
        QVERIFY(q.id.startsWith("q_") && q.inputType == ServiceQuestion::kChoice && q.questionVisible &&
                !q.allowMultiple);
    }

    void templateAndCatalogOrder() {
        ServiceResourceField a{"a", "Boja", "text", std::nullopt, 0, {}};
        ServiceResourceField blank{"b", "  ", "text", std::nullopt, 1, {}};
        ServiceResourceField c{"c", "Oksidant", "text", std::nullopt, 2, {}};
        ServiceResourceField emptyList{"d", "Nijansa", "select", std::nullopt, 3, {}};
        // Two of the four go: "b" because its label is blank, and "d" because a select field
        // without options offers nothing to pick.
        const QList<ServiceResourceField> kept = normalizedFields({a, blank, c, emptyList});
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].position, std::optional<int>(0));
        // The gap left by the dropped field stays, so "c" keeps position 2. reindexSegments, by
        // contrast, numbers the segments again without gaps.
        QCOMPARE(kept[1].position, std::optional<int>(2));
        // Library fields at 2, none and 1, and two at 1 by their lower-cased labels.
        ServiceResourceField p2{"p2", "Z", "text", std::nullopt, 2, {}};
        ServiceResourceField none{"n", "A", "text", std::nullopt, std::nullopt, {}};
        ServiceResourceField p1b{"p1b", "beta", "text", std::nullopt, 1, {}};
        ServiceResourceField p1a{"p1a", "Alfa", "text", std::nullopt, 1, {}};
        QStringList order;
        // The input is deliberately out of order. The field without a position comes last, the
        // opposite of the segments above, where a missing position comes first.
        for (const auto &f : inCatalogOrder(QList<ServiceResourceField>{p2, none, p1b, p1a})) order << f.id;
        QCOMPARE(order, QStringList({"p1a", "p1b", "p2", "n"}));
        // The same library field twice: two template fields with their own ids.
        const ServiceResourceField t1 = templateFieldFromInventory(c, 0), t2 = templateFieldFromInventory(c, 1);
        // The template field gets an id of its own and remembers the library field in
        // sourceInventoryId, so one library field can be used twice without a clash.
        QVERIFY(t1.id != t2.id && t1.id.startsWith("tpl_"));
        QCOMPARE(t1.sourceInventoryId, std::optional<QString>("c"));
        QCOMPARE(t2.position, std::optional<int>(1));
        const ServiceResourceField custom = customTextField("  Napomena ", 3);
        QCOMPARE(custom.label, QString("Napomena"));
        // A field typed in by hand has no library source, which tells it apart from one made by
        // templateFieldFromInventory.
        QVERIFY(!custom.sourceInventoryId && custom.type == "text");
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the .moc file has to be included after
// it; without that the class has no meta-object and its slots cannot be found by name.
ZD_REGISTER_TEST(TestServiceFormRules)
#include "tst_service_form_rules.moc"
