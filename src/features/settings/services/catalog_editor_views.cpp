/*
 * Builds the widgets of the catalog sheets and the question editor. The header, shells and toggle
 * card lay out what they are given and report through callbacks. A QuestionCard keeps the working
 * copy of its question and makes an AnswerRow for each answer; a row updates its own copy and
 * hands it up, and the card places it in the list by id and passes the whole question to its
 * owner. Typing leaves the rows in place, while a change of question type or of the set of answers
 * rebuilds them. Rebuilds started by a button inside the answers area wait until its click is
 * over.
 */
#include "features/settings/services/catalog_editor_views.h"

#include "features/settings/services/catalog_editor_state.h"
#include "features/settings/services/catalog_ids.h"
#include "l10n/app_localizations.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::detail {

using platform::boldLabel;
using platform::plainLabel;

namespace {

QToolButton *toolButton(const QString &icon, const QString &objectName) {
    // Created without a parent: the layout the caller adds it to gives it one, and with it an
    // owner.
    auto *b = new QToolButton;
    b->setObjectName(objectName);
    b->setIcon(platform::materialIcon(icon));
    b->setAutoRaise(true);
    return b;
}

// A labelled line edit whose every change runs `changed`.
QLineEdit *lineField(QVBoxLayout *into, const QString &labelText, const QString &value, const QString &objectName) {
    // Nothing is connected here; callers attach their own handler to the returned edit.
    into->addWidget(plainLabel(labelText));
    auto *edit = new QLineEdit(value);
    edit->setObjectName(objectName);
    into->addWidget(edit);
    return edit;
}

// A switch line: title (and subtitle) with a switch at the end.
platform::Switch *switchLine(QVBoxLayout *into, const QString &title, const QString &subtitle, bool value,
                             const QString &objectName) {
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(boldLabel(title));
    if (!subtitle.isEmpty()) texts->addWidget(plainLabel(subtitle));
    // The stretch of 1 gives the texts all spare width, which pushes the switch to the end of the
    // line.
    row->addLayout(texts, 1);
    auto *toggle = new platform::Switch;
    toggle->setObjectName(objectName);
    // Set before the switch is returned, so the handler a caller connects afterwards does not run
    // for the initial value.
    toggle->setChecked(value);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    into->addLayout(row);
    return toggle;
}

}  // namespace

QString cardText(const l10n::AppLocalizations *l10n, const QString &bs, const QString &en, const QString &sr) {
    // Without a localisation object the bs text is used, so the widgets can be built with a null
    // l10n.
    if (!l10n) return bs;
    return l10n->text(l10n::AppLocalizations::Texts{bs, en, sr, QString()});
}

SheetUi SheetUi::fromTheme() {
    // Reads the theme that is current at the moment of the call. The two fonts are sized in
    // pixels, so the theme's figures apply instead of the application font's size.
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    SheetUi ui;
    ui.background = t.surface;
    ui.field = t.surfaceContainerHighest;
    ui.border = t.outlineVariant;
    ui.text = t.onSurface;
    ui.secondary = t.onSurfaceVariant;
    ui.accent = t.primary;
    ui.title = QFont(t.fontFamily);
    ui.title.setPixelSize(t.figurePixelSize);
    ui.title.setWeight(QFont::Black);
    ui.secondaryText = QFont(t.fontFamily);
    ui.secondaryText.setPixelSize(t.notePixelSize);
    return ui;
}

