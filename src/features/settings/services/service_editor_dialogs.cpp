/*
 * Implements the modal editors of a service: its segments, questionnaire, details template and
 * equipment. A dialog widget edits its own working copy, and the matching show function wraps it
 * in a DialogFrame, waits for the overlay to close and returns the edited list, or nullopt when
 * the user did not save. Save first puts the result in a shared holder and then closes the overlay
 * with true; the awaiting coroutine reads the holder only after seeing that true. Dialogs whose
 * list changes redraw it by replacing a host widget, so changes started from inside that host are
 * deferred to the event loop. Code that resumes after an await or a timer checks a QPointer first,
 * because the dialog may be gone by then.
 */
#include "features/settings/services/service_editor_dialogs.h"

#include "features/settings/services/catalog_editor_state.h"
#include "features/settings/services/catalog_editor_views.h"
#include "features/settings/services/service_form_rules.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

using platform::boldLabel;
using platform::plainLabel;

namespace {

// A dialog's card is sized when it opens, so a message line keeps its room while empty rather
// than push the buttons out of sight when it appears.
QLabel *errorLabel(const QString &objectName) {
    QLabel *l = plainLabel(QString(), objectName);
    platform::setRole(l, QStringLiteral("error"));
    // One line of text is reserved, so a message that wraps onto a second line would still need
    // more height.
    l->setMinimumHeight(l->fontMetrics().lineSpacing());
    return l;
}

// A nullopt clears the previous message, so every validation pass must call this for valid inputs
// too.
void showError(QLabel *label, const std::optional<QString> &message) { label->setText(message.value_or(QString())); }

QToolButton *iconButton(const QString &icon, const QString &objectName) {
    auto *b = new QToolButton;
    b->setObjectName(objectName);
    b->setIcon(platform::materialIcon(icon));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QFrame *outlinedFrame(const QString &objectName) {
    auto *card = new QFrame;
    card->setObjectName(objectName);
    platform::setRole(card, QStringLiteral("outlinedCardPanel"));
    return card;
}

// Replaces what `host` shows inside `area` with a fresh widget.
QWidget *freshHost(QVBoxLayout *area, QWidget *&host) {
    if (host) {
        area->removeWidget(host);
        host->hide();
        host->deleteLater();
    }
    host = new QWidget;
    area->addWidget(host);
    return host;
}

// A dialog's card takes its height when it opens: the part that grows as entries are added
// scrolls inside a fixed height, so the action buttons stay where the card shows them.
QVBoxLayout *scrolledArea(QVBoxLayout *into, int height, const QString &objectName) {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    // Lets the body follow the viewport's width and grow with its content; without it the body
    // would not resize as entries are added.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(height);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 8, 0);
    auto *area = new QVBoxLayout;
    layout->addLayout(area);
    // The stretch sits after the returned area and takes the spare height, which keeps a short
    // list at the top.
    layout->addStretch(1);
    scroll->setWidget(body);
    into->addWidget(scroll);
    return area;
}

platform::ModalOptions dialogOptions(const QString &objectName, int width) {
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = objectName;
    // Callers pass the width of the content and the overlay is made 48 wider: 520 for the segments
    // gives 568, enough to hold the dialog's fixed width of 520.
    options.width = width + 48;
    return options;
}

QString tr2(const l10n::AppLocalizations *l10n, const QString &bs, const QString &en, const QString &sr = {}) {
    return detail::cardText(l10n, bs, en, sr);
}

}  // namespace

// ---- segments ----

ServiceSegmentsDialog::ServiceSegmentsDialog(const QList<ServiceSegment> &segments, QWidget *parent)
    : QFrame(parent), m_segments(initialSegmentsDialogState(segments)) {
    setObjectName(QStringLiteral("segmentsDialog"));
    setFixedWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        plainLabel(QStringLiteral("Dodaj redoslijed aktivnih i pasivnih segmenata. Ovo je samo definicija usluge; "
                                  "planiranje po radnicima dolazi u narednim koracima.")));
    m_listArea = scrolledArea(layout, 320, QStringLiteral("segmentsScroll"));
    // Must come after m_listArea is set, since rebuild places the new host in it.
    rebuild();
}

