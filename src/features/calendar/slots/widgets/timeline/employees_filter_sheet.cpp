/*
 * Shows a full-height sheet of employee tiles and returns the chosen ids, or nothing when it
 * closes without a value. The widget keeps its state in m_choice: a click on a tile, All or None
 * changes that first and then calls refresh, which rebuilds the tiles and the counter from it.
 * Applying closes the overlay with a copy of the set, and the waiting coroutine unpacks it.
 */
#include "features/calendar/slots/widgets/timeline/employees_filter_sheet.h"

#include "core/utils/person_name_script.h"
#include "l10n/app_localizations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace detail {

namespace {

// The icon takes the theme's primary colour when the button is made and keeps it, while the tile
// marks read the colour again at every refresh.
QPushButton *smallPill(const QString &label, const QString &icon, const QString &name) {
    auto *b = new QPushButton(platform::materialIcon(icon, platform::ThemeTokens::current().primary), label);
    b->setObjectName(name);
    b->setProperty("zdVariant", QStringLiteral("outlined"));
    return b;
}

}  // namespace

// Only the language flags and the locale tag are taken from l10n; no reference to it is kept, so
// refresh can format names later without it.
EmployeesFilterSheet::EmployeesFilterSheet(const QHash<QString, EmployeeMini> &employees, const QSet<QString> &selected,
                                           const l10n::AppLocalizations &l10n, QWidget *parent)
    : QFrame(parent), m_choice(employees, selected), m_english(l10n.isEnglish()), m_localeTag(l10n.localeName()) {
    setObjectName(QStringLiteral("employeesFilterSheet"));
    // Both Serbian variants share the same Latin wording. It differs from the other non-English
    // wording only in the title and the hint, so the buttons below test m_english alone.
    const bool serbian = l10n.language() == l10n::AppLocalizations::Language::Sr ||
                         l10n.language() == l10n::AppLocalizations::Language::SrLatn;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(12);
    auto *handle = new QFrame;
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *title = new QLabel(m_english ? QStringLiteral("Employees") : serbian ? QStringLiteral("Zaposleni") : QStringLiteral("Radnici"));
    title->setObjectName(QStringLiteral("employeesFilterTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 17px;"));
    column->addWidget(title);
    auto *hint = new QLabel(m_english ? QStringLiteral("Choose who you want to show in the schedule.")
                            : serbian ? QString::fromUtf8("Izaberi koga želiš da prikažeš u rasporedu.")
                                      : QString::fromUtf8("Izaberi koga želiš prikazati u rasporedu."));
    hint->setObjectName(QStringLiteral("employeesFilterHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto *pills = new QHBoxLayout;
    auto *all = smallPill(m_english ? QStringLiteral("All") : QStringLiteral("Sve"), QStringLiteral("done_all"),
                          QStringLiteral("employeesFilterAll"));
    connect(all, &QPushButton::clicked, this, [this] {
        m_choice.all();
        refresh();
    });
    auto *none = smallPill(m_english ? QStringLiteral("None") : QString::fromUtf8("Ništa"), QStringLiteral("remove_done"),
                           QStringLiteral("employeesFilterNone"));
    connect(none, &QPushButton::clicked, this, [this] {
        m_choice.none();
        refresh();
    });
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("employeesFilterCount"));
    m_count->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 10px; padding: 2px 10px;"));
    pills->addWidget(all);
    pills->addWidget(none);
    pills->addWidget(m_count);
    pills->addStretch();
    column->addLayout(pills);

    // Only the list scrolls: its stretch of 1 gives it the height left over, so a long list does
    // not push the title, the pills or the buttons out of view.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *listHost = new QWidget;
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    scroll->setWidget(listHost);
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    auto *back = new QPushButton(m_english ? QStringLiteral("Back") : QStringLiteral("Nazad"));
    back->setObjectName(QStringLiteral("employeesFilterBack"));
    back->setProperty("zdVariant", QStringLiteral("outlined"));
    connect(back, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    auto *apply = new QPushButton(m_english ? QStringLiteral("Apply") : QStringLiteral("Primijeni"));
    apply->setObjectName(QStringLiteral("employeesFilterApply"));
    connect(apply, &QPushButton::clicked, this, [this] {
        const QSet<QString> copy = m_choice.chosen;
        platform::ModalOverlay::closeOverlayOf(this, QVariant::fromValue(copy));
    });
    buttons->addWidget(back, 1);
    buttons->addWidget(apply, 1);
    column->addLayout(buttons);
    // m_count and m_list have no initial value in the class, so this first fill must come after
    // both are created.
    refresh();
}

void EmployeesFilterSheet::refresh() {
    m_count->setText(m_choice.countText(m_english));
    while (QLayoutItem *item = m_list->takeAt(0)) {
        // refresh often runs inside the clicked signal of one of these tiles, and deleting the
        // sender there would leave Qt returning into a destroyed button, hence deleteLater. The
        // null check is for the stretch added at the end, which is an item without a widget.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const QColor primary = platform::ThemeTokens::current().primary;
    for (const EmployeeMini &e : m_choice.order) {
        const bool on = m_choice.chosen.contains(e.id);
        auto *tile = new QPushButton;
        tile->setObjectName(QStringLiteral("employeeTile_") + e.id);
        tile->setProperty("zdVariant", QStringLiteral("text"));
        tile->setProperty("selected", on);
        // The button has no text and does not size itself to the layout inside it, so the height
        // is set here: the 28 px bar with 4 px above and below needs 36, which 44 covers.
        tile->setMinimumHeight(44);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 4, 8, 4);
        auto *bar = new QFrame;
        bar->setFixedSize(4, 28);
        // The colour is read as 0xAARRGGBB and name() drops the alpha, so the bar is opaque:
        // 0x804CAF50 gives #4caf50.
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(QColor::fromRgba(quint32(e.color)).name()));
        row->addWidget(bar);
        auto *name = new QLabel(core::formatPersonNameForLocaleTag(e.displayName, m_localeTag));
        // Without this, QLabel would detect the format itself and could render a name that looks
        // like markup as rich text.
        name->setTextFormat(Qt::PlainText);
        name->setObjectName(QStringLiteral("employeeTileName"));
        row->addWidget(name, 1);
        auto *mark = new QLabel;
        mark->setObjectName(QStringLiteral("employeeTileMark"));
        mark->setPixmap(platform::materialIcon(on ? QStringLiteral("check_circle") : QStringLiteral("add_circle_outline"), primary)
                            .pixmap(22, 22));
        row->addWidget(mark);
        const QString id = e.id;
        connect(tile, &QPushButton::clicked, this, [this, id] {
            m_choice.toggle(id);
            refresh();
        });
        m_list->addWidget(tile);
    }
    m_list->addStretch();
}

}  // namespace detail

QCoro::Task<std::optional<QSet<QString>>> showEmployeesFilterSheet(QWidget *context, const l10n::AppLocalizations &l10n,
                                                                   QHash<QString, EmployeeMini> employees,
                                                                   QSet<QString> selected) {
    using Result = std::optional<QSet<QString>>;
    if (employees.isEmpty()) co_return Result();
    auto *sheet = new detail::EmployeesFilterSheet(employees, selected, l10n);
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.transparent = false;
    QCoro::Task<QVariant> shown = platform::showSheet(context, sheet, options);
    const QVariant value = co_await std::move(shown);
    // An empty selection still arrives as a valid QVariant holding an empty set, so only a close
    // without a value returns nothing.
    if (!value.isValid()) co_return Result();
    co_return Result(value.value<QSet<QString>>());
}

}  // namespace calendar
