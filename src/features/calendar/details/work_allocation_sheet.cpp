/*
 * Runs the editing of a reservation's work allocations as two stacked modals.
 * showWorkAllocationSheet() opens the sheet with the stored allocations, and the sheet edits its
 * own list, m_allocations. WorkAllocationSheet::add() opens an AddAllocationDialog, awaits its map
 * and appends the allocation read from it, and refresh() redraws the rows and the total from the
 * list. Saving encodes the list into the overlay's result, which showWorkAllocationSheet() decodes
 * again; nothing is written to storage here. Within the dialog, the chosen target drives the
 * remaining amount, the suggested amount and the check on submit.
 */
#include "features/calendar/details/work_allocation_sheet.h"

#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

using platform::plainLabel;

namespace {

// Two decimals with a dot whatever the system locale, since QString::number ignores it: 12.5 gives
// "12.50 KM".
QString money(double v) { return QString::number(v, 'f', 2) + QStringLiteral(" KM"); }

// The sheet's outcome travels through the overlay as a list of maps.
QVariant encode(const QList<ReservationWorkAllocation> &list) {
    // The list is wrapped in a map so that the receiver can go by the result's type: an empty list
    // still arrives as a QVariantMap, while a sheet closed without saving brings no map.
    QVariantList out;
    for (const ReservationWorkAllocation &a : list) out.append(a.toMap());
    return QVariantMap{{QStringLiteral("allocations"), out}};
}

}  // namespace

// Coroutine parameters are taken by value because they must stay valid in the coroutine after the
// calling function has gone on.
QCoro::Task<std::optional<QList<ReservationWorkAllocation>>> showWorkAllocationSheet(QWidget *context,
                                                                                     QList<EmployeeMini> employees,
                                                                                     QString primaryEmployeeId,
                                                                                     QVariantMap reservation) {
    // The primary employee is left out of the choice, since whatever is entered for somebody else
    // comes off that employee's share. When nobody else remains, the sheet still opens and add()
    // answers with a message.
    QList<EmployeeMini> others;
    for (const EmployeeMini &e : employees)
        if (e.id != primaryEmployeeId) others.append(e);
    auto *sheet = new detail::WorkAllocationSheet(others, reservation, storedWorkAllocations(reservation));
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.objectName = QStringLiteral("workAllocationOverlay");
    const QVariant result = co_await platform::showSheet(context, sheet, options);
    // "Odustani" closes the overlay without a result, so no map arrives and the answer is nullopt.
    // "Sačuvaj" with every row removed gives a map with an empty list, hence an empty list and not
    // nullopt; a caller must keep the two apart.
    if (result.typeId() != QMetaType::QVariantMap) co_return std::nullopt;
    QList<ReservationWorkAllocation> out;
    for (const QVariant &e : result.toMap().value(QStringLiteral("allocations")).toList())
        out.append(ReservationWorkAllocation::fromMap(e.toMap()));
    co_return out;
}

