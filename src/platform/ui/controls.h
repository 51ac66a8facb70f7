#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QPushButton;
class QTimer;

namespace platform {

// An on/off switch (a rounded track with a round thumb), checkable like a check box.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(52, 32); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

// A small spinning ring: work under way.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(int size = 20, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    int m_angle = 0;
    QColor m_color;
    QTimer *m_timer;
};

// While busy the button is disabled and shows a small progress ring instead of its label; the
// label comes back when it is no longer busy.
void setButtonBusy(QPushButton *button, bool busy);
bool isButtonBusy(const QPushButton *button);

}  // namespace platform
