/*
 * Builds the card for one table and routes its input to the callbacks it was given. The helpers in
 * table_list_tile turn a TableDef into icon name and texts, and the constructor arranges them
 * beside the badge and the switch. A tap calls m_onEdit directly; a long press goes through
 * showActions() to runActions(), a coroutine that waits for a choice on the sheet and then calls
 * the matching callback. The tile never changes m_table after construction, so new data needs a
 * new tile.
 */
#include "features/settings/tables/table_list_tile.h"

#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/long_press.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

namespace table_list_tile {

// Any shape other than Circle gets the square icon; shapeLabel() falls back the same way, so icon
// and text agree.
QString shapeIcon(TableShape shape) {
    return shape == TableShape::Circle ? QStringLiteral("radio_button_unchecked") : QStringLiteral("crop_square");
}

QString shapeLabel(TableShape shape) {
    return shape == TableShape::Circle ? QStringLiteral("Krug") : QStringLiteral("Kvadrat");
}

// The label is trimmed first: " 7 " gives "Sto 7", while a blank label gives plain "Sto" with no
// trailing space.
QString title(const TableDef &table) {
    const QString label = table.numberLabel.trimmed();
    return label.isEmpty() ? QStringLiteral("Sto") : QStringLiteral("Sto ") + label;
}

// Blank parts add no line. A square table for 2 to 4 guests at "Terasa" without a description
// gives "Kvadrat • 2-4 gostiju" and, on a second line, "Terasa".
QString subtitle(const TableDef &table) {
    QStringList lines{shapeLabel(table.shape) + QString::fromUtf8(" • ") + QString::number(table.minGuests) +
                      QStringLiteral("-") + QString::number(table.maxGuests) + QStringLiteral(" gostiju")};
    if (!table.location.trimmed().isEmpty()) lines << table.location.trimmed();
    if (!table.description.trimmed().isEmpty()) lines << table.description.trimmed();
    return lines.join(QLatin1Char('\n'));
}

// Places its two children by hand instead of with a layout, so that the label can sit in the
// corner independently of the centred icon. The positions are computed once from the fixed size of
// 54; changing that size means changing every 54 below.
LeadingBadge::LeadingBadge(bool active, const QString &icon, const QString &label, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("tableTileBadge"));
    setFixedSize(54, 54);
    const auto &t = platform::ThemeTokens::current();
    const QColor ink = active ? t.primary : platform::ThemeTokens::withAlpha(t.onSurface, 0.75);
    setProperty("zdSelected", active);
    platform::setRole(this, QStringLiteral("tableTileBadge"));
    auto *glyph = new platform::Icon(icon, 22, this);
    glyph->setColor(ink);
    glyph->move((54 - glyph->sizeHint().width()) / 2, (54 - glyph->sizeHint().height()) / 2);
    QLabel *corner =
        platform::plainLabel(label.isEmpty() ? QStringLiteral("—") : label, QStringLiteral("tableTileBadgeLabel"));
    corner->setParent(this);
    corner->setWordWrap(false);
    corner->setProperty("zdSelected", active);
    platform::setRole(corner, QStringLiteral("tableTileBadgeLabel"));
    // The label must take its final size before the move, which reads its width and height. With a
    // 6 pixel margin, a label 20 wide and 14 high lands at x = 54 - 6 - 20 = 28 and y = 54 - 6 -
    // 14 = 34.
    corner->adjustSize();
    corner->move(54 - 6 - corner->width(), 54 - 6 - corner->height());
}

}  // namespace table_list_tile

