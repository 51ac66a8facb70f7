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

QString cssOf(const QColor &c, double opacity) { return platform::ThemeTokens::css(c, opacity); }

QColor errorColor() { return platform::ThemeTokens::current().sheetError; }

}  // namespace

QColor TerminUi::accent() { return platform::ThemeTokens::current().primary; }

bool TerminUi::dark() { return platform::ThemeTokens::current().isDark(); }

QFrame *TerminUi::card() { return new platform::Card(nullptr, true); }

QFrame *TerminUi::errorBox() {
    auto *box = new QFrame;
    box->setStyleSheet(
        platform::ThemeTokens::current()
            .fill(QStringLiteral(
                "QFrame { background: %1; border: 1px solid %2; border-radius: {panelRadius}px; } QLabel { border: none; background: transparent; color: %3; }"))
            .arg(cssOf(errorColor(), dark() ? 0.14 : 0.10), cssOf(errorColor(), dark() ? 0.40 : 0.35),
                 platform::ThemeTokens::current().error.name()));
    return box;
}

QWidget *TerminUi::iconTile(const QString &icon, bool accentTint) {
    auto *tile = new QFrame;
    tile->setFixedSize(40, 40);
    const QColor base = accentTint ? accent() : platform::ThemeTokens::current().onSurfaceVariant;
    tile->setStyleSheet(
        platform::ThemeTokens::current()
            .fill(QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: {tileRadius}px; }"))
            .arg(cssOf(base, accentTint ? 0.16 : 0.08), cssOf(base, accentTint ? 0.35 : 0.20)));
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
    b->setStyleSheet(platform::ThemeTokens::current()
                         .fill(QStringLiteral(
                             "QToolButton { border: 1px solid %1; border-radius: {panelRadius}px; background: %2; }"))
                         .arg(cssOf(platform::ThemeTokens::current().outline, 0.45),
                              cssOf(platform::ThemeTokens::current().surface, 0.6)));
    return b;
}

QToolButton *TerminUi::tinyDeleteAction() {
    auto *b = new QToolButton;
    b->setIcon(platform::materialIcon(QStringLiteral("delete"), errorColor()));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(44, 52);
    b->setStyleSheet(platform::ThemeTokens::current()
                         .fill(QStringLiteral(
                             "QToolButton { border: 1px solid %1; border-radius: {tileRadius}px; background: %2; }"))
                         .arg(cssOf(errorColor(), 0.35), cssOf(errorColor(), 0.12)));
    return b;
}

platform::Pill *TerminUi::statusPill(Status status, const QString &text) {
    QColor c;
    switch (status) {
    case Status::Saving: c = accent(); break;
    case Status::Dirty: c = platform::ThemeTokens::current().warning; break;
    case Status::Saved: c = platform::ThemeTokens::current().success; break;
    }
    auto *pill = new platform::Pill(text);
    QColor fill = c;
    fill.setAlphaF(dark() ? 0.14 : 0.10);
    // The accent is one tone for both looks: darkened on light it reads as text.
    pill->setColors(fill, dark() || status != Status::Saving ? c : c.darker(140));
    pill->setBold(true);
    return pill;
}

void TerminUi::styleAccentButton(QPushButton *button) {
    button->setStyleSheet(platform::ThemeTokens::current().fill(QStringLiteral(
        "QPushButton { background: {primary}; color: {onAccent}; border: none; border-radius: 0px; padding: 8px 18px; font-weight: 700; }"
        "QPushButton:disabled { background: {primary/0.35}; color: {onAccent/0.45}; }")));
}

QPushButton *TerminUi::timeField(const QString &label, const QString &value) {
    auto *b = new QPushButton;
    b->setMinimumHeight(56);
    b->setCursor(Qt::PointingHandCursor);
    const auto &t = platform::ThemeTokens::current();
    b->setStyleSheet(
        platform::ThemeTokens::current()
            .fill(QStringLiteral(
                "QPushButton { background: %1; border: 1px solid %2; border-radius: {tileRadius}px; text-align: left; }"))
            .arg(t.inputFill.name(QColor::HexArgb), t.inputBorder.name(QColor::HexArgb)));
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
    for (QLabel *x : {l, v}) x->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(l);
    col->addWidget(v);
    row->addLayout(col, 1);
    b->setProperty("value", value);
    return b;
}

void TerminUi::setTimeFieldValue(QPushButton *field, const QString &value) {
    if (auto *v = field->findChild<QLabel *>(QStringLiteral("timeFieldValue"))) v->setText(value);
    field->setProperty("value", value);
}

QComboBox *TerminUi::periodPicker(const QList<int> &choices, int current) {
    auto *box = new QComboBox;
    for (int c : choices) box->addItem(QString::number(c), c);
    box->setCurrentIndex(box->findData(current));
    box->setMinimumHeight(40);
    return box;
}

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

std::pair<QWidget *, platform::Switch *> TerminUi::switchTile(const QString &title, const QString &subtitle, bool value,
                                                              const QString &switchName) {
    auto *tile = new QFrame;
    tile->setStyleSheet(
        platform::ThemeTokens::current()
            .fill(QStringLiteral(
                "QFrame { border: 1px solid %1; border-radius: {panelRadius}px; } QLabel { border: none; }"))
            .arg(cssOf(platform::ThemeTokens::current().outline, 0.35)));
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
    sw->setChecked(value);
    row->addWidget(sw);
    return {tile, sw};
}

QWidget *TerminUi::subBlock(const QString &title, const QString &trailing, QWidget *content,
                            const QString &objectName) {
    auto *block = new QFrame;
    block->setObjectName(objectName);
    block->setProperty("zdSubBlock", true);
    block->setStyleSheet(
        platform::ThemeTokens::current()
            .fill(
                QStringLiteral("QFrame[zdSubBlock=\"true\"] { border: 1px solid %1; border-radius: {panelRadius}px; }"))
            .arg(cssOf(platform::ThemeTokens::current().outline, 0.35)));
    auto *col = new QVBoxLayout(block);
    col->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    auto *t = new QLabel(title);
    platform::setRole(t, QStringLiteral("strong"));
    head->addWidget(t, 1);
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
    const int shown = std::min<int>(int(slotList.size()), 240);
    for (int i = 0; i < shown; ++i) {
        const QVariantMap m = base::asMap(slotList[i]).value_or(QVariantMap{});
        auto *chip = new QLabel(base::isNone(m.value(QStringLiteral("start")))
                                    ? QString()
                                    : base::textForm(m.value(QStringLiteral("start"))));
        chip->setAlignment(Qt::AlignCenter);
        chip->setStyleSheet(chipStyle());
        grid->addWidget(chip, i / 8, i % 8);
    }
    return w;
}

QString TerminUi::pageTitleStyle() {
    return platform::ThemeTokens::current()
        .fill(QStringLiteral("font-size: {displayPixelSize}px; font-weight: 900; color: %1;"))
        .arg(platform::ThemeTokens::current().sheetText.name());
}
QString TerminUi::mutedBoxStyle() {
    return platform::ThemeTokens::current()
        .fill(QStringLiteral("padding: 12px; border-radius: {tileRadius}px; background: %1;"))
        .arg(cssOf(platform::ThemeTokens::current().onSurfaceVariant, 0.08));
}
QString TerminUi::chipStyle() {
    return platform::ThemeTokens::current()
        .fill(QStringLiteral("padding: 4px 8px; border-radius: {chipRadius}px; border: 1px solid %1; background: %2;"))
        .arg(cssOf(accent(), 0.35), cssOf(accent(), dark() ? 0.12 : 0.08));
}

}  // namespace settings
