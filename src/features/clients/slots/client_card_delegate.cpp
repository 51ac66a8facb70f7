/*
 * Paints a client card in one pass from the model's roles, with fixed offsets from the card's
 * edges. The tag's colour is settled first and then used for the stripe, the circle, the loyalty
 * box and the pill. The right side is laid out before the texts, because the width left for the
 * name and e-mail depends on it.
 */
#include "features/clients/slots/client_card_delegate.h"

#include "features/clients/slots/client_record_doc.h"
#include "features/clients/slots/clients_index_controller.h"
#include "l10n/app_localizations.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace clients::detail {

namespace {

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

ClientCardDelegate::ClientCardDelegate(const l10n::AppLocalizations &l10n, QObject *parent)
    : QStyledItemDelegate(parent), m_l10n(l10n) {}

// A tag that is none of the three named here, the standard one included, gets the faint text
// colour.
QColor ClientCardDelegate::tagColor(const QString &tag) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    if (tag == ClientTag::kVip) return QColor::fromRgb(0xFFFFD700);
    if (tag == ClientTag::kBlocked) return t.error;
    if (tag == ClientTag::kRisk) return QColor::fromRgb(0xFFB07A3A);
    return withAlpha(t.onSurface, 0.3);
}

// The height must fit the fixed offsets in paint(): 86 less 4 above and below leaves a card 78
// high.
QSize ClientCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return QSize(option.rect.width(), 86);
}

void ClientCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    const QString tag = index.data(ClientsListModel::TagRole).toString();
    const QColor color = tagColor(tag);
    // The highlight goes by client id and not by the view's own selection, so it stays with the
    // client when rows move.
    const bool shown = index.data(ClientsListModel::ClientIdRole).toString() == m_shown;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(2, 4, -2, -4);
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    p->fillPath(path, shown ? withAlpha(color, 0.08) : t.cardColor);
    p->setPen(QPen(shown ? withAlpha(color, 0.32) : t.divider, 1));
    p->drawPath(path);
    // The clip cuts the square stripe to the card's rounded corners. It is lifted straight after,
    // so the rest is drawn without it.
    p->setClipPath(path);
    p->fillRect(QRectF(card.left(), card.top(), 4, card.height()), color);
    p->setClipping(false);

    // Initials circle.
    const QRectF circle(card.left() + 14, card.center().y() - 20, 40, 40);
    p->setPen(QPen(color, 2));
    p->setBrush(t.surfaceContainerHigh);
    p->drawEllipse(circle);
    QFont f = option.font;
    f.setPixelSize(14);
    f.setBold(true);
    p->setFont(f);
    p->setPen(t.onSurface);
    p->drawText(circle, Qt::AlignCenter, index.data(ClientsListModel::InitialsRole).toString());

    // Loyalty box and chevron on the right.
    const QRectF chevron(card.right() - 24, card.center().y() - 8, 16, 16);
    // Placed from the right edge inwards: the chevron starts 24 px from it, and the 60 px box
    // starts 66 px further left, which leaves a gap of 6.
    const QRectF loyalty(chevron.left() - 66, card.center().y() - 20, 60, 40);
    p->setPen(QPen(withAlpha(color, 0.5), 1));
    p->setBrush(withAlpha(color, 0.08));
    p->drawRoundedRect(loyalty, 10, 10);
    f.setPixelSize(13);
    p->setFont(f);
    p->setPen(t.onSurface);
    // The percentage takes the upper part of the 40 px box, from 3 to 22, and the caption below
    // takes 20 to 38.
    p->drawText(loyalty.adjusted(0, 3, 0, -18), Qt::AlignCenter, QString::number(index.data(ClientsListModel::LoyaltyRole).toInt()) + QLatin1Char('%'));
    QFont small = option.font;
    small.setPixelSize(10);
    p->setFont(small);
    p->setPen(withAlpha(t.onSurface, 0.6));
    // Both Serbian variants get the Serbian word; each other language gets the English one.
    const bool serbian = m_l10n.language() == l10n::AppLocalizations::Language::Sr ||
                         m_l10n.language() == l10n::AppLocalizations::Language::SrLatn;
    p->drawText(loyalty.adjusted(0, 20, 0, -2), Qt::AlignCenter, serbian ? QStringLiteral("lojalnost") : QStringLiteral("loyalty"));
    p->setPen(QPen(withAlpha(t.onSurface, 0.5), 2));
    p->drawLine(QPointF(chevron.left() + 5, chevron.top() + 3), QPointF(chevron.left() + 11, chevron.center().y()));
    p->drawLine(QPointF(chevron.left() + 11, chevron.center().y()), QPointF(chevron.left() + 5, chevron.bottom() - 3));

    // Name, e-mail and tag pill.
    const qreal textLeft = circle.right() + 12;
    // On a card 400 px wide the text starts at 66 and the loyalty box at 310, so 310 - 8 - 66
    // leaves 236 px before the name is elided.
    const qreal textWidth = loyalty.left() - 8 - textLeft;
    const QVariant nameValue = index.data(ClientsListModel::NameRole);
    // The model gives an invalid value for a client without a name, which is what brings in the
    // placeholder.
    const QString name = nameValue.isValid() ? nameValue.toString() : ClientRecordDoc::noNameText(m_l10n);
    QFont nameFont = option.font;
    nameFont.setPixelSize(14);
    nameFont.setBold(true);
    p->setFont(nameFont);
    p->setPen(t.onSurface);
    const QFontMetrics nm(nameFont);
    p->drawText(QRectF(textLeft, card.top() + 10, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                nm.elidedText(name, Qt::ElideRight, int(textWidth)));
    const QString email = index.data(ClientsListModel::EmailRole).toString();
    QFont mailFont = option.font;
    mailFont.setPixelSize(12);
    p->setFont(mailFont);
    p->setPen(withAlpha(t.onSurface, 0.65));
    if (!email.trimmed().isEmpty()) {
        const QFontMetrics mm(mailFont);
        p->drawText(QRectF(textLeft, card.top() + 31, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    mm.elidedText(email, Qt::ElideRight, int(textWidth)));
    }
    const QString pill = ClientTag::label(tag, m_l10n);
    QFont pillFont = option.font;
    pillFont.setPixelSize(11);
    pillFont.setBold(true);
    p->setFont(pillFont);
    const QFontMetrics pm(pillFont);
    // The pill hangs from the card's bottom, so it keeps its place when there is no e-mail. Its 18
    // px of extra width give 9 on each side, the same as the corner radius.
    const QRectF pillRect(textLeft, card.bottom() - 26, pm.horizontalAdvance(pill) + 18, 18);
    const bool standard = tag == ClientTag::kStandard;
    p->setBrush(standard ? withAlpha(t.surfaceContainerHighest, 0.45) : withAlpha(color, 0.12));
    p->setPen(QPen(standard ? withAlpha(t.divider, 0.28) : withAlpha(color, 0.32), 1));
    p->drawRoundedRect(pillRect, 9, 9);
    p->setPen(standard ? t.onSurface : color);
    p->drawText(pillRect, Qt::AlignCenter, pill);
    // The view paints its other rows with the same painter, so the pen, font and brush set here
    // must not stay behind.
    p->restore();
}

}  // namespace clients::detail
