/*
 * Builds the widgets of the availability and closed-days screens as static factories that keep no
 * state. Each factory returns a new widget without a parent, so the caller owns it until a layout
 * or parent takes it. Looks are set by role and variant names, while the few explicit colours are
 * read from the current theme at the moment a widget is built. Composite pieces reuse the smaller
 * ones, as the section header does with the icon tile. Two methods work on an existing button
 * instead: one restyles it, the other changes the value of a time field.
 */
#include "features/settings/termins/termin_ui.h"

#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/value_readers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

namespace {

QColor errorColor() { return platform::ThemeTokens::current().sheetError; }

}  // namespace

QColor TerminUi::accent() { return platform::ThemeTokens::current().primary; }

bool TerminUi::dark() { return platform::ThemeTokens::current().isDark(); }

QFrame *TerminUi::card() { return new platform::Card(nullptr, true); }

QFrame *TerminUi::errorBox() {
    auto *box = new QFrame;
    platform::setRole(box, QStringLiteral("terminErrorBox"));
    return box;
}

// Tile and glyph both let mouse events through, so a click on the picture reaches the widget
// beneath and the tile can sit inside a clickable row.
QWidget *TerminUi::iconTile(const QString &icon, bool accentTint) {
    auto *tile = new QFrame;
    tile->setFixedSize(40, 40);
    platform::setRole(tile, accentTint ? QStringLiteral("terminIconTile") : QStringLiteral("terminIconTileMuted"));
    auto *layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new platform::Icon(icon, 20, tile);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(glyph, 0, Qt::AlignCenter);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

QWidget *TerminUi::sectionHeader(const QString &icon, const QString &title, const QString &subtitle, bool compact) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, compact ? 0 : 8, 0, 0);
    row->setSpacing(12);
    auto *tile = iconTile(icon, true);
    // Replaces the 40 by 40 size fixed by iconTile; the glyph keeps its 20 pixels and stays
    // centred.
    if (!compact) tile->setFixedSize(46, 46);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    auto *t = new QLabel(title);
    platform::setRole(t, compact ? QStringLiteral("cardTitle") : QStringLiteral("bannerTitle"));
    auto *s = new QLabel(subtitle);
    s->setWordWrap(true);
    platform::setRole(s, QStringLiteral("subtitle"));
    col->addWidget(t);
    col->addWidget(s);
    row->addLayout(col, 1);
    return w;
}

QToolButton *TerminUi::glassIconButton(const QString &icon) {
    auto *b = new QToolButton;
    b->setIcon(platform::materialIcon(icon));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(46, 46);
    platform::setRole(b, QStringLiteral("terminGlassButton"));
    return b;
}

QToolButton *TerminUi::tinyDeleteAction() {
    auto *b = new QToolButton;
    b->setIcon(platform::materialIcon(QStringLiteral("delete"), errorColor()));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(44, 52);
    platform::setRole(b, QStringLiteral("terminDeleteAction"));
    return b;
}

// Chooses one tone per status and derives both the fill and the text from it.
platform::Pill *TerminUi::statusPill(Status status, const QString &text) {
    QColor c;
    switch (status) {
    case Status::Saving: c = accent(); break;
    case Status::Dirty: c = platform::ThemeTokens::current().warning; break;
    case Status::Saved: c = platform::ThemeTokens::current().success; break;
    }
    auto *pill = new platform::Pill(text);
    QColor fill = c;
    // Only the copy becomes translucent, so c stays opaque for the text. On a light theme the
    // Saving text uses darker(140), which divides the HSV value by 1.4: a value of 255 becomes
    // about 182.
    fill.setAlphaF(dark() ? 0.14 : 0.10);
    // The accent is one tone for both looks: darkened on light it reads as text.
    pill->setColors(fill, dark() || status != Status::Saving ? c : c.darker(140));
    pill->setBold(true);
    return pill;
}

void TerminUi::styleAccentButton(QPushButton *button) {
    platform::setButtonVariant(button, QStringLiteral("terminAccent"));
}

// The button has no text of its own: the icon and the two labels are children laid out inside it.
// The value is kept twice, in the value label and in the dynamic property "value", so later
// changes must go through setTimeFieldValue to keep the two equal.
QPushButton *TerminUi::timeField(const QString &label, const QString &value) {
    auto *b = new QPushButton;
    // QPushButton takes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it; without this minimum the two lines of text could be squeezed.
    b->setMinimumHeight(56);
    b->setCursor(Qt::PointingHandCursor);
    platform::setButtonVariant(b, QStringLiteral("terminTimeField"));
    auto *row = new QHBoxLayout(b);
    row->setContentsMargins(12, 6, 12, 6);
    auto *icon = new platform::Icon(QStringLiteral("schedule"), 20, b);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    auto *l = new QLabel(label, b);
    platform::setRole(l, QStringLiteral("hint"));
    auto *v = new QLabel(value, b);
    v->setObjectName(QStringLiteral("timeFieldValue"));
    platform::setRole(v, QStringLiteral("subheading"));
    // Without this the labels would take the mouse events over them instead of the button.
    for (QLabel *x : {l, v}) x->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(l);
    col->addWidget(v);
    row->addLayout(col, 1);
    b->setProperty("value", value);
    return b;
}

