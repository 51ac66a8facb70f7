/*
 * Builds the widgets a client page is made of, from labels and pills up to whole cards. The larger
 * builders take a ClientSummaryValues, combine the smaller pieces and connect the actions in it to
 * buttons. An empty action disables its button, except for the phone button, which stays enabled
 * and ignores the click. Colours are read through ClientDetailsUiTokens::of() while a widget is
 * being built, and frame looks are set as named roles. The builder functions return widgets
 * without a parent, so the caller has to place them in a layout, which then hands them to its own
 * widget.
 */
#include "features/clients/client_details_views.h"

#include "features/clients/client_details_layout.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace clients::detail {

namespace {

QColor alpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// Plain text is forced because names, emails and health answers come from stored data: with Qt's
// automatic format, a value that looks like markup would be rendered as rich text. The object name
// is set just when one is given, so labels without a name cannot be found by one.
QLabel *label(const QString &text, const QColor &color, int px, int weight = QFont::Normal, const QString &name = {}) {
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) l->setObjectName(name);
    // The colour as the label's text colour: each caller's own, so not a shared look.
    return platform::tintLabel(l, color, px, weight);
}

// A frame in one of the client pages' looks ("clientsCard", "clientsSoft", "clientsAccent",
// "clientsSoftBare", "clientsAccentBare") with corners of `radius` pixels.
void styleFrame(QFrame *f, const QString &look, int radius) {
    // Asks Qt to paint the background from the style sheet. The corner radius is a dynamic
    // property, and it is already in place when setRole gives the frame its look.
    f->setAttribute(Qt::WA_StyledBackground, true);
    f->setProperty("zdCorners", radius);
    platform::setRole(f, look);
}

// Amounts spent carry the BAM suffix, while the loyalty balance goes through km() and carries KM.
// Keep the two apart when adding a row.
QString money(double v) { return twoDecimals(v) + QStringLiteral(" BAM"); }
QString km(double v) { return twoDecimals(v) + QStringLiteral(" KM"); }
// Expects a percentage, not a fraction: 15 gives "15%", but 0.15 would give "0%". Clamping comes
// before rounding, so 130 shows as "100%" and -4 as "0%"; halves round up, so 12.5 shows as "13%".
QString percentText(double p) { return QString::number(std::lround(std::clamp(p, 0.0, 100.0))) + QLatin1Char('%'); }

// Each row is a label, a value and a flag that draws the value in the accent colour. The column
// takes `name` as its object name and its header takes the same name with "Header" added, so names
// have to differ between columns of one card.
QWidget *statsColumn(const QString &header, const QList<std::tuple<QString, QString, bool>> &rows,
                     const ClientDetailsUiTokens &t, const QString &name) {
    auto *col = new QFrame;
    col->setObjectName(name);
    auto *v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *head = new QFrame;
    head->setObjectName(name + QStringLiteral("Header"));
    styleFrame(head, QStringLiteral("clientsSoftBare"), 0);
    auto *hl = new QHBoxLayout(head);
    hl->setContentsMargins(10, 6, 10, 6);
    hl->addWidget(label(header, t.strongText, 12, QFont::Bold));
    v->addWidget(head);
    for (int i = 0; i < rows.size(); ++i) {
        const auto &[l, value, emphasised] = rows.at(i);
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(10, 5, 10, 5);
        h->addWidget(label(l, t.mutedText, 12));
        h->addStretch();
        h->addWidget(label(value, emphasised ? t.accent : t.strongText, 12, QFont::DemiBold));
        v->addWidget(row);
        // Dividers go between rows and not after the last one: five rows get four lines.
        if (i + 1 < rows.size()) {
            auto *line = new QFrame;
            line->setFixedHeight(1);
            platform::setRole(line, QStringLiteral("sheetDivider"));
            v->addWidget(line);
        }
    }
    // Takes up the spare height, so the rows stay at the top when the column beside this one is
    // taller.
    v->addStretch();
    return col;
}

// Tall flat button for the right edge of the compact summary. Without an action it is still shown,
// but disabled, so the layout is the same either way.
QWidget *actionCell(const QString &text, const QString &icon, const Action &action, const ClientDetailsUiTokens &t,
                    const QString &name) {
    auto *b = new QPushButton(platform::materialIcon(icon, t.accent), text);
    b->setObjectName(name);
    b->setMinimumHeight(62);
    b->setFlat(true);
    b->setEnabled(bool(action));
    // The button is also the context object, so the connection and its copy of the action go away
    // with the button. An empty action is not connected, as there would be nothing to call.
    if (action) QObject::connect(b, &QPushButton::clicked, b, action);
    return b;
}

}  // namespace

