/*
 * Builds the sheet that edits which employees are chosen, and runs it as an awaitable dialog. The
 * taps change m_choice, and refresh() then carries that state to the count and the tiles, so the
 * widgets never hold a choice of their own. Apply closes the overlay with the chosen set as its
 * value, Back closes it without one, and showEmployeesFilterSheet() turns that difference into a
 * set or nullopt. The caller's reload runs in runRefresh() while the sheet stays open.
 */
#include "features/calendar/day/timeline/employees_filter_sheet.h"

#include "features/calendar/day/timeline/count_pill.h"
#include "features/calendar/day/timeline/employee_tile.h"
#include "features/calendar/day/timeline/ghost_icon_button.h"
#include "features/calendar/day/timeline/small_pill_button.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace detail {

// `l10n` is read only while the sheet is being built. What later clicks need is kept in m_english
// and m_localeTag, so no handler may capture the reference.
EmployeesFilterSheet::EmployeesFilterSheet(const QHash<QString, EmployeeMini> &employees, const QSet<QString> &selected,
                                           const l10n::AppLocalizations &l10n, EmployeesFilterRefresh onRefresh,
                                           QWidget *parent)
    : QFrame(parent),
      m_choice(employees, selected),
      m_english(l10n.isEnglish()),
      m_localeTag(l10n.localeName()),
      m_onRefresh(std::move(onRefresh)) {
    setObjectName(QStringLiteral("employeesFilterSheet"));
    // Both Serbian variants share the header's wording. The pills and buttons know only English
    // and one other text, so the flag goes no further than buildHeader().
    const bool serbian = l10n.language() == l10n::AppLocalizations::Language::Sr ||
                         l10n.language() == l10n::AppLocalizations::Language::SrLatn;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(12);
    auto *handle = new QFrame;
    handle->setFixedSize(40, 4);
    platform::setRole(handle, QStringLiteral("sheetHandle"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    // The order of these calls matters beyond the layout: buildPills() creates m_count, which has
    // no initial value, and buildList() fills m_tiles. refresh() uses both, so it has to come
    // last.
    column->addLayout(buildHeader(l10n, serbian));
    column->addLayout(buildPills());
    // The stretch of 1 gives the list the spare height, while the header, pills and buttons keep
    // their own.
    column->addWidget(buildList(), 1);
    column->addLayout(buildButtons());
    refresh();
}

// The sheet's icon, title and hint, and the refresh button when the caller can reload.
QHBoxLayout *EmployeesFilterSheet::buildHeader(const l10n::AppLocalizations &l10n, bool serbian) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *people = new QLabel;
    people->setFixedSize(42, 42);
    people->setAlignment(Qt::AlignCenter);
    platform::setRole(people, QStringLiteral("employeesFilterMark"));
    people->setPixmap(platform::materialIcon(QStringLiteral("people"), t.primary).pixmap(22, 22));
    header->addWidget(people, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // English is tested first, so `serbian` only separates the two wordings of the other
    // languages.
    auto *title = new QLabel(m_english ? QStringLiteral("Employees")
                             : serbian ? QStringLiteral("Zaposleni")
                                       : QStringLiteral("Radnici"));
    title->setObjectName(QStringLiteral("employeesFilterTitle"));
    platform::setRole(title, QStringLiteral("dialogTitle"));
    texts->addWidget(title);
    auto *hint = new QLabel(m_english ? QStringLiteral("Choose who you want to show in the schedule.")
                            : serbian ? QString::fromUtf8("Izaberi koga želiš da prikažeš u rasporedu.")
                                      : QString::fromUtf8("Izaberi koga želiš prikazati u rasporedu."));
    hint->setObjectName(QStringLiteral("employeesFilterHint"));
    hint->setWordWrap(true);
    texts->addWidget(hint);
    // The texts take the width left between the mark and the refresh button, which is also the
    // width the hint wraps to.
    header->addLayout(texts, 1);
    // Without a callback m_refresh stays null, which refreshButton() passes on and runRefresh()
    // checks.
    if (m_onRefresh) {
        // "sr" has its own word; "sr_Latn" shares the Bosnian one.
        m_refresh = new GhostIconButton(QStringLiteral("refresh"),
                                        l10n.text({QString::fromUtf8("Osvježi"), QStringLiteral("Refresh"),
                                                   QString::fromUtf8("Osveži"), QString::fromUtf8("Osvježi")}));
        m_refresh->setObjectName(QStringLiteral("employeesFilterRefresh"));
        // A click handler cannot wait for the coroutine, so the task is started detached, with a
        // text that names the work.
        connect(m_refresh, &QAbstractButton::clicked, this,
                [this] { platform::startDetached(runRefresh(), QStringLiteral("Refreshing the employees filter")); });
        header->addWidget(m_refresh, 0, Qt::AlignTop);
    }
    return header;
}

// "All", "None" and the count of chosen employees.
QHBoxLayout *EmployeesFilterSheet::buildPills() {
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    auto *all =
        new SmallPillButton(m_english ? QStringLiteral("All") : QStringLiteral("Sve"), QStringLiteral("done_all"));
    all->setObjectName(QStringLiteral("employeesFilterAll"));
    // The choice changes first and refresh() then reads it back; the other way round the sheet
    // would show the state before the tap.
    connect(all, &QAbstractButton::clicked, this, [this] {
        m_choice.all();
        refresh();
    });
    auto *none = new SmallPillButton(m_english ? QStringLiteral("None") : QString::fromUtf8("Ništa"),
                                     QStringLiteral("remove_done"));
    none->setObjectName(QStringLiteral("employeesFilterNone"));
    connect(none, &QAbstractButton::clicked, this, [this] {
        m_choice.none();
        refresh();
    });
    m_count = new CountPill;
    m_count->setObjectName(QStringLiteral("employeesFilterCount"));
    pills->addWidget(all);
    pills->addWidget(none);
    pills->addWidget(m_count);
    pills->addStretch();
    return pills;
}

// One tile per employee.
QScrollArea *EmployeesFilterSheet::buildList() {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The host widget follows the viewport's width, so the tiles span the list and only the height
    // scrolls.
    scroll->setWidgetResizable(true);
    scroll->setObjectName(QStringLiteral("employeesFilterList"));
    // The sheet's own fill shows between the tiles.
    platform::setRole(scroll, QStringLiteral("clear"));
    auto *listHost = new QWidget;
    auto *list = new QVBoxLayout(listHost);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    // The tiles stay for the sheet's life, so that a tap turns the mark instead of redrawing it.
    for (const EmployeeMini &e : m_choice.order) {
        auto *tile = new EmployeeTile(e, m_localeTag, m_choice.chosen.contains(e.id));
        // The handler runs long after this loop, so it captures its own copy of the id and not the
        // loop's reference.
        const QString id = e.id;
        connect(tile, &QAbstractButton::clicked, this, [this, id] {
            m_choice.toggle(id);
            refresh();
        });
        // m_tiles only points at the tiles; the widget tree owns them once they are in the list's
        // layout.
        m_tiles.append(tile);
        list->addWidget(tile);
    }
    // The stretch takes the spare height, so a short list stays at the top instead of spreading
    // out.
    list->addStretch();
    scroll->setWidget(listHost);
    return scroll;
}

// Both buttons close the overlay and differ in the value they pass. Back passes none; Apply passes
// a set, which may be empty, and that still counts as an answer.
QHBoxLayout *EmployeesFilterSheet::buildButtons() {
    auto *buttons = new QHBoxLayout;
    auto *back = new QPushButton(m_english ? QStringLiteral("Back") : QStringLiteral("Nazad"));
    back->setObjectName(QStringLiteral("employeesFilterBack"));
    back->setProperty("zdVariant", QStringLiteral("outlined"));
    connect(back, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    auto *apply = new QPushButton(m_english ? QStringLiteral("Apply") : QStringLiteral("Primijeni"));
    apply->setObjectName(QStringLiteral("employeesFilterApply"));
    connect(apply, &QPushButton::clicked, this, [this] {
        // The value holds its own set, so the result does not depend on how long the sheet lives
        // after closing.
        const QSet<QString> copy = m_choice.chosen;
        platform::ModalOverlay::closeOverlayOf(this, QVariant::fromValue(copy));
    });
    buttons->addWidget(back, 1);
    buttons->addWidget(apply, 1);
    return buttons;
}

// Brings the count and every tile in line with m_choice. Each handler that changes the choice must
// call it, since nothing else updates them.
void EmployeesFilterSheet::refresh() {
    m_count->setText(m_choice.countText(m_english));
    // The text can change its length, say from "9 od 12" to "10 od 12", so the layout has to ask
    // for the pill's size again.
    m_count->updateGeometry();
    for (EmployeeTile *tile : std::as_const(m_tiles)) tile->setSelected(m_choice.chosen.contains(tile->employeeId()));
}

// Runs one reload: marks the button busy, waits, then shows the failure if there was one. A call
// during a run returns at once, so two reloads never overlap.
QCoro::Task<> EmployeesFilterSheet::runRefresh() {
    if (!m_onRefresh || !m_refresh || m_refresh->isBusy()) co_return;
    // The sheet can be closed and deleted during the wait. The guard lives in the coroutine's
    // frame, so it can still be asked when the sheet is gone.
    QPointer<EmployeesFilterSheet> self(this);
    m_refresh->setBusy(true);
    QCoro::Task<std::optional<QString>> reload = platform::failureOf(m_onRefresh());
    // A failure comes back as a text, so the code below runs after a failed reload too and the
    // button does not stay busy.
    const std::optional<QString> failure = co_await std::move(reload);
    // No member may be touched after the wait before this check.
    if (!self) co_return;
    m_refresh->setBusy(false);
    if (failure)
        platform::Snackbar::show(this,
                                 (m_english ? QStringLiteral("Error: ") : QString::fromUtf8("Greška: ")) + *failure);
}

}  // namespace detail

// The sets and the callback are taken by value, so they live in the coroutine's frame. `l10n` is a
// reference and is used only before the first co_await; reading it after the wait would need the
// caller to keep it alive.
QCoro::Task<std::optional<QSet<QString>>> showEmployeesFilterSheet(QWidget *context, const l10n::AppLocalizations &l10n,
                                                                   QHash<QString, EmployeeMini> employees,
                                                                   QSet<QString> selected,
                                                                   EmployeesFilterRefresh onRefresh) {
    using Result = std::optional<QSet<QString>>;
    if (employees.isEmpty()) co_return Result();
    auto *sheet = new detail::EmployeesFilterSheet(employees, selected, l10n, std::move(onRefresh));
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.transparent = false;
    QCoro::Task<QVariant> shown = platform::showSheet(context, sheet, options);
    const QVariant value = co_await std::move(shown);
    // An invalid value means that the sheet was closed without Apply. Do not test for an empty set
    // here: Apply after "None" gives a valid, empty set, which must reach the caller as a choice.
    if (!value.isValid()) co_return Result();
    co_return Result(value.value<QSet<QString>>());
}

}  // namespace calendar
