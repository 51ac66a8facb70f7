/*
 * Shows a form for adding a closed day above a live list of the stored ones. A listener on the
 * employees list document puts each snapshot into m_data and rebuilds the rows from it, so saving
 * and deleting never edit the rows themselves: their writes come back through the listener. The
 * user's actions are coroutines that hold a QPointer to the screen, because it can be destroyed
 * while they wait for a dialog or a write. During a write m_busy locks the form and the delete
 * buttons.
 */
#include "features/settings/termins/business_closed_days_in_list_doc_screen.h"

#include "core/app_context.h"
#include "features/settings/employees/employees_repo.h"
#include "features/settings/termins/business_closed_days.h"
#include "features/settings/termins/termin_ui.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/time_date_pickers.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

using Texts = l10n::AppLocalizations::Texts;

namespace {

// Texts marked Serbian are shown for both Serbian localisations.
Texts both(const QString &bs, const QString &en, const QString &sr) { return {bs, en, sr, sr}; }

}  // namespace

BusinessClosedDaysInListDocScreen::BusinessClosedDaysInListDocScreen(core::AppContext &context,
                                                                     base::BusinessPath business, QWidget *parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("BusinessClosedDaysInListDocScreen"));
    const auto l10n = context.localizations();
    const base::BusinessPath path = std::move(business);
    const employees::EmployeesRepo employeesList(context.firestore());
    // With an invalid path the reference keeps its default value, and later code asks isValid()
    // before it watches the document or writes to it.
    if (path.isValid()) m_listDocRef = employeesList.doc(path);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new platform::AppBar(l10n->text(QStringLiteral("Neradni dani"), QStringLiteral("Closed days")));
    bar->setObjectName(QStringLiteral("closedDaysAppBar"));
    outer->addWidget(bar);
    // Becomes null when the screen is destroyed, so callbacks that hold it can tell that they came
    // too late.
    QPointer<BusinessClosedDaysInListDocScreen> self(this);
    // Queued, because the screen is not yet placed in a navigator while its constructor runs and
    // the lookup would find nothing. Once the event loop gets here, the back button is added only
    // if there is a page to return to. The raw bar pointer is valid as long as the screen is,
    // since the bar is its child.
    QMetaObject::invokeMethod(
        this,
        [self, bar] {
            if (self && platform::Navigator::of(self) && platform::Navigator::of(self)->canPop())
                bar->addBackButton(
                    [self] {
                        if (self) platform::Navigator::popPageOf(self);
                    },
                    QStringLiteral("Back"));
        },
        Qt::QueuedConnection);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(12);
    outer->addLayout(body, 1);

    auto *addCard = TerminUi::card();
    addCard->setObjectName(QStringLiteral("closedDayAddCard"));
    auto *form = new QVBoxLayout(addCard);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(10);
    auto *heading =
        new QLabel(l10n->text(both(QStringLiteral("Dodaj neradni dan (upis u employees/list za sve emps)"),
                                   QStringLiteral("Add a closed day (write to employees/list for all employees)"),
                                   QStringLiteral("Dodaj neradni dan (upis u employees/list za sve zaposlene)"))));
    platform::setRole(heading, QStringLiteral("cardTitle"));
    heading->setWordWrap(true);
    form->addWidget(heading);
    m_dateButton = new QPushButton(platform::materialIcon(QStringLiteral("calendar_month")), QString());
    m_dateButton->setObjectName(QStringLiteral("closedDayPickDate"));
    platform::setButtonVariant(m_dateButton, QStringLiteral("outlined"));
    // A slot cannot await, so the coroutine is started detached.
    connect(m_dateButton, &QPushButton::clicked, this,
            [this] { platform::startDetached(pickDate(), QStringLiteral("Pick date")); });
    form->addWidget(m_dateButton);
    auto *reasonLabel = new QLabel(l10n->text(QStringLiteral("Razlog"), QStringLiteral("Reason")));
    platform::setRole(reasonLabel, QStringLiteral("subtitle"));
    form->addWidget(reasonLabel);
    m_reason = new QPlainTextEdit;
    m_reason->setObjectName(QStringLiteral("closedDayReason"));
    m_reason->setPlaceholderText(l10n->text(QStringLiteral("npr. Praznik / Renoviranje / Kolektivni"),
                                            QStringLiteral("e.g. Holiday / Renovation / Collective leave")));
    m_reason->setTabChangesFocus(true);
    // Room for two lines of text plus 20 pixels for frame and margins: a line spacing of 16 gives
    // a height of 52.
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 2 + 20);
    form->addWidget(m_reason);
    m_add = new QPushButton(platform::materialIcon(QStringLiteral("add")), QString());
    m_add->setObjectName(QStringLiteral("closedDayAdd"));
    TerminUi::styleAccentButton(m_add);
    m_add->setMinimumHeight(44);
    connect(m_add, &QPushButton::clicked, this, [this] { save(); });
    form->addWidget(m_add);
    body->addWidget(addCard);

    auto *listCard = TerminUi::card();
    listCard->setObjectName(QStringLiteral("closedDaysListCard"));
    auto *listOuter = new QVBoxLayout(listCard);
    listOuter->setContentsMargins(8, 8, 8, 8);
    auto *scroll = new QScrollArea;
    // Lets the rows follow the width of the card, so a long reason wraps.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listHost = new QWidget;
    m_listLayout = new QVBoxLayout(m_listHost);
    m_listLayout->setContentsMargins(4, 4, 4, 4);
    scroll->setWidget(m_listHost);
    listOuter->addWidget(scroll);
    body->addWidget(listCard, 1);

    // Both calls need all the widgets created above, m_listHost and m_listLayout included. The
    // list is drawn once with m_data still empty, so the screen shows its empty text until the
    // first snapshot arrives. Watching starts last, so a snapshot finds a finished screen.
    refreshForm();
    refreshList();
    if (m_listDocRef.isValid()) {
        m_registration = employeesList.watchDoc(
            path,
            [self](const QVariantMap &data) {
                // A snapshot may still be delivered after the screen is gone.
                if (!self) return;
                self->m_data = data;
                self->refreshList();
            },
            [self](const docs::DocsError &) {
                // The list shows its empty text while the document cannot be followed.
                if (!self) return;
                self->m_data.clear();
                self->refreshList();
            });
    }
}