// Draws the whole list anew from m_segments. Every change goes through the member first and then
// calls this, so the rows hold no state of their own; an empty list shows a hint instead of the
// reorderable list.
void ServiceSegmentsDialog::rebuild() {
    QWidget *host = freshHost(m_listArea, m_listHost);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 8, 0, 8);
    if (m_segments.isEmpty()) {
        QLabel *none = plainLabel(QString::fromUtf8("Još nema segmenata."), QStringLiteral("segmentsEmpty"));
        none->setAlignment(Qt::AlignCenter);
        layout->addWidget(none);
        return;
    }
    auto *list = new platform::ReorderableList;
    list->setObjectName(QStringLiteral("segmentsList"));
    list->setSpacing(6);
    const QPointer<ServiceSegmentsDialog> self(this);
    for (const ServiceSegment &segment : m_segments) {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(4, 4, 4, 4);
        auto *texts = new QVBoxLayout;
        texts->addWidget(boldLabel(segment.name, QStringLiteral("segmentName:") + segment.id));
        // Any kind other than kActive is shown as passive, whereas the segment editor selects
        // active for any kind other than kPassive.
        const QString kind =
            segment.kind == ServiceSegment::kActive ? QStringLiteral("Aktivni") : QStringLiteral("Pasivni");
        texts->addWidget(
            plainLabel(kind + QString::fromUtf8(" · ") + QString::number(segment.durationMin) + QStringLiteral(" min"),
                       QStringLiteral("segmentSubtitle:") + segment.id));
        row->addLayout(texts, 1);
        QToolButton *edit = iconButton(QStringLiteral("edit"), QStringLiteral("editSegment:") + segment.id);
        QToolButton *remove = iconButton(QStringLiteral("delete"), QStringLiteral("removeSegment:") + segment.id);
        // The slot outlives this loop and m_segments may be replaced meanwhile, so it captures a
        // copy of the segment instead of the loop's reference.
        const ServiceSegment copy = segment;
        connect(edit, &QToolButton::clicked, this, [self, copy] {
            if (self) platform::startDetached(self->editSegment(copy), QStringLiteral("Edit segment"));
        });
        const QString id = segment.id;
        connect(remove, &QToolButton::clicked, this, [self, id] {
            if (self)
                QTimer::singleShot(0, self, [self, id] {
                    if (self) self->removeSegment(id);
                });
        });
        row->addWidget(edit);
        row->addWidget(remove);
        list->addItem(segment.id, content);
    }
    // Queued for the same reason: moveSegment replaces the list that is still emitting rowMoved,
    // so the signal has to return before the slot runs.
    connect(
        list, &platform::ReorderableList::rowMoved, this,
        [self](int from, int to) {
            if (self) self->moveSegment(from, to);
        },
        Qt::QueuedConnection);
    layout->addWidget(list);
}

// The places come straight from the list widget, whose rows were added in the order of m_segments,
// so they index that list. The rebuild also gives the rows fresh slots that match the new order.
void ServiceSegmentsDialog::moveSegment(int from, int to) {
    m_segments = movedSegments(m_segments, from, to);
    rebuild();
}

// Finds the segment by id because its place may have changed since the row was drawn. An unknown
// id removes nothing, and the list is merely reindexed and redrawn.
void ServiceSegmentsDialog::removeSegment(const QString &id) {
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].id == id) {
            m_segments.removeAt(i);
            break;
        }
    }
    // Closes the gap in the positions that the removal leaves.
    m_segments = reindexSegments(m_segments);
    rebuild();
}

// Opens the segment editor on top of this dialog and appends what it returns. Cancelling leaves
// the list untouched.
QCoro::Task<> ServiceSegmentsDialog::addSegment() {
    const QPointer<ServiceSegmentsDialog> self(this);
    QPointer<QWidget> context(this);
    // The present count is the start position of the new segment: with three segments in the list
    // it gets 3, the place after the last one when counting from zero.
    auto editing = showServiceSegmentEditor(context, std::nullopt, int(m_segments.size()));
    const std::optional<ServiceSegment> added = co_await std::move(editing);
    // `self` comes first in the test: if the dialog was destroyed during the wait, no member may
    // be touched.
    if (!self || !added) co_return;
    m_segments.append(*added);
    m_segments = reindexSegments(m_segments);
    rebuild();
}

