/*
 * Shows one employee's services by category, takes the edits and saves them. The constructor draws
 * the loading state and starts loadEmp, which fetches the employee first and then listens to the
 * services list. rebuild() draws the whole page anew from m_employee, m_catalog and m_expanded.
 * Each edit in a row derives fresh values through rowFor and hands the report to apply, which
 * replaces m_employee in memory. Only save() writes, sending the difference between
 * m_openedOverrides and the current overrides. Coroutines and late callbacks check a QPointer
 * first, because the screen may be gone when they run.
 */
#include "features/settings/employees/employee_services_screen.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/settings/employees/employee_views.h"
#include "features/settings/employees/employees_repo.h"
#include "features/settings/services/services_repository.h"
#include "l10n/app_localizations.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/change_notifier.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::employees {

using T = l10n::AppLocalizations::Texts;

namespace detail {

SyncedTextFormField::SyncedTextFormField(const QString &text, QWidget *parent) : QLineEdit(text, parent) {}

// Leaves a focused field alone so that typing is not overwritten, and skips an equal text because
// setText() would move the cursor to the end.
void SyncedTextFormField::sync(const QString &text) {
    if (!hasFocus() && this->text() != text) setText(text);
}

}  // namespace detail

namespace {

// Starts from the label's own font, so only the weight changes. The label has no parent until the
// caller puts it in a layout.
QLabel *bold(const QString &text) {
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The widget takes ownership of the effect, so nothing else has to delete it.
void fade(QWidget *w, double opacity) {
    auto *effect = new QGraphicsOpacityEffect(w);
    effect->setOpacity(opacity);
    w->setGraphicsEffect(effect);
}

}  // namespace

EmployeeServicesScreen::EmployeeServicesScreen(core::AppContext &context, base::BusinessPath business,
                                               QString employeeId, QString displayName, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_business(std::move(business)),
      m_empId(std::move(employeeId)),
      m_name(std::move(displayName)) {
    setObjectName(QStringLiteral("employeeServicesScreen"));
    // Must exist before the first rebuild(), which replaces the page body inside this layout.
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    // The selected store's flags decide which sections the rows show, so a session change needs a
    // redraw; a theme change needs one because icons and styles take their colours when built.
    connect(&m_context.session(), &core::OwnerSession::changed, this, &EmployeeServicesScreen::rebuild);
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this,
            &EmployeeServicesScreen::rebuild);
    rebuild();
    // A constructor cannot await, so loading runs on its own and the screen shows its first state
    // meanwhile.
    platform::startDetached(loadEmp(), QStringLiteral("Loading the employee"));
}

QString EmployeeServicesScreen::t(const QString &bs, const QString &en) const {
    return m_context.localizations()->text(bs, en);
}

// Loads the employee before listening to the catalog, so the saved baseline is set before any
// catalog data can arrive. A failed load does not end the method: the message is shown, the
// catalog is still watched, and rebuild() picks the state to show.
QCoro::Task<> EmployeeServicesScreen::loadEmp() {
    QPointer<EmployeeServicesScreen> self(this);
    const EmployeesRepo repo(m_context.firestore());
    auto opening = repo.openEmployee(m_business, m_empId);
    const OpenedEmployee opened = co_await std::move(opening);
    // No member may be touched after the wait before this check, since the page can be closed
    // while loading.
    if (!self) co_return;
    const std::optional<QString> &failure = opened.failure;
    const std::optional<Employee> &found = opened.employee;
    if (failure) detail::snack(this, t(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *failure);
    m_employee = found;
    // The baseline that save() compares with. It is taken once and not moved by edits, so every
    // difference since opening is found.
    if (found) m_openedOverrides = found->serviceOverrides;
    // Cleared on failure as well, because rebuild() shows nothing but the loading blocks while it
    // is set.
    m_loading = false;
    try {
        const ServicesRepository services(m_context.firestore());
        // The callbacks can run long after this method has ended, so they reach the screen through
        // the QPointer they captured.
        m_listen = services.watchServicesListDocument(
            m_business,
            [self](const docs::DocumentSnapshot &s) {
                if (self) self->onCatalog(s.data());
            },
            [self](const docs::DocsError &e) {
                if (!self) return;
                // An error takes precedence over a catalog received earlier; the next successful
                // snapshot clears it in onCatalog.
                self->m_catalogError = e.message();
                self->rebuild();
            });
    } catch (const std::exception &e) {
        // A failure to start listening ends in the same error card as one reported later.
        m_catalogError = base::AppError::textOf(e);
    }
    // Usually the catalog is still on its way here, and the page then shows loading blocks with
    // the bottom bar.
    rebuild();
}

// Replaces only the catalog, so edits not yet saved survive an update from elsewhere, as they live
// in m_employee. The rows are derived anew against the new entries.
void EmployeeServicesScreen::onCatalog(const QVariantMap &data) {
    m_catalog = data;
    m_catalogError.reset();
    rebuild();
}

// Without a selected store both optional sections are off. Handlers call this at the moment of the
// edit, so they work with the current overrides and not with those at drawing time.
ServiceRowValues EmployeeServicesScreen::rowFor(const QVariantMap &entry) const {
    const auto &store = m_context.session().selectedStore();
    return serviceRowValues(entry, m_employee.value_or(Employee{}), store && store->segmentedServicesEnabled,
                            store && store->selectiveServicesEnabled);
}

// Typed edits pass false for the redraw, because rebuild() replaces the very field being typed in.
// Without a loaded employee an edit is ignored.
void EmployeeServicesScreen::apply(const ServiceRowReport &report, bool redraw) {
    if (!m_employee) return;
    m_employee = updateOverride(*m_employee, report);
    if (redraw) rebuild();
}

void EmployeeServicesScreen::redrawAfterTyping() {
    // Typed values show in their stored form once no field of the page is being typed in; a
    // redraw while the focus moved to another field would take that field away.
    QPointer<EmployeeServicesScreen> self(this);
    // Waits for the event loop, since the redraw replaces the field whose signal is still being
    // delivered.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        QWidget *focus = QApplication::focusWidget();
        // Only a text field of this page holds the redraw back. Pressing Enter leaves the focus in
        // the field, so nothing is redrawn then; moving to a switch or button lets it happen.
        if (focus && qobject_cast<detail::SyncedTextFormField *>(focus) && self->isAncestorOf(focus)) return;
        self->rebuild();
    });
}

