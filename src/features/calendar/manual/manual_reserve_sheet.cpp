/*
 * Builds the reservation sheet and its questionnaire and duration dialogs, and opens each through
 * a coroutine that turns the closing value into an optional result. The sheet keeps the booking in
 * a state object: taps and dialog answers go to that object, its changed signal queues a refresh,
 * and the refresh redraws the header, tab and primary button from it. Both dialogs are awaited
 * from the sheet, which checks that it still exists before it writes their answers back. A widget
 * delivers its result by closing its overlay with a value; closing without one counts as
 * cancelled.
 */
#include "features/calendar/manual/manual_reserve_sheet.h"

#include "core/app_context.h"
#include "core/local/app_locale_manager.h"
#include "features/calendar/manual/manual_reserve_sheet_views.h"
#include "l10n/app_localizations.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

// Lets a draft travel inside a QVariant: confirm() packs it and showManualReserveSheet() unpacks
// it. The macro has to stand at global scope and ahead of those uses, because it specialises a Qt
// template they rely on.
Q_DECLARE_METATYPE(booking::ManualReserveDraft)

namespace calendar {

namespace detail {

namespace {

// The tab area asks for one height whatever the tab shows (its lists scroll inside), so the
// sheet is laid out once at its full size rather than growing as the catalog arrives; on a window
// too low for that it asks for what is left beside the sheet's other parts (not below
// ManualReserveSheet::kTabAreaMinHeight), so the buttons under it stay on screen.
class TabArea : public SurfaceCard {
public:
    TabArea(const ReserveUiTokens &t, QWidget *parent) : SurfaceCard(t, 12, parent) {}

    // The height follows the room left in the window, held between 220 and 500: room for 640 gives
    // 500, room for 380 gives 380, and room for 150 gives 220.
    QSize sizeHint() const override {
        return {SurfaceCard::sizeHint().width(),
                std::clamp(room(), ManualReserveSheet::kTabAreaMinHeight, ManualReserveSheet::kTabAreaHeight)};
    }
    // Its height is the one above, not what its wrapped texts would take at a width.
    bool hasHeightForWidth() const override { return false; }

protected:
    // The sheet is built without a parent and placed in a window later, so the window is looked up
    // on show. If it has changed, the filter moves to the new one, and updateGeometry() makes the
    // layout ask for the size hint again, now that room() can measure.
    void showEvent(QShowEvent *event) override {
        SurfaceCard::showEvent(event);
        if (window() != m_window) {
            if (m_window) m_window->removeEventFilter(this);
            m_window = window();
            m_window->installEventFilter(this);
            updateGeometry();
        }
    }
    // Only observes the window: the event is passed on through the base class. When a Resize event
    // arrives the window already reports its new height, so room() measures the right size.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Before the window lays out its sheet at the new size.
        if (watched == m_window && event->type() == QEvent::Resize) updateGeometry();
        return SurfaceCard::eventFilter(watched, event);
    }

private:
    static constexpr int kWindowGap = 24;  // what a full-height sheet leaves above itself

    // Takes the window height and subtracts what the rest of the sheet needs. With five layout
    // items, margins of 10 and 18, the gap of 24, four spacings of 12 and the handle of 5 make
    // 105; a header of 90, a selector card of 60 and a footer of 40 bring that to 295, so a window
    // of 700 leaves 405.
    int room() const {
        const QWidget *sheet = parentWidget();
        QLayout *layout = sheet ? sheet->layout() : nullptr;
        // Until the window is known there is nothing to measure, so the full height is asked for.
        // The same holds when the sheet is itself the window, since its height would then depend
        // on this very hint.
        if (!layout || !m_window || m_window == sheet) return ManualReserveSheet::kTabAreaHeight;
        const QMargins margins = layout->contentsMargins();
        int others = margins.top() + margins.bottom() + kWindowGap + layout->spacing() * (layout->count() - 1);
        const int width = sheet->width() - margins.left() - margins.right();
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            // Measuring this widget's own item would call sizeHint() again and recurse. The test
            // is isHidden() and not !isVisible(), because children that were never hidden
            // explicitly still count as invisible while the sheet is not yet on screen.
            if (item->widget() == this || (item->widget() && item->widget()->isHidden())) continue;
            // Items with wrapped text need a height that fits the sheet's inner width; their plain
            // size hint may assume another width.
            others += item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        }
        // Can be negative in a very low window; the clamp in sizeHint() raises it to the minimum.
        return m_window->height() - others;
    }

