/*
 * Lets the user tick which reservation statuses, cancellation reasons and employees the report
 * filter covers. The choice lives in the member flags and sets, and the check boxes only display
 * it: a box's handler changes the members and then calls refresh, which rewrites the boxes, the
 * group states, the error texts and the state of the save button. show opens the dialog in an
 * overlay and waits for its result, which is a selection built by current when the user saves, or
 * nothing.
 */
#include "features/reports/report_money_filter_dialog.h"

#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/text_labels.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace reports {

namespace {

constexpr int kContentWidth = 800;
// About ten employees in sight; more scroll.
constexpr int kEmployeesHeight = 330;

// The labels are matched to MoneyFilter::reasonKeys() by position, so a change to the keys or
// their order must be made here too; with fewer labels than keys, the lookup in the constructor
// would run out of range.
const QStringList &reasonLabels() {
    static const QStringList labels{QStringLiteral("Otkazao klijent"), QStringLiteral("Dupla rezervacija"),
                                    QStringLiteral("Neplanirano"),     QStringLiteral("Nedostupan radnik"),
                                    QStringLiteral("Drugo"),           QStringLiteral("Ostalo / bez razloga")};
    return labels;
}

// The box is created without a parent and gets one through the layout, so "into" should already
// belong to a widget's layout or be added to one later. The object name is what identifies the box
// from outside.
QCheckBox *checkRow(const QString &text, const QString &name, bool bold, bool indented, QVBoxLayout *into) {
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    if (bold) {
        QFont f = box->font();
        f.setBold(true);
        box->setFont(f);
    }
    auto *row = new QHBoxLayout;
    // Indented rows stand under their group's box and sit close together; the others get 4 pixels
    // above and below.
    row->setContentsMargins(indented ? 28 : 0, indented ? 0 : 4, 0, indented ? 0 : 4);
    row->addWidget(box);
    row->addStretch(1);
    into->addLayout(row);
    return box;
}

void setState(QCheckBox *box, Qt::CheckState state) {
    // Without the blocker, setting a state from refresh would emit toggled, run the box's handler
    // and enter refresh again.
    const QSignalBlocker block(box);
    box->setCheckState(state);
}

// Zero is tested first, so an empty group is unchecked rather than checked. With six entries, 0
// gives unchecked, 2 gives partially checked and 6 gives checked.
Qt::CheckState groupState(int selected, int all) {
    if (selected == 0) return Qt::Unchecked;
    return selected == all ? Qt::Checked : Qt::PartiallyChecked;
}

}  // namespace

