#pragma once

#include <QtCore/QHash>
#include <QtGui/QPixmap>
#include <QtWidgets/QStyledItemDelegate>

namespace l10n {
class AppLocalizations;
}

namespace clients::detail {

// One client card drawn straight from the list model: the tag stripe, the initials circle, the
// name, the e-mail, the tag pill, the loyalty box and the chevron. The shown client's card is
// tinted with its tag colour.
class ClientCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ClientCardDelegate(const l10n::AppLocalizations &l10n, QObject *parent = nullptr);
    void setShownClientId(const QString &id) { m_shown = id; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The list page's tag colour (not the details page's).
    static QColor tagColor(const QString &tag);

private:
    // Everything of a card but its client's own texts: the same for every card of one tag, so
    // drawn once and kept (antialiased outlines are the costly part of a card).
    QPixmap chrome(const QStyleOptionViewItem &option, const QString &tag, bool shown, qreal dpr) const;
    void paintChrome(QPainter *p, const QRectF &rect, const QFont &font, const QString &tag, bool shown) const;

    const l10n::AppLocalizations &m_l10n;
    QString m_shown;
    mutable QHash<QString, QPixmap> m_chromes;
};

}  // namespace clients::detail
