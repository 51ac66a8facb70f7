// What the catalog editors start with, and the question card and answer row: each edit hands
// over a new copy of the question or answer.

#include <QtWidgets/QLabel>
#include "features/settings/services/catalog_editor_state.h"
#include "features/settings/services/catalog_editor_views.h"
#include "l10n/app_localizations.h"
#include "platform/ui/controls.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace settings;
using namespace settings::detail;
using namespace testsupport;

namespace {

// The starting point for the card tests. It holds one answer and allowMultiple set to true, so a
// test that later finds no answers, or allowMultiple false, knows the card changed them.
ServiceQuestion choiceQuestion() {
    ServiceQuestion q;
    q.id = "q1";
    q.text = "Duga kosa?";
    ServiceQuestionAnswer a;
    a.id = "a1";
    a.text = "Da";
    q.answers = {a};
    q.allowMultiple = true;
    return q;
}

// Without a position argument the segment keeps nullopt, which the sorting test needs to tell
// apart from a stored 0.
ServiceSegment segment(const QString &id, bool active, std::optional<int> position = {}) {
    ServiceSegment s;
    s.id = id;
    s.name = "Segment " + id;
    s.durationMin = 10;
    s.isActive = active;
    s.position = position;
    return s;
}

// A card in a window, with what it handed over last.
struct CardHost {
    // Parent of the layout and, through it, of the card, so card is a plain pointer that dies with
    // the window and must not be deleted by hand.
    QWidget window;
    QuestionCard *card;
    // The copies in the order they came: last() is the question as it stands after the latest
    // edit, size() the number of edits handed over.
    QList<ServiceQuestion> handed;
    // Builds the card as the first question (index 0). The callback captures this, so the host has
    // to stay where it was built; the QWidget member already rules out copying it.
    CardHost(const ServiceQuestion &q, bool allowText, const QList<ServiceSegment> &segments = {}) {
        auto *layout = new QVBoxLayout(&window);
        card = new QuestionCard(
            0, q, segments, allowText, true, [this](const ServiceQuestion &next) { handed.append(next); }, [] {});
        layout->addWidget(card);
        window.resize(520, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Searches under this host's window only, so two hosts in one test don't find each other's
    // widgets. Look a widget up again after an edit that may have changed what the card shows.
    template <class T = QWidget>
    T *find(const QString &name) {
        return findWidget<T>(name, &window);
    }
};

}  // namespace

// The slots move from plain values to widgets: first the initial states and text conversions, then
// the question card inside a CardHost, last the shared sheet parts. They share no members, so a
// slot can be run alone or moved.
class TestCatalogEditors : public QObject {
    Q_OBJECT
private slots:
    void initialStates() {
        // A new equipment item: capacity "1", active, the colour it was given.
        const EquipmentItemDialogState eq = EquipmentItemDialogState::initial(std::nullopt, 0xFF00897B);
        // Capacity is held as the text of the input field, hence a string and not a number.
        QCOMPARE(eq.capacity, QString("1"));
        QVERIFY(eq.isActive);
        QCOMPARE(eq.colorInt, quint32(0xFF00897B));
        // A new library field: a list without options.
        const InventoryItemDialogState inv = InventoryItemDialogState::initial(std::nullopt);
        QCOMPARE(inv.type, QString("select"));
        QVERIFY(inv.options.isEmpty());
        // A new category: empty name and id, the given flag.
        const CategoryFormState cat = CategoryFormState::initial(std::nullopt, std::nullopt, true);
        QVERIFY(cat.name.isEmpty() && cat.id.isEmpty() && cat.isActive && !cat.busy);
        // Segments by position, none counting as 0, ties as given.
        const QList<ServiceSegment> sorted = initialSegmentsDialogState(
            {segment("c", true, 2), segment("a", true), segment("b", true, 0), segment("d", true, 1)});
        QStringList ids;
        for (const auto &s : sorted) ids << s.id;
        // Traced: c has 2, a has none and counts as 0, b has 0, d has 1. So a and b tie and keep
        // the order they were given in, then come d and c. An unstable sort could swap a and b.
        QCOMPARE(ids, QStringList({"a", "b", "d", "c"}));
        // The picker's state holds an id once: x, y, x leaves two entries.
        QCOMPARE(initialEquipmentPickerState({"x", "y", "x"}).size(), 2);
        const SegmentEditorState seg = SegmentEditorState::initial(std::nullopt);
        // Unlike the capacity of new equipment, a new segment's duration has no preset and starts
        // as empty text.
        QVERIFY(seg.duration.isEmpty());
        QCOMPARE(seg.kind, QString("active"));
    }

