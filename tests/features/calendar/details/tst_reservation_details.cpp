/*
 * Checks how a reservation's stored services are read for display, and how the dialog for editing
 * their inventory fields behaves. The first half feeds raw maps to the parser row by row and
 * compares the parsed values, their kinds and the text shown for a field. The second half opens
 * the real dialog over a shared window, drives it with mouse and keyboard, and then awaits the
 * task that `showReservationResourcesEditor` returned. That task yields the edited entries after a
 * save and no value after a dismissal. The helpers find cards and rows by properties and object
 * names, so they depend on the names the dialog gives its widgets.
 */
#include "features/calendar/details/reservation_resources_editor.h"
#include "features/calendar/details/reservation_service_details.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using calendar::ReservationServiceAnswerDetail;
using calendar::ReservationServiceDetail;
using calendar::ReservationServiceResourceFieldDetail;
using calendar::detail::DragHandle;
using calendar::detail::EntryCard;
using calendar::detail::ReservationResourcesEditorDialog;
using settings::ReservationInventoryEntry;
using settings::ReservationInventoryFieldValue;

// Lets a list of details travel through a QVariant, which QTest's data columns need. The macro
// specializes a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<calendar::ReservationServiceDetail>)

namespace {

using Details = QList<ReservationServiceDetail>;
using Entries = QList<ReservationInventoryEntry>;
using Result = std::optional<Entries>;

// A field that is present but null, which the parser may treat differently from a key that is
// missing.
QVariant null() { return docs::nullValue(); }
// The helpers fix the number's kind in the QVariant. The tests tell an integer 12 from a real
// 12.0, and a bare literal would become an `int`, not a `qint64`.
QVariant integer(qint64 n) { return QVariant::fromValue(n); }
QVariant real(double d) { return QVariant::fromValue(d); }

// An expected service with only its name set. Whatever a row does not fill in is thereby expected
// to keep its default.
ReservationServiceDetail bare(const QString &name) {
    ReservationServiceDetail d;
    d.name = name;
    return d;
}

ReservationInventoryFieldValue field(const QString &id, const QString &label, const QString &type,
                                     std::optional<int> position, const QString &text = {}) {
    ReservationInventoryFieldValue f;
    f.id = id;
    f.label = label;
    f.type = type;
    f.position = position;
    f.textValue = text;
    return f;
}

// A coloring with three fields stored out of order (positions 2, none, 0) and a wash whose
// fields are stored in the order 5, 1.
Entries fixtureEntries() {
    // Position 0 although it is stored last, so the shown order differs from the stored one.
    auto shade = field("f0", "Boja", "select", 0);
    // Two options share the id "o2", to show which label is kept when the second one is chosen.
    shade.options = {{"o1", "Crna"}, {"o2", "Smeđa"}, {"o2", "Smeđa (duplikat)"}};
    shade.selectedOptionId = "o9";  // an option the template no longer has
    shade.selectedOptionLabel = "Stara boja";
    shade.sourceInventoryId = "boja";
    return {
        {"farbanje",
         "Farbanje",
         {field("f2", "Oksidans", "text", 2, "6%"), field("fN", "Nijansa", "subcategory", std::nullopt), shade}},
        {"pranje", "Pranje", {field("p5", "Šampon", "text", 5, "Bio"), field("p1", "Regenerator", "text", 1)}},
    };
}

// The most recently opened overlay, or null when none is open.
platform::ModalOverlay *openOverlay() {
    const auto open = platform::ModalOverlay::openOverlays();
    return open.isEmpty() ? nullptr : open.last();
}

ReservationResourcesEditorDialog *openDialog() {
    auto *overlay = openOverlay();
    return overlay ? overlay->findChild<ReservationResourcesEditorDialog *>() : nullptr;
}

QPushButton *action(QWidget *dialog, const char *key) {
    return dialog->findChild<QPushButton *>(QStringLiteral("dialogAction_") + QLatin1String(key));
}

// Cards are matched by their `entryIndex` property, which follows the index of the entry, and not
// by the order in which the child search returns them.
EntryCard *card(QWidget *dialog, int index) {
    const auto cards = dialog->findChildren<EntryCard *>();
    for (EntryCard *c : cards)
        if (c->property("entryIndex").toInt() == index) return c;
    return nullptr;
}

// The rows of a card, top to bottom, by what identifies them.
QStringList rowKeys(EntryCard *c) {
    // Rows are recognised by a property, and hidden ones are left out. The child search does not
    // follow the screen, so the rows are sorted by their height in the card. Each name has the
    // form service, field, shown index, as in "farbanje_f2_1".
    QList<QWidget *> rows;
    for (QWidget *w : c->findChildren<QWidget *>())
        if (w->property("fieldRow").toBool() && w->isVisible()) rows.append(w);
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList keys;
    for (QWidget *r : rows) keys.append(r->objectName());
    return keys;
}

QWidget *row(EntryCard *c, const QString &key) { return c->findChild<QWidget *>(key); }

QStringList ids(const ReservationInventoryEntry &e) {
    QStringList out;
    // Writes id and position together, so one comparison covers both order and numbering: "f2@2"
    // is field f2 at position 2, and "fN@-" has no position.
    for (const auto &f : e.fields) out.append(f.id + "@" + (f.position ? QString::number(*f.position) : "-"));
    return out;
}

void settle() {
    // One pass can post new events, such as a relayout after a row was removed, so a few passes
    // are made before the test looks at the widgets.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Presses the row's handle, moves over `target` at height `y` and lets go there.
void dragRow(QWidget *from, QWidget *target, int y) {
    auto *handle = from->findChild<DragHandle *>("dragHandle");
    // Failing here returns only from this helper; the test itself goes on after the call.
    QVERIFY(handle);
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // While a button is held, the pressed widget keeps receiving the mouse. The point over the
    // target is therefore expressed in the handle's coordinates, even where it lies outside the
    // handle.
    const QPoint over = handle->mapFromGlobal(target->mapToGlobal(QPoint(target->width() / 2, y)));
    // Built by hand so that it carries the left button as held. The first button argument is
    // `NoButton`, as a move is not caused by a button.
    QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(handle->mapToGlobal(over)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, over);
    settle();
}

// Awaits the dialog's task, which is moved from and so can be finished only once. On a timeout it
// gives back an entry called "timeout" instead of no value. A dialog that never ends therefore
// fails the tests that expect nothing.
Result finish(QCoro::Task<Result> &task) {
    if (!testsupport::waitFor([&] { return task.isReady(); })) return Result(Entries{{"timeout", "", {}}});
    return testsupport::await(std::move(task));
}

}  // namespace

class TstReservationDetails : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The theme is applied before the first widget is made, so that everything is built with
        // its colors and sizes.
        platform::applyTheme(
            platform::ThemeTokens::fromSeed(platform::ThemeTokens::defaultSeed(), platform::Brightness::Light));
        m_window = new QWidget;
        m_window->setObjectName("window");
        m_window->resize(1100, 760);
        m_window->show();
        // Clicks, drags and the visibility checks need a window that is really on screen. The
        // tests share this one as the owner of their dialogs.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase() { delete m_window; }