// Redraws everything and picks the first state that applies: loading, catalog error, no catalog
// yet, no active services, no employee, and last the full list. Each path ends by emitting
// rebuilt().
void EmployeeServicesScreen::rebuild() {
    // Read before the body is replaced, because the old scroll area goes with it; the pointer is
    // then cleared so that states without a list leave none behind.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    m_scroll = nullptr;
    QVBoxLayout *outer = detail::replaceBody(m_root, m_body);
    const auto l10n = m_context.localizations();
    QPointer<EmployeeServicesScreen> guard(this);

    // Shared by all states after the employee has loaded. Both buttons are disabled during a save,
    // so the page can neither be left by them nor saved twice.
    auto addBottomBar = [&] {
        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(20, 8, 20, 16);
        auto *back = new QPushButton(t(QStringLiteral("Nazad"), QStringLiteral("Back")));
        back->setObjectName(QStringLiteral("servicesBack"));
        back->setProperty("zdVariant", QStringLiteral("outlined"));
        back->setEnabled(!m_saving);
        connect(back, &QPushButton::clicked, this, [this] { platform::Navigator::popPageOf(this); });
        auto *saveButton = new QPushButton(
            platform::materialIcon(QStringLiteral("save"), platform::ThemeTokens::current().buttonForeground),
            m_saving ? l10n->text(T{QStringLiteral("Spremam..."), QStringLiteral("Saving..."),
                                    QString::fromUtf8("Čuvam..."), QString()})
                     : t(QString::fromUtf8("Sačuvaj izmjene"), QStringLiteral("Save changes")));
        saveButton->setObjectName(QStringLiteral("servicesSave"));
        saveButton->setEnabled(!m_saving);
        connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
        buttons->addWidget(back, 1);
        buttons->addWidget(saveButton, 2);
        outer->addLayout(buttons);
    };
    // Draws a centred card for the states without a list. The stretches of 1 above and 2 below
    // place it a third of the way down the free space.
    auto stateCard = [&](const QString &name, const QString &icon, const QString &title, const QString &text) {
        auto *box = new QWidget;
        box->setObjectName(name);
        auto *bv = new QVBoxLayout(box);
        bv->addStretch(1);
        QVBoxLayout *body = nullptr;
        QFrame *card = detail::sectionCard(QString(), QString(), &body);
        card->setMaximumWidth(420);
        body->addWidget(new platform::Icon(icon, 36), 0, Qt::AlignCenter);
        body->addWidget(bold(title), 0, Qt::AlignCenter);
        auto *msg = new QLabel(text);
        msg->setObjectName(name + QStringLiteral("Message"));
        msg->setWordWrap(true);
        msg->setAlignment(Qt::AlignCenter);
        body->addWidget(msg);
        bv->addWidget(card, 0, Qt::AlignCenter);
        bv->addStretch(2);
        outer->addWidget(box, 1);
    };

    if (m_loading) {
        outer->addWidget(detail::loadingBlocks({70, 110, 84, 84, 84}, QStringLiteral("servicesLoading")));
        emit rebuilt();
        return;
    }
    if (m_catalogError) {
        stateCard(
            QStringLiteral("servicesError"), QStringLiteral("error_outline"),
            t(QString::fromUtf8("Greška pri učitavanju"), QStringLiteral("Error loading")),
            t(QString::fromUtf8("Došlo je do problema: "), QStringLiteral("There was a problem: ")) + *m_catalogError);
        addBottomBar();
        emit rebuilt();
        return;
    }
    if (!m_catalog) {
        outer->addWidget(detail::loadingBlocks({70, 110, 84, 84, 84}, QStringLiteral("servicesLoading")), 1);
        addBottomBar();
        emit rebuilt();
        return;
    }
    const QString other = t(QStringLiteral("Ostalo"), QStringLiteral("Other"));
    // Derived on every redraw, because the employee's own positions and enabled flags affect both
    // the order and the counts. A missing employee is read as one without overrides.
    const ServicesListing listing = listEmployeeServices(*m_catalog, m_employee.value_or(Employee{}), other);
    // Checked before the missing employee, so a business without active services shows this card
    // in both cases.
    if (listing.isEmpty()) {
        stateCard(QStringLiteral("servicesEmpty"), QStringLiteral("design_services"),
                  t(QStringLiteral("Nema aktivnih usluga"), QStringLiteral("No active services")),
                  t(QStringLiteral("Prvo dodaj usluge za biznis, pa ih zatim poveži sa zaposlenim "),
                    QStringLiteral("First add services for the business, then connect them to employee ")) +
                      m_name + QLatin1Char('.'));
        addBottomBar();
        emit rebuilt();
        return;
    }
    // Everything below reads m_employee directly, so a missing employee has to end here.
    if (!m_employee) {
        stateCard(QStringLiteral("servicesNoEmployee"), QStringLiteral("error_outline"),
                  t(QString::fromUtf8("Greška pri učitavanju"), QStringLiteral("Error loading")),
                  t(QStringLiteral("Radnik nije upisan"), QStringLiteral("Employee not set")));
        addBottomBar();
        emit rebuilt();
        return;
    }

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(12);
    v->addWidget(detail::pageTopBar(
        t(QStringLiteral("Usluge zaposlenog"), QStringLiteral("Employee services")),
        l10n->text(T{QStringLiteral("Odaberi koje usluge ") + m_name +
                         QString::fromUtf8(" može raditi i po potrebi postavi custom trajanje."),
                     QStringLiteral("Choose which services ") + m_name +
                         QStringLiteral(" can perform and set a custom duration when needed."),
                     QStringLiteral("Odaberi koje usluge ") + m_name +
                         QString::fromUtf8(" može da radi i po potrebi postavi prilagođeno trajanje."),
                     QStringLiteral("Odaberi koje usluge ") + m_name +
                         QString::fromUtf8(" može raditi i po potrebi postavi prilagođeno trajanje.")}),
        [guard] {
            if (guard) platform::Navigator::popPageOf(guard);
        }));

    // The summary card.
    QVBoxLayout *summary = nullptr;
    QFrame *summaryCard = detail::sectionCard(QString(), QString(), &summary);
    summaryCard->setObjectName(QStringLiteral("servicesSummary"));
    auto *sr = new QHBoxLayout;
    auto *icon = new platform::Icon(QStringLiteral("design_services"), 28);
    // In the employee's own colour: a look of its own.
    icon->setStyleSheet(
        platform::ThemeTokens::current()
            .fill(QStringLiteral("background: %1; border-radius: {tileRadius}px; color: %2;"))
            .arg(detail::storedColourCss(m_employee->color, 0.14), detail::storedColourCss(m_employee->color)));
    sr->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->addWidget(bold(m_name));
    auto *line = new QLabel(t(QStringLiteral("Pregled dozvoljenih usluga i trajanja po zaposlenom."),
                              QStringLiteral("Overview of allowed services and durations for this employee.")));
    line->setWordWrap(true);
    texts->addWidget(line);
    sr->addLayout(texts, 1);
    // Counts over all categories: 3 of 8 listed services switched on shows as "3/8".
    sr->addWidget(detail::miniStat(t(QStringLiteral("Aktivno"), QStringLiteral("Active")),
                                   QStringLiteral("%1/%2").arg(listing.enabled).arg(listing.total),
                                   QStringLiteral("servicesActiveStat")));
    sr->addWidget(detail::miniStat(t(QStringLiteral("Kategorije"), QStringLiteral("Categories")),
                                   QString::number(listing.categories.size()),
                                   QStringLiteral("servicesCategoriesStat")));
    summary->addLayout(sr);
    v->addWidget(summaryCard);

    for (const ServicesCategoryGroup &group : listing.categories) {
        QVBoxLayout *body = nullptr;
        QFrame *card = detail::sectionCard(QString(), QString(), &body);
        card->setObjectName(QStringLiteral("categoryCard:") + group.name);
        // The open state is kept by category name in the screen, not in the widgets, so it
        // survives redraws and catalog updates.
        const bool open = m_expanded.contains(group.name);
        auto *header = new QPushButton;
        header->setObjectName(QStringLiteral("categoryHeader:") + group.name);
        header->setProperty("zdVariant", QStringLiteral("text"));
        header->setMinimumHeight(44);
        // Puts the name, count and toggle inside the header button. A click on the toggle goes to
        // that child and does not open or close the category.
        auto *hl = new QHBoxLayout(header);
        hl->addWidget(bold(group.name), 1);
        auto *pill = new QLabel(QStringLiteral("%1/%2").arg(group.enabled).arg(group.services.size()));
        pill->setObjectName(QStringLiteral("categoryCount:") + group.name);
        platform::setRole(pill, QStringLiteral("secondaryChip"));
        hl->addWidget(pill);
        // Only a completely enabled category offers to disable: at 3/5 the button switches all on,
        // at 5/5 it switches all off.
        const bool full = group.fullyEnabled();
        auto *toggleAll = new QToolButton;
        toggleAll->setObjectName(QStringLiteral("categoryToggle:") + group.name);
        toggleAll->setIcon(platform::materialIcon(full ? QStringLiteral("remove_done") : QStringLiteral("done_all")));
        toggleAll->setToolTip(full ? t(QString::fromUtf8("Isključi sve"), QStringLiteral("Disable all"))
                                   : t(QString::fromUtf8("Uključi sve"), QStringLiteral("Enable all")));
        // The listing is local to this redraw and the click comes later, so the handler needs its
        // own copy.
        const QList<QVariantMap> services = group.services;
        connect(toggleAll, &QToolButton::clicked, this, [this, full, services] {
            platform::startDetached(confirmToggleCategory(!full, services), QStringLiteral("Confirm toggle category"));
        });
        hl->addWidget(toggleAll);
        hl->addWidget(new platform::Icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22));
        const QString name = group.name;
        connect(header, &QPushButton::clicked, this, [this, name] {
            // remove() tells whether the name was there, so one call closes an open category and
            // the insert opens a closed one.
            if (!m_expanded.remove(name)) m_expanded.insert(name);
            rebuild();
        });
        body->addWidget(header);
        // Rows are built only for open categories, which keeps a redraw small when most are
        // closed.
        if (open) {
            for (const QVariantMap &entry : group.services) {
                auto *divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                body->addWidget(divider);
                body->addWidget(buildServiceRow(entry));
            }
        }
        v->addWidget(card);
    }
    v->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);
    addBottomBar();
    QPointer<QScrollArea> scroll(m_scroll);
    // Scrolls back only once the event loop runs, because the new scroll bar has no range before
    // its layout and would clamp the value to 0. Tying the timer to the scroll area cancels it if
    // another redraw removes the area first.
    QTimer::singleShot(0, m_scroll, [scroll, scrolled] {
        if (scroll) scroll->verticalScrollBar()->setValue(scrolled);
    });
    emit rebuilt();
}