// Takes the segment by value, so the coroutine still owns it after the wait, when the row that
// started it may be gone.
QCoro::Task<> ServiceSegmentsDialog::editSegment(ServiceSegment segment) {
    const QPointer<ServiceSegmentsDialog> self(this);
    QPointer<QWidget> context(this);
    const int start = segment.position.value_or(0);
    auto editing = showServiceSegmentEditor(context, segment, start);
    const std::optional<ServiceSegment> edited = co_await std::move(editing);
    if (!self || !edited) co_return;
    // The editor keeps the id of an existing segment, so the id finds the one to replace. If no
    // segment carries it any more, the edit is dropped.
    for (ServiceSegment &s : m_segments)
        if (s.id == segment.id) s = *edited;
    m_segments = reindexSegments(m_segments);
    rebuild();
}

// Returns the reindexed list on Save and nullopt otherwise. Saving with no segments gives a set,
// empty list, so a caller can tell "no segments" from "cancelled".
QCoro::Task<std::optional<QList<ServiceSegment>>> showServiceSegmentsEditor(QWidget *context,
                                                                            QList<ServiceSegment> segments) {
    auto *dialog = new ServiceSegmentsDialog(segments);
    auto *frame = new platform::DialogFrame(QStringLiteral("Segmenti usluge"), dialog);
    // Shared by the Save slot and this coroutine, so the list survives the dialog, which may
    // already be destroyed when the wait ends.
    auto result = std::make_shared<std::optional<QList<ServiceSegment>>>();
    const QPointer<ServiceSegmentsDialog> guard(dialog);
    frame->addAction(QStringLiteral("cancel"), QString::fromUtf8("Otkaži"), QVariant());
    // A plain button: it closes nothing, and the new segment lands in the dialog that stays open
    // underneath.
    QPushButton *add = frame->addButton(QStringLiteral("addSegment"), QStringLiteral("Dodaj segment"), [guard] {
        if (guard) platform::startDetached(guard->addSegment(), QStringLiteral("Add segment"));
    });
    add->setIcon(platform::materialIcon(QStringLiteral("add")));
    frame->addButton(
        QStringLiteral("save"), QString::fromUtf8("Sačuvaj"),
        [guard, result] {
            if (!guard) return;
            *result = reindexSegments(guard->segments());
            // The holder is filled before the overlay closes, because the code after the wait
            // reads it as soon as it sees true.
            platform::ModalOverlay::closeOverlayOf(guard, true);
        },
        platform::DialogFrame::Look::Filled);
    auto shown = platform::showDialogFrame(context, frame, dialogOptions(QStringLiteral("segmentsOverlay"), 520));
    const QVariant closed = co_await std::move(shown);
    // A close without a value, as by Cancel, converts to false and counts as not saved.
    if (!closed.toBool()) co_return std::nullopt;
    co_return std::optional<QList<ServiceSegment>>(*result);
}

ServiceSegmentEditorDialog::ServiceSegmentEditorDialog(std::optional<ServiceSegment> segment, int startPosition,
                                                       QWidget *parent)
    : QFrame(parent), m_segment(std::move(segment)), m_startPosition(startPosition) {
    setObjectName(QStringLiteral("segmentEditor"));
    setMinimumWidth(400);
    // Without a segment this yields the starting values of a new one, so the fields below are
    // filled the same way for adding and editing.
    const SegmentEditorState s = SegmentEditorState::initial(m_segment);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(QStringLiteral("Naziv segmenta")));
    m_name = new QLineEdit(s.name);
    m_name->setObjectName(QStringLiteral("segmentNameField"));
    m_name->setPlaceholderText(QStringLiteral("npr. Pranje kose"));
    layout->addWidget(m_name);
    m_nameError = errorLabel(QStringLiteral("segmentNameError"));
    layout->addWidget(m_nameError);
    layout->addWidget(plainLabel(QStringLiteral("Trajanje")));
    auto *durationRow = new QHBoxLayout;
    m_duration = new QLineEdit(s.duration);
    m_duration->setObjectName(QStringLiteral("segmentDurationField"));
    durationRow->addWidget(m_duration, 1);
    durationRow->addWidget(plainLabel(QStringLiteral("min")));
    layout->addLayout(durationRow);
    m_durationError = errorLabel(QStringLiteral("segmentDurationError"));
    layout->addWidget(m_durationError);
    layout->addWidget(plainLabel(QStringLiteral("Tip segmenta")));
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("segmentKind"));
    // The stored kind travels as item data, and result() reads that instead of the visible text.
    // The order of the two items matters: setCurrentIndex below relies on active being 0 and
    // passive 1.
    m_kind->addItem(QStringLiteral("Aktivni"), ServiceSegment::kActive);
    m_kind->addItem(QStringLiteral("Pasivni"), ServiceSegment::kPassive);
    m_kind->setCurrentIndex(s.kind == ServiceSegment::kPassive ? 1 : 0);
    layout->addWidget(m_kind);
    auto *activeRow = new QHBoxLayout;
    activeRow->addWidget(boldLabel(QStringLiteral("Segment aktivan")), 1);
    m_active = new platform::Switch;
    m_active->setObjectName(QStringLiteral("segmentActive"));
    m_active->setChecked(s.isActive);
    activeRow->addWidget(m_active);
    layout->addLayout(activeRow);
}