namespace detail {

// Members are initialised in the order the class declares them, so m_targets can be built from
// m_reservation, which by then holds the data; the parameter itself has been moved from. Keep
// m_reservation declared before m_targets.
WorkAllocationSheet::WorkAllocationSheet(QList<EmployeeMini> employees, QVariantMap reservation,
                                         QList<ReservationWorkAllocation> initial, QWidget *parent)
    : QWidget(parent),
      m_employees(std::move(employees)),
      m_reservation(std::move(reservation)),
      m_targets(buildAllocationTargets(m_reservation)),
      m_allocations(std::move(initial)) {
    setObjectName(QStringLiteral("workAllocationSheet"));
    setMinimumWidth(560);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 14, 20, 16);
    v->setSpacing(10);
    auto *handle = new QFrame;
    handle->setFixedSize(40, 4);
    platform::setRole(handle, QStringLiteral("sheetHandleSoft"));
    v->addWidget(handle, 0, Qt::AlignHCenter);
    v->addWidget(
        plainLabel(QStringLiteral("Podjela rada"), QStringLiteral("workAllocationTitle"), QStringLiteral("paneTitle")));
    v->addWidget(
        plainLabel(QStringLiteral("Uneseni iznos ide izabranoj osobi, a automatski se oduzima od primarnog radnika. "
                                  "Ukupna cijena rezervacije se ne mijenja.")));
    // A long list scrolls, so that the buttons below it stay on screen.
    auto *rowsScroll = new QScrollArea;
    rowsScroll->setObjectName(QStringLiteral("workAllocationRows"));
    rowsScroll->setWidgetResizable(true);
    rowsScroll->setFrameShape(QFrame::NoFrame);
    rowsScroll->setMinimumHeight(150);
    rowsScroll->setMaximumHeight(320);
    auto *rowsHolder = new QWidget;
    // This layout holds only what refresh() puts into it. refresh() empties it completely, so a
    // fixed widget added here would vanish at the next redraw.
    m_rows = new QVBoxLayout(rowsHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    rowsScroll->setWidget(rowsHolder);
    v->addWidget(rowsScroll);
    m_total = plainLabel(QString(), QStringLiteral("workAllocationTotal"), QStringLiteral("strong"));
    v->addWidget(m_total);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(platform::materialIcon(QStringLiteral("person_add")), QStringLiteral("Dodaj dio"));
    add->setObjectName(QStringLiteral("workAllocationAdd"));
    QPointer<WorkAllocationSheet> self(this);
    // The dialog is opened from the event loop and not from inside the click handler. The sheet
    // may be gone by the time the timer fires, which is why it is held through a QPointer and
    // checked.
    connect(add, &QPushButton::clicked, this, [self] {
        QTimer::singleShot(0, self, [self] {
            if (self) self->add();
        });
    });
    auto *cancel = new QPushButton(QStringLiteral("Odustani"));
    cancel->setObjectName(QStringLiteral("workAllocationCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    auto *save = new QPushButton(QStringLiteral("Sačuvaj"));
    save->setObjectName(QStringLiteral("workAllocationSave"));
    // The list is encoded at the moment of the click, so it contains each addition and removal
    // made up to then.
    connect(save, &QPushButton::clicked, this,
            [this] { platform::ModalOverlay::closeOverlayOf(this, encode(m_allocations)); });
    buttons->addWidget(add);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    v->addLayout(buttons);
    // Has to come last: refresh() fills m_rows and sets the text of m_total, and both are created
    // above.
    refresh();
}

// Redraws the rows and the total from m_allocations. Nothing watches the list, so whoever changes
// it has to call this afterwards, as add() and the remove buttons do.
void WorkAllocationSheet::refresh() {
    // takeAt() hands the layout item over to the caller, so it is deleted here. The item does not
    // own its widget, which is released separately and only once control is back in the event
    // loop.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    double total = 0;
    if (m_allocations.isEmpty())
        m_rows->addWidget(
            plainLabel(QStringLiteral("Nema evidentirane asistencije."), QStringLiteral("workAllocationEmpty")));
    // The index is part of the object names and is captured by the remove button, so it is valid
    // only for the list as it is drawn now.
    for (int i = 0; i < m_allocations.size(); ++i) {
        const ReservationWorkAllocation &a = m_allocations[i];
        total += a.amount;
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("workAllocationRow_%1").arg(i));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto *col = new QVBoxLayout;
        col->addWidget(plainLabel(a.employeeName + QStringLiteral(" · ") + money(a.amount),
                                  QStringLiteral("workAllocationRowTitle"), QStringLiteral("strong")));
        col->addWidget(plainLabel(a.serviceName + QString::fromUtf8(" — ") + a.componentLabel,
                                  QStringLiteral("workAllocationRowSubtitle")));
        h->addLayout(col, 1);
        auto *remove = new QPushButton(platform::materialIcon(QStringLiteral("delete_outline")), QString());
        remove->setObjectName(QStringLiteral("workAllocationRemove_%1").arg(i));
        remove->setToolTip(QStringLiteral("Ukloni"));
        // Removing row 1 of 0, 1, 2 moves the last allocation to index 1, while its button still
        // holds 2. The redraw that follows gives the rows their new indexes; it is queued so that
        // the clicked button's row is not discarded in the middle of its own signal.
        connect(remove, &QPushButton::clicked, this, [this, i] {
            QList<ReservationWorkAllocation> next = m_allocations;
            next.removeAt(i);
            m_allocations = next;
            QTimer::singleShot(0, this, [this] { refresh(); });
        });
        h->addWidget(remove);
        m_rows->addWidget(row);
    }
    // The sum covers the listed allocations only, not the primary employee's share: rows of 20 and
    // 15.5 show "35.50 KM".
    m_total->setText(QString::fromUtf8("Ukupno pomoćnim radnicima: ") + money(total));
}

// Without another employee or without a priced target the dialog would have nothing to choose, so
// each case ends here with its own message.
QCoro::Task<> WorkAllocationSheet::add() {
    if (m_employees.isEmpty()) {
        platform::Snackbar::show(this, QStringLiteral("Nema drugog aktivnog radnika."));
        co_return;
    }
    if (m_targets.isEmpty()) {
        platform::Snackbar::show(this, QStringLiteral("Rezervacija nema uslugu sa cijenom."));
        co_return;
    }
    QPointer<WorkAllocationSheet> self(this);
    // The dialog gets a copy of the present list, because what is left on a target is worked out
    // from the allocations already made.
    auto *dialog = new AddAllocationDialog(m_employees, m_targets, m_allocations);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.width = 520;
    const QVariant result = co_await platform::showModalDialog(this, dialog, options);
    // The sheet can be destroyed while the dialog is open, so self is tested before any member is
    // touched. A cancelled dialog returns no map and leaves the list as it was.
    if (!self || result.typeId() != QMetaType::QVariantMap) co_return;
    QList<ReservationWorkAllocation> next = m_allocations;
    next.append(ReservationWorkAllocation::fromMap(result.toMap()));
    m_allocations = next;
    refresh();
}

AddAllocationDialog::AddAllocationDialog(QList<EmployeeMini> employees, QList<AllocationTarget> targets,
                                         QList<ReservationWorkAllocation> current, QWidget *parent)
    : QWidget(parent), m_employees(std::move(employees)), m_targets(std::move(targets)), m_current(std::move(current)) {
    setObjectName(QStringLiteral("addAllocationDialog"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(plainLabel(QStringLiteral("Dodaj dio drugom radniku"), {}, QStringLiteral("paneTitle")));
    v->addWidget(plainLabel(QStringLiteral("Radnik")));
    m_employee = new QComboBox;
    m_employee->setObjectName(QStringLiteral("allocationEmployee"));
    // Entries are added in list order without sorting or filtering, so a combo index is also an
    // index into m_employees. submit() relies on this, and on the same match between m_target and
    // m_targets.
    for (const EmployeeMini &e : m_employees) m_employee->addItem(e.displayName, e.id);
    v->addWidget(m_employee);
    v->addWidget(plainLabel(QStringLiteral("Usluga ili dio iz upitnika")));
    m_target = new QComboBox;
    m_target->setObjectName(QStringLiteral("allocationTarget"));
    for (const AllocationTarget &t : m_targets) m_target->addItem(t.label(), t.key());
    v->addWidget(m_target);
    v->addWidget(plainLabel(QStringLiteral("Iznos koji ide radniku")));
    auto *amountRow = new QHBoxLayout;
    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("allocationAmount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(plainLabel(QStringLiteral("KM")));
    v->addLayout(amountRow);
    m_help = plainLabel(QString(), QStringLiteral("allocationRemaining"));
    v->addWidget(m_help);
    m_error = plainLabel(QString(), QStringLiteral("allocationError"), {}, QStringLiteral("danger"));
    m_error->setVisible(false);
    v->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Odustani"));
    cancel->setObjectName(QStringLiteral("allocationCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    auto *add = new QPushButton(QStringLiteral("Dodaj"));
    add->setObjectName(QStringLiteral("allocationSubmit"));
    connect(add, &QPushButton::clicked, this, &AddAllocationDialog::submit);
    connect(m_amount, &QLineEdit::returnPressed, this, &AddAllocationDialog::submit);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    v->addLayout(buttons);
    // Connected only after the combo is filled, so adding the first entry does not trigger it; the
    // first suggestion comes from the explicit call below. An error shown for the previous target
    // no longer applies and is cleared.
    connect(m_target, &QComboBox::currentIndexChanged, this, [this] {
        m_error->clear();
        m_error->setVisible(false);
        applySuggestion();
    });
    applySuggestion();
}

// An empty combo has index -1, which must not reach the list; the remaining amount is then 0.
double AddAllocationDialog::remaining() const {
    const int i = m_target->currentIndex();
    return i < 0 ? 0 : remainingForTarget(m_targets[i], m_current);
}

void AddAllocationDialog::refreshHelp() {
    m_help->setText(QStringLiteral("Preostalo na usluzi: ") + money(remaining()));
}

// Replaces whatever is in the amount field, also an amount typed by hand, each time the target
// changes. A suggestion of 0 leaves the field empty instead of showing "0.00".
void AddAllocationDialog::applySuggestion() {
    const int i = m_target->currentIndex();
    const double suggestion = i < 0 ? 0 : suggestedAllocationAmount(m_targets[i], remaining());
    m_amount->setText(suggestion > 0 ? QString::number(suggestion, 'f', 2) : QString());
    refreshHelp();
}

// Reached from the button and from Enter in the amount field. The amount is checked against what
// remains on the selected target; if it is refused, the reason is shown and the dialog stays open
// for a correction.
void AddAllocationDialog::submit() {
    const int ti = m_target->currentIndex();
    const int ei = m_employee->currentIndex();
    if (ti < 0 || ei < 0) return;
    const AllocationAmountCheck check = checkAllocationAmount(m_amount->text(), remaining());
    if (!check.amount) {
        m_error->setText(check.error);
        m_error->setVisible(true);
        return;
    }
    // The names and labels are copied along with the ids, so that the sheet can draw the row from
    // the allocation alone, without looking up the employee or the target.
    const AllocationTarget &t = m_targets[ti];
    ReservationWorkAllocation a;
    a.employeeId = m_employees[ei].id;
    a.employeeName = m_employees[ei].displayName;
    a.amount = *check.amount;
    a.serviceIndex = t.serviceIndex;
    a.serviceId = t.serviceId;
    a.serviceName = t.serviceName;
    a.componentType = t.componentType;
    a.componentLabel = t.componentLabel;
    a.questionId = t.questionId;
    a.answerId = t.answerId;
    a.questionnaireAnswerIndex = t.questionnaireAnswerIndex;
    // add() recognises a submitted allocation by the result being a map, so the value has to be
    // closed with in this form.
    platform::ModalOverlay::closeOverlayOf(this, a.toMap());
}

}  // namespace detail

}  // namespace calendar