// Derives the texts and the enabled state of the controls from m_picked and m_busy. Code that
// changes either value has to call this afterwards, or the form keeps showing the old state.
void BusinessClosedDaysInListDocScreen::refreshForm() {
    const auto l10n = m_context.localizations();
    m_dateButton->setText(m_picked ? detail::fmtDate(*m_picked)
                                   : l10n->text(QStringLiteral("Izaberi datum"), QStringLiteral("Pick a date")));
    m_add->setText(m_busy
                       ? l10n->text(Texts{
                             QStringLiteral("Spremam..."), QStringLiteral("Saving..."), QStringLiteral("Čuvam..."), {}})
                       : l10n->text(QStringLiteral("Dodaj neradni dan"), QStringLiteral("Add closed day")));
    m_dateButton->setEnabled(!m_busy);
    m_reason->setReadOnly(m_busy);
    m_reason->setEnabled(!m_busy);
    m_add->setEnabled(!m_busy);
    // The delete buttons belong to rows that come and go, so they are looked up by type and not
    // kept in members. Another QToolButton placed inside the list would be switched along with
    // them.
    for (auto *b : m_listHost->findChildren<QToolButton *>()) b->setEnabled(!m_busy);
}

// Apart from its initial value, m_busy changes only here, which keeps the flag and the controls in
// step.
void BusinessClosedDaysInListDocScreen::setBusy(bool busy) {
    m_busy = busy;
    refreshForm();
}