QString cssOf(const QColor &c) { return platform::ThemeTokens::css(c); }

// Maps the platform theme to the names used by the client pages. The result is a snapshot: a set
// taken before a theme change keeps the old colours, so builders call this afresh instead of
// storing it.
ClientDetailsUiTokens ClientDetailsUiTokens::of() {
    const platform::ThemeTokens &k = platform::ThemeTokens::current();
    ClientDetailsUiTokens t;
    t.accent = k.primary;
    t.gradientTop = k.sheetTop;
    t.gradientBottom = k.sheetBottom;
    t.pageBackground = k.sheetBottom;
    t.card = k.sheetCard;
    t.softSurface = k.sheetCardAlt;
    t.strongText = k.sheetText;
    t.mutedText = k.sheetMuted;
    t.border = k.sheetBorder;
    // Derived from the accent assigned above, so it has to come after it. The dark theme gets
    // slightly more opacity, 0.12 against 0.10.
    t.softAccent = alpha(t.accent, k.isDark() ? 0.12 : 0.10);
    return t;
}

// Any tag other than the three named ones, an empty one included, gets a half-transparent neutral:
// white on the dark theme, black on the light one.
QColor detailsTagColor(const QString &tag) {
    if (tag == ClientTag::kVip) return platform::ThemeTokens::current().tagVip;
    if (tag == ClientTag::kRisk) return platform::ThemeTokens::current().tagRisk;
    if (tag == ClientTag::kBlocked) return platform::ThemeTokens::current().error;
    return platform::ThemeTokens::current().isDark() ? alpha(Qt::white, 0.42) : alpha(Qt::black, 0.35);
}

// Turns a figure's key into its text, so the compact summary, the metric tiles and the loyalty
// section word the same figure alike. Keys are compared exactly, and an unknown key comes back
// unchanged, which means a misspelt one appears on screen as it is.
QString figureLabel(const QString &figure, const l10n::AppLocalizations &l10n) {
    using T = l10n::AppLocalizations::Texts;
    if (figure == QLatin1String("total")) return l10n.text(QStringLiteral("Ukupno"), QStringLiteral("Total"));
    // Uses the Texts form because its third entry is spelt differently from the first; the
    // two-text form has no place for that.
    if (figure == QLatin1String("done"))
        return l10n.text(
            T{QString::fromUtf8("Uspješne"), QStringLiteral("Successful"), QString::fromUtf8("Uspešne"), {}});
    if (figure == QLatin1String("denied")) return l10n.text(QStringLiteral("Odbijena"), QStringLiteral("Denied"));
    if (figure == QLatin1String("cancelled")) return l10n.text(QStringLiteral("Otkazana"), QStringLiteral("Cancelled"));
    if (figure == QLatin1String("noShow")) return l10n.text(QString::fromUtf8("Nije došao"), QStringLiteral("No-show"));
    if (figure == QLatin1String("spent")) return l10n.text(QString::fromUtf8("Potrošio"), QStringLiteral("Spent"));
    if (figure == QLatin1String("loyalty")) return l10n.text(QStringLiteral("Lojalnost"), QStringLiteral("Loyalty"));
    if (figure == QLatin1String("collected"))
        return l10n.text(QStringLiteral("Ukupno skupljeno"), QStringLiteral("Total collected"));
    return figure;
}

// `body` and `trailing` may both be null and are then left out. When given, they become children
// of the card through its layouts, so the caller must not delete them. `compact` gives square
// corners, 12 pixels of padding instead of 18 and a smaller title.
PremiumSectionCard::PremiumSectionCard(const QString &title, const QString &subtitle, QWidget *body, QWidget *trailing,
                                       bool compact, const QString &name, QWidget *parent)
    : QFrame(parent) {
    setObjectName(name);
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    styleFrame(this, QStringLiteral("clientsCard"), compact ? 0 : 18);
    auto *v = new QVBoxLayout(this);
    const int pad = compact ? 12 : 18;
    v->setContentsMargins(pad, pad, pad, pad);
    v->setSpacing(10);
    auto *head = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, t.strongText, compact ? 14 : 16, QFont::Black, QStringLiteral("sectionTitle")));
    auto *sub = label(subtitle, t.mutedText, 12, QFont::Normal, QStringLiteral("sectionSubtitle"));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    // The text column has the stretch, so it takes the width that `trailing` leaves free, and a
    // long subtitle wraps there.
    head->addLayout(texts, 1);
    if (trailing) head->addWidget(trailing, 0, Qt::AlignTop);
    v->addLayout(head);
    if (body) v->addWidget(body);
}