    // Becomes null if the window is destroyed first, so showEvent() does not remove its filter
    // from a dead object.
    QPointer<QWidget> m_window;
};

QFrame *handleBar(QWidget *parent) {
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("sheetHandle"));
    bar->setFixedSize(44, 5);
    platform::setRole(bar, QStringLiteral("reserveHandle"));
    return bar;
}

// Makes and styles the button only; the caller connects the click.
QPushButton *cancelButton(const QString &text, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("sheetCancel"));
    b->setCursor(Qt::PointingHandCursor);
    platform::setRole(b, QStringLiteral("reserveCancel"));
    return b;
}

// The new tab fades in over 180 ms.
void fadeIn(QWidget *w) {
    // The widget takes ownership of the effect, and the animation is the widget's child, so a tab
    // discarded in the middle of its fade takes both with it.
    auto *effect = new QGraphicsOpacityEffect(w);
    effect->setOpacity(0.0);
    w->setGraphicsEffect(effect);
    auto *anim = new QPropertyAnimation(effect, "opacity", w);
    anim->setDuration(180);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    // Setting a null effect deletes the old one. Left in place at full opacity, it would keep the
    // tab rendering through an offscreen image.
    QObject::connect(anim, &QPropertyAnimation::finished, w, [w] { w->setGraphicsEffect(nullptr); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

ManualReserveSheetConfig manualReserveSheetConfig(core::AppContext &app, base::BusinessPath business,
                                                  bool segmentedServicesEnabled, ManualReserveSheetOptions options) {
    ManualReserveSheetConfig c;
    c.business = std::move(business);
    c.segmentedServicesEnabled = segmentedServicesEnabled;
    c.options = std::move(options);
    const auto l10n = app.localizations();
    const std::optional<QString> &chosen = app.locale().localeTag();
    // A chosen tag is passed on exactly as stored. No tag, or one made only of spaces, gives way
    // to the BCP 47 name of the active localization's locale.
    c.localeTag = chosen && !chosen->trimmed().isEmpty() ? *chosen : l10n->locale().bcp47Name();
    c.english = l10n->isEnglish();
    // Both script variants count as Serbian here.
    c.serbian = l10n->language() == l10n::AppLocalizations::Language::Sr ||
                l10n->language() == l10n::AppLocalizations::Language::SrLatn;
    return c;
}

// ---- the sheet --------------------------------------------------------------------------------

ManualReserveSheet::ManualReserveSheet(docs::Firestore &firestore, ManualReserveSheetConfig config, QWidget *parent)
    : QFrame(parent),
      m_firestore(firestore),
      m_state(new ManualReserveSheetState(std::move(config), this)),
      m_clientsRepo(std::make_unique<ClientsRepo>(firestore)),
      m_t(ReserveUiTokens::current()) {
    // The sheet keeps references to the Firestore object and the theme tokens, so both must
    // outlive it. The state is a child of the sheet and goes with it.
    setObjectName(QStringLiteral("manualReserveSheet"));
    setMinimumWidth(560);
    setAttribute(Qt::WA_StyledBackground, false);
    const bool en = m_state->config().english;
    const bool servicesOnly = m_state->config().options.servicesOnly;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 10, 18, 18);
    col->setSpacing(12);
    col->addWidget(handleBar(this), 0, Qt::AlignHCenter);
    m_header = new SheetHeader(m_t, m_state->title(), m_state->subtitle(), this);
    col->addWidget(m_header);
    // In services-only mode there is no tab selector and m_tabs stays null, which is why refresh()
    // tests it and fixes the tab to 0.
    if (!servicesOnly) {
        auto *card = new SurfaceCard(m_t, 6, this);
        // The selector's callback only tells the state which tab was tapped. The highlight and the
        // tab's content follow in refresh(), so the state stays the one source for the active tab.
        ManualReserveSheetState *state = m_state;
        m_tabs = new TabSelector(
            m_t, en, [state](int tab) { state->setTab(tab); }, card);
        card->body()->addWidget(m_tabs);
        col->addWidget(card);
    }
    // The tab area asks for one height whatever the tab shows (its lists scroll inside), so the
    // sheet is laid out once at its full size rather than growing as the catalog arrives.
    auto *tabCard = new TabArea(m_t, this);
    // The same two bounds as the clamp in TabArea::sizeHint(). The maximum is needed because the
    // stretch factor below would otherwise let the area grow past 500 in a tall sheet.
    tabCard->setMinimumHeight(kTabAreaMinHeight);
    tabCard->setMaximumHeight(kTabAreaHeight);
    m_tabHost = tabCard->body();
    col->addWidget(tabCard, 1);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(10);
    auto *cancel = cancelButton(en ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži"), this);
    // Closes without a value, which showManualReserveSheet() reports as no draft.
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    footer->addWidget(cancel, 1);
    m_primary = new QPushButton(
        platform::materialIcon(QStringLiteral("check"), platform::ThemeTokens::current().onAccent), QString(), this);
    m_primary->setObjectName(QStringLiteral("sheetPrimary"));
    m_primary->setCursor(Qt::PointingHandCursor);
    platform::setRole(m_primary, QStringLiteral("reserveAccent"));
    connect(m_primary, &QPushButton::clicked, this, [this] { confirm(); });
    footer->addWidget(m_primary, 1);
    col->addLayout(footer);

    // Later changes arrive through the queue, but the first refresh() is called directly so that
    // the header, tab and button are filled before the sheet is shown. It always builds a tab,
    // since m_shownTab starts at -1.
    connect(m_state, &ManualReserveSheetState::changed, this, [this] { scheduleRefresh(); });
    refresh();
}

// Defaulted here, where ClientsRepo is a complete type, as deleting it through the unique_ptr
// requires.
ManualReserveSheet::~ManualReserveSheet() = default;

// Fills the sheet with a vertical gradient inside a path that rounds only the two top corners,
// with a radius of 28. Each curve uses the corner itself as its control point; the bottom corners
// stay square.
void ManualReserveSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, m_t.bgTop);
    g.setColorAt(1, m_t.bgBottom);
    QPainterPath path;
    const qreal r = 28;
    path.moveTo(0, height());
    path.lineTo(0, r);
    path.quadTo(0, 0, r, 0);
    path.lineTo(width() - r, 0);
    path.quadTo(width(), 0, width(), r);
    path.lineTo(width(), height());
    path.closeSubpath();
    p.fillPath(path, g);
}

void ManualReserveSheet::scheduleRefresh() {
    // One redraw per turn of the event loop, after the handler that changed the state has
    // returned (a tile's click may have started it).
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    QPointer<ManualReserveSheet> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the redraw, so a change raised during refresh() queues another turn
        // instead of being dropped.
        self->m_refreshQueued = false;
        self->refresh();
    });
}