// Rebuilds the whole list from m_data, without comparing old and new rows.
void BusinessClosedDaysInListDocScreen::refreshList() {
    const auto l10n = m_context.localizations();
    // takeAt hands the layout item to the caller and returns null once the layout is empty. The
    // item does not own its widget, so the two are released separately; the stretch at the end has
    // no widget and only its item goes.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once, because deleteLater waits for the event loop and the old row would
            // otherwise stay visible beside the new ones. Deleting directly could destroy a button
            // whose click is still being handled.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<detail::ClosedDayItem> rows = detail::extractClosedDays(m_data);
    if (rows.isEmpty()) {
        auto *empty = new QLabel(
            l10n->text(QStringLiteral("Nema definisanih neradnih dana."), QStringLiteral("No closed days defined.")));
        empty->setObjectName(QStringLiteral("closedDaysEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        platform::setRole(empty, QStringLiteral("subtitle"));
        m_listLayout->addWidget(empty);
    }
    for (const auto &item : rows) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("closedDayRow:") + item.key);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(8, 6, 8, 6);
        h->addWidget(TerminUi::iconTile(QStringLiteral("event_busy"), true));
        auto *col = new QVBoxLayout;
        col->setSpacing(1);
        // A key that cannot be read as a date is shown as it is stored, so such an entry can still
        // be seen and deleted.
        auto *title = new QLabel(item.day ? detail::fmtDate(*item.day) : item.key);
        title->setObjectName(QStringLiteral("closedDayTitle"));
        platform::setRole(title, QStringLiteral("strong"));
        auto *sub = new QLabel(item.reason.isEmpty() ? QStringLiteral("—") : item.reason);
        sub->setObjectName(QStringLiteral("closedDayReasonText"));
        sub->setWordWrap(true);
        // Limits the reason to about two lines, so one long text cannot push the other rows away.
        sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 4);
        // By default QLabel guesses whether a text is rich text. The reason is free input and has
        // to appear exactly as typed.
        sub->setTextFormat(Qt::PlainText);
        platform::setRole(sub, QStringLiteral("subtitle"));
        col->addWidget(title);
        col->addWidget(sub);
        h->addLayout(col, 1);
        auto *del = new QToolButton;
        del->setObjectName(QStringLiteral("closedDayDelete:") + item.key);
        del->setIcon(platform::materialIcon(QStringLiteral("delete")));
        del->setToolTip(l10n->text(QStringLiteral("Obriši"), QStringLiteral("Delete")));
        // A snapshot can rebuild the rows in the middle of a write, after refreshForm has already
        // run, so new buttons must take over the lock themselves.
        del->setEnabled(!m_busy);
        // Deletion goes by the stored key and not by the date shown: "2026-3-8" and "2026-03-08"
        // both appear as 08.03.2026 but are separate entries.
        const QString key = item.key;
        connect(del, &QToolButton::clicked, this,
                [this, key] { platform::startDetached(confirmDelete(key), QStringLiteral("Confirm delete")); });
        h->addWidget(del);
        m_listLayout->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top.
    m_listLayout->addStretch(1);
}

QCoro::Task<> BusinessClosedDaysInListDocScreen::pickDate() {
    QPointer<BusinessClosedDaysInListDocScreen> self(this);
    const auto l10n = m_context.localizations();
    const QDate today = platform::Clock::now().date();
    // The range runs from the start of last year to the first day of the fifth year ahead: in
    // 2026, from 1 January 2025 to 1 January 2031.
    const QDate first(today.year() - 1, 1, 1);
    const QDate last(today.year() + 5, 1, 1);
    platform::PickerTexts texts{l10n->text(QStringLiteral("Izaberi datum"), QStringLiteral("Pick a date")),
                                l10n->text(QStringLiteral("Otkaži"), QStringLiteral("Cancel")), QStringLiteral("OK")};
    QPointer<QWidget> context(this);
    // Opens on the day chosen earlier, or on today when there is none.
    auto picking = platform::pickDate(context, m_picked.value_or(today), first, last, texts);
    const std::optional<QDate> picked = co_await std::move(picking);
    // Cancelling the picker keeps the earlier choice.
    if (!self || !picked) co_return;
    m_picked = *picked;
    refreshForm();
}