// Validates the inputs and builds the segment, or returns nullopt and leaves the messages beside
// the fields. Calling it changes the visible error lines, so it is meant for a save attempt, not
// for peeking at the state.
std::optional<ServiceSegment> ServiceSegmentEditorDialog::result() {
    // Both checks run before either one can stop the method, so a bad name and a bad duration are
    // reported together and a corrected field loses its old message.
    const std::optional<QString> nameProblem = segmentNameError(m_name->text());
    const std::optional<QString> durationProblem = segmentDurationError(m_duration->text());
    showError(m_nameError, nameProblem);
    showError(m_durationError, durationProblem);
    if (nameProblem || durationProblem) return std::nullopt;
    ServiceSegment s;
    s.name = m_name->text().trimmed();
    // Relies on segmentDurationError having accepted the text, since toInt gives 0 for a text that
    // is not a number.
    s.durationMin = m_duration->text().trimmed().toInt();
    // An existing segment keeps its id even when renamed, because editSegment finds it by that id;
    // only a new one gets an id made from the name.
    s.id = m_segment ? m_segment->id : newSegmentId(s.name);
    // The segment's own position wins; the start position serves a new segment or one stored
    // without a position.
    s.position = m_segment && m_segment->position ? *m_segment->position : m_startPosition;
    s.kind = m_kind->currentData().toString();
    s.isActive = m_active->isChecked();
    return s;
}

QCoro::Task<std::optional<ServiceSegment>> showServiceSegmentEditor(QWidget *context,
                                                                    std::optional<ServiceSegment> segment,
                                                                    int startPosition) {
    // Must be worked out before the segment is moved into the editor; it picks the title.
    const bool isNew = !segment;
    auto *editor = new ServiceSegmentEditorDialog(std::move(segment), startPosition);
    auto *frame =
        new platform::DialogFrame(isNew ? QStringLiteral("Novi segment") : QStringLiteral("Uredi segment"), editor);
    auto result = std::make_shared<std::optional<ServiceSegment>>();
    const QPointer<ServiceSegmentEditorDialog> guard(editor);
    frame->addAction(QStringLiteral("cancel"), QString::fromUtf8("Otkaži"), QVariant());
    frame->addButton(
        QStringLiteral("save"), QString::fromUtf8("Sačuvaj"),
        [guard, result] {
            if (!guard) return;
            *result = guard->result();
            // Closes only with a valid segment. Otherwise the editor stays open, showing the
            // messages that result() has just set.
            if (*result) platform::ModalOverlay::closeOverlayOf(guard, true);
        },
        platform::DialogFrame::Look::Filled);
    auto shown = platform::showDialogFrame(context, frame, dialogOptions(QStringLiteral("segmentEditorOverlay"), 420));
    const QVariant closed = co_await std::move(shown);
    if (!closed.toBool()) co_return std::nullopt;
    co_return std::optional<ServiceSegment>(*result);
}

// ---- questionnaire ----

