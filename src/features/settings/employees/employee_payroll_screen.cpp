/*
 * Lets the user edit the percentages of one employee. The constructor shows a progress page and
 * starts load(), which reads the stored percentages first and then watches the services list. Each
 * snapshot passes through onServices() to buildRows(), which replaces the whole row page; a theme
 * change rebuilds it as well. Texts typed so far are kept in m_typed, so they survive a rebuild.
 * save() walks the same rows, reads the fields back, writes the employee's entry and closes the
 * page on success. Both coroutines check a guarded pointer after their wait before they use the
 * page again.
 */
#include "features/settings/employees/employee_payroll_screen.h"

#include "core/app_context.h"
#include "features/settings/employees/employee_views.h"
#include "features/settings/services/services_repository.h"
#include "l10n/app_localizations.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/change_notifier.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_docs.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::employees {

EmployeePayrollScreen::EmployeePayrollScreen(core::AppContext &context, base::BusinessPath business, QString employeeId,
                                             QString displayName, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_business(std::move(business)),
      m_empId(std::move(employeeId)),
      m_name(std::move(displayName)),
      repo(context.firestore()) {
    setObjectName(QStringLiteral("employeePayrollScreen"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new platform::AppBar(QStringLiteral("Podesi %"));
    QPointer<EmployeePayrollScreen> guard(this);
    bar->addBackButton(
        [guard] {
            if (guard) platform::Navigator::popPageOf(guard);
        },
        QStringLiteral("Nazad"));
    v->addWidget(bar);
    m_stack = new QStackedWidget;
    auto *progress = new QWidget;
    progress->setObjectName(QStringLiteral("payrollLoading"));
    auto *pl = new QVBoxLayout(progress);
    pl->addWidget(new platform::CircularProgress(32), 0, Qt::AlignCenter);
    // A stacked widget shows its first page, so the progress stays visible until the rows or the
    // error replace it.
    m_stack->addWidget(progress);
    v->addWidget(m_stack, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 8, 20, 16);
    m_back = new QPushButton(QStringLiteral("Nazad"));
    m_back->setObjectName(QStringLiteral("payrollBack"));
    m_back->setProperty("zdVariant", QStringLiteral("outlined"));
    connect(m_back, &QPushButton::clicked, this, [this] { platform::Navigator::popPageOf(this); });
    m_saveButton = new QPushButton(QString::fromUtf8("Sačuvaj"));
    m_saveButton->setObjectName(QStringLiteral("payrollSave"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_saveButton, 2);
    v->addLayout(buttons);
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, [this] {
        // Before the first services snapshot there are no rows to redraw, and a rebuild would
        // cover the progress or the error with an empty page.
        if (m_services) buildRows();
    });
    // Comes last: the task starts running at once and uses m_stack. It is not awaited, so load()
    // has to show its own failure.
    load();
}

QCoro::Task<> EmployeePayrollScreen::load() {
    QPointer<EmployeePayrollScreen> self(this);
    const base::BusinessPath business = m_business;
    const QString id = m_empId;
    // A copy in this frame: the page (and its member) may be closed while the load waits.
    const EmployeePayrollRepo reader = repo;
    auto loading = reader.loadEmployee(business, id);
    const platform::Outcome<EmployeePayrollSettings> loaded = co_await platform::outcomeOf(std::move(loading));
    // The page may have been closed during the wait, so no member may be used before this check.
    if (!self) co_return;
    // On a failure m_loaded stays empty and no watch starts, so no rows appear and save() returns
    // at once.
    if (loaded.failure) {
        auto *error = new QLabel(QString::fromUtf8("Greška pri učitavanju procenata: ") + *loaded.failure);
        error->setObjectName(QStringLiteral("payrollError"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        m_stack->addWidget(error);
        m_stack->setCurrentWidget(error);
        co_return;
    }
    // Set before the watch begins, because buildRows() reads it when a snapshot arrives.
    m_loaded = *loaded.value;
    const ServicesRepository services(m_context.firestore());
    m_listen = services.watchServicesListDocument(business, [self](const docs::DocumentSnapshot &s) {
        if (self) self->onServices(s.data());
    });
}

// m_services also marks that a snapshot has come, which save() and the theme handler check. The
// signal follows the rebuild, so a receiver finds the new fields through categoryField() and
// serviceField().
void EmployeePayrollScreen::onServices(const QVariantMap &data) {
    m_services = data;
    m_rows = detail::payrollCategoryRows(data);
    buildRows();
    emit rowsShown();
}

// Looks up in fields the field being replaced, then files the new one under the same key. m_typed
// has an entry once the user has edited a field, even to nothing: a loaded 15 shows "15", a typed
// "20" still shows "20" after a rebuild, and a cleared field stays empty.
QLineEdit *EmployeePayrollScreen::percentField(QMap<QString, QPointer<QLineEdit>> &fields, const QString &key,
                                               const QString &hint, std::optional<double> percent) {
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("payrollField:") + key);
    edit->setAlignment(Qt::AlignRight);
    edit->setPlaceholderText(hint);
    edit->setMaximumWidth(120);
    // A field being typed in keeps its text across a catalog change; the others show what is loaded.
    const QPointer<QLineEdit> old = fields.value(key);
    edit->setText(old && old->hasFocus() ? old->text() : m_typed.value(key, detail::payrollPercentText(percent)));
    // textEdited reports user input alone, so the setText() above does not count as typed.
    connect(edit, &QLineEdit::textEdited, this, [this, key](const QString &t) { m_typed.insert(key, t); });
    fields.insert(key, edit);
    return edit;
}

// Builds a complete new page and drops the old one at the end. The old fields must live until
// then, because percentField() asks them for focus and text.
void EmployeePayrollScreen::buildRows() {
    QMap<QString, QPointer<QLineEdit>> oldCategories = m_categoryFields;
    QMap<QString, QPointer<QLineEdit>> oldServices = m_serviceFields;
    auto *content = new QWidget;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("payrollRows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(12);
    auto *name = new QLabel(m_name);
    QFont nf = name->font();
    nf.setBold(true);
    nf.setPointSizeF(nf.pointSizeF() * 1.2);
    name->setFont(nf);
    v->addWidget(name);
    auto *intro = new QLabel(
        QStringLiteral("Postotak po kategoriji, uz opcionalni override za pojedinu uslugu. Roba ne ulazi u platu."));
    intro->setWordWrap(true);
    v->addWidget(intro);
    m_categoryFields.clear();
    m_serviceFields.clear();
    // The members are keyed by plain ids, percentField() by prefixed ones, so the old fields are
    // filed anew: category "k1" becomes "c:k1". The prefix keeps a category and a service with
    // equal ids apart in m_typed and in the object names.
    for (auto it = oldCategories.cbegin(); it != oldCategories.cend(); ++it)
        m_categoryFields.insert(QStringLiteral("c:") + it.key(), it.value());
    for (auto it = oldServices.cbegin(); it != oldServices.cend(); ++it)
        m_serviceFields.insert(QStringLiteral("s:") + it.key(), it.value());
    // From here the prefixed maps are lookup tables for this rebuild; the emptied members take the
    // new fields under plain ids, so a field whose row has gone is not carried over.
    QMap<QString, QPointer<QLineEdit>> categoryByKey = m_categoryFields, serviceByKey = m_serviceFields;
    m_categoryFields.clear();
    m_serviceFields.clear();
    if (m_rows.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Nema aktivnih kategorija usluga."));
        none->setObjectName(QStringLiteral("payrollNoCategories"));
        v->addWidget(none);
    }
    const EmployeePayrollSettings loaded = m_loaded.value_or(EmployeePayrollSettings::empty());
    for (const detail::PayrollCategoryRowData &row : m_rows) {
        QVBoxLayout *body = nullptr;
        QFrame *card = detail::sectionCard(QString(), QString(), &body);
        auto *head = new QHBoxLayout;
        auto *title = new QLabel(row.categoryName);
        QFont tf = title->font();
        tf.setBold(true);
        title->setFont(tf);
        head->addWidget(title, 1);
        // Without a stored percent the field stays empty and shows its hint.
        const std::optional<double> cp = loaded.payrollByCategory.contains(row.categoryId)
                                             ? std::optional<double>(loaded.payrollByCategory.value(row.categoryId))
                                             : std::nullopt;
        QLineEdit *field = percentField(categoryByKey, QStringLiteral("c:") + row.categoryId, QStringLiteral("0"), cp);
        m_categoryFields.insert(row.categoryId, field);
        head->addWidget(field);
        head->addWidget(new QLabel(QStringLiteral("%")));
        body->addLayout(head);
        if (!row.services.isEmpty()) {
            auto *toggle = new QToolButton;
            toggle->setObjectName(QStringLiteral("payrollExpand:") + row.categoryId);
            toggle->setText(QStringLiteral("Poseban procenat po usluzi"));
            toggle->setToolTip(QStringLiteral("Prazno polje koristi procenat kategorije."));
            toggle->setCheckable(true);
            toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
            body->addWidget(toggle);
            auto *sub = new QWidget;
            auto *sv = new QVBoxLayout(sub);
            sv->setContentsMargins(12, 0, 0, 0);
            auto *hint = new QLabel(QStringLiteral("Prazno polje koristi procenat kategorije."));
            platform::setRole(hint, QStringLiteral("subtitle"));
            sv->addWidget(hint);
            for (const detail::PayrollServiceRowData &s : row.services) {
                // A percentage is stored by service id, so a service without one gets no field;
                // save() skips it likewise.
                if (s.id.isEmpty()) continue;
                auto *sr = new QHBoxLayout;
                sr->addWidget(new QLabel(s.name), 1);
                const std::optional<double> sp = loaded.payrollByService.contains(s.id)
                                                     ? std::optional<double>(loaded.payrollByService.value(s.id))
                                                     : std::nullopt;
                QLineEdit *sf =
                    percentField(serviceByKey, QStringLiteral("s:") + s.id, QStringLiteral("Naslijedi"), sp);
                m_serviceFields.insert(s.id, sf);
                sr->addWidget(sf);
                sr->addWidget(new QLabel(QStringLiteral("%")));
                sv->addLayout(sr);
            }
            // The new toggle starts unchecked, so its section starts hidden to match. Fields in a
            // hidden section are still read by save().
            sub->setVisible(false);
            connect(toggle, &QToolButton::toggled, sub, &QWidget::setVisible);
            body->addWidget(sub);
        }
        v->addWidget(card);
    }
    v->addStretch(1);
    scroll->setWidget(content);
    if (m_content) {
        // removeWidget() does not delete the page. deleteLater() waits for the event loop, so an
        // event still being handled by an old field can finish.
        m_stack->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = scroll;
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
}

QCoro::Task<> EmployeePayrollScreen::save() {
    // Besides a second save during the first, this stops a save before both loads are through:
    // with no rows the settings would be empty and would replace the stored entry.
    if (m_saving || !m_loaded || !m_services) co_return;
    QPointer<EmployeePayrollScreen> self(this);
    m_saving = true;
    m_back->setEnabled(false);
    m_saveButton->setEnabled(false);
    m_saveButton->setText(QString::fromUtf8("Čuvam..."));
    // The values are taken from the fields before the wait. With "20" for a category and an empty
    // service field, the category's 20 is saved and the service gets no key, so it inherits.
    EmployeePayrollSettings settings;
    for (const detail::PayrollCategoryRowData &row : m_rows) {
        if (const QPointer<QLineEdit> f = m_categoryFields.value(row.categoryId))
            if (const auto p = detail::parsePayrollPercentText(f->text()))
                settings.payrollByCategory.insert(row.categoryId, *p);
        for (const detail::PayrollServiceRowData &s : row.services) {
            if (s.id.isEmpty()) continue;
            if (const QPointer<QLineEdit> f = m_serviceFields.value(s.id))
                if (const auto p = detail::parsePayrollPercentText(f->text()))
                    settings.payrollByService.insert(s.id, *p);
        }
    }
    const base::BusinessPath business = m_business;
    const QString id = m_empId;
    const auto l10n = m_context.localizations();
    const EmployeePayrollRepo writer = repo;
    auto pending = writer.saveEmployee(business, id, settings);
    std::optional<QString> failure = co_await platform::failureOf(std::move(pending));
    // Closing the page does not stop the write; the messages and the button updates are skipped.
    if (!self) co_return;
    // Reset before the result is looked at, so that after a failure the user can try again with
    // the texts still in the fields.
    m_saving = false;
    m_back->setEnabled(true);
    m_saveButton->setEnabled(true);
    m_saveButton->setText(QString::fromUtf8("Sačuvaj"));
    if (failure) {
        detail::snack(this, l10n->text(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *failure);
        co_return;
    }
    detail::snack(this, l10n->text(QStringLiteral("Sačuvano"), QStringLiteral("Saved")));
    // Comes after the message, as the page may be gone once it is popped.
    platform::Navigator::popPageOf(this);
}

}  // namespace settings::employees