// The excluded ids are copied whole, including ids that match none of the options. They have no
// box here, but current returns them again, so saving does not lose them.
ReportMoneyFilterDialog::ReportMoneyFilterDialog(const ReportMoneyFilterSelection &initial,
                                                 QList<ReportEmployeeFilterOption> options, QWidget *parent)
    : platform::DialogFrame(QString(), nullptr, parent),
      m_done(initial.filter.done),
      m_noShow(initial.filter.noShow),
      m_cancelledReasons(initial.filter.cancelledReasons),
      m_excludedEmployeeIds(initial.filter.excludedEmployeeIds),
      m_options(std::move(options)) {
    setObjectName(QStringLiteral("reportMoneyFilterDialog"));
    auto *content = new QWidget;
    content->setMaximumWidth(kContentWidth);
    content->setMinimumWidth(kContentWidth);
    auto *top = new QVBoxLayout(content);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new platform::Icon(QStringLiteral("tune"), 22));
    QLabel *title =
        platform::plainLabel(QStringLiteral("Podešavanje statusa izvještaja"), QStringLiteral("moneyFilterTitle"));
    title->setProperty("zdRole", QStringLiteral("title"));
    header->addWidget(title, 1);
    top->addLayout(header);

    top->addWidget(platform::plainLabel(
        QStringLiteral("Označite koje rezervacije ulaze u iznose na Pregledu i u obračun Plata, te koje se prikazuju u "
                       "izvještaju Detalji rezervacija. Postavka ostaje samo na ovom uređaju.")));

    // Two columns, the statuses beside the employees: one above the other the dialog is taller
    // than a 720-pixel window once a salon has a few employees, and "Sačuvaj" would need a scroll.
    auto *columns = new QHBoxLayout;
    columns->setSpacing(24);
    auto *col = new QVBoxLayout;
    col->setSpacing(6);
    columns->addLayout(col, 1);
    auto *employeesCol = new QVBoxLayout;
    employeesCol->setSpacing(6);
    columns->addLayout(employeesCol, 1);
    // The columns join the top layout before any row is made, so the boxes added below are given
    // their parent widget at once.
    top->addLayout(columns);

    m_doneBox = checkRow(QStringLiteral("Završene rezervacije"), QStringLiteral("moneyFilterDone"), false, false, col);
    connect(m_doneBox, &QCheckBox::toggled, this, [this](bool on) {
        m_done = on;
        refresh();
    });
    m_noShowBox = checkRow(QStringLiteral("No-show"), QStringLiteral("moneyFilterNoShow"), false, false, col);
    connect(m_noShowBox, &QCheckBox::toggled, this, [this](bool on) {
        m_noShow = on;
        refresh();
    });

    col->addWidget(platform::makeDivider());
    m_allReasonsBox =
        checkRow(QStringLiteral("Otkazane rezervacije"), QStringLiteral("moneyFilterReasons"), true, false, col);
    m_allReasonsBox->setTristate(true);
    // This uses clicked, not toggled, because only a user's click should switch the group. By then
    // the box has already moved on to its own next state; the handler ignores that state, decides
    // from the set, and refresh writes the right one over it.
    connect(m_allReasonsBox, &QCheckBox::clicked, this, &ReportMoneyFilterDialog::toggleAllCancellationReasons);
    QLabel *reasonsHint = platform::plainLabel(QStringLiteral("Izaberite razloge pojedinačno"));
    reasonsHint->setContentsMargins(28, 0, 0, 0);
    platform::setRole(reasonsHint, QStringLiteral("hint"));
    col->addWidget(reasonsHint);
    const QStringList &keys = reporting::MoneyFilter::reasonKeys();
    for (int i = 0; i < keys.size(); ++i) {
        // A copy for the handler to capture, which runs long after the loop has ended.
        const QString key = keys.at(i);
        QCheckBox *box = checkRow(reasonLabels().at(i), QStringLiteral("moneyFilterReason_") + key, false, true, col);
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
            if (on) m_cancelledReasons.insert(key);
            else m_cancelledReasons.remove(key);
            refresh();
        });
        m_reasonBoxes.insert(key, box);
    }

    col->addStretch(1);
    employeesCol->addWidget(platform::boldLabel(QStringLiteral("Radnici za izvještaj Detalji rezervacija")));
    employeesCol->addWidget(platform::plainLabel(QStringLiteral("Ovaj izbor ne utiče na ostale izvještaje.")));
    // With no options m_allEmployeesBox stays null, which refresh tests for, and
    // hasEmployeeSelection answers true, so a business without employees can still save its
    // statuses.
    if (m_options.isEmpty()) {
        employeesCol->addWidget(
            platform::plainLabel(QStringLiteral("Nema radnika za izbor."), QStringLiteral("moneyFilterNoEmployees")));
    } else {
        m_allEmployeesBox = checkRow(QStringLiteral("Svi radnici"), QStringLiteral("moneyFilterAllEmployees"), true,
                                     false, employeesCol);
        // A long staff list scrolls in its column; the dialog keeps its height.
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        m_allEmployeesBox->setTristate(true);
        connect(m_allEmployeesBox, &QCheckBox::clicked, this, &ReportMoneyFilterDialog::toggleAllEmployees);
        for (const ReportEmployeeFilterOption &option : m_options) {
            const QString id = option.id;
            QCheckBox *box = checkRow(option.label, QStringLiteral("moneyFilterEmployee_") + id, false, true, rows);
            connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
                // The set holds the excluded employees, so ticking removes the id, the reverse of
                // the reasons above. An employee the set does not know, such as one added since
                // the last save, therefore starts out ticked.
                if (on) m_excludedEmployeeIds.remove(id);
                else m_excludedEmployeeIds.insert(id);
                refresh();
            });
            m_employeeBoxes.insert(id, box);
        }
        rows->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("moneyFilterEmployees"));
        scroll->setFrameShape(QFrame::NoFrame);
        // The list follows the width of the viewport, which goes with the horizontal scroll bar
        // being switched off.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // On the dialog's own fill, as the rows above it.
        platform::setRole(scroll, QStringLiteral("clear"));
        scroll->viewport()->setAutoFillBackground(false);
        list->setAutoFillBackground(false);
        scroll->setWidget(list);
        // Measured after the rows are in, as the size hint depends on them. A list 120 pixels high
        // asks for 120, one of 600 asks for 330 and scrolls.
        scroll->setMinimumHeight(std::min(list->sizeHint().height(), kEmployeesHeight));
        scroll->setMaximumHeight(kEmployeesHeight);
        employeesCol->addWidget(scroll, 1);
    }
    employeesCol->addStretch(1);
    const QString errorRole = QStringLiteral("error");
    // Both messages stand below the two columns and are shown or hidden by refresh, each for its
    // own condition.
    m_selectionError = platform::plainLabel(QStringLiteral("Izaberite najmanje jednu stavku."),
                                            QStringLiteral("moneyFilterError"), errorRole);
    m_employeeError = platform::plainLabel(QStringLiteral("Izaberite najmanje jednog radnika."),
                                           QStringLiteral("moneyFilterEmployeeError"), errorRole);
    top->addWidget(m_selectionError);
    top->addWidget(m_employeeError);
    setContent(content);

    // Cancelling closes with an empty variant, which show turns into no selection.
    addAction(QStringLiteral("cancel"), QStringLiteral("Odustani"), QVariant());
    // The selection is read when the button is clicked, so it holds the latest ticks and not those
    // at construction.
    m_save = addButton(
        QStringLiteral("save"), QStringLiteral("Sačuvaj"),
        [this] { platform::ModalOverlay::closeOverlayOf(this, QVariant::fromValue(current())); }, Look::Filled);
    // Must come last: refresh uses the boxes, both error labels and the save button without null
    // checks, except for the "all employees" box. It also gives the boxes their first state, since
    // they are created unticked whatever the initial selection says.
    refresh();
}