// Redraws everything from the state and keeps no copy of the booking. It can run at any time after
// the constructor has made the header and primary button.
void ManualReserveSheet::refresh() {
    m_header->setTotals(m_state->totalDuration(), m_state->totalPrice());
    const int tab = m_state->config().options.servicesOnly ? 0 : m_state->tab();
    if (m_tabs) m_tabs->setActiveTab(tab);
    // A newly built tab already reads the current state, so refreshing in place is needed only
    // when the tab stays the same. The note tab matches neither cast and is left as it is.
    if (tab != m_shownTab) showTab(tab);
    else if (auto *services = qobject_cast<ServicesTab *>(m_tabWidget)) services->refresh();
    else if (auto *client = qobject_cast<ClientTab *>(m_tabWidget)) client->refresh();
    m_primary->setText(m_state->primaryLabel());
    m_primary->setEnabled(m_state->canSave());
}

// Replaces the tab widget: 0 is services, 1 is client and any other index is the note. The old
// widget is discarded, not kept for later, so whatever must survive a tab change has to live in
// m_state or m_clientsRepo.
void ManualReserveSheet::showTab(int tab) {
    discardWidget(m_tabWidget);
    m_shownTab = tab;
    // The callbacks handed to the tab hold this guarded pointer, so a late call after the sheet is
    // gone does nothing.
    QPointer<ManualReserveSheet> self(this);
    if (tab == 0) {
        auto onTap = [self](const ServicePick &p) {
            if (self) self->onServiceTap(p);
        };
        // Stays empty outside services-only mode, so the duration dialog can be reached only when
        // the services of a reservation are being changed.
        std::function<void(ServicePick)> onEdit;
        if (m_state->config().options.servicesOnly) {
            onEdit = [self](const ServicePick &p) {
                if (self)
                    platform::startDetached(self->editServiceDuration(p), QStringLiteral("Edit service duration"));
            };
        }
        m_tabWidget = new ServicesTab(m_t, m_firestore, *m_state, onTap, onEdit, this);
    } else if (tab == 1) {
        m_tabWidget = new ClientTab(m_t, *m_clientsRepo, *m_state, this);
    } else {
        m_tabWidget = new NoteTab(m_t, *m_state, this);
    }
    m_tabHost->addWidget(m_tabWidget);
    fadeIn(m_tabWidget);
}

