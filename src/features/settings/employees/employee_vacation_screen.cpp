/*
 * Shows one employee's absence periods as cards with a day total, and lets the user add or delete
 * a period. loadEmp() fills m_employee, and rebuild() draws the page from that and from m_loading
 * and m_saving. Adding collects a range and then a reason through dialogs, deleting asks for
 * confirmation; both then go through persist(), which writes the one change and takes over the
 * stored list. Callers raise the saving state before persist() and drop it afterwards, and that
 * second step redraws the page with the new list. The page may be destroyed during any wait, so
 * the coroutines test a QPointer before they touch members again.
 */
#include "features/settings/employees/employee_vacation_screen.h"

#include "core/app_context.h"
#include "core/utils/employees_cache_updates.h"
#include "features/settings/employees/employee_profile_rules.h"
#include "features/settings/employees/employee_views.h"
#include "features/settings/employees/employees_repo.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/change_notifier.h"
#include "platform/ui/controls.h"
#include "platform/ui/date_range_picker.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace settings::employees {

using T = l10n::AppLocalizations::Texts;

namespace detail {

// Builds only the form; open() puts it in a frame with the buttons and connects Save to submit().
// The language is kept in m_english because submit() needs it later for the error text.
ReasonDialog::ReasonDialog(bool english, QWidget *parent) : QWidget(parent), m_english(english) {
    setObjectName(QStringLiteral("reasonDialog"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_ctrl = new QPlainTextEdit;
    m_ctrl->setObjectName(QStringLiteral("reasonText"));
    m_ctrl->setPlaceholderText(english ? QStringLiteral("e.g. Vacation / travel / illness...")
                                       : QString::fromUtf8("npr. Godišnji odmor / putovanje / bolest..."));
    // Room for about four lines of text in the current font plus 16 pixels: a line spacing of 17
    // gives a height of 84.
    m_ctrl->setFixedHeight(m_ctrl->fontMetrics().lineSpacing() * 4 + 16);
    v->addWidget(m_ctrl);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("reasonError"));
    platform::setRole(m_error, QStringLiteral("error"));
    m_error->setFixedHeight(m_error->fontMetrics().height() + 4);  // room kept: the dialog does not grow
    v->addWidget(m_error);
    v->addWidget(new QLabel(english ? QStringLiteral("Reason is required.") : QStringLiteral("Razlog je obavezan.")));
    setMinimumWidth(380);
    m_ctrl->setFocus();
}

// Closes the overlay with the trimmed reason as its result. Text of nothing but spaces trims to
// empty, so the dialog stays open and shows the error line instead.
void ReasonDialog::submit() {
    const QString reason = m_ctrl->toPlainText().trimmed();
    if (!reason.isEmpty()) {
        platform::ModalOverlay::closeOverlayOf(this, reason);
        return;
    }
    m_error->setText(m_english ? QStringLiteral("Enter a reason") : QStringLiteral("Unesi razlog"));
}

// Waits for the dialog and gives the reason, or nullopt when it was left without one. Since
// submit() never closes with an empty text, a reason that comes from it has at least one visible
// character.
QCoro::Task<std::optional<QString>> ReasonDialog::open(QWidget *context, bool english) {
    auto *dialog = new ReasonDialog(english);
    auto *frame = new platform::DialogFrame(
        english ? QStringLiteral("Reason for absence") : QStringLiteral("Razlog odsustva"), dialog);
    frame->addAction(QStringLiteral("cancel"), english ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži"),
                     QVariant());
    // The button's callback is held by the frame, not by the form, so it reaches the form through
    // a QPointer and does nothing once the form is gone.
    QPointer<ReasonDialog> d(dialog);
    frame->addButton(
        QStringLiteral("save"), english ? QStringLiteral("Save") : QString::fromUtf8("Sačuvaj"),
        [d] {
            if (d) d->submit();
        },
        platform::DialogFrame::Look::Filled);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = QStringLiteral("reasonDialogOverlay");
    options.dismissible = false;
    const QVariant v = co_await platform::showDialogFrame(context, frame, options);
    // submit() closes with a QString, while Cancel carries an invalid QVariant. Testing the type
    // keeps the two apart; toString() alone would turn a cancel into an empty reason.
    if (v.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return v.toString();
}

}  // namespace detail

// Gives the latest 1 July that is not after today: 10 March 2025 gives 1 July 2024, while 1 July
// 2025 gives that same day.
QDate vacationCycleStart(const QDate &today) {
    return QDate(today.month() >= 7 ? today.year() : today.year() - 1, 7, 1);
}

// The layout must exist before rebuild(), which puts the body into it. The page is drawn once
// before loading starts, and loadEmp() draws it again when the answer is there.
EmployeeVacationScreen::EmployeeVacationScreen(core::AppContext &context, base::BusinessPath business,
                                               QString employeeId, QString employeeName, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_business(std::move(business)),
      m_empId(std::move(employeeId)),
      m_name(std::move(employeeName)) {
    setObjectName(QStringLiteral("employeeVacationScreen"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // rebuild() writes theme values into style sheets as plain text, so a theme change needs a
    // fresh body to show. With this as the receiver, the connection ends together with the page.
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this,
            &EmployeeVacationScreen::rebuild);
    platform::startDetached(loadEmp(), QStringLiteral("Loading the employee"));
}

// Short form for texts with two wordings. Where a third one exists, the code calls text() with a T
// instead.
QString EmployeeVacationScreen::t(const QString &bs, const QString &en) const {
    return m_context.localizations()->text(bs, en);
}

// Reads the employee once and leaves the loading state whatever the result, so a failed read ends
// in the error state rather than in endless loading blocks.
QCoro::Task<> EmployeeVacationScreen::loadEmp() {
    QPointer<EmployeeVacationScreen> self(this);
    const EmployeesRepo repo(m_context.firestore());
    auto opening = repo.openEmployee(m_business, m_empId);
    const OpenedEmployee opened = co_await std::move(opening);
    if (!self) co_return;
    const std::optional<QString> &failure = opened.failure;
    const std::optional<Employee> &found = opened.employee;
    // Failure and employee are looked at separately: the failure is only reported, and what the
    // page shows depends on whether an employee came with it.
    if (failure) detail::snack(this, t(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *failure);
    m_employee = found;
    m_loading = false;
    rebuild();
    // Sent after rebuild(), so a listener finds the finished page and not the loading blocks.
    emit loaded();
}

// Draws one of three states: loading, no employee, or the full page. The body is replaced on each
// call, so whatever must survive a redraw has to live in members, and widget pointers from an
// earlier call must not be kept.
void EmployeeVacationScreen::rebuild() {
    QVBoxLayout *outer = detail::replaceBody(m_root, m_body);
    if (m_loading) {
        outer->addWidget(detail::loadingBlocks({90, 110, 110, 110}, QStringLiteral("vacationLoading")));
        return;
    }
    QPointer<EmployeeVacationScreen> guard(this);
    // Reached both after a failed read and after one that found no employee; the message is the
    // same for the two.
    if (!m_employee) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("vacationErrorState"));
        auto *bv = new QVBoxLayout(box);
        bv->addStretch(1);
        bv->addWidget(new platform::Icon(QStringLiteral("error_outline"), 36), 0, Qt::AlignCenter);
        auto *title = new QLabel(t(QString::fromUtf8("Greška pri učitavanju"), QStringLiteral("Error loading")));
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        bv->addWidget(title, 0, Qt::AlignCenter);
        auto *msg = new QLabel(t(QStringLiteral("Radnik nije upisan"), QStringLiteral("Employee not set")));
        msg->setObjectName(QStringLiteral("vacationErrorMessage"));
        bv->addWidget(msg, 0, Qt::AlignCenter);
        bv->addStretch(2);
        outer->addWidget(box);
        return;
    }
    const auto l10n = m_context.localizations();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(14);
    v->addWidget(detail::pageTopBar(t(QString::fromUtf8("Godišnji odmor"), QStringLiteral("Vacation")),
                                    t(QStringLiteral("Pregledaj i upravljaj periodima odsustva za "),
                                      QStringLiteral("Review and manage absence periods for ")) +
                                        m_name + QLatin1Char('.'),
                                    [guard] {
                                        if (guard) platform::Navigator::popPageOf(guard);
                                    }));
    const QList<VacationRange> &periods = m_employee->vacations;
    // The total is the sum over the periods, so periods of 5 days and 1 day show 6. With no
    // periods it stays 0.
    int days = 0;
    for (const VacationRange &r : periods) days += daysInclusive(r.from, r.to);

    // sectionCard() hands back the layout for the card's content through its last argument; the
    // pointer is null only until that call.
    QVBoxLayout *summary = nullptr;
    QFrame *summaryCard = detail::sectionCard(QString(), QString(), &summary);
    summaryCard->setObjectName(QStringLiteral("vacationSummary"));
    auto *sr = new QHBoxLayout;
    auto *icon = new platform::Icon(QStringLiteral("beach_access"), 28);
    // In the employee's own colour: a look of its own.
    icon->setStyleSheet(platform::ThemeTokens::current()
                            .fill(QStringLiteral("background: %1; border-radius: {tileRadius}px;"))
                            .arg(detail::storedColourCss(m_employee->color, 0.14)));
    sr->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(m_name);
    QFont nf = name->font();
    nf.setBold(true);
    name->setFont(nf);
    texts->addWidget(name);
    auto *line = new QLabel(t(QStringLiteral("Periodi godišnjeg, odsustva i napomene za zaposlenog."),
                              QStringLiteral("Vacation periods, absences, and notes for the employee.")));
    line->setWordWrap(true);
    texts->addWidget(line);
    sr->addLayout(texts, 1);
    sr->addWidget(detail::miniStat(t(QStringLiteral("Periodi"), QStringLiteral("Periods")),
                                   QString::number(periods.size()), QStringLiteral("vacationPeriodsCount")));
    sr->addWidget(detail::miniStat(t(QStringLiteral("Dani"), QStringLiteral("Days")), QString::number(days),
                                   QStringLiteral("vacationDaysCount")));
    summary->addLayout(sr);
    v->addWidget(summaryCard);

    // This button starts the same addVacation() as the one at the bottom, and follows m_saving in
    // the same way.
    if (periods.isEmpty()) {
        QVBoxLayout *empty = nullptr;
        QFrame *card = detail::sectionCard(
            l10n->text(T{QStringLiteral("Nema unesenog godišnjeg"), QStringLiteral("No vacation entered"),
                         QStringLiteral("Nema unetog godišnjeg"), QString()}),
            t(QStringLiteral("Dodaj prvi period odsustva za zaposlenog "),
              QStringLiteral("Add the first absence period for employee ")) +
                m_name + QLatin1Char('.'),
            &empty);
        card->setObjectName(QStringLiteral("vacationEmpty"));
        auto *add = new QPushButton(t(QString::fromUtf8("Dodaj godišnji"), QStringLiteral("Add vacation")));
        add->setObjectName(QStringLiteral("vacationEmptyAdd"));
        add->setEnabled(!m_saving);
        connect(add, &QPushButton::clicked, this,
                [this] { platform::startDetached(addVacation(), QStringLiteral("Add vacation")); });
        empty->addWidget(add, 0, Qt::AlignLeft);
        v->addWidget(card);
    }
    // The zero-based index names the widgets and is what the delete button passes to remove(),
    // while the title counts from one: "Period #1" is vacations[0]. The indexes on the cards hold
    // as long as the page is redrawn after each change of the list.
    for (int i = 0; i < periods.size(); ++i) {
        const VacationRange &r = periods[i];
        QVBoxLayout *body = nullptr;
        QFrame *card = detail::sectionCard(QString(), QString(), &body);
        card->setObjectName(QStringLiteral("vacationCard:%1").arg(i));
        auto *head = new QHBoxLayout;
        auto *title = new QLabel(QStringLiteral("Period #%1").arg(i + 1));
        QFont tf = title->font();
        tf.setBold(true);
        title->setFont(tf);
        head->addWidget(title);
        const int n = daysInclusive(r.from, r.to);
        auto *chip = new QLabel(QString::number(n) + (n == 1 ? t(QStringLiteral(" dan"), QStringLiteral(" day"))
                                                             : t(QStringLiteral(" dana"), QStringLiteral(" days"))));
        chip->setObjectName(QStringLiteral("vacationDays:%1").arg(i));
        platform::setRole(chip, QStringLiteral("secondaryChip"));
        head->addWidget(chip);
        head->addStretch(1);
        auto *del = new QToolButton;
        del->setObjectName(QStringLiteral("vacationDelete:%1").arg(i));
        del->setIcon(platform::materialIcon(QStringLiteral("delete_outline")));
        del->setToolTip(t(QString::fromUtf8("Obriši"), QStringLiteral("Delete")));
        del->setEnabled(!m_saving);
        connect(del, &QToolButton::clicked, this, [this, i] { remove(i); });
        head->addWidget(del);
        body->addLayout(head);
        auto *from =
            new QLabel(t(QString::fromUtf8("Početak"), QStringLiteral("Start")) + QStringLiteral(": ") + fmt(r.from));
        from->setObjectName(QStringLiteral("vacationFrom:%1").arg(i));
        auto *to = new QLabel(t(QStringLiteral("Do"), QStringLiteral("To")) + QStringLiteral(": ") + fmt(r.to));
        to->setObjectName(QStringLiteral("vacationTo:%1").arg(i));
        body->addWidget(from);
        body->addWidget(to);
        // A note of nothing but spaces counts as no note and gets no box.
        if (!r.note.trimmed().isEmpty()) {
            auto *note = new QLabel(t(QStringLiteral("Razlog / napomena"), QStringLiteral("Reason / note")) +
                                    QStringLiteral("\n") + r.note.trimmed());
            note->setObjectName(QStringLiteral("vacationNote:%1").arg(i));
            note->setWordWrap(true);
            platform::setRole(note, QStringLiteral("noteBox"));
            body->addWidget(note);
        }
        v->addWidget(card);
    }
    v->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The buttons go into the outer layout and not into the scrolled content, so they stay in view
    // however many periods there are.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 8, 20, 16);
    auto *back = new QPushButton(t(QStringLiteral("Nazad"), QStringLiteral("Back")));
    back->setObjectName(QStringLiteral("vacationBack"));
    back->setProperty("zdVariant", QStringLiteral("outlined"));
    // Back, add and delete are all disabled while a write is running, so the page offers no second
    // change and no way back until the result is in.
    back->setEnabled(!m_saving);
    connect(back, &QPushButton::clicked, this, [this] { platform::Navigator::popPageOf(this); });
    auto *add = new QPushButton(m_saving ? l10n->text(T{QStringLiteral("Spremam..."), QStringLiteral("Saving..."),
                                                        QString::fromUtf8("Čuvam..."), QString()})
                                         : t(QString::fromUtf8("Dodaj godišnji"), QStringLiteral("Add vacation")));
    add->setObjectName(QStringLiteral("vacationAdd"));
    add->setEnabled(!m_saving);
    connect(add, &QPushButton::clicked, this,
            [this] { platform::startDetached(addVacation(), QStringLiteral("Add vacation")); });
    buttons->addWidget(back, 1);
    buttons->addWidget(add, 2);
    outer->addLayout(buttons);
}

// The flag and the redraw belong together, because the buttons read m_saving only when they are
// built. Setting the flag alone would leave the old buttons enabled.
void EmployeeVacationScreen::setSaving(bool saving) {
    m_saving = saving;
    rebuild();
}

// Asks for the range, then the reason, checks for an overlap and writes. Leaving either dialog
// without an answer ends it silently, with nothing changed.
QCoro::Task<> EmployeeVacationScreen::addVacation() {
    if (m_saving) co_return;
    QPointer<EmployeeVacationScreen> self(this);
    const bool english = m_context.localizations()->isEnglish();
    const QDate today = platform::Clock::now().date();
    // The picker's limits: on 10 March 2025 they run from 1 July 2024 to 1 January 2028, so
    // absences already past in the current cycle can still be entered.
    const QDate first = vacationCycleStart(today);
    const QDate last(today.year() + 3, 1, 1);
    const platform::DateRangePickerTexts texts{
        t(QStringLiteral("Izaberi period godišnjeg"), QStringLiteral("Choose vacation period")),
        t(QStringLiteral("DALJE"), QStringLiteral("NEXT")), t(QString::fromUtf8("Otkaži"), QStringLiteral("Cancel"))};
    const auto range = co_await platform::DateRangePicker::open(this, first, last, today, today, texts);
    if (!self || !range) co_return;
    const auto reason = co_await detail::ReasonDialog::open(this, english);
    // m_employee is tested here because the dialogs took time and the loop below dereferences it.
    if (!self || !reason || !m_employee) co_return;
    // Both ends are stored as midnight of their day, so the second one marks the start of the last
    // day, not its end. A single day has equal ends.
    const VacationRange added{QDateTime(range->first, QTime(0, 0)), QDateTime(range->second, QTime(0, 0)), *reason};
    // A first check against the list on the page, which spares a write that would be refused. It
    // does not settle the matter: the stored list may differ, and persist() can still report an
    // overlap.
    for (const VacationRange &r : m_employee->vacations) {
        if (overlaps(r, added)) {
            detail::snack(this, t(QString::fromUtf8("Period se preklapa sa postojećim godišnjim."),
                                  QStringLiteral("The period overlaps with an existing vacation.")));
            co_return;
        }
    }
    setSaving(true);
    auto pending = persist(added, true);
    const std::optional<QString> failure = co_await std::move(pending);
    // Must come before the failure is read: persist() also gives nullopt when the page is gone,
    // and that would pass for success here.
    if (!self) co_return;
    if (failure) {
        // The redraw comes even on failure, as it enables the buttons again and shows the list
        // persist() may have taken over. For the same reason changed() is sent on this path too.
        setSaving(false);
        detail::snack(this, *failure);
        emit changed();
        co_return;
    }
    setSaving(false);
    detail::snack(this, t(QString::fromUtf8("Godišnji je dodat."), QStringLiteral("Vacation added.")));
    emit changed();
}

// Takes the position of a card in m_employee->vacations. An index out of range, a missing employee
// or a running save ends it before anything is asked.
QCoro::Task<> EmployeeVacationScreen::remove(int index) {
    if (m_saving || !m_employee || index < 0 || index >= m_employee->vacations.size()) co_return;
    QPointer<EmployeeVacationScreen> self(this);
    const auto l10n = m_context.localizations();
    const QString title = t(QStringLiteral("Obriši period?"), QStringLiteral("Delete period?"));
    const QString text = l10n->text(T{QString::fromUtf8("Da li želiš obrisati ovaj period godišnjeg?"),
                                      QStringLiteral("Do you want to delete this vacation period?"),
                                      QString::fromUtf8("Da li želiš da obrišeš ovaj period godišnjeg?"), QString()});
    const QString no = t(QStringLiteral("Ne"), QStringLiteral("No"));
    const QString yes = t(QString::fromUtf8("Obriši"), QStringLiteral("Delete"));
    const bool confirmed = co_await platform::showConfirm(this, title, text, no, yes, true);
    // The upper bound is checked again because the list may have become shorter while the question
    // was open. The lower bound cannot have changed.
    if (!self || !confirmed || !m_employee || index >= m_employee->vacations.size()) co_return;
    setSaving(true);
    // The period is passed by value, so persist() holds its own copy and can replace the list the
    // period came from.
    auto pending = persist(m_employee->vacations.at(index), false);
    const std::optional<QString> failure = co_await std::move(pending);
    if (!self) co_return;
    if (failure) {
        setSaving(false);
        detail::snack(this, *failure);
        emit changed();
        co_return;
    }
    setSaving(false);
    detail::snack(this, t(QStringLiteral("Obrisano."), QStringLiteral("Deleted.")));
    emit changed();
}

// Gives nullopt on success and otherwise a text ready to be shown. It leaves m_saving, the redraw
// and the signal to the callers.
QCoro::Task<std::optional<QString>> EmployeeVacationScreen::persist(VacationRange period, bool add) {
    // The one change is applied to the stored periods (another desk may have changed them since
    // this page read them); the page then shows what is stored.
    QPointer<EmployeeVacationScreen> self(this);
    const EmployeesRepo repo(m_context.firestore());
    // Copies of the path and the id live in the coroutine, so the write does not depend on members
    // of a page that may be destroyed meanwhile.
    const base::BusinessPath business = m_business;
    const QString id = m_empId;
    auto pending = add ? repo.addVacation(business, id, period) : repo.removeVacation(business, id, period);
    const platform::Outcome<EmployeesRepo::VacationChange> written = co_await platform::outcomeOf(std::move(pending));
    if (!self) co_return std::nullopt;
    // The failure is tested first, since the value is dereferenced below. On this path the cache
    // and the list on the page stay as they were.
    if (written.failure) {
        const QString prefix = add ? t(QString::fromUtf8("Greška pri snimanju: "), QStringLiteral("Error saving: "))
                                   : t(QString::fromUtf8("Greška: "), QStringLiteral("Error: "));
        co_return std::optional<QString>(prefix + *written.failure);
    }
    const EmployeesRepo::VacationChange &change = *written.value;
    using Outcome = EmployeesRepo::VacationChange::Outcome;
    // Returns before the cache and the page's list are touched, as there is no employee left whose
    // periods could be taken over.
    if (change.outcome == Outcome::EmployeeMissing) {
        co_return std::optional<QString>(
            t(QString::fromUtf8("Zaposleni više ne postoji."), QStringLiteral("The employee no longer exists.")));
    }
    // Done before the overlap is reported: even when the new period was refused, the stored list
    // may hold one this page had not seen, and the user should see what it collided with.
    updateVacationCache(change.stored);
    if (m_employee) m_employee->vacations = change.stored;
    if (change.outcome == Outcome::Overlaps) {
        co_return std::optional<QString>(t(QString::fromUtf8("Period se preklapa sa postojećim godišnjim."),
                                           QStringLiteral("The period overlaps with an existing vacation.")));
    }
    co_return std::nullopt;
}

// Hands over the whole list, not the single change, so deleting the last period passes on an empty
// list. Times and notes are dropped: 1 July 00:00 to 5 July 00:00 becomes the pair 1 July, 5 July.
// Without a registered cache nothing happens.
void EmployeeVacationScreen::updateVacationCache(const QList<VacationRange> &list) {
    auto *cache = m_context.find<core::EmployeesCacheUpdates>();
    if (!cache) return;
    QList<QPair<QDate, QDate>> days;
    for (const VacationRange &r : list) days.append({r.from.date(), r.to.date()});
    cache->updateVacationDays(m_business, m_empId, days);
}

}  // namespace settings::employees
