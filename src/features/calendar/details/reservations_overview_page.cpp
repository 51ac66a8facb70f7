/*
 * Draws the page as one widget tree built afresh from the listener's current reservations, so
 * nothing on screen is patched in place and state that has to outlive a redraw sits in the page's
 * members. A listener change, a tab switch and a new employee selection all end in requestRebuild,
 * which folds them into one queued rebuild. rebuild splits the reservations with
 * buildOverviewLists, hands the list of the current tab to tabView and swaps the finished body in.
 * The stored selection is read one event loop turn after construction, and the default selection
 * waits for that read.
 */
#include "features/calendar/details/reservations_overview_page.h"

#include "features/calendar/day/timeline/employees_filter_sheet.h"

#include "core/app_context.h"
#include "features/calendar/common/reservation_display_helpers.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/day/timeline/employees_filter_sheet.h"
#include "features/calendar/details/reservation_details_page.h"
#include "features/calendar/details/reservation_details_sections.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/docs_error.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace calendar {

namespace {

// A plain-text label in a colour of the page ("zdTone": a token's name) and a type role.
QLabel *overviewLabel(const QString &text, const char *tone, const char *type, const QString &name = {}) {
    auto *l = new QLabel(text);
    // Client, employee and service names come from reservation data; left to its default, QLabel
    // would detect markup in them and render it.
    l->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) l->setObjectName(name);
    l->setProperty("zdTone", QString::fromLatin1(tone));
    platform::setRole(l, QString::fromLatin1(type));
    return l;
}

// One row; a click anywhere on it opens the reservation.
class ReservationRow : public QFrame {
public:
    ReservationRow(std::function<void()> onTap) : m_onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    // Acts on release rather than press, and only if the pointer is still inside the row, so a
    // press can be called off by dragging away. The callback comes last because it leads out of
    // the page; nothing of the row is touched after it.
    void mouseReleaseEvent(QMouseEvent *event) override {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Measures with the label's own font, which is why callers create the label with its type role
// first and set the shortened text afterwards.
QString elided(const QLabel *l, const QString &text, int width) {
    return l->fontMetrics().elidedText(text, Qt::ElideRight, width);
}

}  // namespace

// A null listener means the shared one from the context. The first rebuild runs right here, so the
// page has content before it is shown, though with an empty selection because the settings have
// not been read yet.
ReservationsOverviewPage::ReservationsOverviewPage(core::AppContext &context, base::BusinessPath business,
                                                   SlotGlobalListener *listener, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_business(std::move(business)),
      m_listener(listener ? listener : &context.get<SlotGlobalListener>()) {
    setObjectName(QStringLiteral("reservationsOverviewPage"));
    // A QWidget subclass does not paint a style sheet background by itself without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    connect(m_listener, &platform::ChangeNotifier::changed, this, &ReservationsOverviewPage::requestRebuild);
    // The rebuilt signal of this first call is emitted inside the constructor, before a caller can
    // have connected to it.
    rebuild();
    QPointer<ReservationsOverviewPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->loadStoredSelection();
    });
}

// Sets m_prefsLoaded whatever was found, because ensureDefaultEmployeeSelection holds back until
// then. Without that flag the empty selection of the first rebuild would pass for "nothing
// chosen", and the default could overwrite a selection still waiting in the settings.
void ReservationsOverviewPage::loadStoredSelection() {
    // A missing entry, or one that cannot be read as a list, counts as no stored selection:
    // the default selection then fills it, rather than leaving both tabs empty.
    const std::optional<QStringList> stored = m_context.settings().getStringList(overviewSelectionKey(m_business));
    const QStringList ids = stored.value_or(QStringList());
    m_selected = QSet<QString>(ids.cbegin(), ids.cend());
    m_prefsLoaded = true;
    requestRebuild();
}

void ReservationsOverviewPage::storeSelection() {
    QStringList ids(m_selected.cbegin(), m_selected.cend());
    // A QSet has no defined order; sorting makes equal selections produce equal stored lists.
    std::sort(ids.begin(), ids.end());
    m_context.settings().setStringList(overviewSelectionKey(m_business), ids);
}

void ReservationsOverviewPage::applySelection(const QSet<QString> &ids) {
    m_selected = ids;
    storeSelection();
    requestRebuild();
}