ServiceQuestionnaireDialog::ServiceQuestionnaireDialog(const QList<ServiceQuestion> &questions,
                                                       QuestionnaireEditorOptions options,
                                                       std::shared_ptr<const l10n::AppLocalizations> l10n,
                                                       QWidget *parent)
    : QFrame(parent), m_questions(questions), m_options(std::move(options)), m_l10n(std::move(l10n)) {
    setObjectName(QStringLiteral("questionnaireDialog"));
    setFixedWidth(760);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("questionnaireScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(480);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 8, 0);
    // The cards get their own area above the add button, so rebuild can replace them without
    // touching the button; both scroll together within the fixed height.
    m_cardsArea = new QVBoxLayout;
    layout->addLayout(m_cardsArea);
    auto *add = new QPushButton(platform::materialIcon(QStringLiteral("add")),
                                tr2(m_l10n.get(), QStringLiteral("Dodaj pitanje"), QStringLiteral("Add question")));
    add->setObjectName(QStringLiteral("addQuestion"));
    platform::setButtonVariant(add, QStringLiteral("outlined"));
    const QPointer<ServiceQuestionnaireDialog> self(this);
    connect(add, &QPushButton::clicked, this, [self] {
        // Runs at once, without a timer: the button lies outside the host that rebuild discards,
        // so it survives its own click.
        if (self) self->addQuestion();
    });
    layout->addWidget(add);
    layout->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    rebuild();
}

void ServiceQuestionnaireDialog::addQuestion() {
    m_questions.append(newQuestion(defaultHealthCardAnswers(m_options.allowTextQuestions)));
    rebuild();
}

// Recreates a card for each question, with numbering taken from the current places. It is needed
// after an addition or removal, while edits inside a card only update m_questions through
// onChanged.
void ServiceQuestionnaireDialog::rebuild() {
    QWidget *host = freshHost(m_cardsArea, m_cardsHost);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const QPointer<ServiceQuestionnaireDialog> self(this);
    for (int i = 0; i < m_questions.size(); ++i) {
        const QString id = m_questions[i].id;
        // A card edits its question in place (the dialog is not rebuilt while typing); it is found
        // by id, since a removal shifts the places.
        auto onChanged = [self, id](const ServiceQuestion &next) {
            if (!self) return;
            // Looks for the id captured when the card was made, so `next` has to carry the same
            // id; with another one, the card's next change would find no question.
            for (ServiceQuestion &q : self->m_questions)
                if (q.id == id) q = next;
        };
        auto onRemove = [self, id] {
            if (!self) return;
            // Deferred because the rebuild discards the card that is making this call. By the time
            // the timer runs, places may have shifted, hence the search by id.
            QTimer::singleShot(0, self, [self, id] {
                if (!self) return;
                for (int k = 0; k < self->m_questions.size(); ++k) {
                    if (self->m_questions[k].id == id) {
                        self->m_questions.removeAt(k);
                        break;
                    }
                }
                self->rebuild();
            });
        };
        // The card gets a raw pointer to the localisations, so m_l10n has to hold them for as long
        // as cards use it.
        auto *card =
            new detail::QuestionCard(i, m_questions[i], m_options.availableSegments, m_options.allowTextQuestions,
                                     m_options.allowPriceAndDurationAdjustments, onChanged, onRemove, m_l10n.get());
        card->setProperty("questionId", id);
        layout->addWidget(card);
    }
}

// Checks the questions and returns the cleaned list. On a problem it shows the message in a
// snackbar and returns nullopt, leaving m_questions as typed so the user can go on editing.
std::optional<QList<ServiceQuestion>> ServiceQuestionnaireDialog::cleaned() {
    const QuestionnaireCleaning cleaning = cleanQuestionnaire(m_questions);
    if (cleaning.error) {
        platform::Snackbar::show(this, *cleaning.error);
        return std::nullopt;
    }
    return cleaning.questions;
}

QCoro::Task<std::optional<QList<ServiceQuestion>>> showServiceQuestionnaireEditor(
    QWidget *context, QList<ServiceQuestion> questions, QuestionnaireEditorOptions options,
    std::shared_ptr<const l10n::AppLocalizations> l10n) {
    // The dialog takes its own copies of the questions, so edits reach the caller only through the
    // returned list.
    auto *dialog = new ServiceQuestionnaireDialog(questions, options, l10n);
    auto *frame = new platform::DialogFrame(
        tr2(l10n.get(), QStringLiteral("Upitnik usluge"), QStringLiteral("Service questionnaire")), dialog);
    auto result = std::make_shared<std::optional<QList<ServiceQuestion>>>();
    const QPointer<ServiceQuestionnaireDialog> guard(dialog);
    frame->addAction(QStringLiteral("cancel"), tr2(l10n.get(), QString::fromUtf8("Otkaži"), QStringLiteral("Cancel")),
                     QVariant());
    frame->addButton(
        QStringLiteral("save"), tr2(l10n.get(), QString::fromUtf8("Sačuvaj"), QStringLiteral("Save")),
        [guard, result] {
            if (!guard) return;
            *result = guard->cleaned();
            // A rejected questionnaire keeps the dialog open; cleaned() has already told the user
            // why.
            if (*result) platform::ModalOverlay::closeOverlayOf(guard, true);
        },
        platform::DialogFrame::Look::Filled);
    auto shown = platform::showDialogFrame(context, frame, dialogOptions(QStringLiteral("questionnaireOverlay"), 760));
    const QVariant closed = co_await std::move(shown);
    if (!closed.toBool()) co_return std::nullopt;
    co_return std::optional<QList<ServiceQuestion>>(*result);
}

// ---- details template ----

ServiceTemplateBuilderDialog::ServiceTemplateBuilderDialog(const QList<ServiceResourceField> &fields,
                                                           const QList<ServiceResourceField> &inventoryItems,
                                                           QWidget *parent)
    : QFrame(parent), m_fields(fields), m_inventoryItems(inCatalogOrder(inventoryItems)) {
    setObjectName(QStringLiteral("templateBuilder"));
    setFixedWidth(760);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_listArea = scrolledArea(layout, 320, QStringLiteral("templateScroll"));
    auto *buttons = new QHBoxLayout;
    auto *fromInventory = new QPushButton(QStringLiteral("Dodaj iz inventara"));
    fromInventory->setObjectName(QStringLiteral("templateFromInventory"));
    // With no inventory items the chooser would open empty, so its button is disabled; free text
    // fields can still be added.
    fromInventory->setEnabled(!m_inventoryItems.isEmpty());
    platform::setButtonVariant(fromInventory, QStringLiteral("outlined"));
    auto *custom = new QPushButton(QStringLiteral("Dodaj tekst kategoriju"));
    custom->setObjectName(QStringLiteral("templateCustomText"));
    platform::setButtonVariant(custom, QStringLiteral("outlined"));
    const QPointer<ServiceTemplateBuilderDialog> self(this);
    connect(fromInventory, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->addFromInventory(), QStringLiteral("Add from inventory"));
    });
    connect(custom, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->addCustomText(), QStringLiteral("Add custom text"));
    });
    buttons->addWidget(fromInventory, 1);
    buttons->addWidget(custom, 1);
    layout->addLayout(buttons);
    rebuild();
}