SheetHeader::SheetHeader(const SheetUi &ui, SheetKind kind, const QString &title, const QString &subtitle,
                         std::function<void()> onClose, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("sheetHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("sheetHeaderTile"));
    tile->setFixedSize(52, 52);
    platform::setRole(tile, QStringLiteral("outlinedFieldBlock"));
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    // Any kind other than Category gets the "content_cut" icon.
    auto *icon = new platform::Icon(
        kind == SheetKind::Category ? QStringLiteral("category") : QStringLiteral("content_cut"), 26);
    icon->setColor(ui.accent);
    tileLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = plainLabel(title, QStringLiteral("sheetTitle"));
    titleLabel->setFont(ui.title);
    QLabel *subtitleLabel = plainLabel(subtitle, QStringLiteral("sheetSubtitle"));
    subtitleLabel->setFont(ui.secondaryText);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    QToolButton *close = toolButton(QStringLiteral("close"), QStringLiteral("sheetClose"));
    close->setFixedSize(40, 40);
    // onClose is captured by value because the constructor's parameter is gone by the time of the
    // click. An empty callback is allowed and makes the button do nothing.
    connect(close, &QToolButton::clicked, this, [onClose] {
        if (onClose) onClose();
    });
    row->addWidget(close, 0, Qt::AlignTop);
}

// The colours in the first parameter are not used; the look comes from the roles set on the shell
// and the field. A null field leaves an empty panel. A given field is re-parented by the layout,
// so the shell owns it from then on.
FieldShell::FieldShell(const SheetUi & /*ui*/, SheetKind kind, QWidget *field, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("fieldShell"));
    platform::setRole(this, QStringLiteral("outlinedFieldPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    if (field) {
        // The category sheet's plain input: no borders, 12 inside, see-through; the service sheet's
        // input keeps its padding but loses its frame too.
        platform::setRole(
            field, kind == SheetKind::Category ? QStringLiteral("bareInputPadded") : QStringLiteral("bareInput"));
        layout->addWidget(field);
    }
}

StatFieldShell::StatFieldShell(const SheetUi &ui, const QString &icon, QWidget *field, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("statFieldShell"));
    platform::setRole(this, QStringLiteral("outlinedFieldPanel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *glyph = new platform::Icon(icon, 18);
    glyph->setColor(ui.secondary);
    row->addWidget(glyph);
    // Without a field the panel shows just the icon. With one, the stretch lets the field fill the
    // rest of the row.
    if (field) {
        platform::setRole(field, QStringLiteral("bareInput"));
        row->addWidget(field, 1);
    }
}

ToggleCard::ToggleCard(const SheetUi &ui, bool value, const QString &title, const QString &subtitle,
                       std::function<void(bool)> onChanged, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("toggleCard"));
    platform::setRole(this, QStringLiteral("outlinedSurfaceBlock"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(boldLabel(title));
    QLabel *sub = plainLabel(subtitle);
    sub->setFont(ui.secondaryText);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    m_switch = new platform::Switch;
    m_switch->setObjectName(QStringLiteral("toggleCardSwitch"));
    // Set before the connection below, so building the card does not report a change to onChanged.
    m_switch->setChecked(value);
    connect(m_switch, &platform::Switch::toggled, this, [onChanged](bool on) {
        if (onChanged) onChanged(on);
    });
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    layout->addLayout(row);
}

// ---- answer row ----

AnswerRow::AnswerRow(const ServiceQuestionAnswer &answer, bool allowDetails, bool allowPriceAndDuration,
                     const QList<ServiceSegment> &segments,
                     std::function<void(const ServiceQuestionAnswer &)> onChanged, std::function<void()> onRemove,
                     const l10n::AppLocalizations *l10n, QWidget *parent)
    : QFrame(parent), m_answer(answer), m_onChanged(std::move(onChanged)) {
    // The id in the object name tells the rows of one card apart.
    setObjectName(QStringLiteral("answerRow:") + answer.id);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    QLineEdit *text = lineField(texts, cardText(l10n, QStringLiteral("Odgovor"), QStringLiteral("Answer")), answer.text,
                                QStringLiteral("answerText"));
    // Each edit starts from m_answer, not from the constructor's argument, so the row's edits add
    // up. Built on the argument, a change to the minutes would bring back the text as it was
    // before typing.
    connect(text, &QLineEdit::textEdited, this, [this](const QString &t) { handOver(m_answer.copyWith({.text = t})); });
    top->addLayout(texts, 1);
    QToolButton *remove = toolButton(QStringLiteral("close"), QStringLiteral("removeAnswer"));
    connect(remove, &QToolButton::clicked, this, [onRemove] {
        if (onRemove) onRemove();
    });
    top->addWidget(remove, 0, Qt::AlignBottom);
    layout->addLayout(top);

    // Without allowDetails neither the switch nor the prompt is created, and the details values in
    // m_answer pass through unchanged.
    if (allowDetails) {
        platform::Switch *details =
            switchLine(layout, QStringLiteral("Traži dodatne detalje"),
                       QStringLiteral("Ako klijent odabere ovaj odgovor, otvori polje za unos dodatnih detalja."),
                       answer.requiresDetails, QStringLiteral("answerRequiresDetails"));
        // The label and the input share one host widget, so a single setVisible() shows or hides
        // both.
        auto *promptHost = new QWidget;
        auto *promptLayout = new QVBoxLayout(promptHost);
        promptLayout->setContentsMargins(0, 0, 0, 0);
        QLineEdit *prompt = lineField(promptLayout, QStringLiteral("Labela dodatnog polja"), answer.detailsPrompt,
                                      QStringLiteral("answerDetailsPrompt"));
        prompt->setPlaceholderText(QStringLiteral("Npr. Koji lijekovi, koje alergije, opis problema..."));
        m_promptField = promptHost;
        layout->addWidget(promptHost);
        // Only once it is inside the row: shown without a parent it would open as a window.
        promptHost->setVisible(answer.requiresDetails);
        // A prompt typed blank is handed over as it is; the default text is filled in by
        // withRequiresDetails() when the switch is turned on.
        connect(prompt, &QLineEdit::textEdited, this,
                [this](const QString &t) { handOver(m_answer.copyWith({.detailsPrompt = t})); });
        connect(details, &platform::Switch::toggled, this, [this, prompt](bool on) {
            const ServiceQuestionAnswer next = withRequiresDetails(m_answer, on);
            // setText() does not emit textEdited, so the handler above stays silent and the change
            // is handed over once, below. Turning the switch on with a blank prompt shows "Unesite
            // detalje"; turning it off empties the field and hides it.
            prompt->setText(next.detailsPrompt);
            m_promptField->setVisible(on);
            handOver(next);
        });
    }

    if (allowPriceAndDuration) {
        auto *pair = new QHBoxLayout;
        auto *minutesBox = new QVBoxLayout;
        QLineEdit *minutes = lineField(
            minutesBox, cardText(l10n, QStringLiteral("Dodatno trajanje"), QStringLiteral("Additional duration")),
            extraMinutesText(answer.extraDurationMin), QStringLiteral("answerExtraMinutes"));
        // The hint affects on-screen keyboards and does not validate. After typing "12a" the field
        // still shows that text while the answer holds 0 minutes.
        minutes->setInputMethodHints(Qt::ImhDigitsOnly);
        minutesBox->addWidget(plainLabel(QStringLiteral("min")));
        auto *priceBox = new QVBoxLayout;
        QLineEdit *price = lineField(priceBox,
                                     cardText(l10n, QStringLiteral("Dodatna cijena"),
                                              QStringLiteral("Additional price"), QStringLiteral("Dodatna cena")),
                                     extraPriceText(answer.extraPrice), QStringLiteral("answerExtraPrice"));
        price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        priceBox->addWidget(plainLabel(QStringLiteral("BAM")));
        pair->addLayout(minutesBox);
        pair->addLayout(priceBox);
        layout->addLayout(pair);
        connect(minutes, &QLineEdit::textEdited, this, [this](const QString &t) {
            handOver(m_answer.copyWith({.extraDurationMin = extraMinutesFromText(t)}));
        });
        // Parsed at each keystroke without rewriting the field, so the cursor stays put: "7,5"
        // remains on screen and is handed over as 7.5.
        connect(price, &QLineEdit::textEdited, this,
                [this](const QString &t) { handOver(m_answer.copyWith({.extraPrice = extraPriceFromText(t)})); });
    }

    // With no segments to offer the choice is left out, and a target segment the answer already
    // has is kept.
    if (!segments.isEmpty()) {
        layout->addWidget(plainLabel(QStringLiteral("Produži segment")));
        auto *choice = new QComboBox;
        choice->setObjectName(QStringLiteral("answerTargetSegment"));
        // The first entry carries an empty id, which the handler below turns into "no target
        // segment".
        choice->addItem(QStringLiteral("Bez segmenta"), QString());
        for (const ServiceSegment &s : segments) choice->addItem(s.name, s.id);
        // findData() gives -1 when the target is not among the segments, for example because it
        // has been disabled. The max() then selects the first entry, but m_answer keeps the old id
        // until the user picks something.
        const int current = answer.targetSegmentId ? choice->findData(*answer.targetSegmentId) : 0;
        choice->setCurrentIndex(std::max(0, current));
        // activated comes from the user's choice and not from setCurrentIndex(), so preparing the
        // box hands nothing over.
        connect(choice, &QComboBox::activated, this, [this, choice](int index) {
            const QString id = choice->itemData(index).toString();
            handOver(m_answer.copyWith({.targetSegmentId = id.isEmpty() ? std::nullopt : std::optional<QString>(id)}));
        });
        layout->addWidget(choice);
    }
}

void AnswerRow::handOver(const ServiceQuestionAnswer &next) {
    // Stored before the callback runs, so the row's next edit builds on this one.
    m_answer = next;
    if (m_onChanged) m_onChanged(next);
}

// ---- question card ----

QuestionCard::QuestionCard(int index, const ServiceQuestion &question, const QList<ServiceSegment> &availableSegments,
                           bool allowTextQuestions, bool allowPriceAndDuration,
                           std::function<void(const ServiceQuestion &)> onChanged, std::function<void()> onRemove,
                           const l10n::AppLocalizations *l10n, QWidget *parent)
    : QFrame(parent),
      m_question(question),
      m_segments(availableSegments),
      m_allowText(allowTextQuestions),
      m_allowPriceAndDuration(allowPriceAndDuration),
      m_l10n(l10n),
      m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("questionCard:") + question.id);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);

    auto *header = new QHBoxLayout;
    // index counts from 0, so the first card is titled with number 1.
    header->addWidget(
        boldLabel(cardText(l10n, QStringLiteral("Pitanje "), QStringLiteral("Question ")) + QString::number(index + 1)),
        1);
    QToolButton *remove = toolButton(QStringLiteral("delete"), QStringLiteral("removeQuestion"));
    // The callback runs inside the click of a button that belongs to this card, so an owner that
    // discards the card here should use deleteLater() instead of deleting it directly.
    connect(remove, &QToolButton::clicked, this, [onRemove] {
        if (onRemove) onRemove();
    });
    header->addWidget(remove);
    layout->addLayout(header);

    QLineEdit *text = lineField(layout, cardText(l10n, QStringLiteral("Pitanje"), QStringLiteral("Question")),
                                question.text, QStringLiteral("questionText"));
    // No rebuild: the rows do not depend on the question's text.
    connect(text, &QLineEdit::textEdited, this,
            [this](const QString &t) { handOver(m_question.copyWith({.text = t}), false); });

    layout->addWidget(
        plainLabel(cardText(l10n, QStringLiteral("Objašnjenje pitanja"), QStringLiteral("Question explanation"))));
    auto *description = new QPlainTextEdit(question.description);
    description->setObjectName(QStringLiteral("questionDescription"));
    description->setPlaceholderText(cardText(
        l10n, QStringLiteral("Npr. kratka kosa je iznad ramena, srednja do lopatica, duga ispod lopatica."),
        QStringLiteral("For example: short hair is above the shoulders, medium hair is to the shoulder blades, long "
                       "hair is below the shoulder blades.")));
    const int line = description->fontMetrics().lineSpacing();
    // Between two and four lines of text plus 12 pixels. With a line spacing of 16 that is 44 to
    // 76 pixels; longer texts scroll.
    description->setMinimumHeight(line * 2 + 12);
    description->setMaximumHeight(line * 4 + 12);
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] {
        // QPlainTextEdit has no signal for typing alone, and textChanged can also arrive with the
        // text unchanged. The comparison keeps such signals from being reported as edits.
        if (description->toPlainText() == m_question.description) return;
        handOver(m_question.copyWith({.description = description->toPlainText()}), false);
    });
    layout->addWidget(description);

    if (m_allowText) {
        layout->addWidget(plainLabel(QStringLiteral("Tip pitanja")));
        auto *type = new QComboBox;
        type->setObjectName(QStringLiteral("questionType"));
        type->addItem(QStringLiteral("Odabir odgovora"), ServiceQuestion::kChoice);
        type->addItem(QStringLiteral("Tekstualni unos"), ServiceQuestion::kText);
        // The index relies on the order of the two entries above: choice is 0, text is 1.
        type->setCurrentIndex(question.isTextQuestion() ? 1 : 0);
        connect(type, &QComboBox::activated, this, [this, type](int index) {
            // The rebuild can run directly here because this box lies outside the answers area and
            // survives it. Choosing the text type drops the answers at once.
            handOver(withInputType(m_question, type->itemData(index).toString()), true);
        });
        layout->addWidget(type);
    }

    platform::Switch *visible =
        switchLine(layout, QStringLiteral("Prikaži pitanje klijentu"),
                   QStringLiteral("Kad je isključeno, na klijentu se neće crtati naslov pitanja ni tekst pitanja."),
                   question.questionVisible, QStringLiteral("questionVisible"));
    connect(visible, &platform::Switch::toggled, this,
            [this](bool on) { handOver(m_question.copyWith({.questionVisible = on}), false); });

    m_answersArea = new QVBoxLayout;
    // The area has to be in the card's layout before rebuildAnswers() runs, so that the host added
    // there gets the card as its parent.
    layout->addLayout(m_answersArea);
    rebuildAnswers();
}