// The tile sets no height of its own; MetricsGrid gives it one from the column width. Highlighting
// changes the frame and the icon colour, while the value keeps the same text colour.
PremiumMetricTile::PremiumMetricTile(const QString &icon, const QString &labelText, const QString &value,
                                     bool highlighted, bool dense, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("metricTile"));
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    styleFrame(this, highlighted ? QStringLiteral("clientsAccent") : QStringLiteral("clientsCard"), 16);
    auto *ic = new platform::Icon(icon, dense ? 18 : 22);
    ic->setColor(highlighted ? t.accent : t.strongText);
    auto *valueLabel = label(value, t.strongText, dense ? 14 : 18, QFont::Black, QStringLiteral("metricValue"));
    auto *name = label(labelText, t.mutedText, dense ? 12 : 13, QFont::Normal, QStringLiteral("metricLabel"));
    // Dense tiles put icon, label and value in one row, with the label stretched so that the value
    // sits at the right edge. The other form stacks the three and lets the label wrap.
    if (dense) {
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(10, 8, 10, 8);
        h->addWidget(ic);
        h->addWidget(name, 1);
        h->addWidget(valueLabel);
    } else {
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(14, 12, 14, 12);
        v->addWidget(ic);
        name->setWordWrap(true);
        v->addWidget(name);
        v->addWidget(valueLabel);
    }
}

// The tiles arrive without a parent and get this widget as their parent when relayout() adds them
// to the grid. For that, m_columns has to start at a value no shape returns, or the first call
// would return before adding them.
MetricsGrid::MetricsGrid(QList<PremiumMetricTile *> tiles, QWidget *parent)
    : QWidget(parent), m_tiles(std::move(tiles)), m_grid(new QGridLayout(this)) {
    setObjectName(QStringLiteral("metricsGrid"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(10);
    relayout();
}

// The width known in the constructor is usually not the final one, so the shape is worked out
// again on every resize.
void MetricsGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Tile heights are set on every call, but the tiles are moved just when the number of columns
// changes. Height depends on width alone, so a resize that changes only the height sets the same
// values again and settles.
void MetricsGrid::relayout() {
    const MetricsGridShape shape = metricsGridShape(width());
    // The 10 is the grid's spacing from the constructor and has to change with it. With 2 columns
    // at a width of 410, the gaps take 10 and each column gets 200; an aspect ratio of 2.0 then
    // gives a height of 100. The lower bound of 1 covers widths smaller than the gaps.
    const int columnWidth = std::max(1, (width() - 10 * (shape.columns - 1)) / shape.columns);
    const int height = int(columnWidth / shape.aspectRatio);
    // Runs before the early return below, because a new width changes the height even when the
    // column count stays the same. Below 56 pixels the tile would be too low for its shape's ratio
    // to count, so 56 wins.
    for (PremiumMetricTile *tile : m_tiles) tile->setFixedHeight(std::max(56, height));
    if (shape.columns == m_columns) return;
    m_columns = shape.columns;
    // removeWidget takes a tile out of the layout but neither deletes nor hides it, so the same
    // tiles can be added again at new positions.
    for (PremiumMetricTile *tile : m_tiles) m_grid->removeWidget(tile);
    // Fills row by row in list order: with 3 columns, the tile at index 4 goes to row 1, column 1.
    for (int i = 0; i < m_tiles.size(); ++i) m_grid->addWidget(m_tiles.at(i), i / m_columns, i % m_columns);
}

// One row of icon, label and value. `highlighted` selects the accent frame and icon colour, and
// `dense` shrinks the margins, icon and fonts together.
InfoPill::InfoPill(const QString &icon, const QString &labelText, const QString &value, bool highlighted, bool dense,
                   QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("infoPill"));
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    styleFrame(this, highlighted ? QStringLiteral("clientsAccent") : QStringLiteral("clientsSoft"), dense ? 12 : 14);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(dense ? 10 : 12, dense ? 5 : 8, dense ? 10 : 12, dense ? 5 : 8);
    h->setSpacing(dense ? 4 : 6);
    auto *ic = new platform::Icon(icon, dense ? 16 : 18);
    ic->setColor(highlighted ? t.accent : t.strongText);
    h->addWidget(ic);
    h->addWidget(label(labelText, t.mutedText, dense ? 11 : 12, QFont::Normal, QStringLiteral("infoPillLabel")));
    h->addWidget(label(value, t.strongText, dense ? 13 : 14, QFont::Bold, QStringLiteral("infoPillValue")));
}

EditableClientPhone::EditableClientPhone(const QString &phone, Action onTap, bool compact,
                                         const l10n::AppLocalizations &l10n, QWidget *parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("clientPhoneButton"));
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    // Trimming serves the check alone. A phone made of spaces counts as blank and shows the
    // placeholder text and the blank look, while any other phone is shown exactly as stored.
    const bool blank = phone.trimmed().isEmpty();
    setText(blank ? l10n.text(QStringLiteral("Telefon"), QStringLiteral("Phone")) : phone);
    setIcon(platform::materialIcon(QStringLiteral("phone"), t.accent));
    setMaximumWidth(compact ? 170 : 190);
    setToolTip(l10n.text(QStringLiteral("Telefon"), QStringLiteral("Phone")));
    setProperty("zdCorners", compact ? 0 : 12);
    platform::setButtonVariant(this, blank ? QStringLiteral("clientsPhoneBlank") : QStringLiteral("clientsPhone"));
    // The action is tested at click time, and the button stays enabled without one. A blank phone
    // can be clicked too, which is how a first number is entered.
    connect(this, &QPushButton::clicked, this, [onTap] {
        if (onTap) onTap();
    });
}