    // Also runs after a failed test. An overlay left open would be the one `openDialog` finds in
    // the next test, and a pinned clock would reach it too.
    void cleanup() {
        platform::Clock::setNowForTesting({});
        platform::ModalOverlay::dismissAll();
        settle();
    }

    // ---- the booked services of a reservation ----------------------------------------------

    void parsesServiceDetails_data() {
        QTest::addColumn<QVariantMap>("reservation");
        QTest::addColumn<Details>("expected");

        // None of the three services has a usable name: one is blank, one is missing and one is no
        // map. The older list is then used, trimmed and without its blank and null items, which
        // leaves two of four. The price of 5 is dropped with its nameless service.
        QTest::newRow("nameless services fall back to the older name list")
            << QVariantMap{{"services",
                            QVariantList{QVariantMap{{"name", "  "}, {"price", integer(5)}}, QVariantMap{}, "Šišanje"}},
                           {"serviceNames", QVariantList{" Šišanje ", "  ", null(), "Pranje"}}}
            << Details{bare("Šišanje"), bare("Pranje")};
        // A single usable name is enough to ignore the older list, even though that list is
        // longer.
        QTest::newRow("one named service: the name list is ignored")
            << QVariantMap{{"services", QVariantList{QVariantMap{{"name", " Feniranje "}}}},
                           {"serviceNames", QVariantList{"A", "B", "C"}}}
            << Details{bare("Feniranje")};
        // A text where a list is expected counts as no services, and the result is empty instead
        // of an error.
        QTest::newRow("neither list") << QVariantMap{{"services", "x"}} << Details{};

        auto withDuration = [](std::optional<int> d) {
            ReservationServiceDetail s = bare("S");
            s.durationMin = d;
            return Details{s};
        };
        // Merges the given keys into one service called "S", so that each row shows only what it
        // is about. The name is needed, as a nameless service would be skipped.
        auto svc = [](const QVariantMap &extra) {
            QVariantMap m{{"name", "S"}};
            for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
            return QVariantMap{{"services", QVariantList{m}}};
        };
        // A null does not settle the duration, so the next key is tried and gives 45.
        QTest::newRow("durationMin null, duration 45")
            << svc({{"durationMin", null()}, {"duration", integer(45)}}) << withDuration(45);
        QTest::newRow("duration as text") << svc({{"durationMin", " 45 "}}) << withDuration(45);
        // Cut, not rounded: 44.9 gives 44, where rounding would give 45.
        QTest::newRow("duration cut to its whole part") << svc({{"durationMin", real(44.9)}}) << withDuration(44);
        // Unlike the null above, an unusable text ends the search. The 30 under the next key is
        // left alone and the service has no duration.
        QTest::newRow("a text that is not whole: none, next key not tried")
            << svc({{"durationMin", "44.9"}, {"duration", integer(30)}}) << withDuration(std::nullopt);
        QTest::newRow("the oldest duration key") << svc({{"durationMinutes", integer(20)}}) << withDuration(20);

        auto withPrice = [](const QVariant &p) {
            ReservationServiceDetail s = bare("S");
            s.price = p;
            return Details{s};
        };
        QTest::newRow("price text with a point") << svc({{"price", " 12.50 "}}) << withPrice(real(12.5));
        // The comma is not taken as a decimal sign, so the result is no price at all, not 12 and
        // not 12.5.
        QTest::newRow("price text with a comma: none") << svc({{"price", "12,50"}}) << withPrice(QVariant());
        // The kind is carried through, as the shown text depends on it: elsewhere a whole 3 is
        // shown as "3" and a real 3.0 as "3.0".
        QTest::newRow("integer price stays an integer") << svc({{"price", integer(12)}}) << withPrice(integer(12));
        QTest::newRow("price of another kind: none") << svc({{"price", true}}) << withPrice(QVariant());

        // Five entries go in and three come out. An entry is kept if its question or its answer
        // has text, so "Napomena?" stays with an empty answer and "Kratka" stays without a
        // question. The extra price given as the text "5" becomes an integer.
        ReservationServiceDetail answered = bare("S");
        answered.questionnaireAnswers = {{"", QVariant()}, {"Duga", integer(5)}, {"Kratka", real(2.5)}};
        QTest::newRow("answers: a question with no answer is kept, empty entries skipped")
            << svc({{"questionnaireAnswers",
                     QVariantList{QVariantMap{{"question", "Napomena?"}, {"answer", "  "}},
                                  QVariantMap{{"question", " "}, {"answer", ""}}, "x",
                                  QVariantMap{{"question", "Dužina"}, {"answer", " Duga "}, {"extraPrice", "5"}},
                                  QVariantMap{{"answer", "Kratka"}, {"extraPrice", real(2.5)}}}}})
            << Details{answered};

        // Five fields go in and four come out, as the one with a blank label is dropped although
        // it has a value.
        ReservationServiceDetail fielded = bare("S");
        ReservationServiceResourceFieldDetail select;
        select.label = "Boja";
        select.type = "select";
        select.selectedOptionLabel = "Crna";
        ReservationServiceResourceFieldDetail padded;
        padded.label = "Oksidans";
        // Types are put in lower case but not trimmed: "Select" becomes "select", while " select"
        // keeps its blank and is no select. The text value keeps its blanks too, unlike labels and
        // option labels.
        padded.type = " select";
        padded.textValue = " 6% ";
        ReservationServiceResourceFieldDetail number;
        number.label = "Količina";
        number.type = "number";
        number.numberValue = real(2.5);
        ReservationServiceResourceFieldDetail plain;
        // The null type and null text must come out just like the defaults of a field that never
        // had them.
        plain.label = "Napomena";
        fielded.resourceFields = {select, padded, number, plain};
        QTest::newRow("resource fields")
            << svc({{"resourceFields",
                     QVariantList{
                         QVariantMap{{"label", " Boja "}, {"type", "Select"}, {"selectedOptionLabel", " Crna "}},
                         QVariantMap{{"label", "Oksidans"},
                                     {"type", " select"},
                                     {"textValue", " 6% "},
                                     {"selectedOptionLabel", "  "}},
                         QVariantMap{{"label", "  "}, {"textValue", "bez naziva"}},
                         QVariantMap{{"label", "Količina"}, {"type", "NUMBER"}, {"numberValue", " 2.5 "}},
                         QVariantMap{{"label", "Napomena"}, {"type", null()}, {"textValue", null()}}}}})
            << Details{fielded};
    }
    void parsesServiceDetails() {
        QFETCH(QVariantMap, reservation);
        QFETCH(Details, expected);
        const Details actual = calendar::parseReservationServiceDetails(reservation);
        // A failed comparison returns at once, so after the sizes are found equal the loops can
        // index both lists.
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i) {
            const auto &a = actual.at(i);
            const auto &e = expected.at(i);
            QCOMPARE(a.name, e.name);
            QCOMPARE(a.durationMin, e.durationMin);
            // Kinds matter: a price of 12 is not 12.0.
            QCOMPARE(a.price.typeId(), e.price.typeId());
            QCOMPARE(a.price, e.price);
            QCOMPARE(a.questionnaireAnswers.size(), e.questionnaireAnswers.size());
            for (int j = 0; j < a.questionnaireAnswers.size(); ++j) {
                // Answers are compared by position, so their order is part of what is expected.
                QCOMPARE(a.questionnaireAnswers.at(j).answer, e.questionnaireAnswers.at(j).answer);
                QCOMPARE(a.questionnaireAnswers.at(j).extraPrice.typeId(),
                         e.questionnaireAnswers.at(j).extraPrice.typeId());
                QCOMPARE(a.questionnaireAnswers.at(j).extraPrice, e.questionnaireAnswers.at(j).extraPrice);
            }
            QCOMPARE(a.resourceFields, e.resourceFields);
            // A kept question with an empty answer still counts: what matters is that the list is
            // not empty.
            QCOMPARE(a.hasQuestionnaireAnswers(), !e.questionnaireAnswers.isEmpty());
        }
    }

    void fieldDisplayValue_data() {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("hasValue");
        // The type decides which value is shown. A select takes its option label, trimmed, and
        // ignores the text stored beside it.
        QTest::newRow("select with a label")
            << QVariantMap{{"type", "select"}, {"selectedOptionLabel", " Crna "}, {"textValue", "x"}} << "Crna" << true;
        // There is no fallback to the text value: without a label the select is empty and counts
        // as having no value.
        QTest::newRow("select without a label") << QVariantMap{{"type", "select"}, {"textValue", "x"}} << "" << false;
        QTest::newRow("number without a value") << QVariantMap{{"type", "number"}, {"textValue", "5"}} << "" << false;
        QTest::newRow("whole number") << QVariantMap{{"type", "number"}, {"numberValue", integer(3)}} << "3" << true;
        QTest::newRow("real number keeps its decimal part")
            << QVariantMap{{"type", "number"}, {"numberValue", real(3.0)}} << "3.0" << true;
        // A comma makes the number unreadable, just as it does for prices, so nothing is shown.
        QTest::newRow("number text with a comma")
            << QVariantMap{{"type", "number"}, {"numberValue", "3,5"}} << "" << false;
        // The blanks that parsing leaves in the text are removed only here, for display.
        QTest::newRow("text trimmed for showing") << QVariantMap{{"textValue", "  7/1 "}} << "7/1" << true;
        QTest::newRow("blank text") << QVariantMap{{"type", "subcategory"}, {"textValue", "   "}} << "" << false;
        // The blank in front keeps this type from being a select, so the text "a" is shown and the
        // option label "b" is not.
        QTest::newRow("a padded type is plain text")
            << QVariantMap{{"type", " select"}, {"textValue", "a"}, {"selectedOptionLabel", "b"}} << "a" << true;
    }
    void fieldDisplayValue() {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, shown);
        QFETCH(bool, hasValue);
        // The parser drops fields without a label, so each row gets one here. Otherwise the size
        // check below would fail before the value is looked at.
        entry.insert("label", "L");
        const QVariantMap reservation{
            {"services", QVariantList{QVariantMap{{"name", "S"}, {"resourceFields", QVariantList{entry}}}}}};
        const auto details = calendar::parseReservationServiceDetails(reservation);
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.first().resourceFields.size(), 1);
        QCOMPARE(details.first().resourceFields.first().displayValue(), shown);
        QCOMPARE(details.first().resourceFields.first().hasValue(), hasValue);
    }

    // ---- the resources editor ----------------------------------------------------------------

    void savingReturnsTheEditedCopies() {
        // Kept so that the end of the test can show that the editor worked on copies and left the
        // caller's entries as they were.
        const Entries given = fixtureEntries();
        // The task runs up to the point where it waits for the owner, so the dialog can already be
        // looked up on the next line.
        auto task = calendar::showReservationResourcesEditor(m_window, given);
        auto *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Inventory"));
        QCOMPARE(dialog->findChild<QWidget *>("entriesColumn")->width(), 860);

        EntryCard *coloring = card(dialog, 0);
        QVERIFY(coloring);
        // Shown by position, the field without one last.
        QCOMPARE(rowKeys(coloring), (QStringList{"farbanje_f0_0", "farbanje_f2_1", "farbanje_fN_2"}));
        QCOMPARE(rowKeys(card(dialog, 1)), (QStringList{"pranje_p1_0", "pranje_p5_1"}));

        // A stored choice that matches no option shows no selection.
        auto *combo = row(coloring, "farbanje_f0_0")->findChild<QComboBox *>("optionCombo");
        // The stored id "o9" is not among the options. The combo shows its placeholder, but the
        // stored choice is not cleared, as the saved result shows below.
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->placeholderText(), QStringLiteral("Odaberi vrijednost"));
        // Both items with the id "o2" are listed, as duplicates are not merged.
        QCOMPARE(combo->count(), 3);
        QCOMPARE(row(coloring, "farbanje_fN_2")->findChild<QLineEdit *>("valueInput")->placeholderText(),
                 QStringLiteral("Vrijednost podkategorije"));

        // Blanks typed are kept as typed.
        auto *shade = row(coloring, "farbanje_fN_2")->findChild<QLineEdit *>("valueInput");
        // Typing into one field is enough to mark the whole card as changed, which decides how its
        // fields are returned.
        QTest::keyClicks(shade, "  ");
        QTest::mouseClick(action(dialog, "save"), Qt::LeftButton);
        const Result result = finish(task);
        QVERIFY(result);
        QCOMPARE(result->size(), 2);

        const ReservationInventoryEntry &edited = result->at(0);
        QCOMPARE(edited.serviceId, QStringLiteral("farbanje"));
        // A changed card returns its fields in the shown order, numbered from 0. So f2 goes from
        // position 2 to 1, and fN, which had none, gets 2.
        QCOMPARE(ids(edited), (QStringList{"f0@0", "f2@1", "fN@2"}));
        QCOMPARE(edited.fields.at(2).textValue, QStringLiteral("  "));
        // Untouched values come back as they were.
        QCOMPARE(edited.fields.at(0).selectedOptionId, QStringLiteral("o9"));
        QCOMPARE(edited.fields.at(0).selectedOptionLabel, QStringLiteral("Stara boja"));
        QCOMPARE(edited.fields.at(0).sourceInventoryId, QStringLiteral("boja"));
        QCOMPARE(edited.fields.at(1).textValue, QStringLiteral("6%"));
        // A card the owner did not touch returns its fields in their stored order and positions.
        QCOMPARE(result->at(1), given.at(1));
        QCOMPARE(given, fixtureEntries());
    }

    void choosingAnOptionAndDeletingAField() {
        auto task = calendar::showReservationResourcesEditor(m_window, fixtureEntries());
        auto *dialog = openDialog();
        QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
        EntryCard *coloring = card(dialog, 0);
        auto *combo = row(coloring, "farbanje_f0_0")->findChild<QComboBox *>("optionCombo");
        // The second "o2" item stands for the same id: its label is the first option's with it.
        combo->setCurrentIndex(2);
        // Setting the index from code does not emit `activated`, which Qt keeps for a choice by
        // the user, so the signal is sent by hand.
        emit combo->activated(2);
        QTest::mouseClick(row(coloring, "farbanje_f2_1")->findChild<QToolButton *>("deleteFieldButton"),
                          Qt::LeftButton);
        settle();
        // After the middle row is deleted, the one below moves up and its name changes from
        // "farbanje_fN_2" to "farbanje_fN_1". A row has to be looked up again after such a change.
        QCOMPARE(rowKeys(coloring), (QStringList{"farbanje_f0_0", "farbanje_fN_1"}));
        QTest::mouseClick(action(dialog, "save"), Qt::LeftButton);
        const Result result = finish(task);
        QVERIFY(result);
        QCOMPARE(ids(result->at(0)), (QStringList{"f0@0", "fN@1"}));
        QCOMPARE(result->at(0).fields.at(0).selectedOptionId, QStringLiteral("o2"));
        // The second "o2" item reads "Smeđa (duplikat)", but the label is looked up by id and the
        // first match gives "Smeđa".
        QCOMPARE(result->at(0).fields.at(0).selectedOptionLabel, QStringLiteral("Smeđa"));
    }

    void dismissingReturnsNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Odustani") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("a click outside it") << "outside";
        QTest::newRow("window closed") << "close";
    }
    void dismissingReturnsNothing() {
        QFETCH(QString, how);
        auto task = calendar::showReservationResourcesEditor(m_window, fixtureEntries());
        auto *dialog = openDialog();
        QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
        EntryCard *coloring = card(dialog, 0);
        // A typed text and a deleted field come first, so that each way out is shown to discard
        // real changes and not just an untouched dialog.
        QTest::keyClicks(row(coloring, "farbanje_f2_1")->findChild<QLineEdit *>("valueInput"), "9%");
        QTest::mouseClick(row(coloring, "farbanje_fN_2")->findChild<QToolButton *>("deleteFieldButton"),
                          Qt::LeftButton);
        // Escape and the outside click go to the overlay, not to the dialog. The point (4, 4) lies
        // in the overlay's corner, away from the dialog.
        if (how == "cancel") QTest::mouseClick(action(dialog, "cancel"), Qt::LeftButton);
        else if (how == "escape") QTest::keyClick(openOverlay(), Qt::Key_Escape);
        else if (how == "outside") QTest::mouseClick(openOverlay(), Qt::LeftButton, {}, QPoint(4, 4));
        else openOverlay()->close();
        // No value is not the same as an empty list. The timeout entry of `finish` is a value too,
        // so a dialog that stayed open fails here.
        QVERIFY(!finish(task));
    }

    void closingTheWindowThatOpenedItReturnsNothing() {
        // A window of its own, as the shared one must outlive this test.
        auto *owner = new QWidget;
        owner->show();
        auto task = calendar::showReservationResourcesEditor(owner, fixtureEntries());
        QVERIFY(openDialog());
        delete owner;  // takes the dialog with it
        // The task is still waiting when its dialog is destroyed. It has to end without a value
        // instead of waiting forever for an answer.
        QVERIFY(!finish(task));
    }

    void draggingRowsByTheirHandle_data() {
        // `from` and `onto` count rows as shown, which is f0, f2, fN, and not as stored. `below`
        // says whether the drop is in the lower half of the target row.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("onto");
        QTest::addColumn<bool>("below");
        QTest::addColumn<QStringList>("order");
        // Taking f0 out leaves f2 and fN. Dropping it below fN gives f2, fN, f0, numbered 0 to 2.
        QTest::newRow("first after the last") << 0 << 2 << true << QStringList{"f2@0", "fN@1", "f0@2"};
        QTest::newRow("last before the first") << 2 << 0 << false << QStringList{"fN@0", "f0@1", "f2@2"};
        // Dropped where it was: nothing moved, so the card is untouched and keeps its stored form.
        QTest::newRow("first into the upper half of the second")
            << 0 << 1 << false << QStringList{"f2@2", "fN@-", "f0@0"};
        // The same two rows as above, yet the lower half means after f2, so f0 and f2 change
        // places and fN only gets its number.
        QTest::newRow("first into the lower half of the second")
            << 0 << 1 << true << QStringList{"f2@0", "f0@1", "fN@2"};
    }
    void draggingRowsByTheirHandle() {
        QFETCH(int, from);
        QFETCH(int, onto);
        QFETCH(bool, below);
        QFETCH(QStringList, order);
        auto task = calendar::showReservationResourcesEditor(m_window, fixtureEntries());
        auto *dialog = openDialog();
        QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
        EntryCard *coloring = card(dialog, 0);
        // Read before the drag, because a row's name ends in its index and changes once the order
        // does.
        const QStringList keys = rowKeys(coloring);
        QWidget *target = row(coloring, keys.at(onto));
        // Two pixels inside the bottom or top edge puts the drop clearly in the lower or upper
        // half of the target.
        dragRow(row(coloring, keys.at(from)), target, below ? target->height() - 2 : 2);
        // The rows follow the new order and are identified by their new index.
        QCOMPARE(rowKeys(coloring).size(), 3);
        for (int i = 0; i < 3; ++i) QVERIFY(rowKeys(coloring).at(i).endsWith(QStringLiteral("_%1").arg(i)));
        QTest::mouseClick(action(dialog, "save"), Qt::LeftButton);
        const Result result = finish(task);
        QVERIFY(result);
        QCOMPARE(ids(result->at(0)), order);
    }

    void addingAFieldOfTheOwnersOwn() {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(4133980800000LL);
        // The id of an added field is made from the clock, so the time is pinned before the field
        // is added to make that id predictable.
        platform::Clock::setNowForTesting([t] { return t; });
        auto task = calendar::showReservationResourcesEditor(m_window, fixtureEntries());
        auto *dialog = openDialog();
        QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
        EntryCard *wash = card(dialog, 1);
        auto *form = wash->findChild<QWidget *>("inlineForm");
        auto *name = wash->findChild<QLineEdit *>("customNameInput");
        auto *value = wash->findChild<QLineEdit *>("customValueInput");
        auto *add = wash->findChild<QPushButton *>("customAddButton");
        // The form exists from the start and is only hidden, so the pointers to its inputs stay
        // usable each time it is opened and closed.
        QVERIFY(!form->isVisible());

        // "Odustani" empties the form and closes it.
        QTest::mouseClick(wash->findChild<QPushButton *>("addTextFieldButton"), Qt::LeftButton);
        QVERIFY(form->isVisible());
        QTest::keyClicks(name, "Maska");
        QTest::mouseClick(wash->findChild<QPushButton *>("customCancelButton"), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(name->text().isEmpty());

        // A blank name adds nothing and leaves the form open.
        QTest::mouseClick(wash->findChild<QPushButton *>("addTextFieldButton"), Qt::LeftButton);
        QTest::keyClicks(name, "   ");
        QTest::keyClicks(value, "x");
        // The value "x" alone is not enough, since a name of blanks counts as none. Both inputs
        // keep their text, which is why they are cleared before the next try.
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(form->isVisible());
        QCOMPARE(rowKeys(wash).size(), 2);

        name->clear();
        QTest::keyClicks(name, "  Maska  ");
        value->clear();
        QTest::keyClicks(value, " 10 min ");
        QTest::mouseClick(add, Qt::LeftButton);
        settle();
        QVERIFY(!form->isVisible());
        QVERIFY(name->text().isEmpty() && value->text().isEmpty());
        // The pinned time in microseconds: 4133980800000 milliseconds times 1000, after the prefix
        // "manual_".
        const QString id = QStringLiteral("manual_4133980800000000");
        QCOMPARE(rowKeys(wash), (QStringList{"pranje_p1_0", "pranje_p5_1", "pranje_" + id + "_2"}));

        QTest::mouseClick(action(dialog, "save"), Qt::LeftButton);
        const Result result = finish(task);
        QVERIFY(result);
        const ReservationInventoryEntry &e = result->at(1);
        // Adding a field changes the card, so the others are renumbered in the shown order as
        // well: p1 goes from 1 to 0 and p5 from 5 to 1, and the new field follows at 2.
        QCOMPARE(ids(e), (QStringList{"p1@0", "p5@1", id + "@2"}));
        const ReservationInventoryFieldValue &added = e.fields.at(2);
        // Name and value are trimmed when added through the form, unlike text typed into an
        // existing field, which keeps its blanks.
        QCOMPARE(added.label, QStringLiteral("Maska"));
        QCOMPARE(added.type, QStringLiteral("text"));
        QCOMPARE(added.textValue, QStringLiteral("10 min"));
        // An added field is plain text with no link to an inventory item and no options, so these
        // parts have to stay unset.
        QVERIFY(!added.sourceInventoryId && !added.selectedOptionId && !added.selectedOptionLabel &&
                added.options.isEmpty());
        // The other card was not touched.
        QCOMPARE(result->at(0), fixtureEntries().at(0));
    }

    // Saves a picture of the dialog with an option chosen and the inline form open, to be looked
    // at by a person. Only the saving is checked, not the pixels.
    void picture() {
        auto task = calendar::showReservationResourcesEditor(m_window, fixtureEntries());
        auto *dialog = openDialog();
        QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
        EntryCard *coloring = card(dialog, 0);
        auto *combo = row(coloring, "farbanje_f0_0")->findChild<QComboBox *>("optionCombo");
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        EntryCard *wash = card(dialog, 1);
        QTest::mouseClick(wash->findChild<QPushButton *>("addTextFieldButton"), Qt::LeftButton);
        QTest::keyClicks(wash->findChild<QLineEdit *>("customNameInput"), "Maska");
        settle();
        const QString path = testsupport::outputDir() + "/reservation_resources_editor.png";
        // The overlay is grabbed, not just the dialog, so the picture shows the dialog in its
        // place.
        QVERIFY(openOverlay()->grab().save(path));
        platform::ModalOverlay::dismissAll();
        // Dismissing all overlays from code ends the task like any other dismissal, and finishing
        // it here leaves no task waiting.
        QVERIFY(!finish(task));
    }

private:
    // Made before the first test and deleted after the last one. It has no parent, so nothing else
    // deletes it.
    QWidget *m_window = nullptr;
};

ZD_REGISTER_TEST(TstReservationDetails)
#include "tst_reservation_details.moc"