// The state decides what a tap means. A refusal shows its text, a questionnaire opens detached so
// the click handler returns at once, and any other outcome needs nothing here, because redrawing
// hangs on the changed signal.
void ManualReserveSheet::onServiceTap(const ServicePick &pick) {
    const ServiceTapOutcome outcome = m_state->handleServiceTap(pick);
    if (outcome.kind == ServiceTapOutcome::Kind::Refused) {
        platform::Snackbar::show(this, outcome.snackText, ManualReserveSheetState::kSnackMs);
    } else if (outcome.kind == ServiceTapOutcome::Kind::OpenQuestionnaire) {
        platform::startDetached(openQuestionnaire(outcome.workingPick, outcome.answersSoFar),
                                QStringLiteral("Open questionnaire"));
    }
}

// The parameters are taken by value because the coroutine is still suspended after onServiceTap()
// has returned; references to the fields of its local outcome would dangle.
QCoro::Task<> ManualReserveSheet::openQuestionnaire(ServicePick workingPick, QMap<QString, QStringList> answersSoFar) {
    QPointer<ManualReserveSheet> self(this);
    const bool english = m_state->config().english;
    const std::optional<QMap<QString, QStringList>> answers =
        co_await showServiceQuestionnaireDialog(this, workingPick, answersSoFar, english);
    // The sheet may have been closed while the dialog was open, so this test must come before
    // m_state is touched. No answers means the dialog was cancelled and the state stays unchanged;
    // an empty map is still an answer and is applied.
    if (!self || !answers) co_return;
    m_state->applyQuestionnaireAnswers(workingPick, *answers);
}

// Awaits the duration dialog under the same rules as openQuestionnaire(). The whole pick is kept
// across the wait, because the state needs it to know which service the new minutes belong to.
QCoro::Task<> ManualReserveSheet::editServiceDuration(ServicePick pick) {
    QPointer<ManualReserveSheet> self(this);
    const QString name = pick.name;
    const int current = pick.durationMin;
    const std::optional<int> minutes = co_await showServiceDurationDialog(this, name, current);
    if (!self || !minutes) co_return;
    m_state->applyEditedDuration(pick, *minutes);
}