// Finds the value label by the object name given in timeField, so the two names must match. A
// button without such a label only gets the property; field itself must not be null.
void TerminUi::setTimeFieldValue(QPushButton *field, const QString &value) {
    if (auto *v = field->findChild<QLabel *>(QStringLiteral("timeFieldValue"))) v->setText(value);
    field->setProperty("value", value);
}

QComboBox *TerminUi::periodPicker(const QList<int> &choices, int current) {
    auto *box = new QComboBox;
    // Each number is stored as item data as well as text, so callers can read the period as an
    // int.
    for (int c : choices) box->addItem(QString::number(c), c);
    // findData gives -1 when current is not among the choices, which leaves the box with nothing
    // selected. With 5, 10, 15, 20, 25, 30 and current 25 the index is 4; without the 25 it is -1.
    // The list should therefore contain current.
    box->setCurrentIndex(box->findData(current));
    box->setMinimumHeight(40);
    return box;
}

// The wrapper becomes the parent of field through the layout, so the caller places the wrapper and
// keeps field only as a pointer to work with.
QWidget *TerminUi::labelled(const QString &label, QWidget *field) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *l = new QLabel(label);
    platform::setRole(l, QStringLiteral("subtitle"));
    col->addWidget(l);
    col->addWidget(field);
    return w;
}

// The switch is a child of the tile and goes away with it; it is returned beside the tile so the
// caller can connect to it without a search.
std::pair<QWidget *, platform::Switch *> TerminUi::switchTile(const QString &title, const QString &subtitle, bool value,
                                                              const QString &switchName) {
    auto *tile = new QFrame;
    platform::setRole(tile, QStringLiteral("terminOutlined"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    auto *col = new QVBoxLayout;
    col->setSpacing(1);
    auto *t = new QLabel(title);
    platform::setRole(t, QStringLiteral("strong"));
    auto *s = new QLabel(subtitle);
    platform::setRole(s, QStringLiteral("subtitle"));
    s->setWordWrap(true);
    col->addWidget(t);
    col->addWidget(s);
    row->addLayout(col, 1);
    auto *sw = new platform::Switch;
    sw->setObjectName(switchName);
    // Set before the caller can connect, so the initial value does not reach its handlers as an
    // edit.
    sw->setChecked(value);
    row->addWidget(sw);
    return {tile, sw};
}

QWidget *TerminUi::subBlock(const QString &title, const QString &trailing, QWidget *content,
                            const QString &objectName) {
    auto *block = new QFrame;
    block->setObjectName(objectName);
    platform::setRole(block, QStringLiteral("terminOutlined"));
    auto *col = new QVBoxLayout(block);
    col->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    auto *t = new QLabel(title);
    platform::setRole(t, QStringLiteral("strong"));
    head->addWidget(t, 1);
    // An empty trailing text creates no label at all, so a search for "subBlockTrailing" finds
    // nothing in such a block.
    if (!trailing.isEmpty()) {
        auto *tr = new QLabel(trailing);
        tr->setObjectName(QStringLiteral("subBlockTrailing"));
        platform::setRole(tr, QStringLiteral("subtitle"));
        head->addWidget(tr);
    }
    col->addLayout(head);
    col->addWidget(content);
    return block;
}

QWidget *TerminUi::slotsWrapStartOnly(const QVariantList &slotList, const l10n::AppLocalizations &l10n) {
    if (slotList.isEmpty()) {
        auto *none =
            new QLabel(l10n.text(l10n::AppLocalizations::Texts{QStringLiteral("Nema slotova (provjeri smjenu/pauze)."),
                                                               QStringLiteral("No slots (check shift/breaks)."),
                                                               QStringLiteral("Nema slotova (proveri smenu/pauze)."),
                                                               {}}));
        platform::setRole(none, QStringLiteral("subtitle"));
        return none;
    }
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    // Caps the number of widgets built: a full day in 5-minute steps has 288 slots, of which the
    // first 240 are shown, filling 30 rows of eight.
    const int shown = std::min<int>(int(slotList.size()), 240);
    for (int i = 0; i < shown; ++i) {
        // An entry that is not a map counts as an empty one, and a missing start gives a blank
        // chip, so the following chips keep their places.
        const QVariantMap m = base::asMap(slotList[i]).value_or(QVariantMap{});
        auto *chip = new QLabel(base::isNone(m.value(QStringLiteral("start")))
                                    ? QString()
                                    : base::textForm(m.value(QStringLiteral("start"))));
        chip->setAlignment(Qt::AlignCenter);
        platform::setRole(chip, kChipRole);
        // Eight chips to a row, filled from the left: index 17 lands in row 2, column 1, both
        // counted from zero.
        grid->addWidget(chip, i / 8, i % 8);
    }
    return w;
}

}  // namespace settings