// Offers all tags with a coloured dot each and reports a choice through `onChosen`. It writes
// nothing itself, and the tag it compares with is the one it was built with.
ClientTagDropdown::ClientTagDropdown(const QString &tag, std::function<void(const QString &)> onChosen,
                                     const l10n::AppLocalizations &l10n, QWidget *parent)
    : QWidget(parent) {
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    auto *box = new QComboBox;
    box->setObjectName(QStringLiteral("clientTagDropdown"));
    box->setMinimumHeight(48);
    for (const QString &t : ClientTag::all()) {
        QPixmap dot(12, 12);
        dot.fill(Qt::transparent);
        {
            // The painter lives in its own scope so that it has finished with the pixmap before
            // the icon is made from it. The circle leaves one pixel free on each side for its
            // smoothed edge.
            QPainter p(&dot);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(detailsTagColor(t));
            p.setPen(Qt::NoPen);
            p.drawEllipse(1, 1, 10, 10);
        }
        // The raw tag travels as item data, so the choice is read back without depending on the
        // translated label.
        box->addItem(QIcon(dot), ClientTag::label(t, l10n), t);
    }
    // A tag missing from the list gives index -1, which is raised to 0, so the first entry is
    // shown for it. `current` below still holds the unknown tag, so picking that first entry
    // counts as a change and is reported.
    box->setCurrentIndex(std::max(0, int(ClientTag::all().indexOf(tag))));
    const QString current = tag;
    // `activated` fires for the user's choices and not for setCurrentIndex, so filling the box
    // triggers no write. Choosing the tag the box was built with is ignored.
    connect(box, &QComboBox::activated, this, [box, current, onChosen](int index) {
        const QString chosen = box->itemData(index).toString();
        if (chosen != current && onChosen) onChosen(chosen);
    });
    h->addWidget(box);
}

// Draws one row per key, highest count first. An empty map gives an empty widget, and `labelOf`
// must be callable as soon as there is a row, since it is called without a check.
CountListPremium::CountListPremium(const QVariantMap &counts, std::function<QString(const QString &)> labelOf,
                                   bool dense, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("countList"));
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    QList<QPair<QString, qint64>> rows;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        rows.append({it.key(), ClientRecordDoc::countValue(it.value())});
    // The map is walked in key order and the sort is stable, so equal counts stay in key order:
    // a=2, b=5, c=2 is listed as b, a, c. An unstable sort could swap ties between rebuilds.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(dense ? 6 : 8);
    for (const auto &[key, count] : rows) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("countRow"));
        styleFrame(row, QStringLiteral("clientsSoft"), 12);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, dense ? 6 : 9, 12, dense ? 6 : 9);
        h->addWidget(label(labelOf(key), t.strongText, dense ? 12 : 13, QFont::Bold, QStringLiteral("countLabel")), 1);
        auto *badge = label(QString::number(count), t.accent, 12, QFont::Black, QStringLiteral("countValue"));
        platform::setRole(badge, QStringLiteral("clientsCount"));
        h->addWidget(badge);
        v->addWidget(row);
    }
}