// The state may yield no draft; the sheet then stays open with its contents. Otherwise the draft
// becomes the closing value of the overlay.
void ManualReserveSheet::confirm() {
    const std::optional<ManualReserveDraft> draft = m_state->confirm();
    if (!draft) return;
    platform::ModalOverlay::closeOverlayOf(this, QVariant::fromValue(*draft));
}

// ---- the questionnaire dialog -----------------------------------------------------------------

ServiceQuestionnaireDialog::ServiceQuestionnaireDialog(const ServicePick &service,
                                                       const QMap<QString, QStringList> &initial, bool english,
                                                       QWidget *parent)
    : QFrame(parent), m_state(service, initial), m_english(english) {
    // Builds the fixed frame once. Texts that depend on the step or language, and the answer
    // tiles, are left to refresh(), which the constructor calls last.
    setObjectName(QStringLiteral("serviceQuestionnaireDialog"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(service.name, this);
    title->setObjectName(QStringLiteral("questionnaireTitle"));
    title->setWordWrap(true);
    platform::setRole(title, QStringLiteral("largeHeading"));
    titleRow->addWidget(title, 1);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("questionnaireCounter"));
    platform::setRole(m_counter, QStringLiteral("reserveCounter"));
    titleRow->addWidget(m_counter, 0, Qt::AlignTop);
    col->addLayout(titleRow);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("questionnaireHint"));
    col->addWidget(m_hint);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("questionnaireProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    // A QProgressBar with the range 0 to 0 turns into a busy indicator, so the maximum is at least
    // 1.
    m_progress->setRange(0, std::max(1, m_state.count()));
    col->addWidget(m_progress);

    auto *content = new QWidget(this);
    // One fixed width keeps the dialog from changing its width as questions and answers of
    // different lengths come and go.
    content->setFixedWidth(460);
    auto *contentCol = new QVBoxLayout(content);
    contentCol->setContentsMargins(0, 0, 0, 0);
    m_question = new QLabel(content);
    m_question->setObjectName(QStringLiteral("questionText"));
    m_question->setWordWrap(true);
    platform::setRole(m_question, QStringLiteral("reserveQuestion"));
    contentCol->addWidget(m_question);
    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(360);
    // Created without a parent because the scroll area takes ownership in setWidget().
    auto *answersBox = new QWidget;
    m_answersHost = new QVBoxLayout(answersBox);
    m_answersHost->setContentsMargins(0, 0, 0, 0);
    m_answersHost->setSpacing(6);
    scroll->setWidget(answersBox);
    contentCol->addWidget(scroll);
    col->addWidget(content);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("questionnaireCancel"));
    m_cancel->setProperty("zdVariant", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    actions->addWidget(m_cancel);
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("questionnaireBack"));
    m_back->setProperty("zdVariant", QStringLiteral("text"));
    // Steps back in the state first and then redraws from it. The button is hidden on the first
    // step.
    connect(m_back, &QPushButton::clicked, this, [this] {
        m_state.back();
        refresh();
    });
    actions->addWidget(m_back);
    m_primary = new QPushButton(this);
    m_primary->setObjectName(QStringLiteral("questionnairePrimary"));
    connect(m_primary, &QPushButton::clicked, this, [this] { onPrimary(); });
    actions->addWidget(m_primary);
    col->addLayout(actions);
    refresh();
}

