/*
 * Shows a business's employees as a list that can be reordered, and starts adding, editing and
 * deleting from it. Data comes in through one document listener: onData parses a snapshot into
 * m_employees and rebuild makes every row anew from that. Writes go out through EmployeesRepo and
 * do not touch m_employees, so a change shows up once the listener delivers it. While a row is
 * dragged, snapshots wait in m_pendingData, which keeps the row indexes in step with m_employees.
 * The actions are coroutines that outlive a closed screen, so they check a QPointer to it after
 * waiting and before they use it again.
 */
#include "features/settings/employees/employees_screen.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "core/media/r2_media_service.h"
#include "core/utils/person_name_script.h"
#include "features/settings/employees/employee_edit_screen.h"
#include "features/settings/employees/employee_payroll_screen.h"
#include "features/settings/employees/employee_services_screen.h"
#include "features/settings/employees/employee_vacation_screen.h"
#include "features/settings/employees/employee_views.h"
#include "features/settings/employees/employees_repo.h"
#include "features/settings/termins/employee_availability_page.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/change_notifier.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::employees {

namespace {

EmployeesScreen::AvailabilityPageBuilder &customAvailabilityBuilder() {
    // Made on the first call and shared by every screen of the process; handed out by reference so
    // that setAvailabilityPageBuilder can assign to it.
    static EmployeesScreen::AvailabilityPageBuilder builder;
    return builder;
}

QWidget *availabilityPage(core::AppContext &context, const base::BusinessPath &business, const QString &employeeId) {
    // A builder that was never set tests false, and the built-in page is made instead. The lookup
    // happens each time a page is opened, so a builder set later applies from the next opening on.
    if (const auto &custom = customAvailabilityBuilder()) return custom(context, business, employeeId);
    return new settings::EmployeeAvailabilityPage(context, business, employeeId);
}

// The number is the enum's position, so moving an action within EmployeeSheetAction also changes
// the object name of its tile.
QString actionKey(detail::EmployeeSheetAction a) { return QString::number(int(a)); }

// How many employees the stored list holds; a list that does not read fails as a failed read.
QCoro::Task<qsizetype> countEmployees(EmployeesRepo repo, base::BusinessPath business) {
    // The repo and the business path are parameters by value because the coroutine is suspended
    // here: references to a caller's variables could be gone by the time it goes on.
    const QVariantMap data = co_await repo.loadDoc(business);
    co_return parseEmployeesFromDoc(data).size();
}

}  // namespace