// The row derived here is only for display. Handlers capture the entry and derive again, because
// typing changes m_employee without a redraw: after typing a duration of 45, the report for a
// typed price of 30 must carry that 45 and not the value drawn here.
QWidget *EmployeeServicesScreen::buildServiceRow(const QVariantMap &entry) {
    const ServiceRowValues row = rowFor(entry);
    const QString id = row.id;
    const auto l10n = m_context.localizations();
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("serviceRow:") + id);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(4, 6, 4, 6);
    auto *top = new QHBoxLayout;
    top->addWidget(bold(base::textForm(entry.value(QStringLiteral("name")))), 1);
    auto *sw = new platform::Switch;
    sw->setObjectName(QStringLiteral("serviceSwitch:") + id);
    // Set before the signal is connected, so drawing the stored state is not taken for an edit.
    sw->setChecked(row.enabled());
    // Redraws at once, because the fields below are enabled and filled only for a service that is
    // switched on.
    connect(sw, &platform::Switch::toggled, this, [this, entry](bool on) {
        const ServiceRowValues r = rowFor(entry);
        apply(on ? r.switchedOn() : r.switchedOff());
    });
    top->addWidget(sw);
    v->addLayout(top);
    QString defaults =
        l10n->text(T{QStringLiteral("Default trajanje: %1 min"), QStringLiteral("Default duration: %1 min"),
                     QStringLiteral("Podrazumevano trajanje: %1 min"),
                     QStringLiteral("Podrazumijevano trajanje: %1 min")})
            .arg(row.defaultDuration);
    if (row.catalogPrice)
        defaults += QStringLiteral(" · ") + detail::priceText(*row.catalogPrice) + QStringLiteral(" KM");
    auto *defaultsLabel = new QLabel(defaults);
    defaultsLabel->setObjectName(QStringLiteral("serviceDefaults:") + id);
    v->addWidget(defaultsLabel);

    auto *box = new QFrame;
    platform::setRole(box, QStringLiteral("rowTile"));
    auto *bv = new QVBoxLayout(box);
    auto *fields = new QHBoxLayout;
    // Shows only the employee's own duration and leaves the default to the placeholder. The price
    // field below differs: it shows the effective price, so the catalog's appears as its text.
    auto *duration = new detail::SyncedTextFormField(
        row.enabled() && row.override.durationMin ? QString::number(*row.override.durationMin) : QString());
    duration->setObjectName(QStringLiteral("serviceDuration:") + id);
    duration->setPlaceholderText(QString::number(row.defaultDuration));
    duration->setEnabled(row.enabled());
    // textEdited fires for user input only, so texts set by code are not reported as edits.
    connect(duration, &QLineEdit::textEdited, this,
            [this, entry](const QString &text) { apply(rowFor(entry).durationTyped(text), false); });
    connect(duration, &QLineEdit::editingFinished, this, &EmployeeServicesScreen::redrawAfterTyping);
    fields->addWidget(duration, 1);
    fields->addWidget(new QLabel(QStringLiteral("min")));
    auto *price = new detail::SyncedTextFormField(
        row.enabled() && row.effectivePrice ? detail::priceText(*row.effectivePrice) : QString());
    price->setObjectName(QStringLiteral("servicePrice:") + id);
    price->setPlaceholderText(row.catalogPrice ? detail::priceText(*row.catalogPrice) : QString());
    price->setEnabled(row.enabled());
    connect(price, &QLineEdit::textEdited, this, [this, entry](const QString &text) {
        // A text that is no price leaves the stored one as it was; the field keeps what was typed
        // until the next redraw.
        if (const auto report = rowFor(entry).priceTyped(text)) apply(*report, false);
    });
    connect(price, &QLineEdit::editingFinished, this, &EmployeeServicesScreen::redrawAfterTyping);
    fields->addWidget(price, 1);
    fields->addWidget(new QLabel(QStringLiteral("KM")));
    bv->addLayout(fields);
    if (row.showAnswers) bv->addWidget(buildQuestionnaire(row, entry));
    v->addWidget(box);
    if (row.showSegments) v->addWidget(buildSegments(row, entry));
    return w;
}

