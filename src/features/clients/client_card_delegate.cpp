/*
 * Paints one client card per list row in two layers. The parts that are alike for many clients,
 * such as frame, stripe, boxes and tag pill, are drawn once into a pixmap by paintChrome() and
 * cached by chrome(); paint() puts that pixmap down and writes the client's own initials, loyalty,
 * name and e-mail over it. Both layers take their positions from CardGeometry, which is what keeps
 * the texts inside the cached boxes.
 */
#include "features/clients/client_card_delegate.h"

#include "features/clients/client_record_doc.h"
#include "features/clients/clients_index_controller.h"
#include "l10n/app_localizations.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

namespace clients::detail {

namespace {}  // namespace

ClientCardDelegate::ClientCardDelegate(const l10n::AppLocalizations &l10n, QObject *parent)
    : QStyledItemDelegate(parent), m_l10n(l10n) {}

// The standard tag and any unknown one get a faint text colour rather than a signal colour.
QColor ClientCardDelegate::tagColor(const QString &tag) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    if (tag == ClientTag::kVip) return t.tagVip;
    if (tag == ClientTag::kBlocked) return t.error;
    if (tag == ClientTag::kRisk) return t.tagRisk;
    return platform::ThemeTokens::withAlpha(t.onSurface, 0.3);
}

// The row's height is fixed at 86 because the offsets in the painting code are; 4 pixels above and
// below the card leave it 78 high.
QSize ClientCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return QSize(option.rect.width(), 86);
}

namespace {

// Each part is placed from the one before, so the order of the assignments matters. In a row 300
// wide at the origin the card spans x 2 to 298, the circle 16 to 56, the chevron 274 to 290 and
// the loyalty box 208 to 268. Text then starts at 68 and has 208 - 8 - 68 = 132 pixels.
struct CardGeometry {
    QRectF card, circle, chevron, loyalty;
    qreal textLeft, textWidth;
    explicit CardGeometry(const QRectF &rect) {
        card = rect.adjusted(2, 4, -2, -4);
        circle = QRectF(card.left() + 14, card.center().y() - 20, 40, 40);
        chevron = QRectF(card.right() - 24, card.center().y() - 8, 16, 16);
        loyalty = QRectF(chevron.left() - 66, card.center().y() - 20, 60, 40);
        textLeft = circle.right() + 12;
        textWidth = loyalty.left() - 8 - textLeft;
    }
};

bool serbianOf(const l10n::AppLocalizations &l10n) {
    return l10n.language() == l10n::AppLocalizations::Language::Sr ||
           l10n.language() == l10n::AppLocalizations::Language::SrLatn;
}

}  // namespace

// Draws only what does not depend on the single client, since the result is shared by rows with
// the same tag, state and size. `shown` marks the card of the client currently open, which gets a
// tinted fill and outline.
void ClientCardDelegate::paintChrome(QPainter *p, const QRectF &rect, const QFont &font, const QString &tag,
                                     bool shown) const {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    const QColor color = tagColor(tag);
    const CardGeometry g(rect);
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(g.card, platform::ThemeTokens::current().blockRadius,
                        platform::ThemeTokens::current().blockRadius);
    p->fillPath(path, shown ? platform::ThemeTokens::withAlpha(color, 0.08) : t.cardColor);
    p->setPen(QPen(shown ? platform::ThemeTokens::withAlpha(color, 0.32) : t.divider, 1));
    p->drawPath(path);
    // Clipping to the card's outline lets the 4 pixel stripe in the tag's colour follow the
    // rounded corners. It has to be switched off again before the other parts are drawn.
    p->setClipPath(path);
    p->fillRect(QRectF(g.card.left(), g.card.top(), 4, g.card.height()), color);
    p->setClipping(false);

    // Initials circle.
    p->setPen(QPen(color, 2));
    p->setBrush(t.surfaceContainerHigh);
    p->drawEllipse(g.circle);

    // Loyalty box, its caption and the chevron on the right.
    p->setPen(QPen(platform::ThemeTokens::withAlpha(color, 0.5), 1));
    p->setBrush(platform::ThemeTokens::withAlpha(color, 0.08));
    p->drawRoundedRect(g.loyalty, platform::ThemeTokens::current().tileRadius,
                       platform::ThemeTokens::current().tileRadius);
    QFont small = font;
    small.setPixelSize(platform::ThemeTokens::current().tinyPixelSize);
    p->setFont(small);
    p->setPen(platform::ThemeTokens::withAlpha(t.onSurface, 0.6));
    // The caption uses the lower part of the box, from 20 to 38 of its 40 pixels; paint() writes
    // the percentage into 3 to 22.
    p->drawText(g.loyalty.adjusted(0, 20, 0, -2), Qt::AlignCenter,
                serbianOf(m_l10n) ? QStringLiteral("lojalnost") : QStringLiteral("loyalty"));
    p->setPen(QPen(platform::ThemeTokens::withAlpha(t.onSurface, 0.5), 2));
    // Two strokes that meet at (11, 8) of the 16 pixel square, starting from (5, 3) and ending at
    // (5, 13).
    p->drawLine(QPointF(g.chevron.left() + 5, g.chevron.top() + 3),
                QPointF(g.chevron.left() + 11, g.chevron.center().y()));
    p->drawLine(QPointF(g.chevron.left() + 11, g.chevron.center().y()),
                QPointF(g.chevron.left() + 5, g.chevron.bottom() - 3));

    // The tag pill.
    const QString pill = ClientTag::label(tag, m_l10n);
    QFont pillFont = font;
    pillFont.setPixelSize(platform::ThemeTokens::current().captionPixelSize);
    pillFont.setBold(true);
    p->setFont(pillFont);
    const QFontMetrics pm(pillFont);
    // 9 pixels of room on each side of the text, and 8 between the pill and the card's lower edge:
    // in a row at the origin it covers y 56 to 74.
    const QRectF pillRect(g.textLeft, g.card.bottom() - 26, pm.horizontalAdvance(pill) + 18, 18);
    const bool standard = tag == ClientTag::kStandard;
    p->setBrush(standard ? platform::ThemeTokens::withAlpha(t.surfaceContainerHighest, 0.45)
                         : platform::ThemeTokens::withAlpha(color, 0.12));
    p->setPen(QPen(
        standard ? platform::ThemeTokens::withAlpha(t.divider, 0.28) : platform::ThemeTokens::withAlpha(color, 0.32),
        1));
    p->drawRoundedRect(pillRect, pillRect.height() / 2, pillRect.height() / 2);
    p->setPen(standard ? t.onSurface : color);
    p->drawText(pillRect, Qt::AlignCenter, pill);
}