void QuestionCard::handOver(const ServiceQuestion &next, bool rebuild) {
    // The new question is stored first because rebuildAnswers() reads m_question, and the owner
    // hears of it before the rows change. Pass rebuild as true when the type or the set of answers
    // changes; for edits made inside a row it must be false, or the field being typed in would be
    // replaced and lose its focus.
    m_question = next;
    if (m_onChanged) m_onChanged(next);
    if (rebuild) rebuildAnswers();
}

void QuestionCard::rebuildAnswers() {
    if (m_answersHost) {
        m_answersArea->removeWidget(m_answersHost);
        // deleteLater() keeps the old host alive until control returns to the event loop, so it is
        // taken out of the layout and hidden first; otherwise it would stay on screen beside the
        // new one. On the first call there is no host to discard.
        m_answersHost->hide();
        m_answersHost->deleteLater();
    }
    m_answersHost = new QWidget;
    m_answersHost->setObjectName(QStringLiteral("questionAnswers"));
    auto *layout = new QVBoxLayout(m_answersHost);
    layout->setContentsMargins(0, 0, 0, 0);
    m_answersArea->addWidget(m_answersHost);
    // During construction the card is not visible yet and the host appears together with it. On a
    // later rebuild the card is already on screen, and the new host is shown at once.
    if (isVisible()) m_answersHost->show();

    // A text question gets just the note: the answer rows and the buttons for adding answers are
    // left out.
    if (m_question.isTextQuestion()) {
        layout->addWidget(plainLabel(QStringLiteral("Klijent će ovdje dobiti polje za unos teksta."),
                                     QStringLiteral("textQuestionNote")));
        return;
    }
    if (m_allowText) {
        auto *quick = new QPushButton(platform::materialIcon(QStringLiteral("checklist")),
                                      QStringLiteral("Brzi DA / NE odgovori"));
        quick->setObjectName(QStringLiteral("quickYesNo"));
        platform::setButtonVariant(quick, QStringLiteral("text"));
        connect(quick, &QPushButton::clicked, this, [this] {
            // The pressed button sits in the host that the rebuild discards, so the work is posted
            // to the event loop and runs after the click. With the card as context, the call is
            // dropped if the card is destroyed first.
            QMetaObject::invokeMethod(
                this, [this] { handOver(withQuickYesNo(m_question), true); }, Qt::QueuedConnection);
        });
        layout->addWidget(quick, 0, Qt::AlignLeft);
    }
    // l10n is used again at each rebuild, so a non-null one has to outlive the card.
    auto *multiple =
        new QCheckBox(cardText(m_l10n, QString::fromUtf8("Više odgovora"), QStringLiteral("Multiple answers")));
    multiple->setObjectName(QStringLiteral("questionAllowMultiple"));
    // Set before the connection, so a rebuild does not report a change.
    multiple->setChecked(m_question.allowMultiple);
    connect(multiple, &QCheckBox::toggled, this,
            [this](bool on) { handOver(m_question.copyWith({.allowMultiple = on}), false); });
    layout->addWidget(multiple);

    // Disabled segments are filtered out here, so the rows offer just the enabled ones as targets.
    const QList<ServiceSegment> segments = enabledSegments(m_segments);
    for (const ServiceQuestionAnswer &answer : m_question.answers) {
        // The handlers capture a copy of the id, since the answer refers into a list that later
        // edits replace. A position would not do either, because it shifts when an earlier answer
        // is removed.
        const QString id = answer.id;
        auto changed = [this, id](const ServiceQuestionAnswer &next) {
            // Starts from the card's current answers, so edits from the other rows are kept.
            // Matching is by id, so ids must be distinct within a question: two answers sharing
            // one would both be overwritten, and both removed below.
            QList<ServiceQuestionAnswer> answers = m_question.answers;
            for (ServiceQuestionAnswer &a : answers)
                if (a.id == id) a = next;
            handOver(m_question.copyWith({.answers = answers}), false);
        };
        // Removing rebuilds the rows, the pressed one included: after its click is through.
        auto removed = [this, id] {
            QMetaObject::invokeMethod(
                this,
                [this, id] {
                    // Read when the queued call runs, not when the button is pressed, so an edit
                    // made in between is not lost.
                    QList<ServiceQuestionAnswer> answers = m_question.answers;
                    answers.removeIf([&id](const ServiceQuestionAnswer &a) { return a.id == id; });
                    handOver(m_question.copyWith({.answers = answers}), true);
                },
                Qt::QueuedConnection);
        };
        // The flag for text questions doubles as the row's allowDetails: a card without the type
        // choice also has rows without the details switch.
        layout->addWidget(
            new AnswerRow(answer, m_allowText, m_allowPriceAndDuration, segments, changed, removed, m_l10n));
    }
    auto *add = new QPushButton(platform::materialIcon(QStringLiteral("add")),
                                cardText(m_l10n, QStringLiteral("Dodaj odgovor"), QStringLiteral("Add answer")));
    add->setObjectName(QStringLiteral("addAnswer"));
    platform::setButtonVariant(add, QStringLiteral("outlined"));
    connect(add, &QPushButton::clicked, this, [this] {
        // Queued for the same reason as the yes/no button: the rebuild replaces this button too.
        // The new answer goes to the end of the list, and its empty row appears with the rebuild.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QList<ServiceQuestionAnswer> answers = m_question.answers;
                answers.append(newAnswer());
                handOver(m_question.copyWith({.answers = answers}), true);
            },
            Qt::QueuedConnection);
    });
    layout->addWidget(add, 0, Qt::AlignLeft);
}

}  // namespace settings::detail