// Marked explicit even if nothing was changed, because saving the shown default is a choice as
// well.
ReportMoneyFilterSelection ReportMoneyFilterDialog::current() const {
    ReportMoneyFilterSelection s;
    s.isExplicit = true;
    s.filter.done = m_done;
    s.filter.noShow = m_noShow;
    s.filter.cancelledReasons = m_cancelledReasons;
    s.filter.excludedEmployeeIds = m_excludedEmployeeIds;
    return s;
}

// Employees do not count here: a filter with no status and no reason selects nothing, whoever is
// included.
bool ReportMoneyFilterDialog::hasSelection() const { return m_done || m_noShow || !m_cancelledReasons.isEmpty(); }

// Looks only at the employees on offer. Excluded ids of others neither help nor hinder, and one
// option that is not excluded is enough.
bool ReportMoneyFilterDialog::hasEmployeeSelection() const {
    if (m_options.isEmpty()) return true;
    for (const ReportEmployeeFilterOption &o : m_options)
        if (!m_excludedEmployeeIds.contains(o.id)) return true;
    return false;
}

// A partly selected group is cleared first: with two of six reasons ticked, the first click leaves
// none and the second selects all six.
void ReportMoneyFilterDialog::toggleAllCancellationReasons() {
    const QStringList &keys = reporting::MoneyFilter::reasonKeys();
    if (m_cancelledReasons.isEmpty()) m_cancelledReasons = QSet<QString>(keys.cbegin(), keys.cend());
    else m_cancelledReasons.clear();
    refresh();
}