    // Duration and price are QVariant columns so that a row can leave them out: a default QVariant
    // is invalid, and the test turns it into nullopt.
    void serviceFormStartsFromThePayload_data() {
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QStringList>("equipment");
        QTest::addColumn<QString>("durationText");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<bool>("equipmentOn");
        // Prices that are whole show no decimals (25.0 becomes "25"), others show two (12.5
        // becomes "12.50" in the next row).
        QTest::newRow("no duration, whole price") << QVariant() << QVariant(25.0) << QStringList() << ""
                                                  << "25" << false;
        QTest::newRow("half price, equipment") << QVariant(45) << QVariant(12.5) << QStringList{"lampa"} << "45"
                                               << "12.50" << true;
        QTest::newRow("no price") << QVariant(30) << QVariant() << QStringList() << "30"
                                  << "" << false;
    }
    // Follows a stored service through the payload into the form's state, once for each data row,
    // then checks the state of a form opened with nothing.
    void serviceFormStartsFromThePayload() {
        QFETCH(QVariant, duration);
        QFETCH(QVariant, price);
        QFETCH(QStringList, equipment);
        QFETCH(QString, durationText);
        QFETCH(QString, priceText);
        QFETCH(bool, equipmentOn);
        ServiceItem service =
            ServiceItem::create("s", "S", QString("c1"), QString("C1"), "Opis",
                                duration.isValid() ? std::optional<int>(duration.toInt()) : std::nullopt, 0,
                                price.isValid() ? std::optional<double>(price.toDouble()) : std::nullopt);
        service.equipmentIds = equipment;
        // Set against the default: a fresh form has showPrice true, so false in the state below
        // can only have come through the payload.
        service.showPrice = false;
        const ServiceFormPayload payload = ServiceFormPayload::fromService(service, std::nullopt);
        // A duration or price that is merely absent, as in the first and last rows, doesn't raise
        // the clear flags.
        QVERIFY(!payload.clearDuration && !payload.clearPrice);
        const ServiceFormState s = ServiceFormState::initial(payload, QString("c2"));
        QCOMPARE(s.duration, durationText);
        QCOMPARE(s.price, priceText);
        QCOMPARE(s.equipment, equipmentOn);
        QCOMPARE(s.categoryId, std::optional<QString>("c2"));  // the sheet's category wins
        QVERIFY(!s.showPrice && s.showDuration && s.active);
        // With neither payload nor category the category stays nullopt, not an empty string.
        const ServiceFormState fresh = ServiceFormState::initial(std::nullopt, std::nullopt);
        QVERIFY(fresh.name.isEmpty() && fresh.active && fresh.showPrice && !fresh.questionnaire && !fresh.categoryId);
    }

    void answerValuesFromText() {
        // Spaces around the number are dropped and a comma is read as the decimal separator.
        QCOMPARE(extraPriceFromText(" 12,5 "), 12.5);
        // Text that isn't a number counts as 0 and raises no error; the same holds for minutes
        // below.
        QCOMPARE(extraPriceFromText("dvanaest"), 0.0);
        // Negative minutes are kept, not raised to 0.
        QCOMPARE(extraMinutesFromText("-10"), -10);
        QCOMPARE(extraMinutesFromText("x"), 0);
        // A price of 0 becomes empty text, so the field doesn't show "0".
        QCOMPARE(extraPriceText(0), QString());
        QCOMPARE(extraPriceText(25), QString("25"));
        QCOMPARE(extraPriceText(12.5), QString("12.50"));
        ServiceQuestionAnswer a;
        // Only the translation is filled, the plain prompt is empty. Turning details on puts in
        // the standard prompt and keeps the translation; turning them off clears both, so no
        // prompt is left on an answer that doesn't ask for details.
        a.detailsPromptLocalized = {{"en", "Details"}};
        const ServiceQuestionAnswer on = withRequiresDetails(a, true);
        QCOMPARE(on.detailsPrompt, QString("Unesite detalje"));
        QCOMPARE(on.detailsPromptLocalized.size(), 1);
        const ServiceQuestionAnswer off = withRequiresDetails(on, false);
        QVERIFY(off.detailsPrompt.isEmpty() && off.detailsPromptLocalized.isEmpty() && !off.requiresDetails);
    }

    // Switching to a text question and back leaves it without answers.
    void typeSwitchDropsTheAnswers() {
        CardHost host(choiceQuestion(), true);
        auto *type = host.find<QComboBox>("questionType");
        QVERIFY(type);
        type->setCurrentIndex(1);
        // setCurrentIndex() from code doesn't emit activated, which Qt keeps for a choice made by
        // the user, so the test emits it itself.
        emit type->activated(1);
        // Exactly one copy: changing the index and activating it must not hand the question over
        // twice.
        QCOMPARE(host.handed.size(), 1);
        QVERIFY(waitFor([&] { return host.find("textQuestionNote") != nullptr; }));
        QCOMPARE(host.handed.last().inputType, QString("text"));
        QVERIFY(host.handed.last().answers.isEmpty());
        QVERIFY(!host.handed.last().allowMultiple);
        // The same combo box is used again, so the card has to keep this widget when it swaps the
        // answers for the text note and back.
        type->setCurrentIndex(0);
        emit type->activated(0);
        QCOMPARE(host.handed.last().inputType, QString("choice"));
        QVERIFY(host.handed.last().answers.isEmpty());
        QVERIFY(waitFor([&] { return host.find("addAnswer") != nullptr; }));
    }