// Draws a card for each template field. Object names and remove slots use the field's place rather
// than its id, so every change to m_fields has to be followed by a rebuild to keep them matched.
void ServiceTemplateBuilderDialog::rebuild() {
    QWidget *host = freshHost(m_listArea, m_listHost);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 8);
    if (m_fields.isEmpty()) {
        layout->addWidget(
            plainLabel(QString::fromUtf8("Dodaj kategorije iz inventara ili ubaci tekst polje direktno na uslugu. "
                                         "Redoslijed ovdje će biti isti kasnije na rezervaciji."),
                       QStringLiteral("templateEmpty")));
        return;
    }
    const QPointer<ServiceTemplateBuilderDialog> self(this);
    for (int i = 0; i < m_fields.size(); ++i) {
        const ServiceResourceField &f = m_fields[i];
        QFrame *card = outlinedFrame(QStringLiteral("templateField_%1").arg(i));
        auto *row = new QHBoxLayout(card);
        auto *texts = new QVBoxLayout;
        texts->addWidget(boldLabel(f.label));
        texts->addWidget(plainLabel(f.isSelect() ? QStringLiteral("Lista ") + QString::number(f.options.size()) +
                                                       QStringLiteral(" stavki")
                                                 : QStringLiteral("Tekst polje")));
        row->addLayout(texts, 1);
        QToolButton *remove = iconButton(QStringLiteral("delete"), QStringLiteral("removeTemplateField_%1").arg(i));
        connect(remove, &QToolButton::clicked, this, [self, i] {
            if (!self) return;
            QTimer::singleShot(0, self, [self, i] {
                // The place was captured when the card was drawn and the list may have shrunk
                // before the timer runs, so it is checked again before removeAt, which needs a
                // valid index.
                if (!self || i >= self->m_fields.size()) return;
                self->m_fields.removeAt(i);
                self->rebuild();
            });
        });
        row->addWidget(remove);
        layout->addWidget(card);
    }
}