void ReportMoneyFilterDialog::toggleAllEmployees() {
    int excluded = 0;
    // Counted over the options instead of taking the size of the set, which may hold ids that are
    // not listed. With five options and two excluded, the click excludes all five; the next click
    // finds five of five and includes them again.
    for (const ReportEmployeeFilterOption &o : m_options) excluded += m_excludedEmployeeIds.contains(o.id) ? 1 : 0;
    // Nothing of the group selected: select all; some or all: clear. Ids of no option stay.
    const bool selectAll = excluded == m_options.size();
    for (const ReportEmployeeFilterOption &o : m_options) {
        if (selectAll) m_excludedEmployeeIds.remove(o.id);
        else m_excludedEmployeeIds.insert(o.id);
    }
    refresh();
}

// Brings the widgets in line with the members and changes no member itself. Call it after a change
// to the flags or sets, or the boxes and the save button will show the old choice.
void ReportMoneyFilterDialog::refresh() {
    setState(m_doneBox, m_done ? Qt::Checked : Qt::Unchecked);
    setState(m_noShowBox, m_noShow ? Qt::Checked : Qt::Unchecked);
    for (auto it = m_reasonBoxes.cbegin(); it != m_reasonBoxes.cend(); ++it)
        setState(*it, m_cancelledReasons.contains(it.key()) ? Qt::Checked : Qt::Unchecked);
    int known = 0;
    // Only keys that have a box are counted, so an unknown key in the set cannot make the group
    // look complete.
    for (const QString &k : reporting::MoneyFilter::reasonKeys()) known += m_cancelledReasons.contains(k) ? 1 : 0;
    setState(m_allReasonsBox, groupState(known, int(reporting::MoneyFilter::reasonKeys().size())));
    if (m_allEmployeesBox) {
        int included = 0;
        for (const ReportEmployeeFilterOption &o : m_options) {
            const bool in = !m_excludedEmployeeIds.contains(o.id);
            included += in ? 1 : 0;
            // The lookup finds a box because the constructor made one for each option, and
            // m_options does not change afterwards.
            setState(m_employeeBoxes.value(o.id), in ? Qt::Checked : Qt::Unchecked);
        }
        setState(m_allEmployeesBox, groupState(included, int(m_options.size())));
    }
    m_selectionError->setVisible(!hasSelection());
    m_employeeError->setVisible(!hasEmployeeSelection());
    // Both conditions are needed: a status or reason to count, and an employee to list. The
    // visible error text tells the user which one is missing.
    m_save->setEnabled(hasSelection() && hasEmployeeSelection());
}

// Initial and options are taken by value, so the coroutine owns them and the caller's objects may
// go away while the dialog is open.
QCoro::Task<std::optional<ReportMoneyFilterSelection>> ReportMoneyFilterDialog::show(
    QWidget *context, ReportMoneyFilterSelection initial, QList<ReportEmployeeFilterOption> options) {
    auto *dialog = new ReportMoneyFilterDialog(initial, std::move(options));
    platform::ModalOptions look = platform::ModalOptions::dialog();
    look.width = kContentWidth + 48;  // the content and the card's padding
    look.objectName = QStringLiteral("reportMoneyFilterOverlay");
    const QVariant result = co_await platform::showDialogFrame(context, dialog, look);
    // The exact type is compared too, since canConvert alone would also accept a value that can
    // merely be converted. The empty variant from cancelling fails the first test.
    if (!result.canConvert<ReportMoneyFilterSelection>() ||
        result.typeId() != qMetaTypeId<ReportMoneyFilterSelection>())
        co_return std::nullopt;
    co_return result.value<ReportMoneyFilterSelection>();
}

}  // namespace reports