void ServiceQuestionnaireDialog::refresh() {
    // Of the dialog's texts only these two have an English form.
    m_cancel->setText(m_english ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži"));
    m_back->setText(m_english ? QStringLiteral("Back") : QStringLiteral("Nazad"));
    m_counter->setText(ServiceQuestionnaireState::counterText(m_state.step(), m_state.count()));
    m_hint->setText(m_state.hintText());
    // The step counts from zero: with four questions the first shows 1 of 4 and the last, step 3,
    // fills the bar.
    m_progress->setValue(m_state.step() + 1);
    const ServiceQuestionPick &q = m_state.question();
    m_question->setText(q.question);
    m_question->setVisible(q.questionVisible);
    m_back->setVisible(m_state.step() > 0);
    m_primary->setText(m_state.primaryLabel());

    // The tiles are rebuilt on each refresh, for a new step as well as for a tap, so their marks
    // always come from the state.
    discardWidget(m_answers);
    m_answers = new QWidget;
    auto *rows = new QVBoxLayout(m_answers);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    const QStringList chosen = m_state.chosenForCurrent();
    // The first chosen id, or none, goes to each tile beside its own chosen flag.
    const std::optional<QString> single = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen.first());
    QPointer<ServiceQuestionnaireDialog> self(this);
    for (const ServiceQuestionAnswerPick &a : q.answers) {
        // Copied because the tap handler outlives this pass of the loop.
        const QString id = a.answerId;
        auto onTap = [self, id] {
            if (!self) return;
            self->m_state.tapAnswer(id);
            // Redrawn once the tap has been handled: the tile is replaced.
            QTimer::singleShot(0, self, [self] {
                if (self) self->refresh();
            });
        };
        rows->addWidget(new QuestionnaireAnswerTile(a, chosen.contains(id), q.allowMultiple, single, onTap, m_answers));
    }
    rows->addStretch(1);
    m_answersHost->addWidget(m_answers);
}

// Asks the state to advance and acts on the outcome. A missing answer shows a message and keeps
// the step, the last step closes the dialog with the answers, and any other outcome redraws for
// the question the state now holds.
void ServiceQuestionnaireDialog::onPrimary() {
    const auto step = m_state.next();
    if (step == ServiceQuestionnaireState::Step::NeedsAnswer) {
        platform::Snackbar::show(this, QStringLiteral("Odaberi barem jedan odgovor."),
                                 ManualReserveSheetState::kSnackMs);
        return;
    }
    if (step == ServiceQuestionnaireState::Step::Finished) {
        // The value is a map from question id to chosen answer ids; its type must match the one
        // showServiceQuestionnaireDialog() reads back.
        platform::ModalOverlay::closeOverlayOf(this, QVariant::fromValue(m_state.selectedByQuestion()));
        return;
    }
    refresh();
}

QCoro::Task<std::optional<QMap<QString, QStringList>>> showServiceQuestionnaireDialog(
    QWidget *context, ServicePick service, QMap<QString, QStringList> initial, bool english) {
    auto *dialog = new ServiceQuestionnaireDialog(service, initial, english);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = QStringLiteral("serviceQuestionnaire");
    const QVariant result = co_await platform::showModalDialog(context, dialog, options);
    // An invalid value means the dialog closed without an answer. Testing validity, not emptiness,
    // keeps a finished questionnaire with an empty map apart from a cancelled one.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.value<QMap<QString, QStringList>>();
}

// ---- the duration dialog ----------------------------------------------------------------------