// Shows the selection of answers and, for each allowed answer, its own duration and price. A
// service that is off still shows all this, faded, with the fields disabled.
QWidget *EmployeeServicesScreen::buildQuestionnaire(const ServiceRowValues &row, const QVariantMap &entry) {
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("questionnaire:") + row.id);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 6, 0, 0);
    // Sums over all questions: with 3 and 2 answers, of which 2 and 2 are allowed, the header
    // reads 4/5.
    int total = 0, selected = 0;
    for (const auto &q : row.questions) {
        total += int(q.answers.size());
        selected += int(row.effectiveAllowed.value(q.id).size());
    }
    auto *header = bold(QStringLiteral("Podusluge / odgovori %1/%2").arg(selected).arg(total));
    header->setObjectName(QStringLiteral("questionnaireHeader:") + row.id);
    v->addWidget(header);
    auto *hint = new QLabel(
        QString::fromUtf8("Biraj šta radnik radi i po potrebi postavi posebnu cijenu i trajanje za svaki odgovor."));
    hint->setWordWrap(true);
    v->addWidget(hint);
    for (const auto &q : row.questions) {
        v->addWidget(new QLabel(q.text));
        auto *chips = new QHBoxLayout;
        const QStringList current = row.effectiveAllowed.value(q.id);
        for (const auto &a : q.answers) {
            auto *chip = new QToolButton;
            chip->setObjectName(QStringLiteral("answerChip:") + row.id + QLatin1Char(':') + a.id);
            chip->setText(a.text);
            chip->setCheckable(true);
            chip->setChecked(current.contains(a.id));
            platform::setRole(chip, QStringLiteral("choiceChip"));
            const QString qid = q.id, aid = a.id;
            // Chips stay clickable while the service is off, and Qt flips a checkable button
            // before the signal arrives, so the click has to be undone by a redraw.
            connect(chip, &QToolButton::clicked, this, [this, entry, qid, aid] {
                const ServiceRowValues r = rowFor(entry);
                if (!r.enabled()) {
                    rebuild();  // the chip shows the stored selection again
                    return;
                }
                QStringList list = r.effectiveAllowed.value(qid);
                // Toggles the answer in the current list: with [a1, a2], clicking a1 leaves [a2],
                // and clicking it again gives [a2, a1].
                if (!list.removeOne(aid)) list.append(aid);
                apply(r.answersSelected(qid, list));
            });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        v->addLayout(chips);
        for (const auto &a : q.answers) {
            // Only allowed answers get fields, matching answersSelected, which drops the overrides
            // of those deselected.
            if (!current.contains(a.id)) continue;
            // An answer without an override leaves both fields empty, and the placeholders show
            // the catalog's extras.
            const auto o = row.override.answerOverrides.value(a.id);
            auto *box = new QWidget;
            auto *bv = new QVBoxLayout(box);
            bv->addWidget(new QLabel(a.text));
            bv->addWidget(new QLabel(
                QStringLiteral("Bazno: %1 min, %2 KM").arg(a.extraDurationMin).arg(detail::priceText(a.extraPrice))));
            auto *fl = new QHBoxLayout;
            auto *d =
                new detail::SyncedTextFormField(o.extraDurationMin ? QString::number(*o.extraDurationMin) : QString());
            d->setObjectName(QStringLiteral("answerDuration:") + row.id + QLatin1Char(':') + a.id);
            d->setPlaceholderText(QString::number(a.extraDurationMin));
            d->setToolTip(QStringLiteral("Trajanje odgovora"));
            d->setEnabled(row.enabled());
            const QString aid = a.id;
            // Captures the answer id by copy, as the loop's questions do not outlive the drawing.
            connect(d, &QLineEdit::textEdited, this, [this, entry, aid](const QString &text) {
                apply(rowFor(entry).answerDurationTyped(aid, text), false);
            });
            auto *p = new detail::SyncedTextFormField(o.extraPrice ? detail::priceText(*o.extraPrice) : QString());
            p->setObjectName(QStringLiteral("answerPrice:") + row.id + QLatin1Char(':') + a.id);
            p->setPlaceholderText(detail::priceText(a.extraPrice));
            p->setToolTip(QStringLiteral("Cijena odgovora"));
            p->setEnabled(row.enabled());
            connect(p, &QLineEdit::textEdited, this, [this, entry, aid](const QString &text) {
                if (const auto report = rowFor(entry).answerPriceTyped(aid, text)) apply(*report, false);
            });
            // Both fields redraw only after typing ends, so moving from the duration to the price
            // keeps the focus.
            connect(d, &QLineEdit::editingFinished, this, &EmployeeServicesScreen::redrawAfterTyping);
            connect(p, &QLineEdit::editingFinished, this, &EmployeeServicesScreen::redrawAfterTyping);
            fl->addWidget(d);
            fl->addWidget(p);
            bv->addLayout(fl);
            v->addWidget(box);
        }
    }
    if (!row.enabled()) fade(w, 0.6);
    return w;
}