TableListTile::TableListTile(const TableDef &table, std::function<void(bool)> onToggleActive,
                             std::function<void()> onEdit, std::function<void()> onDelete, QWidget *parent)
    : QFrame(parent), m_table(table), m_onEdit(std::move(onEdit)), m_onDelete(std::move(onDelete)) {
    setObjectName(QStringLiteral("tableTile:") + table.id);
    setCursor(Qt::PointingHandCursor);
    setProperty("zdSelected", table.active);
    platform::setRole(this, QStringLiteral("tableTile"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(12, 12, 12, 12);
    h->setSpacing(12);
    h->addWidget(new table_list_tile::LeadingBadge(table.active, table_list_tile::shapeIcon(table.shape),
                                                   table.numberLabel.trimmed()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel *title = platform::plainLabel(table_list_tile::title(table), QStringLiteral("tableTileTitle"));
    platform::setRole(title, QStringLiteral("cardTitle"));
    texts->addWidget(title);
    QLabel *sub = platform::plainLabel(table_list_tile::subtitle(table), QStringLiteral("tableTileSubtitle"));
    platform::setRole(sub, QStringLiteral("tileHint"));
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    m_switch = new platform::Switch;
    m_switch->setObjectName(QStringLiteral("tableTileActive"));
    m_switch->setChecked(table.active);
    // The tile shows the table as stored: the switch snaps back until the screen redraws it.
    connect(m_switch, &platform::Switch::clicked, this, [this, onToggleActive](bool checked) {
        // The callback still receives the requested state: clicking the switch of an active table
        // sets it back to on and passes false.
        m_switch->setChecked(m_table.active);
        if (onToggleActive) onToggleActive(checked);
    });
    h->addWidget(m_switch, 0, Qt::AlignVCenter);
    new platform::LongPress(this, [this] { showActions(); });
}

// Counts as a tap only if the left button is released inside the tile, so dragging off the card
// before letting go cancels the edit.
void TableListTile::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onEdit) m_onEdit();
}

namespace {

// Takes its arguments by value because they must outlive the wait: the tile may be destroyed while
// the sheet is open, and the coroutine then still owns its copies of the callbacks.
QCoro::Task<> runActions(QPointer<TableListTile> tile, std::function<void()> onEdit, std::function<void()> onDelete) {
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("tableTileActions"));
    auto *v = new QVBoxLayout(sheet);
    v->setContentsMargins(12, 8, 12, 16);
    v->addWidget(platform::makeSheetHandle(), 0, Qt::AlignHCenter);
    const auto &t = platform::ThemeTokens::current();
    // An invalid colour marks an ordinary row and a valid one a dangerous row. The value is what
    // the sheet closes with: 1 for edit, 2 for delete. 0 must stay unused, since it stands for no
    // choice below.
    const auto entry = [&](const QString &name, const QString &icon, const QString &text, const QColor &color,
                           int value) {
        auto *b = new QPushButton(platform::materialIcon(icon, color), text);
        b->setObjectName(name);
        platform::setButtonVariant(b, color.isValid() ? QStringLiteral("menuRowDanger") : QStringLiteral("menuRow"));
        QObject::connect(b, &QPushButton::clicked, sheet,
                         [sheet, value] { platform::ModalOverlay::closeOverlayOf(sheet, value); });
        v->addWidget(b);
    };
    entry(QStringLiteral("tableTileEdit"), QStringLiteral("edit"), QStringLiteral("Uredi"), QColor(), 1);
    entry(QStringLiteral("tableTileDelete"), QStringLiteral("delete"), QString::fromUtf8("Obriši"), t.error, 2);
    platform::ModalOptions options = platform::ModalOptions::sheet();
    options.objectName = QStringLiteral("tableTileActionsOverlay");
    // Suspends until the sheet delivers a result. An invalid result means that no entry was chosen
    // and ends the coroutine without an action.
    const QVariant chosen = co_await platform::showSheet(tile, sheet, options);
    // The sheet has started closing: the action follows as a step of its own.
    const int value = chosen.isValid() ? chosen.toInt() : 0;
    if (value == 0) co_return;
    // The callbacks are copied into the timer because this coroutine finishes before it fires. No
    // context object is given, so the action still runs if the tile has been destroyed by then.
    QTimer::singleShot(0, [value, onEdit, onDelete] {
        if (value == 1 && onEdit) onEdit();
        if (value == 2 && onDelete) onDelete();
    });
}

}  // namespace

void TableListTile::showActions() {
    platform::startDetached(runActions(QPointer<TableListTile>(this), m_onEdit, m_onDelete),
                            QStringLiteral("Table actions"));
}

}  // namespace settings::tables