namespace detail {

// --- the manage sheet -------------------------------------------------------------------------

EmployeeManageSheet::EmployeeManageSheet(const QString &initialName, bool initialActive, bool showPayroll,
                                         QWidget *parent)
    : QWidget(parent), m_create(initialName.isEmpty()) {
    // An empty initial name is what makes this the sheet for a new employee. openManage can pass
    // its name without checking, since displayNameFor falls back to a fixed word and does not
    // return an empty text.
    setObjectName(QStringLiteral("employeeManageSheet"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 18, 20, 20);
    v->setSpacing(10);
    auto *title = new QLabel(m_create ? QStringLiteral("Dodaj zaposlenog") : QStringLiteral("Uredi zaposlenog"));
    title->setObjectName(QStringLiteral("manageSheetTitle"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.25);
    title->setFont(tf);
    v->addWidget(title);

    auto *row = new QHBoxLayout;
    auto *field = new QVBoxLayout;
    field->setSpacing(2);
    field->addWidget(new QLabel(QStringLiteral("Ime")));
    m_nameCtrl = new QLineEdit(initialName);
    m_nameCtrl->setObjectName(QStringLiteral("manageName"));
    field->addWidget(m_nameCtrl);
    row->addLayout(field, 1);
    auto *activeBox = new QVBoxLayout;
    activeBox->setSpacing(2);
    activeBox->addWidget(new QLabel(QStringLiteral("Aktivan")));
    m_isActive = new platform::Switch;
    m_isActive->setObjectName(QStringLiteral("manageActive"));
    m_isActive->setChecked(initialActive);
    activeBox->addWidget(m_isActive);
    row->addLayout(activeBox);
    v->addLayout(row);

    // A new employee has no stored entry yet for the other pages to work on, so the sheet then
    // offers nothing but the save button.
    if (!m_create) {
        struct Entry {
            QString icon, label;
            EmployeeSheetAction action;
            bool destructive;
        };
        QList<Entry> entries{
            {QStringLiteral("badge"), QStringLiteral("Uredi profil"), EmployeeSheetAction::profile, false}};
        // The payroll tile depends on the session's payEnabled(), which openManage reads before it
        // opens the sheet.
        if (showPayroll)
            entries.append(
                {QStringLiteral("percent"), QStringLiteral("Podesi %"), EmployeeSheetAction::payroll, false});
        entries.append({QStringLiteral("design_services"), QStringLiteral("Usluge i trajanje"),
                        EmployeeSheetAction::services, false});
        entries.append(
            {QStringLiteral("schedule"), QStringLiteral("Radno vrijeme"), EmployeeSheetAction::availability, false});
        entries.append({QStringLiteral("beach_access"), QString::fromUtf8("Godišnji odmor"),
                        EmployeeSheetAction::vacation, false});
        entries.append({QStringLiteral("delete"), QString::fromUtf8("Obriši"), EmployeeSheetAction::remove, true});
        const QColor error = platform::ThemeTokens::current().error;
        for (const Entry &e : entries) {
            auto *tile = new QPushButton(platform::materialIcon(e.icon, e.destructive ? error : QColor()), e.label);
            tile->setObjectName(QStringLiteral("manageAction:") + actionKey(e.action));
            // What deletes keeps the error colour at every state and after a theme switch.
            tile->setProperty("zdVariant", e.destructive ? QStringLiteral("menuRowDanger") : QStringLiteral("menuRow"));
            tile->setCursor(Qt::PointingHandCursor);
            tile->setIconSize(QSize(22, 22));
            // Copied out of the entry because the lambda runs long after the local entries list is
            // gone. Each tile closes the sheet with the name and the switch as they stand, so
            // edits made before picking a tile are not lost: openManage writes them first and then
            // opens the page.
            const EmployeeSheetAction action = e.action;
            connect(tile, &QPushButton::clicked, this, [this, action] { close(action); });
            v->addWidget(tile);
        }
    }
    auto *save = new QPushButton(m_create ? QStringLiteral("Dodaj zaposlenog") : QString::fromUtf8("Sačuvaj"));
    save->setObjectName(QStringLiteral("manageSave"));
    save->setMinimumHeight(44);
    connect(save, &QPushButton::clicked, this, [this] { close(EmployeeSheetAction::save); });
    // Enter in the name field goes through the button's click, so both ways of saving share one
    // path.
    connect(m_nameCtrl, &QLineEdit::returnPressed, save, &QPushButton::click);
    v->addWidget(save);
    setMinimumWidth(420);
}

void EmployeeManageSheet::close(EmployeeSheetAction action) {
    // The overlay carries its result as a QVariant, so the three values travel in a map, the
    // action as its number. open() reads the same three keys back; a key renamed here but not
    // there would silently read as an empty name, false or action 0.
    platform::ModalOverlay::closeOverlayOf(this, QVariantMap{{QStringLiteral("name"), m_nameCtrl->text().trimmed()},
                                                             {QStringLiteral("active"), m_isActive->isChecked()},
                                                             {QStringLiteral("action"), int(action)}});
}

QCoro::Task<std::optional<EmployeeSheetResult>> EmployeeManageSheet::open(QWidget *context, QString initialName,
                                                                          bool initialActive, bool showPayroll) {
    auto *sheet = new EmployeeManageSheet(initialName, initialActive, showPayroll);
    // The sheet takes the height it needs, up to the whole window.
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.objectName = QStringLiteral("employeeManageOverlay");
    const QVariant value = co_await platform::showSheet(context, sheet, options);
    // A sheet that ends without going through close(), for example when it is dismissed, brings no
    // map. Callers take the missing result as "do nothing".
    if (value.typeId() != QMetaType::QVariantMap) co_return std::nullopt;
    const QVariantMap m = value.toMap();
    co_return EmployeeSheetResult{m.value(QStringLiteral("name")).toString(),
                                  m.value(QStringLiteral("active")).toBool(),
                                  EmployeeSheetAction(m.value(QStringLiteral("action")).toInt())};
}

// --- a row ------------------------------------------------------------------------------------

EmployeeRow::EmployeeRow(int index, const Employee &employee, const QString &shownName, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("employeeRow:") + employee.id);
    setCursor(Qt::PointingHandCursor);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(10, 8, 10, 8);
    h->setSpacing(12);
    // The handle shows the position counted from one: the row with index 0 reads "1". rebuild
    // passes this widget to the list as the part of the row that starts a drag.
    m_handle = platform::ReorderableList::makeHandle(QString::number(index + 1));
    m_handle->setObjectName(QStringLiteral("reorderHandle:") + employee.id);
    h->addWidget(m_handle);
    auto *avatar = new EmployeeAvatar(42);
    avatar->setObjectName(QStringLiteral("employeeAvatar:") + employee.id);
    // The circle's letter is the first character of the name as shown, in upper case: "ana" gives
    // "A".
    avatar->setEmployee(employee.color, shownName.left(1).toUpper(), employee.photoUrl);
    h->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new QLabel(shownName);
    name->setObjectName(QStringLiteral("employeeName:") + employee.id);
    QFont nf = name->font();
    nf.setBold(true);
    name->setFont(nf);
    texts->addWidget(name);
    if (!employee.isActive) {
        auto *inactive = new QLabel(QStringLiteral("Neaktivan"));
        inactive->setObjectName(QStringLiteral("employeeInactive:") + employee.id);
        platform::setRole(inactive, QStringLiteral("error"));
        texts->addWidget(inactive);
    }
    h->addLayout(texts, 1);
    auto *edit = new QToolButton;
    edit->setObjectName(QStringLiteral("employeeEdit:") + employee.id);
    edit->setIcon(platform::materialIcon(QStringLiteral("edit")));
    edit->setToolTip(QStringLiteral("Uredi"));
    connect(edit, &QToolButton::clicked, this, &EmployeeRow::manageRequested);
    h->addWidget(edit);
    if (!employee.isActive) {
        // The effect covers the row with all its children, so avatar, texts and button fade
        // together. The row takes ownership of the effect.
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.72);
        setGraphicsEffect(fade);
    }
}

void EmployeeRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Read at each paint, so the card's colours follow the current theme without being stored in
    // the row.
    const auto &tokens = platform::ThemeTokens::current();
    p.setPen(QPen(tokens.outlineVariant, 1));
    p.setBrush(tokens.cardColor);
    // A one pixel pen is centred on its path. Moving the path in by half a pixel keeps the whole
    // line inside the widget: a row 300 wide is outlined from 0.5 to 299.5, where a path from 0 to
    // 300 would have half of its line cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), platform::ThemeTokens::current().blockRadius,
                      platform::ThemeTokens::current().blockRadius);
}