// Lists the segments with what the employee may do in each. The handlers read the current
// permission again before changing one part of it, since segmentChanged stores the permission as a
// whole.
QWidget *EmployeeServicesScreen::buildSegments(const ServiceRowValues &row, const QVariantMap &entry) {
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("segments:") + row.id);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    // The prefix keeps these keys apart from the category names, which share the same set of open
    // sections.
    const QString key = QStringLiteral("service:") + row.id;
    const bool open = m_expanded.contains(key);
    auto *header = new QPushButton(QStringLiteral("Segmenti (%1)").arg(row.segments.size()));
    header->setObjectName(QStringLiteral("segmentsHeader:") + row.id);
    header->setProperty("zdVariant", QStringLiteral("text"));
    header->setIcon(platform::materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
    connect(header, &QPushButton::clicked, this, [this, key] {
        if (!m_expanded.remove(key)) m_expanded.insert(key);
        rebuild();
    });
    v->addWidget(header);
    // A closed section consists of the header alone.
    if (!open) return w;
    for (const QVariantMap &segment : row.segments) {
        // Trimmed as in serviceRowValues, which has already left out segments with a blank id, so
        // this key is never empty.
        const QString sid = base::textForm(segment.value(QStringLiteral("id"))).trimmed();
        // A segment without a stored permission shows the defaults of the type, and the first
        // change stores them along with the changed part.
        const ServiceSegmentPermission perm = row.override.segmentPermissions.value(sid, ServiceSegmentPermission{});
        auto *sw = new QWidget;
        sw->setObjectName(QStringLiteral("segmentRow:") + row.id + QLatin1Char(':') + sid);
        auto *sv = new QVBoxLayout(sw);
        sv->addWidget(bold(base::textForm(segment.value(QStringLiteral("name"))).trimmed()));
        // Any kind other than "passive", a missing one included, is shown as active.
        const bool passive =
            base::textForm(segment.value(QStringLiteral("kind"))).trimmed().toLower() == QLatin1String("passive");
        auto *kind =
            new QLabel((passive ? QStringLiteral("Pasivni") : QStringLiteral("Aktivni")) +
                       QStringLiteral(" · %1 min")
                           .arg(base::truncatedNumber(segment.value(QStringLiteral("durationMin"))).value_or(0)));
        kind->setObjectName(QStringLiteral("segmentKind:") + row.id + QLatin1Char(':') + sid);
        sv->addWidget(kind);
        auto *toggles = new QHBoxLayout;
        // One builder for both switches: 0 changes canReceive, any other value canHandOff.
        const auto addToggle = [&](const QString &label, bool value, const QString &name, int which) {
            toggles->addWidget(new QLabel(label));
            auto *s = new platform::Switch;
            s->setObjectName(name);
            s->setChecked(value);
            s->setEnabled(row.enabled());
            connect(s, &platform::Switch::toggled, this, [this, entry, sid, which](bool on) {
                const ServiceRowValues r = rowFor(entry);
                ServiceSegmentPermission p = r.override.segmentPermissions.value(sid, ServiceSegmentPermission{});
                if (which == 0) p.canReceive = on;
                else p.canHandOff = on;
                apply(r.segmentChanged(sid, p));
            });
            toggles->addWidget(s);
        };
        addToggle(QStringLiteral("Prima"), perm.canReceive,
                  QStringLiteral("segmentReceive:") + row.id + QLatin1Char(':') + sid, 0);
        addToggle(QString::fromUtf8("Prosljeđuje"), perm.canHandOff,
                  QStringLiteral("segmentHandOff:") + row.id + QLatin1Char(':') + sid, 1);
        toggles->addStretch(1);
        sv->addLayout(toggles);
        auto *pref = new QHBoxLayout;
        pref->addWidget(new QLabel(QStringLiteral("Preference")));
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("segmentPreference:") + row.id + QLatin1Char(':') + sid);
        // The slider clamps a stored preference outside 1 to 10 to the nearer end.
        slider->setRange(1, 10);
        slider->setPageStep(1);
        slider->setValue(perm.preference);
        slider->setEnabled(row.enabled());
        // Stored when the drag ends and not at each step, because apply redraws the page and would
        // take the slider away in the middle of the drag.
        connect(slider, &QSlider::sliderReleased, this, [this, entry, sid, slider] {
            const ServiceRowValues r = rowFor(entry);
            ServiceSegmentPermission p = r.override.segmentPermissions.value(sid, ServiceSegmentPermission{});
            p.preference = slider->value();
            apply(r.segmentChanged(sid, p));
        });
        pref->addWidget(slider, 1);
        pref->addWidget(new QLabel(QString::number(perm.preference)));
        sv->addLayout(pref);
        // Dimmed in addition to the disabled controls, so the whole segment reads as inactive
        // while the service is off.
        if (!row.enabled()) fade(sw, 0.55);
        v->addWidget(sw);
    }
    return w;
}

