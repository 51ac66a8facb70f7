#pragma once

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
    const l10n::AppLocalizations &m_l10n;
    QString m_shown;
};

}  // namespace clients::detail