// Question above answer, both wrapping. An empty answer shows "-" so that the tile does not look
// cut off.
HealthAnswerTile::HealthAnswerTile(const QString &question, const QString &answer, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("healthAnswerTile"));
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    styleFrame(this, QStringLiteral("clientsSoft"), 12);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    auto *q = label(question, t.strongText, 13, QFont::Bold);
    q->setWordWrap(true);
    v->addWidget(q);
    auto *a = label(answer.isEmpty() ? QStringLiteral("-") : answer, t.strongText, 13, QFont::Normal,
                    QStringLiteral("healthAnswer"));
    a->setWordWrap(true);
    v->addWidget(a);
}

QWidget *sectionEmptyText(const QString &text) {
    auto *l = label(text, ClientDetailsUiTokens::of().mutedText, 13, QFont::Normal, QStringLiteral("sectionEmptyText"));
    l->setWordWrap(true);
    return l;
}

// Notice for a section with nothing to list, in the soft look so that it fits inside a section
// card. For a whole page, stateInfo does the same with stretches that centre its card.
QWidget *sectionEmptyState(const QString &icon, const QString &title, const QString &message) {
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    auto *f = new QFrame;
    f->setObjectName(QStringLiteral("sectionEmptyState"));
    styleFrame(f, QStringLiteral("clientsSoft"), 16);
    auto *v = new QVBoxLayout(f);
    v->setContentsMargins(16, 16, 16, 16);
    auto *ic = new platform::Icon(icon, 26);
    ic->setColor(t.accent);
    v->addWidget(ic, 0, Qt::AlignHCenter);
    auto *tl = label(title, t.strongText, 14, QFont::Bold);
    tl->setAlignment(Qt::AlignCenter);
    v->addWidget(tl);
    auto *ml = label(message, t.mutedText, 12);
    ml->setAlignment(Qt::AlignCenter);
    ml->setWordWrap(true);
    v->addWidget(ml);
    return f;
}

// The card is put between two stretches and limited to 460 pixels, so it stays centred and
// readable on a wide pane.
QWidget *stateInfo(const QString &icon, const QString &title, const QString &message) {
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("clientStateInfo"));
    auto *ov = new QVBoxLayout(outer);
    ov->addStretch();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("stateInfoCard"));
    card->setMaximumWidth(460);
    styleFrame(card, QStringLiteral("clientsCard"), 20);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(22, 22, 22, 22);
    auto *ic = new platform::Icon(icon, 36);
    ic->setColor(t.accent);
    v->addWidget(ic, 0, Qt::AlignHCenter);
    auto *tl = label(title, t.strongText, 16, QFont::Bold, QStringLiteral("stateInfoTitle"));
    tl->setAlignment(Qt::AlignCenter);
    v->addWidget(tl);
    auto *ml = label(message, t.mutedText, 13, QFont::Normal, QStringLiteral("stateInfoMessage"));
    ml->setAlignment(Qt::AlignCenter);
    ml->setWordWrap(true);
    v->addWidget(ml);
    ov->addWidget(card, 0, Qt::AlignHCenter);
    ov->addStretch();
    return outer;
}

// Placeholder of eight empty boxes shown in place of the content. The top margin depends on
// whether the page is embedded or stands alone.
QWidget *loadingView(bool embedded) {
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("clientLoadingView"));
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(16, embedded ? 10 : 92, 16, 16);
    v->setSpacing(12);
    // A width of 0 means no fixed width, so the box fills what its layout gives it; the height is
    // fixed in both cases.
    const auto block = [&](int h, int width, int radius) {
        auto *b = new QFrame;
        b->setObjectName(QStringLiteral("skeletonBox"));
        b->setFixedHeight(h);
        if (width > 0) b->setFixedWidth(width);
        styleFrame(b, QStringLiteral("clientsCard"), radius);
        return b;
    };
    v->addWidget(block(156, 0, 24));
    v->addWidget(block(18, 120, 10));
    for (int r = 0; r < 2; ++r) {
        auto *row = new QHBoxLayout;
        row->addWidget(block(108, 0, 20));
        row->addWidget(block(108, 0, 20));
        // The row has no parent while it is being filled. Adding it to `v` makes its boxes
        // children of `w`.
        v->addLayout(row);
    }
    v->addWidget(block(180, 0, 22));
    v->addWidget(block(240, 0, 22));
    v->addStretch();
    return w;
}