// Selects every employee of the catalogue when the settings have been read and gave no selection.
// An empty catalogue does not use up the one chance, so the default still comes with a later
// rebuild that finds employees. Once done, it does not run again on this page: a selection emptied
// afterwards stays empty, and employees who turn up later are not added.
void ReservationsOverviewPage::ensureDefaultEmployeeSelection(const QList<EmployeeMini> &catalogue) {
    if (!m_prefsLoaded || m_defaultSelectionDone || !m_selected.isEmpty() || catalogue.isEmpty()) return;
    // Set before the work is queued, so that another rebuild in between does not queue it twice.
    m_defaultSelectionDone = true;
    QSet<QString> all;
    for (const EmployeeMini &e : catalogue) all.insert(e.id);
    QPointer<ReservationsOverviewPage> self(this);
    // This is called in the middle of rebuild; the delay keeps m_selected unchanged until that
    // rebuild is over.
    QTimer::singleShot(0, this, [self, all] {
        if (self) self->applySelection(all);
    });
}

void ReservationsOverviewPage::setTab(int tab) {
    if (tab == m_tab) return;
    m_tab = tab;
    requestRebuild();
}

// Collapses requests: the first one queues a rebuild and those that follow before it runs return
// at once. A listener change and a tab switch in the same event loop turn thus cost one rebuild.
// The delay also lets a click handler in the old body finish before that body is replaced.
void ReservationsOverviewPage::requestRebuild() {
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QPointer<ReservationsOverviewPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before rebuilding, so a request made during the rebuild queues another one
        // instead of being lost.
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

// Does nothing when the page is not inside a navigator. The details page gets the same listener,
// so both pages follow the same reservations.
void ReservationsOverviewPage::openReservation(const QString &id) {
    platform::Navigator *navigator = platform::Navigator::of(this);
    if (!navigator) return;
    navigator->push(new ReservationDetailsPage(m_context, m_business, id, m_listener));
}

QCoro::Task<> ReservationsOverviewPage::openEmployeesSheet() {
    QPointer<ReservationsOverviewPage> self(this);
    QHash<QString, EmployeeMini> catalogue;
    // The sheet works on copies, because a rebuild can replace m_catalogue while the coroutine is
    // suspended.
    for (const EmployeeMini &e : m_catalogue) catalogue.insert(e.id, e);
    const QSet<QString> selected = m_selected;
    const l10n::AppLocalizations &l10n = *m_context.localizations();
    const std::optional<QSet<QString>> chosen = co_await showEmployeesFilterSheet(this, l10n, catalogue, selected);
    // The page may have been destroyed while the sheet was open, so self is tested before any
    // member is used. No result leaves the selection as it was, whereas an empty set is a result
    // and is applied.
    if (!self || !chosen) co_return;
    applySelection(*chosen);
}

void ReservationsOverviewPage::rebuild() {
    const detail::DetailsTheme theme = detail::DetailsTheme::current();
    const bool en = m_context.localizations()->isEnglish();
    platform::setRole(this, QStringLiteral("detailsPage"));
    // The listener may be following another business; its reservations are then left out and the
    // page is built as if there were none.
    const bool served = m_listener->serves(m_business);
    const QList<GlobalReservationDoc> docs = served ? m_listener->activeDocs() : QList<GlobalReservationDoc>();
    const ReservationsOverviewLists lists = buildOverviewLists(docs, m_selected);
    // Kept in a member because the employees sheet is opened long after the local lists are gone.
    m_catalogue = lists.employees;
    ensureDefaultEmployeeSelection(m_catalogue);
    QPointer<ReservationsOverviewPage> self(this);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("overviewBody"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(16, 14, 16, 12);
    v->setSpacing(12);

    // The header card.
    auto *hero = new QFrame;
    hero->setObjectName(QStringLiteral("overviewHero"));
    platform::setRole(hero, QStringLiteral("detailsCard"));
    auto *hh = new QHBoxLayout(hero);
    hh->setContentsMargins(16, 12, 12, 12);
    auto *icon = new platform::Icon(QStringLiteral("calendar_month"), 26);
    icon->setColor(theme.accent);
    hh->addWidget(icon);
    hh->addWidget(overviewLabel(en ? QStringLiteral("Reservations") : QStringLiteral("Rezervacije"), "sheetText",
                                "largeHeadline", QStringLiteral("overviewTitle")),
                  1);
    // Without employees there is nothing to filter by, so the button is left out.
    if (!m_catalogue.isEmpty()) {
        auto *filter = new QPushButton(platform::materialIcon(QStringLiteral("people"), theme.textPrimary), QString());
        filter->setObjectName(QStringLiteral("overviewEmployeesFilter"));
        filter->setToolTip(QStringLiteral("Filter radnika"));
        filter->setFixedSize(42, 42);
        platform::setRole(filter, QStringLiteral("overviewFilter"));
        // The sheet opens on the next event loop turn, after the click has been fully handled. The
        // page can vanish in between, hence the second test of self.
        connect(filter, &QPushButton::clicked, this, [self] {
            QTimer::singleShot(0, self, [self] {
                if (self) platform::startDetached(self->openEmployeesSheet(), QStringLiteral("Open employees sheet"));
            });
        });
        hh->addWidget(filter);
    }
    v->addWidget(hero);

    // The tab switch.
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    // Both counts are shown whichever tab is open, for example "Pending (3)" beside "Confirmed
    // (12)".
    const QStringList titles{(en ? QStringLiteral("Pending (") : QString::fromUtf8("Na čekanju (")) +
                                 QString::number(lists.pendingCount) + QStringLiteral(")"),
                             (en ? QStringLiteral("Confirmed (") : QString::fromUtf8("Potvrđene (")) +
                                 QString::number(lists.confirmedCount) + QStringLiteral(")")};
    // The loop index is the tab number itself: 0 is pending and 1 is confirmed. The order of the
    // titles must therefore agree with the m_tab == 0 test that picks the list below.
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(titles[i]);
        b->setObjectName(QStringLiteral("overviewTab_%1").arg(i));
        const bool on = i == m_tab;
        b->setProperty("zdRole", QStringLiteral("overviewTab"));
        platform::setButtonSelected(b, on);
        connect(b, &QPushButton::clicked, this, [self, i] {
            if (self) self->setTab(i);
        });
        tabs->addWidget(b, 1);
    }
    v->addLayout(tabs);

    // The banner is added above the list and does not replace it, so reservations already received
    // stay visible after an error.
    if (m_listener->error()) {
        auto *banner = new QFrame;
        banner->setObjectName(QStringLiteral("overviewErrorBanner"));
        platform::setRole(banner, QStringLiteral("overviewErrorBanner"));
        auto *bv = new QVBoxLayout(banner);
        bv->addWidget(overviewLabel(en ? QStringLiteral("Loading error") : QString::fromUtf8("Greška pri učitavanju"),
                                    "danger", "bodyHeavy"));
        bv->addWidget(
            overviewLabel(m_listener->error()->message(), "danger", "noteMedium", QStringLiteral("overviewErrorText")));
        v->addWidget(banner);
    }

    // The loading indicator appears only while there is nothing to show; during a reload the
    // reservations at hand stay on screen.
    if (m_listener->loading() && docs.isEmpty()) {
        auto *loading = new detail::DetailsLoading(theme);
        loading->setObjectName(QStringLiteral("overviewLoading"));
        v->addWidget(loading, 1);
    } else {
        v->addWidget(tabView(m_tab == 0 ? lists.pending : lists.confirmed, m_tab == 0), 1);
    }

    // There is no old body on the first call. Later the old one is taken out of the layout and
    // hidden at once, since deleteLater frees it only when control is back in the event loop and
    // it would otherwise remain visible beside the new one.
    if (m_body) {
        m_frame->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_frame->addWidget(body);
    // Emitted once the new body is in place, so a receiver finds the new widgets under the page.
    emit rebuilt();
}

// Returns a widget without a parent; the caller's layout adopts it. Groups and rows appear in the
// order given, with no sorting here.
QWidget *ReservationsOverviewPage::tabView(const QList<OverviewDayGroup> &groups, bool pending) {
    const detail::DetailsTheme theme = detail::DetailsTheme::current();
    const bool en = m_context.localizations()->isEnglish();
    if (groups.isEmpty()) {
        const QString title =
            pending
                ? (en ? QStringLiteral("No pending reservations") : QString::fromUtf8("Nema rezervacija na čekanju"))
                : (en ? QStringLiteral("No confirmed reservations") : QString::fromUtf8("Nema potvrđenih rezervacija"));
        const QString message =
            pending ? (en ? QStringLiteral("There are currently no reservations waiting for confirmation.")
                          : QString::fromUtf8("Trenutno nema rezervacija koje čekaju potvrdu."))
                    : (en ? QStringLiteral("There are currently no confirmed reservations.")
                          : QString::fromUtf8("Trenutno nema potvrđenih rezervacija."));
        auto *empty = new detail::ErrorState(theme, title, message);
        empty->setObjectName(QStringLiteral("overviewEmpty"));
        return empty;
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("overviewList"));
    // Lets the content follow the width of the viewport instead of keeping its own preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("overviewListContent"));
    platform::setRole(content, QStringLiteral("detailsClear"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    QPointer<ReservationsOverviewPage> self(this);
    for (const OverviewDayGroup &g : groups) {
        auto *header = new QHBoxLayout;
        header->addWidget(overviewLabel(g.dateLabel, "sheetText", "cardTitle", QStringLiteral("overviewDateHeader")));
        auto *badge =
            overviewLabel(QString::number(g.items.size()), "", "overviewCount", QStringLiteral("overviewDateCount"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(22, 22);
        header->addWidget(badge);
        header->addStretch(1);
        v->addLayout(header);
        for (const ReservationOverviewItem &item : g.items) {
            // Copied for the click callback: item belongs to lists local to rebuild, which are
            // gone by the time of a click.
            const QString id = item.id;
            auto *row = new ReservationRow([self, id] {
                if (self) self->openReservation(id);
            });
            row->setObjectName(QStringLiteral("overviewRow_") + id);
            platform::setRole(row, QStringLiteral("overviewRow"));
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(10, 10, 12, 10);
            auto *strip = new QFrame;
            strip->setFixedWidth(5);
            // The stored number is read as alpha, red, green, blue, so its top byte decides the
            // opacity. The corner radius is half the strip's width in whole pixels: 5 / 2 gives 2.
            strip->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;border:none;")
                                     .arg(platform::ThemeTokens::css(QColor::fromRgba(quint32(item.employeeColor))))
                                     .arg(strip->width() / 2));
            h->addWidget(strip);
            auto *col = new QVBoxLayout;
            col->setSpacing(2);
            // A name of nothing but spaces counts as missing. Otherwise the name is shown as
            // stored, untrimmed.
            const QString client = item.clientName.trimmed().isEmpty()
                                       ? (en ? QStringLiteral("Client") : QStringLiteral("Klijent"))
                                       : item.clientName;
            // Created empty because the text is shortened with this label's font. The limit is a
            // fixed 460 pixels, so the text is not shortened anew when the row changes width.
            auto *first = overviewLabel(QString(), "sheetText", "cardTitle", QStringLiteral("overviewRowTitle"));
            first->setText(elided(first, fmtHm(item.startAt) + QString::fromUtf8(" • ") + client, 460));
            col->addWidget(first);
            auto *employee =
                overviewLabel(QString(), "sheetMuted", "noteMedium", QStringLiteral("overviewRowEmployee"));
            employee->setText(elided(employee, item.employeeName, 460));
            col->addWidget(employee);
            if (!item.servicesLabel.isEmpty()) {
                auto *services =
                    overviewLabel(QString(), "sheetMuted", "noteMedium", QStringLiteral("overviewRowServices"));
                services->setText(elided(services, item.servicesLabel, 460));
                col->addWidget(services);
            }
            h->addLayout(col, 1);
            // An approval label takes precedence and is shown as it is; upper case applies to the
            // fallback wording alone. In that fallback any status other than "pending" reads as
            // confirmed.
            QString pill = item.approvalLabel
                               ? *item.approvalLabel
                               : (item.status == QLatin1String("pending")
                                      ? (en ? QStringLiteral("Pending") : QString::fromUtf8("Na čekanju"))
                                      : (en ? QStringLiteral("Confirmed") : QString::fromUtf8("Potvrđena")))
                                     .toUpper();
            // In the colour of the reservation's status, which follows a theme switch.
            auto *p = new QLabel(pill);
            p->setTextFormat(Qt::PlainText);
            p->setObjectName(QStringLiteral("overviewRowStatus"));
            p->setProperty("zdTone", statusToken(item.status));
            platform::setRole(p, QStringLiteral("overviewStatusPill"));
            h->addWidget(p);
            auto *chev = new platform::Icon(QStringLiteral("chevron_right"), 20);
            chev->setColor(theme.textSecondary);
            h->addWidget(chev);
            v->addWidget(row);
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    v->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

}  // namespace calendar