// Shows the inventory as a column of buttons and appends a template field made from the chosen
// item. The overlay's closing value is the item's index in m_inventoryItems.
QCoro::Task<> ServiceTemplateBuilderDialog::addFromInventory() {
    const QPointer<ServiceTemplateBuilderDialog> self(this);
    auto *choices = new QWidget;
    auto *layout = new QVBoxLayout(choices);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_inventoryItems.size(); ++i) {
        const ServiceResourceField &f = m_inventoryItems[i];
        auto *option = new QPushButton(f.label + QLatin1Char('\n') +
                                       (f.isSelect() ? QStringLiteral("Lista") : QStringLiteral("Tekst")));
        option->setObjectName(QStringLiteral("inventoryChoice:") + f.id);
        platform::setButtonVariant(option, QStringLiteral("text"));
        connect(option, &QPushButton::clicked, option,
                [option, i] { platform::ModalOverlay::closeOverlayOf(option, i); });
        layout->addWidget(option);
    }
    auto *frame = new platform::DialogFrame(QStringLiteral("Izaberi iz inventara"), choices);
    QPointer<QWidget> context(this);
    auto shown =
        platform::showDialogFrame(context, frame, dialogOptions(QStringLiteral("inventoryChoiceOverlay"), 420));
    const QVariant chosen = co_await std::move(shown);
    // Tests validity, not truth: the first item closes with 0, which is a real choice although it
    // converts to false. An overlay closed without a value gives an invalid variant.
    if (!self || !chosen.isValid()) co_return;
    const int index = chosen.toInt();
    if (index < 0 || index >= m_inventoryItems.size()) co_return;
    // The new field goes last: its position is the count before appending, so the third field gets
    // 2.
    m_fields.append(templateFieldFromInventory(m_inventoryItems[index], int(m_fields.size())));
    rebuild();
}

// Asks for a name and appends a free text field with it. The typed text itself is the overlay's
// closing value, so no shared holder is needed here.
QCoro::Task<> ServiceTemplateBuilderDialog::addCustomText() {
    const QPointer<ServiceTemplateBuilderDialog> self(this);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(QStringLiteral("Naziv polja")));
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("customFieldName"));
    field->setPlaceholderText(QStringLiteral("npr. Postotak ili Napomena farbanja"));
    layout->addWidget(field);
    auto *frame = new platform::DialogFrame(QStringLiteral("Nova tekst kategorija"), content);
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Odustani"), QVariant());
    frame->addButton(
        QStringLiteral("add"), QStringLiteral("Dodaj"),
        [field] { platform::ModalOverlay::closeOverlayOf(field, field->text().trimmed()); },
        platform::DialogFrame::Look::Filled);
    QPointer<QWidget> context(this);
    auto shown = platform::showDialogFrame(context, frame, dialogOptions(QStringLiteral("customFieldOverlay"), 420));
    const QVariant typed = co_await std::move(shown);
    if (!self) co_return;
    // Cancel closes with an invalid variant, which converts to an empty text, so cancelling and
    // adding a blank name both end at the test below.
    const QString label = typed.toString().trimmed();
    if (label.isEmpty()) co_return;
    m_fields.append(customTextField(label, int(m_fields.size())));
    rebuild();
}

