#pragma once

// A quiet square icon button: the icon on a tinted rounded square, with a tooltip. While busy it
// shows a small progress ring in place of the icon and takes no taps.

#include <QtWidgets/QAbstractButton>

namespace platform {
class CircularProgress;
}

namespace calendar::detail {

class GhostIconButton : public QAbstractButton {
    Q_OBJECT
public:
    GhostIconButton(const QString &icon, const QString &tooltip, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override { return QSize(42, 42); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_icon;
    bool m_busy = false;
    platform::CircularProgress *m_progress;
};

}  // namespace calendar::detail