// The object name is fixed to "loyaltyButton", so two of these under one parent could not be told
// apart by name. The icon is black on both themes rather than taken from the tokens.
QPushButton *primaryAccentButton(const QString &text, Action action) {
    auto *b = new QPushButton(platform::materialIcon(QStringLiteral("workspace_premium"), Qt::black), text);
    b->setObjectName(QStringLiteral("loyaltyButton"));
    b->setMinimumHeight(48);
    b->setEnabled(bool(action));
    platform::setButtonVariant(b, QStringLiteral("clientsAccentButton"));
    if (action) QObject::connect(b, &QPushButton::clicked, b, action);
    return b;
}

// Sets no object name; a caller that needs to find the button names it, as loyaltySection does.
QPushButton *secondaryActionButton(const QString &text, const QString &icon, Action action) {
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    auto *b = new QPushButton(platform::materialIcon(icon, t.strongText), text);
    b->setMinimumHeight(44);
    b->setEnabled(bool(action));
    platform::setButtonVariant(b, QStringLiteral("clientsSoftButton"));
    if (action) QObject::connect(b, &QPushButton::clicked, b, action);
    return b;
}

QPushButton *ghostActionButton(const QString &text, Action action) {
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    auto *b = new QPushButton(platform::materialIcon(QStringLiteral("history"), t.accent), text);
    b->setFlat(true);
    b->setEnabled(bool(action));
    if (action) QObject::connect(b, &QPushButton::clicked, b, action);
    return b;
}

// Puts the identity, loyalty, tag and figures into a single square-cornered card for the dense
// layout. The loyalty percentage and balance appear twice, in the box at the top and in the
// earnings column, both formatted by the same helpers so that they agree.
QWidget *compactDesktopSummary(const ClientSummaryValues &s, const l10n::AppLocalizations &l10n) {
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("compactSummary"));
    styleFrame(card, QStringLiteral("clientsCard"), 0);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(10);

    auto *top = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    auto *name = label(s.name, t.strongText, 17, QFont::Black, QStringLiteral("clientName"));
    // Without wrapping, a label asks for the full width of its text. An explicit minimum replaces
    // that, so a long name can shrink to 80 pixels and be cut instead of pushing the rest of the
    // row outwards.
    name->setMinimumWidth(80);
    who->addWidget(name);
    // With no email the label is left out entirely, so no empty line remains under the name.
    if (!s.email.isEmpty())
        who->addWidget(label(s.email, t.mutedText, 12, QFont::Normal, QStringLiteral("clientEmail")));
    top->addLayout(who, 1);
    top->addWidget(new EditableClientPhone(s.phone, s.editPhone, true, l10n));
    auto *loyaltyBox = new QFrame;
    loyaltyBox->setObjectName(QStringLiteral("loyaltyBox"));
    styleFrame(loyaltyBox, QStringLiteral("clientsSoft"), 0);
    auto *lb = new QVBoxLayout(loyaltyBox);
    lb->setContentsMargins(10, 4, 10, 4);
    lb->addWidget(label(QStringLiteral("Loyalty ") + percentText(s.loyaltyPercent), t.strongText, 12, QFont::Bold,
                        QStringLiteral("loyaltyBoxPercent")));
    lb->addWidget(label(km(s.loyaltyBalanceKm), t.mutedText, 12, QFont::Normal, QStringLiteral("loyaltyBoxBalance")));
    top->addWidget(loyaltyBox);
    auto *tagGroup = new QWidget;
    // At least its usual width, wider when the tag's longest name and the edit button need it.
    tagGroup->setMinimumWidth(170);
    auto *tg = new QHBoxLayout(tagGroup);
    tg->setContentsMargins(0, 0, 0, 0);
    tg->addWidget(new ClientTagDropdown(s.tag, s.changeTag, l10n), 1);
    auto *edit = new QPushButton(platform::materialIcon(QStringLiteral("edit"), t.accent), QString());
    edit->setObjectName(QStringLiteral("editLoyaltyButton"));
    edit->setToolTip(figureLabel(QStringLiteral("loyalty"), l10n));
    edit->setFlat(true);
    // A plain icon button: a filled one hid its accent icon and squeezed the tag's names.
    platform::setButtonVariant(edit, QStringLiteral("text"));
    edit->setEnabled(bool(s.editLoyalty));
    if (s.editLoyalty) QObject::connect(edit, &QPushButton::clicked, edit, s.editLoyalty);
    tg->addWidget(edit);
    top->addWidget(tagGroup);
    v->addLayout(top);

    auto *line = new QFrame;
    line->setFixedHeight(1);
    platform::setRole(line, QStringLiteral("sheetDivider"));
    v->addWidget(line);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    const auto n = [](qint64 x) { return QString::number(x); };
    // Both stats columns have stretch 1 and share the width left by the fixed action cells.
    bottom->addWidget(statsColumn(QStringLiteral("Statusi"),
                                  {{figureLabel(QStringLiteral("total"), l10n), n(s.counts.total), false},
                                   {figureLabel(QStringLiteral("done"), l10n), n(s.counts.done), false},
                                   {figureLabel(QStringLiteral("denied"), l10n), n(s.counts.denied), false},
                                   {figureLabel(QStringLiteral("cancelled"), l10n), n(s.counts.cancelled), false},
                                   {figureLabel(QStringLiteral("noShow"), l10n), n(s.counts.noShow), false}},
                                  t, QStringLiteral("statusColumn")),
                      1);
    // The total is shown as supplied in `s`, not added up here from the two rows above it. It is
    // the one emphasised row.
    bottom->addWidget(statsColumn(QStringLiteral("Zarada"),
                                  {{QStringLiteral("Usluge"), money(s.totalSpentServices), false},
                                   {QStringLiteral("Prodaja"), money(s.totalSpentSales), false},
                                   {QStringLiteral("Ukupno"), money(s.totalSpent), true},
                                   {figureLabel(QStringLiteral("loyalty"), l10n), percentText(s.loyaltyPercent), false},
                                   {figureLabel(QStringLiteral("collected"), l10n), km(s.loyaltyBalanceKm), false}},
                                  t, QStringLiteral("earningsColumn")),
                      1);
    auto *cells = new QWidget;
    cells->setFixedWidth(96);
    auto *cv = new QVBoxLayout(cells);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->addWidget(actionCell(l10n.text(QStringLiteral("Dodaj"), QStringLiteral("Add")), QStringLiteral("add"),
                             s.addLoyalty, t, QStringLiteral("addLoyaltyCell")));
    cv->addWidget(actionCell(l10n.text(QStringLiteral("Umanji"), QStringLiteral("Subtract")), QStringLiteral("remove"),
                             s.subtractLoyalty, t, QStringLiteral("subtractLoyaltyCell")));
    bottom->addWidget(cells);
    v->addLayout(bottom);
    return card;
}