// Returns the cached picture for this look or draws it now. Anything new that paintChrome() comes
// to depend on must join the key, or a picture drawn for the old value would be reused.
QPixmap ClientCardDelegate::chrome(const QStyleOptionViewItem &option, const QString &tag, bool shown,
                                   qreal dpr) const {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    // Whatever the drawing depends on: the card's size, the tag, the theme, the font, the language.
    const QString key =
        QStringLiteral("%1|%2|%3x%4@%5|%6|%7|%8|%9")
            .arg(tag)
            .arg(shown)
            .arg(option.rect.width())
            .arg(option.rect.height())
            .arg(dpr)
            .arg(QString::number(t.cardColor.rgba()) + QLatin1Char(',') + QString::number(t.onSurface.rgba()) +
                 QLatin1Char(',') + QString::number(t.divider.rgba()) + QLatin1Char(',') +
                 QString::number(t.error.rgba()) + QLatin1Char(',') + QString::number(t.surfaceContainerHigh.rgba()) +
                 QLatin1Char(',') + QString::number(t.surfaceContainerHighest.rgba()))
            .arg(option.font.toString())
            .arg(int(m_l10n.language()))
            .arg(ClientTag::label(tag, m_l10n));
    const auto found = m_chromes.constFind(key);
    if (found != m_chromes.cend()) return *found;
    // Sized in device pixels and rounded up, so no part is cut off: 301 wide at a ratio of 1.25
    // gives 377. With the ratio set on the pixmap, painting still uses the row's logical
    // coordinates.
    QPixmap pixmap(QSize(qCeil(option.rect.width() * dpr), qCeil(option.rect.height() * dpr)));
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's contents are undefined; transparent lets the view's background show around
    // the rounded corners.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the cache.
        QPainter p(&pixmap);
        paintChrome(&p, QRectF(QPointF(0, 0), QSizeF(option.rect.size())), option.font, tag, shown);
    }
    // A few sizes of four tags in two states are all a list needs; a resize starts afresh.
    if (m_chromes.size() > 64) m_chromes.clear();
    m_chromes.insert(key, pixmap);
    return pixmap;
}

void ClientCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    const QString tag = index.data(ClientsListModel::TagRole).toString();
    const bool shown = index.data(ClientsListModel::ClientIdRole).toString() == m_shown;
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // The view uses one painter for its rows, so pen, font and hints are restored at the end.
    p->save();
    p->drawPixmap(option.rect.topLeft(), chrome(option, tag, shown, dpr));
    p->setRenderHint(QPainter::Antialiasing);
    // The same geometry as in the cached picture, but at the row's place in the view instead of
    // the origin.
    const CardGeometry g{QRectF(option.rect)};

    QFont f = option.font;
    f.setPixelSize(platform::ThemeTokens::current().fontPixelSize);
    f.setBold(true);
    p->setFont(f);
    p->setPen(t.onSurface);
    p->drawText(g.circle, Qt::AlignCenter, index.data(ClientsListModel::InitialsRole).toString());

    f.setPixelSize(platform::ThemeTokens::current().notePixelSize);
    p->setFont(f);
    p->drawText(g.loyalty.adjusted(0, 3, 0, -18), Qt::AlignCenter,
                QString::number(index.data(ClientsListModel::LoyaltyRole).toInt()) + QLatin1Char('%'));

    // Name and e-mail.
    const QVariant nameValue = index.data(ClientsListModel::NameRole);
    // Only a missing value gets the "no name" text; an empty string counts as a name and is drawn
    // as it is.
    const QString name = nameValue.isValid() ? nameValue.toString() : ClientRecordDoc::noNameText(m_l10n);
    QFont nameFont = option.font;
    nameFont.setPixelSize(platform::ThemeTokens::current().fontPixelSize);
    nameFont.setBold(true);
    p->setFont(nameFont);
    const QFontMetrics nm(nameFont);
    p->drawText(QRectF(g.textLeft, g.card.top() + 10, g.textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                nm.elidedText(name, Qt::ElideRight, int(g.textWidth)));
    const QString email = index.data(ClientsListModel::EmailRole).toString();
    // Lines have fixed places, so a blank e-mail leaves its line free and the pill below does not
    // move.
    if (!email.trimmed().isEmpty()) {
        QFont mailFont = option.font;
        mailFont.setPixelSize(platform::ThemeTokens::current().smallPixelSize);
        p->setFont(mailFont);
        p->setPen(platform::ThemeTokens::withAlpha(t.onSurface, 0.65));
        const QFontMetrics mm(mailFont);
        p->drawText(QRectF(g.textLeft, g.card.top() + 31, g.textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    mm.elidedText(email, Qt::ElideRight, int(g.textWidth)));
    }
    p->restore();
}

}  // namespace clients::detail