    // The two cards differ only in the allowText argument. The inner block closes the first window
    // before the second card is built.
    void quickYesNoOnlyWhereTextQuestionsAreAllowed() {
        {
            CardHost host(choiceQuestion(), false);
            QVERIFY(!host.find("quickYesNo"));
            QVERIFY(!host.find("questionType"));
            QVERIFY(!host.find("answerRequiresDetails"));
        }
        CardHost host(choiceQuestion(), true);
        QVERIFY(click(host.find("quickYesNo")));
        QVERIFY(waitFor([&] { return !host.handed.isEmpty(); }));
        const ServiceQuestion q = host.handed.last();
        // The quick choice replaces the answers and adds none to them: "a1" is gone, and
        // allowMultiple, true at the start, is off, as yes and no exclude each other.
        QCOMPARE(q.answers.size(), 2);
        QCOMPARE(q.answers[0].id, QString("yes"));
        QVERIFY(q.answers[0].requiresDetails);
        QCOMPARE(q.answers[0].detailsPrompt, QString("Unesite detalje"));
        QCOMPARE(q.answers[1].text, QString("NE"));
        QVERIFY(!q.allowMultiple);
        // Answer rows are named after the answer's id, so this also shows that the card redrew
        // itself from the new answers.
        QVERIFY(waitFor([&] { return host.find("answerRow:yes") != nullptr; }));
    }

    // Makes three edits in a row on one card. Every copy has to build on the one before it, or a
    // later edit would undo an earlier one.
    void answerRowEditsAndSegments() {
        CardHost host(choiceQuestion(), false, {segment("s1", true), segment("s2", false)});
        auto *segments = host.find<QComboBox>("answerTargetSegment");
        QVERIFY(segments);
        QCOMPARE(segments->count(), 2);  // "Bez segmenta" and the enabled one
        QCOMPARE(segments->itemText(0), QString("Bez segmenta"));
        segments->setCurrentIndex(1);
        emit segments->activated(1);
        QCOMPARE(host.handed.last().answers[0].targetSegmentId, std::optional<QString>("s1"));
        // Typed: only ASCII goes through the keyboard here.
        QVERIFY(typeText(host.find("answerExtraPrice"), "12,5"));
        QCOMPARE(host.handed.last().answers[0].extraPrice, 12.5);
        QVERIFY(typeText(host.find("answerText"), "Kratka"));
        QCOMPARE(host.handed.last().answers[0].text, QString("Kratka"));
        QCOMPARE(host.handed.last().answers[0].targetSegmentId, std::optional<QString>("s1"));  // earlier edits kept
        // No segments given: no choice.
        CardHost plain(choiceQuestion(), false);
        QVERIFY(!plain.find("answerTargetSegment"));
        QVERIFY(click(plain.find("addAnswer")));
        // Two answers: the "a1" it started with and the new one at the end. Only the prefix of the
        // new id is checked.
        QVERIFY(waitFor([&] { return !plain.handed.isEmpty() && plain.handed.last().answers.size() == 2; }));
        QVERIFY(plain.handed.last().answers[1].id.startsWith("a_"));
        savePicture(&host.window, "catalog_question_card_light");
    }

    void cardsSpeakEnglish() {
        // Declared before the window so that it outlives the card, which is given its address:
        // locals are destroyed in reverse order.
        const l10n::AppLocalizationsEn en;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QuestionCard(1, choiceQuestion(), {}, false, true, {}, {}, &en));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList texts;
        for (QLabel *l : window.findChildren<QLabel *>()) texts << l->text();
        // The card was given index 1, and the title counts from one.
        QVERIFY(texts.contains("Question 2"));
        QVERIFY(texts.contains("Additional price"));
        QVERIFY(texts.contains(QString::fromUtf8("Prikaži pitanje klijentu")));  // the same in every language
        QCOMPARE(findWidget<QPushButton>("addAnswer", &window)->text(), QString("Add answer"));
    }

    // Puts the header, the two field shells and the toggle card in one window. The header's close
    // button and the toggle are clicked; the field shells are only laid out for the picture.
    void sheetPieces() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        const SheetUi ui = SheetUi::fromTheme();
        QCOMPARE(ui.title.pixelSize(), 24);
        bool closed = false;
        layout->addWidget(
            new SheetHeader(ui, SheetKind::Service, "Nova usluga", "Podaci o usluzi", [&] { closed = true; }));
        layout->addWidget(new FieldShell(ui, SheetKind::Category, new QLineEdit("Naziv")));
        layout->addWidget(new StatFieldShell(ui, "schedule", new QLineEdit("30")));
        bool value = false;
        // Starts off, so one click has to report true. value starts false and can only turn true
        // through this callback.
        auto *toggle = new ToggleCard(ui, false, "Aktivna", "Vidljiva klijentima", [&](bool on) { value = on; });
        layout->addWidget(toggle);
        window.resize(480, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(click(findWidget("sheetClose", &window)));
        QVERIFY(closed);
        QVERIFY(click(toggle->toggle()));
        QVERIFY(value);
        savePicture(&window, "catalog_sheet_pieces_light");
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class; without
// it the meta-object would be undefined when linking.
ZD_REGISTER_TEST(TestCatalogEditors)
#include "tst_catalog_editors.moc"