// The roomy counterpart of compactDesktopSummary: it covers identity, tag and the loyalty
// percentage, and leaves the figures and the balance to metricsGrid and loyaltySection. The name
// and email labels carry the same object names as in the compact card, so a lookup works with
// either.
QWidget *heroClientCard(const ClientSummaryValues &s, const l10n::AppLocalizations &l10n) {
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("heroClientCard"));
    styleFrame(card, QStringLiteral("clientsCard"), 24);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(18, 18, 18, 18);
    auto *top = new QHBoxLayout;
    auto *avatar = new QFrame;
    avatar->setObjectName(QStringLiteral("heroAvatar"));
    avatar->setFixedSize(56, 56);
    styleFrame(avatar, QStringLiteral("clientsAccentBare"), 16);
    auto *al = new QVBoxLayout(avatar);
    auto *ic = new platform::Icon(QStringLiteral("person"), 28);
    ic->setColor(t.accent);
    al->addWidget(ic, 0, Qt::AlignCenter);
    top->addWidget(avatar);
    auto *who = new QVBoxLayout;
    who->addWidget(
        label(l10n.text(QStringLiteral("Detalji klijenta"), QStringLiteral("Client details")), t.mutedText, 12));
    auto *name = label(s.name, t.strongText, 20, QFont::Black, QStringLiteral("clientName"));
    // Here a long name wraps onto more lines, unlike in the compact card.
    name->setWordWrap(true);
    who->addWidget(name);
    top->addLayout(who, 1);
    top->addWidget(new EditableClientPhone(s.phone, s.editPhone, false, l10n), 0, Qt::AlignTop);
    v->addLayout(top);
    if (!s.email.isEmpty()) v->addWidget(label(s.email, t.mutedText, 13, QFont::Normal, QStringLiteral("clientEmail")));
    auto *row = new QHBoxLayout;
    // The percentage is added just when it is above zero: 15 gives the loyalty text followed by
    // "15%", and 0 gives the text alone.
    const QString loyaltyText = s.loyaltyPercent > 0 ? figureLabel(QStringLiteral("loyalty"), l10n) + QLatin1Char(' ') +
                                                           percentText(s.loyaltyPercent)
                                                     : figureLabel(QStringLiteral("loyalty"), l10n);
    row->addWidget(primaryAccentButton(loyaltyText, s.editLoyalty));
    auto *tag = new ClientTagDropdown(s.tag, s.changeTag, l10n);
    tag->setMinimumWidth(180);
    row->addWidget(tag);
    row->addStretch();
    v->addLayout(row);
    return card;
}