// Checks the input, writes the day for all employees and reports the outcome. The checks run
// before the first suspension, so a refused click leaves the form unlocked and unchanged.
QCoro::Task<> BusinessClosedDaysInListDocScreen::save() {
    const auto l10n = m_context.localizations();
    if (m_busy) co_return;
    if (!m_picked) {
        platform::Snackbar::show(this, l10n->text(QStringLiteral("Izaberi datum."), QStringLiteral("Pick a date.")));
        co_return;
    }
    // A reason made only of spaces or line breaks counts as empty.
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.isEmpty()) {
        platform::Snackbar::show(this, l10n->text(QStringLiteral("Unesi razlog."), QStringLiteral("Enter a reason.")));
        co_return;
    }
    QPointer<BusinessClosedDaysInListDocScreen> self(this);
    // Set before the write starts, so a second click cannot begin another one while this one is
    // waiting.
    setBusy(true);
    std::optional<QString> failure;
    // Gives the same message as a write that finds no document, and it is shown through the same
    // branch below.
    if (!m_listDocRef.isValid()) {
        failure = base::AppError::exception(QStringLiteral("employees/list ne postoji.")).text();
    } else {
        auto write = detail::applyClosedDayToAllEmployees(m_context.firestore(), m_listDocRef, *m_picked, reason);
        // A failed write comes back as text and a successful one as an empty optional, so both
        // outcomes continue below and the lock is released.
        failure = co_await platform::failureOf(std::move(write));
    }
    // No member may be touched after the wait until this check has passed. If the screen is gone,
    // only the message and the form reset are skipped.
    if (!self) co_return;
    if (!failure) {
        // Only success clears the form; after a failure the date and the reason remain for another
        // try.
        m_reason->clear();
        m_picked.reset();
        platform::Snackbar::show(this, l10n->text(both(QStringLiteral("Neradni dan dodat svim radnicima."),
                                                       QStringLiteral("Closed day added for all employees."),
                                                       QStringLiteral("Neradni dan dodat svim zaposlenima."))));
    } else {
        platform::Snackbar::show(this, l10n->text(QStringLiteral("Greška: "), QStringLiteral("Error: ")) + *failure);
    }
    // Also redraws the form, which is what returns the date button to its prompt after m_picked
    // was reset.
    setBusy(false);
}

// The key is taken by value because a snapshot may rebuild the list while the question is open,
// which destroys the clicked button together with the key its handler captured.
QCoro::Task<> BusinessClosedDaysInListDocScreen::confirmDelete(QString key) {
    const auto l10n = m_context.localizations();
    if (m_busy) co_return;
    QPointer<BusinessClosedDaysInListDocScreen> self(this);
    const QString title = l10n->text(QStringLiteral("Obrisati neradni dan?"), QStringLiteral("Delete closed day?"));
    // The question quotes the stored key, such as "2026-03-08", and not the formatted date of the
    // row.
    const QString quoted = QLatin1Char('"') + key + QLatin1Char('"');
    const QString text =
        l10n->text(both(QStringLiteral("Ovo će ukloniti ") + quoted + QStringLiteral(" svim radnicima."),
                        QStringLiteral("This will remove ") + quoted + QStringLiteral(" for all employees."),
                        QStringLiteral("Ovo će ukloniti ") + quoted + QStringLiteral(" svim zaposlenima.")));
    const QString cancel = l10n->text(QStringLiteral("Otkaži"), QStringLiteral("Cancel"));
    const QString confirm = l10n->text(QStringLiteral("Obriši"), QStringLiteral("Delete"));
    QPointer<QWidget> context(this);
    const bool confirmed = co_await platform::showConfirm(context, title, text, cancel, confirm, true);
    if (!self || !confirmed) co_return;
    // The lock starts only after the confirmation, so a declined question leaves the form as it
    // was.
    setBusy(true);
    std::optional<QString> failure;
    if (m_listDocRef.isValid()) {
        auto removal = detail::removeClosedDayFromAllEmployeesByKey(m_context.firestore(), m_listDocRef, key);
        failure = co_await platform::failureOf(std::move(removal));
    }
    // The same check as in save(): the screen may have been closed while the removal was under
    // way.
    if (!self) co_return;
    if (!failure)
        platform::Snackbar::show(this, l10n->text(both(QStringLiteral("Neradni dan obrisan svim radnicima."),
                                                       QStringLiteral("Closed day removed for all employees."),
                                                       QStringLiteral("Neradni dan obrisan svim zaposlenima."))));
    else platform::Snackbar::show(this, l10n->text(QStringLiteral("Greška: "), QStringLiteral("Error: ")) + *failure);
    setBusy(false);
}

}  // namespace settings