QCoro::Task<std::optional<QList<ServiceResourceField>>> showServiceTemplateBuilder(
    QWidget *context, QList<ServiceResourceField> fields, QList<ServiceResourceField> inventoryItems) {
    auto *dialog = new ServiceTemplateBuilderDialog(fields, inventoryItems);
    auto *frame = new platform::DialogFrame(QStringLiteral("Sablon usluge"), dialog);
    // A plain list suffices, since Save here has no validation that could refuse; `closed` alone
    // tells whether it was filled.
    auto result = std::make_shared<QList<ServiceResourceField>>();
    const QPointer<ServiceTemplateBuilderDialog> guard(dialog);
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Odustani"), QVariant());
    frame->addButton(
        QStringLiteral("save"), QString::fromUtf8("Sačuvaj"),
        [guard, result] {
            if (!guard) return;
            *result = normalizedFields(guard->fields());
            platform::ModalOverlay::closeOverlayOf(guard, true);
        },
        platform::DialogFrame::Look::Filled);
    auto shown =
        platform::showDialogFrame(context, frame, dialogOptions(QStringLiteral("templateBuilderOverlay"), 760));
    const QVariant closed = co_await std::move(shown);
    if (!closed.toBool()) co_return std::nullopt;
    co_return std::optional<QList<ServiceResourceField>>(*result);
}

// ---- equipment ----

EquipmentPickerDialog::EquipmentPickerDialog(const QList<ServiceEquipmentItem> &equipmentItems,
                                             const QStringList &selectedIds, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("equipmentPicker"));
    setFixedWidth(520);
    // Drops repeated ids but keeps the order of the first occurrences: a, b, a becomes a, b.
    for (const QString &id : selectedIds)
        if (!m_selected.contains(id)) m_selected.append(id);
    QList<ServiceEquipmentItem> offered;
    // Inactive items are not offered, but their ids stay in m_selected if they were chosen
    // earlier, so Save hands them back and the user cannot untick them here.
    for (const ServiceEquipmentItem &item : inCatalogOrder(equipmentItems))
        if (item.isActive) offered.append(item);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // This return comes after m_selected is filled, so saving the empty picker still returns the
    // earlier selection.
    if (offered.isEmpty()) {
        QLabel *none = plainLabel(QStringLiteral("Prvo dodaj pribor u Podešavanja > Pribor."),
                                  QStringLiteral("equipmentPickerEmpty"));
        none->setText(QString::fromUtf8("Prvo dodaj pribor u Podešavanja > Pribor."));
        none->setAlignment(Qt::AlignCenter);
        layout->addWidget(none);
        return;
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    const QPointer<EquipmentPickerDialog> self(this);
    for (const ServiceEquipmentItem &item : offered) {
        auto *box = new QCheckBox(item.name + QStringLiteral("\nKapacitet: ") + QString::number(item.capacity));
        box->setObjectName(QStringLiteral("equipmentChoice:") + item.id);
        // Set before the signal is connected, so the initial ticks do not run the slot.
        box->setChecked(m_selected.contains(item.id));
        const QString id = item.id;
        connect(box, &QCheckBox::toggled, this, [self, id](bool on) {
            if (!self) return;
            // Newly ticked ids go to the end, so the result follows the order of ticking, not the
            // catalogue: with a and c selected, ticking b gives a, c, b. Unticking and ticking an
            // item again moves it last.
            if (on && !self->m_selected.contains(id)) self->m_selected.append(id);
            if (!on) self->m_selected.removeAll(id);
        });
        list->addWidget(box);
    }
    list->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll);
}

// Returns the ids selected on Save, or nullopt when the picker closes any other way. An empty list
// means that everything was unticked, which a caller must not confuse with cancelling.
QCoro::Task<std::optional<QStringList>> showEquipmentPicker(QWidget *context,
                                                            QList<ServiceEquipmentItem> equipmentItems,
                                                            QStringList selectedIds) {
    auto *dialog = new EquipmentPickerDialog(equipmentItems, selectedIds);
    auto *frame = new platform::DialogFrame(QStringLiteral("Odaberi pribor"), dialog);
    auto result = std::make_shared<QStringList>();
    const QPointer<EquipmentPickerDialog> guard(dialog);
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Odustani"), QVariant());
    frame->addButton(
        QStringLiteral("save"), QString::fromUtf8("Sačuvaj"),
        [guard, result] {
            if (!guard) return;
            *result = guard->selectedIds();
            platform::ModalOverlay::closeOverlayOf(guard, true);
        },
        platform::DialogFrame::Look::Filled);
    auto shown =
        platform::showDialogFrame(context, frame, dialogOptions(QStringLiteral("equipmentPickerOverlay"), 520));
    const QVariant closed = co_await std::move(shown);
    if (!closed.toBool()) co_return std::nullopt;
    co_return std::optional<QStringList>(*result);
}

}  // namespace settings