// The order of this list is the reading order on screen, since MetricsGrid fills row by row. Total
// spent comes last and is the one highlighted tile.
MetricsGrid *metricsGrid(const ClientSummaryValues &s, const l10n::AppLocalizations &l10n, bool dense) {
    const auto n = [](qint64 x) { return QString::number(x); };
    return new MetricsGrid({
        new PremiumMetricTile(QStringLiteral("event_note"), figureLabel(QStringLiteral("total"), l10n),
                              n(s.counts.total), false, dense),
        new PremiumMetricTile(QStringLiteral("check_circle"), figureLabel(QStringLiteral("done"), l10n),
                              n(s.counts.done), false, dense),
        new PremiumMetricTile(QStringLiteral("block"), figureLabel(QStringLiteral("denied"), l10n), n(s.counts.denied),
                              false, dense),
        new PremiumMetricTile(QStringLiteral("close"), figureLabel(QStringLiteral("cancelled"), l10n),
                              n(s.counts.cancelled), false, dense),
        new PremiumMetricTile(QStringLiteral("person_off"), figureLabel(QStringLiteral("noShow"), l10n),
                              n(s.counts.noShow), false, dense),
        new PremiumMetricTile(QStringLiteral("design_services"), QStringLiteral("Usluge"), money(s.totalSpentServices),
                              false, dense),
        new PremiumMetricTile(QStringLiteral("point_of_sale"), QStringLiteral("Prodaja"), money(s.totalSpentSales),
                              false, dense),
        new PremiumMetricTile(QStringLiteral("payments"), figureLabel(QStringLiteral("spent"), l10n),
                              money(s.totalSpent), true, dense),
    });
}

// `dense` reaches the two pills but not the card, which is built with `compact` false and keeps
// its rounded corners and wide padding.
QWidget *loyaltySection(const ClientSummaryValues &s, const l10n::AppLocalizations &l10n, bool dense) {
    auto *trailing = new QWidget;
    auto *th = new QHBoxLayout(trailing);
    th->setContentsMargins(0, 0, 0, 0);
    auto *add = secondaryActionButton(l10n.text(QStringLiteral("Dodaj"), QStringLiteral("Add")), QStringLiteral("add"),
                                      s.addLoyalty);
    add->setObjectName(QStringLiteral("addLoyaltyButton"));
    auto *sub = secondaryActionButton(l10n.text(QStringLiteral("Umanji"), QStringLiteral("Subtract")),
                                      QStringLiteral("remove"), s.subtractLoyalty);
    sub->setObjectName(QStringLiteral("subtractLoyaltyButton"));
    th->addWidget(add);
    th->addWidget(sub);
    auto *body = new QWidget;
    auto *bh = new QHBoxLayout(body);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->addWidget(new InfoPill(QStringLiteral("workspace_premium"), figureLabel(QStringLiteral("loyalty"), l10n),
                               percentText(s.loyaltyPercent), true, dense));
    bh->addWidget(new InfoPill(QStringLiteral("account_balance_wallet"), figureLabel(QStringLiteral("collected"), l10n),
                               km(s.loyaltyBalanceKm), false, dense));
    bh->addStretch();
    // The card takes over `body` and `trailing`, which have had no parent until this point.
    auto *card = new PremiumSectionCard(figureLabel(QStringLiteral("loyalty"), l10n),
                                        l10n.text(QString::fromUtf8("Podešavanje benefita i skupljenih sredstava."),
                                                  QStringLiteral("Manage benefits and collected funds.")),
                                        body, trailing, false, QStringLiteral("loyaltySection"));
    return card;
}

}  // namespace clients::detail