ServiceDurationDialog::ServiceDurationDialog(const QString &serviceName, int initialMinutes, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("serviceDurationDialog"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Trajanje: ") + serviceName, this);
    title->setObjectName(QStringLiteral("durationTitle"));
    platform::setRole(title, QStringLiteral("headline"));
    col->addWidget(title);
    auto *caption = new QLabel(QStringLiteral("Trajanje termina u minutama"), this);
    col->addWidget(caption);
    auto *fieldRow = new QHBoxLayout;
    m_controller = new QLineEdit(QString::number(initialMinutes), this);
    m_controller->setObjectName(QStringLiteral("durationField"));
    // Only a hint for on-screen keyboards. It does not stop other characters from being typed or
    // pasted, so submit() still has to handle any text.
    m_controller->setInputMethodHints(Qt::ImhDigitsOnly);
    fieldRow->addWidget(m_controller, 1);
    fieldRow->addWidget(new QLabel(QStringLiteral("min"), this));
    col->addLayout(fieldRow);
    auto *hint = new QLabel(QStringLiteral("Unesi proizvoljno trajanje za ovu rezervaciju."), this);
    hint->setObjectName(QStringLiteral("durationHint"));
    col->addWidget(hint);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("durationError"));
    platform::setRole(m_error, QStringLiteral("sheetErrorStrong"));
    m_error->hide();
    col->addWidget(m_error);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Odustani"), this);
    cancel->setObjectName(QStringLiteral("durationCancel"));
    cancel->setProperty("zdVariant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    actions->addWidget(cancel);
    auto *apply = new QPushButton(QStringLiteral("Primijeni"), this);
    apply->setObjectName(QStringLiteral("durationApply"));
    connect(apply, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(apply);
    col->addLayout(actions);
    // Enter takes the same path as the apply button, so both get the same check.
    connect(m_controller, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The message refers to the text that was submitted, so the first edit afterwards removes it.
    connect(m_controller, &QLineEdit::textChanged, this, [this] {
        if (!m_error->text().isEmpty()) {
            m_error->clear();
            m_error->hide();
        }
    });
    // The cursor is in the field once the dialog is on screen.
    QTimer::singleShot(0, m_controller, [field = m_controller] {
        field->setFocus();
        // With the old value selected, typing replaces it: 45 typed over 30 gives 45, not 3045.
        field->selectAll();
    });
}

// Empty while no message is shown.
QString ServiceDurationDialog::error() const { return m_error->text(); }

// submitDuration() returns either the minutes or an error text. Minutes close the dialog with an
// int; an error is shown under the field and the dialog stays open for another try.
void ServiceDurationDialog::submit() {
    const auto result = submitDuration(m_controller->text());
    if (const auto *minutes = std::get_if<int>(&result)) {
        platform::ModalOverlay::closeOverlayOf(this, *minutes);
        return;
    }
    m_error->setText(std::get<QString>(result));
    m_error->show();
}

QCoro::Task<std::optional<int>> showServiceDurationDialog(QWidget *context, QString serviceName, int initialMinutes) {
    auto *dialog = new ServiceDurationDialog(serviceName, initialMinutes);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = QStringLiteral("serviceDuration");
    const QVariant result = co_await platform::showModalDialog(context, dialog, options);
    // Tests for exactly the int that submit() passes. A dialog closed without a value gives an
    // invalid QVariant, whose toInt() would be 0 and would look like a real duration.
    if (result.typeId() != QMetaType::Int) co_return std::nullopt;
    co_return result.toInt();
}

}  // namespace detail

QCoro::Task<std::optional<ManualReserveDraft>> showManualReserveSheet(QWidget *context, core::AppContext &app,
                                                                      base::BusinessPath business,
                                                                      bool segmentedServicesEnabled,
                                                                      ManualReserveSheetOptions options) {
    ManualReserveSheetConfig config =
        detail::manualReserveSheetConfig(app, std::move(business), segmentedServicesEnabled, std::move(options));
    // Created without a parent and handed to showSheet(). The sheet keeps the Firestore reference,
    // so the app's instance must live as long as the sheet does.
    auto *sheet = new detail::ManualReserveSheet(app.firestore(), std::move(config));
    platform::ModalOptions modal = platform::ModalOptions::fullHeightSheet();
    modal.transparent = true;
    modal.objectName = QStringLiteral("manualReserveSheetOverlay");
    modal.maxWidth = 720;
    const QVariant result = co_await platform::showSheet(context, sheet, modal);
    // Anything that does not hold a draft counts as cancelled, so the caller never receives a
    // default-built draft in place of none.
    if (!result.canConvert<ManualReserveDraft>() || !result.isValid()) co_return std::nullopt;
    co_return result.value<ManualReserveDraft>();
}

}  // namespace calendar