void EmployeeRow::mouseReleaseEvent(QMouseEvent *event) {
    // Counts as a click only when the left button is released inside the row, so pressing and then
    // moving off cancels it. The edit button handles its own clicks, and a click on it does not
    // also arrive here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit manageRequested();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace detail

// --- the screen -------------------------------------------------------------------------------

EmployeesScreen::EmployeesScreen(core::AppContext &context, base::BusinessPath business, QWidget *parent)
    : QWidget(parent), m_context(context), m_business(std::move(business)) {
    setObjectName(QStringLiteral("employeesScreen"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new platform::AppBar(QStringLiteral("Zaposleni"));
    // The callbacks below hold this pointer instead of the bare screen, since they may be called
    // after the screen is destroyed; it reads as null from then on.
    QPointer<EmployeesScreen> guard(this);
    bar->addBackButton(
        [guard] {
            if (guard) platform::Navigator::popPageOf(guard);
        },
        QStringLiteral("Nazad"));
    v->addWidget(bar);

    m_stack = new QStackedWidget;
    // The first page added to a stacked widget becomes its current one, so the progress circle
    // shows until the first snapshot or error switches the page.
    auto *progress = new QWidget;
    auto *pl = new QVBoxLayout(progress);
    pl->addWidget(new platform::CircularProgress(32), 0, Qt::AlignCenter);
    m_stack->addWidget(progress);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("employeesError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_stack->addWidget(m_error);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("employeesEmpty"));
    auto *el = new QVBoxLayout(m_empty);
    // Set by sectionCard to the layout of the card's body, so it can be used only after that call.
    // The icon goes in at index 0 to stand first in the body.
    QVBoxLayout *emptyBody = nullptr;
    QFrame *card = detail::sectionCard(
        QString::fromUtf8("Još nema zaposlenih"),
        QString::fromUtf8(
            "Dodajte prvog zaposlenog i zatim ga ovdje možete slagati redoslijedom koji će koristiti i klijent aplikacija."),
        &emptyBody);
    emptyBody->insertWidget(0, new platform::Icon(QStringLiteral("group"), 36), 0, Qt::AlignLeft);
    card->setMaximumWidth(460);
    // The free height is split one part above and two below, so the card sits somewhat above the
    // middle: of 300 spare pixels, 100 are above it and 200 below.
    el->addStretch(1);
    el->addWidget(card, 0, Qt::AlignCenter);
    el->addStretch(2);
    m_stack->addWidget(m_empty);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(16, 12, 16, 96);  // room below the last row for the add button
    m_list = new platform::ReorderableList;
    m_list->setObjectName(QStringLiteral("employeesList"));
    m_list->setSpacing(8);
    hl->addWidget(m_list);
    hl->addStretch(1);
    m_scroll->setWidget(holder);
    m_stack->addWidget(m_scroll);
    v->addWidget(m_stack, 1);

    m_add = new QPushButton(
        platform::materialIcon(QStringLiteral("person_add"), platform::ThemeTokens::current().buttonForeground),
        QStringLiteral("Dodaj zaposlenog"), this);
    m_add->setObjectName(QStringLiteral("addEmployee"));
    m_add->setMinimumHeight(48);
    m_add->setCursor(Qt::PointingHandCursor);
    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(16, 8, 16, 16);
    addRow->addStretch(1);
    addRow->addWidget(m_add);
    v->addLayout(addRow);
    connect(m_add, &QPushButton::clicked, this,
            [this] { platform::startDetached(openCreate(), QStringLiteral("Opening a new employee")); });
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, [this] {
        // rebuild clears the list first, which would take away the row being dragged.
        if (!m_list->isDragging()) rebuild();
    });

    // reorder receives its own copy of m_employees, so a snapshot that replaces the member while
    // the write is running does not change the order being written.
    connect(m_list, &platform::ReorderableList::rowMoved, this,
            [this](int oldIndex, int newIndex) { reorder(m_employees, oldIndex, newIndex); });
    connect(m_list, &platform::ReorderableList::dragFinished, this, [this] {
        // Only the newest snapshot is kept during a drag, which is enough because each one holds
        // the whole document. It is copied out and cleared before onData runs, since onData may
        // itself store into m_pendingData; clearing afterwards would throw that data away.
        if (m_pendingData) {
            const QVariantMap data = *m_pendingData;
            m_pendingData.reset();
            onData(data);
        }
    });

    try {
        const EmployeesRepo repo(m_context.firestore());
        // The registration is kept in a member because the stream ends with it: held in a local
        // variable, it would stop as soon as the constructor returned.
        m_listen = repo.watchDoc(
            m_business,
            [guard](const QVariantMap &data) {
                if (guard) guard->onData(data);
            },
            [guard](const docs::DocsError &e) {
                if (!guard) return;
                guard->m_error->setText(QString::fromUtf8("Greška pri učitavanju zaposlenih.\n") + e.message());
                guard->m_stack->setCurrentWidget(guard->m_error);
            });
    } catch (const std::exception &e) {
        // Reached when setting up the listener throws, as for a business path that makes no
        // document, instead of the listener reporting an error later. Both end on the same error
        // page.
        m_error->setText(QString::fromUtf8("Greška pri učitavanju zaposlenih.\n") + base::AppError::textOf(e));
        m_stack->setCurrentWidget(m_error);
    }
}

EmployeesScreen::~EmployeesScreen() = default;

void EmployeesScreen::setAvailabilityPageBuilder(AvailabilityPageBuilder builder) {
    // Replaces the builder for all screens at once. Setting an empty one brings the built-in page
    // back.
    customAvailabilityBuilder() = std::move(builder);
}

void EmployeesScreen::onData(const QVariantMap &data) {
    if (m_list->isDragging()) {
        m_pendingData = data;  // the rows stay put while one of them is dragged
        return;
    }
    try {
        // When parsing throws, the assignment does not happen and m_employees keeps the last list
        // that could be read. The error page stays until a later snapshot parses and rebuild
        // switches the page again.
        m_employees = parseEmployeesFromDoc(data);
    } catch (const std::exception &e) {
        m_error->setText(QString::fromUtf8("Greška pri učitavanju zaposlenih.\n") + base::AppError::textOf(e));
        m_stack->setCurrentWidget(m_error);
        emit rebuilt();
        return;
    }
    rebuild();
}

void EmployeesScreen::rebuild() {
    // Cleared before the check for an empty list, so that rows of deleted employees do not remain
    // behind the empty page.
    m_list->clear();
    if (m_employees.isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        emit rebuilt();
        return;
    }
    for (int i = 0; i < m_employees.size(); ++i) {
        const Employee &e = m_employees[i];
        auto *row = new detail::EmployeeRow(i, e, displayNameForLocale(e));
        // The lambda needs its own copy: e refers into m_employees, which the next snapshot
        // replaces while the row may still be waiting for a click.
        const Employee copy = e;
        connect(row, &detail::EmployeeRow::manageRequested, this,
                [this, copy] { platform::startDetached(openManage(copy), QStringLiteral("Opening an employee")); });
        m_list->addRow(e.id, row, row->handle());
    }
    m_stack->setCurrentWidget(m_scroll);
    emit rebuilt();
}

QString EmployeesScreen::displayNameFor(const Employee &employee) {
    // A name of nothing but spaces counts as missing: displayName "  " with the full name "Ana"
    // gives "Ana", and with no full name either the fixed word is used. The result is therefore
    // never empty, which the manage sheet relies on to tell editing from creating.
    const QString d = employee.displayName.trimmed();
    if (!d.isEmpty()) return d;
    const QString full = employee.fullName().trimmed();
    if (!full.isEmpty()) return full;
    return QStringLiteral("Zaposleni");
}

QString EmployeesScreen::displayNameForLocale(const Employee &employee) const {
    // The locale the app was set to comes first, then that of the loaded texts. This form is for
    // the rows only; openManage fills its name field from displayNameFor, so that the form made
    // for the locale is not saved as the employee's name.
    const QString tag = m_context.locale().localeTag().value_or(m_context.localizations()->localeName());
    return core::formatPersonNameForLocaleTag(displayNameFor(employee), tag);
}

qint64 EmployeesScreen::defaultColorForId(const QString &id) {
    const auto &palette = employeeColorPalette();
    // The same id gives the same colour as long as the palette is unchanged. The remainder keeps
    // the index inside the palette: with ten colours a hash of 23 picks index 3. The palette must
    // not be empty, as the remainder would then divide by zero.
    return palette[employeeIdHash31(id) % palette.size()];
}

void EmployeesScreen::push(QWidget *page) {
    // Takes over a page that the caller has already made. The navigator receives it; without a
    // navigator above this screen nobody would, so it is deleted here.
    if (platform::Navigator *nav = platform::Navigator::of(this)) nav->push(page);
    else delete page;
}

QCoro::Task<> EmployeesScreen::openCreate() {
    QPointer<EmployeesScreen> self(this);
    const EmployeesRepo repo(m_context.firestore());
    const base::BusinessPath business = m_business;
    auto counting = countEmployees(repo, business);
    const platform::Outcome<qsizetype> counted = co_await platform::outcomeOf(std::move(counting));
    // The value may be read only when there is no failure. A list that cannot be read ends the
    // attempt before the sheet opens, because the new employee's place in the order would be
    // unknown.
    if (counted.failure) {
        qDebug().noquote() << QStringLiteral("Employee not created: ") + *counted.failure;
        co_return;
    }
    const qsizetype count = *counted.value;
    if (!self) co_return;
    const QString empty;
    const auto result = co_await detail::EmployeeManageSheet::open(this, empty, true, false);
    // A blank name creates nothing, just like a dismissed sheet.
    if (!self || !result || result->name.trimmed().isEmpty()) co_return;
    Employee e;
    e.id = QStringLiteral("emp_") + QString::number(platform::Clock::nowMs());
    // Derived from the id, so the id has to be set first.
    e.color = defaultColorForId(e.id);
    e.displayName = result->name.trimmed();
    e.isActive = result->active;
    // Puts the new employee last: reordering three employees stores 0, 1 and 2, and a fourth then
    // gets 3. The count dates from before the sheet was opened.
    e.sortOrder = count;
    const QString id = e.id;
    const QVariantMap entry = e.toMap();
    auto creating = repo.upsertEmployee(business, id, entry);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(creating));
    if (failure) qDebug().noquote() << QStringLiteral("Employee not created: ") + *failure;
}

QCoro::Task<> EmployeesScreen::openManage(Employee employee) {
    // The employee is a copy from when the row was built, and the comparison below is made against
    // that copy, not against what is stored by the time the sheet closes.
    QPointer<EmployeesScreen> self(this);
    const bool payEnabled = m_context.session().payEnabled();
    const QString shown = displayNameFor(employee);
    const auto result = co_await detail::EmployeeManageSheet::open(this, shown, employee.isActive, payEnabled);
    if (!self || !result) co_return;
    const QString name = result->name.trimmed();
    const base::BusinessPath business = m_business;
    // Writes only when something differs, so opening a page from the sheet without an edit
    // normally costs no write. A blank name is not stored.
    if (!name.isEmpty() && (name != employee.displayName || result->active != employee.isActive)) {
        const EmployeesRepo repo(m_context.firestore());
        const QVariantMap fields{
            {QStringLiteral("displayName"), name},
            {QStringLiteral("isActive"), result->active ? docs::FieldValue::deleteField() : QVariant(false)}};
        const QString id = employee.id;
        auto changing = repo.patchEmployee(business, id, fields);
        const std::optional<QString> failure = co_await platform::failureOf(std::move(changing));
        if (failure) {
            qDebug().noquote() << QStringLiteral("Employee not changed: ") + *failure;
            co_return;  // the chosen action is not carried out
        }
        // The write is finished by now even if the screen was closed during it; only the page to
        // open next is dropped.
        if (!self) co_return;
    }
    // The pages get the name just saved, since the row's copy still has the old one. With a blank
    // name they get the name the sheet was opened with.
    const QString passedName = name.isEmpty() ? shown : name;
    switch (result->action) {
    case detail::EmployeeSheetAction::save: break;
    case detail::EmployeeSheetAction::profile: push(new EmployeeEditScreen(m_context, business, employee.id)); break;
    case detail::EmployeeSheetAction::payroll:
        push(new EmployeePayrollScreen(m_context, business, employee.id, passedName));
        break;
    case detail::EmployeeSheetAction::services:
        push(new EmployeeServicesScreen(m_context, business, employee.id, passedName));
        break;
    case detail::EmployeeSheetAction::availability: push(availabilityPage(m_context, business, employee.id)); break;
    case detail::EmployeeSheetAction::vacation:
        push(new EmployeeVacationScreen(m_context, business, employee.id, passedName));
        break;
    case detail::EmployeeSheetAction::remove: co_await confirmDelete(employee); break;
    }
}

QCoro::Task<> EmployeesScreen::reorder(QList<Employee> employees, int oldIndex, int newIndex) {
    // Also covers an empty list, where no index is valid.
    if (oldIndex < 0 || oldIndex >= employees.size()) co_return;
    QList<Employee> moved = employees;
    const Employee e = moved.takeAt(oldIndex);
    // newIndex counts positions in the list before the row was taken out, so a move down shifts by
    // one. In A B C D, moving 0 to 3 leaves B C D and inserts at 2, giving B C A D. Moving 3 to 1
    // needs no shift and gives A D B C. The clamp allows inserting at the very end.
    const int at = std::clamp(oldIndex < newIndex ? newIndex - 1 : newIndex, 0, int(moved.size()));
    moved.insert(at, e);
    QStringList ids;
    for (const Employee &m : moved) ids.append(m.id);
    const EmployeesRepo repo(m_context.firestore());
    const base::BusinessPath business = m_business;
    // All ids are passed, not just the moved one, because each sortOrder is written from its index
    // in this list.
    auto reordering = repo.reorderEmployees(business, ids);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(reordering));
    if (failure) qDebug().noquote() << QStringLiteral("Employees not reordered: ") + *failure;
}

QCoro::Task<> EmployeesScreen::confirmDelete(Employee employee) {
    QPointer<EmployeesScreen> self(this);
    const auto l10n = m_context.localizations();
    const QString name = displayNameFor(employee);
    const QString title = QString::fromUtf8("Obriši zaposlenog?");
    const QString text = l10n->text(QString::fromUtf8("Obrisati \"%1\" i njegove slike?").arg(name),
                                    QStringLiteral("Delete \"%1\" and their images?").arg(name));
    const QString no = l10n->text(QStringLiteral("Nazad"), QStringLiteral("Back"));
    const QString yes = l10n->text(QString::fromUtf8("Obriši"), QStringLiteral("Delete"));
    const bool confirmed = co_await platform::showConfirm(this, title, text, no, yes, true);
    // Checked before m_context is used again, as that member belongs to the screen.
    if (!self || !confirmed) co_return;
    const EmployeesRepo repo(m_context.firestore());
    // The delete takes the repo and the media service by reference. Both live in this coroutine's
    // frame, which stays until the awaited delete has ended, even when the screen is closed in
    // between.
    const core::R2MediaService media;
    const base::BusinessPath business = m_business;
    const QString id = employee.id;
    auto pending = deleteEmployeeWithImages(repo, media, business, id);
    std::optional<QString> failure = co_await platform::failureOf(std::move(pending));
    // The message needs the screen as its place to appear; with the screen closed, the failure is
    // not shown.
    if (self && failure)
        detail::snack(this, l10n->text(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *failure);
}

}  // namespace settings::employees