// Takes the services by value, because the coroutine goes on after the click handler has returned
// and a reference could dangle by then.
QCoro::Task<> EmployeeServicesScreen::confirmToggleCategory(bool enable, QList<QVariantMap> services) {
    QPointer<EmployeeServicesScreen> self(this);
    const QString title = enable ? QStringLiteral("Dodijeli sve usluge") : QStringLiteral("Oduzmi sve usluge");
    const QString text = enable ? QStringLiteral("Dodijeliti sve usluge ovom radniku?")
                                : QStringLiteral("Oduzeti sve usluge ovom radniku?");
    const QString no = QStringLiteral("Ne");
    const QString yes = QStringLiteral("Da");
    const bool confirmed = co_await platform::showConfirm(this, title, text, no, yes);
    // Both the screen and the employee are checked after the dialog, since either may have changed
    // while it was open.
    if (!self || !confirmed || !m_employee) co_return;
    // Applies to the employee as it is now, so edits made before the confirmation are kept where
    // toggleCategory keeps them.
    m_employee = toggleCategory(*m_employee, enable, services);
    rebuild();
}

// Sends the collected edits and leaves the page on success. The order matters: the flag is set and
// drawn before the wait, and cleared before any later redraw.
QCoro::Task<> EmployeeServicesScreen::save() {
    // A second call during a save ends here, so the same changes are not sent twice.
    if (!m_employee || m_saving) co_return;
    QPointer<EmployeeServicesScreen> self(this);
    m_saving = true;
    rebuild();
    // Compares with the state at opening, so overrides that were not touched here are not part of
    // the write.
    const ServiceOverrideChanges changes = serviceOverrideChanges(m_openedOverrides, m_employee->serviceOverrides);
    const EmployeesRepo repo(m_context.firestore());
    // Copies held by the coroutine itself, so they stay valid if the screen is closed while the
    // write is pending.
    const base::BusinessPath business = m_business;
    const QString id = m_empId;
    auto pending = repo.changeServiceOverrides(business, id, changes);
    std::optional<QString> failure = co_await platform::failureOf(std::move(pending));
    // Closing the screen does not call the write back; only the message and the redraw are
    // skipped.
    if (!self) co_return;
    // Must come before the redraws below, which would otherwise keep both buttons disabled.
    m_saving = false;
    // On failure the page stays open with all edits. The baseline is unchanged too, so saving
    // again computes the same changes plus any made since.
    if (failure) {
        detail::snack(this, t(QString::fromUtf8("Greška pri snimanju: "), QStringLiteral("Error saving: ")) + *failure);
        rebuild();
        co_return;
    }
    detail::snack(this, t(QStringLiteral("Sačuvano"), QStringLiteral("Saved")));
    rebuild();
    // Comes last, because after leaving the page nothing here may rely on the screen any more.
    platform::Navigator::popPageOf(this);
}

}  // namespace settings::employees
