#pragma once

// A small pill-shaped button: a primary-coloured icon and a label on a tinted pill.

#include <QtWidgets/QAbstractButton>

namespace calendar::detail {

class SmallPillButton : public QAbstractButton {
    Q_OBJECT
public:
    SmallPillButton(const QString &label, const QString &icon, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
};

}  // namespace calendar::detail
