#pragma once

// The pieces the owner's chat list is drawn with: the message bubble with its tail, the date
// separator, the picture inside a bubble, the full-window picture viewer and the health card
// dialog. They show what they are given and reach no data.

#include "features/calendar/chat/owner_chat_messages.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace platform {
class CircularProgress;
class Icon;
}  // namespace platform

namespace calendar::detail {

// The triangle at the end of a group's last bubble.
class BubbleTailPainter {
public:
    BubbleTailPainter(QColor fillColor, std::optional<QColor> borderColor, bool isOwner)
        : fillColor(fillColor), borderColor(borderColor), isOwner(isOwner) {}
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const BubbleTailPainter &old) const;

    QColor fillColor;
    std::optional<QColor> borderColor;
    bool isOwner;
};

class DatePill : public QWidget {
    Q_OBJECT
public:
    explicit DatePill(const QDate &day, QWidget *parent = nullptr);
    QString text() const;

private:
    QLabel *m_label;
};

// A picture of a message: loaded from its address (only the backend's media address or https),
// shown whole in a 4:3 box; a spinner while it loads, a broken-image box when it cannot.
class ChatInlineImage : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed };
    ChatInlineImage(QString imageUrl, int maxWidth, int maxHeight, QColor iconColor, QWidget *parent = nullptr);
    State state() const { return m_state; }
    void setMaxWidth(int maxWidth);
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void finish(std::optional<QImage> image);

    QString m_url;
    int m_maxWidth;
    int m_maxHeight;
    QColor m_iconColor;
    State m_state = State::Loading;
    QImage m_image;
    platform::CircularProgress *m_spinner;
    platform::Icon *m_broken;
};

class ChatImageViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinScale = 0.8;
    static constexpr double kMaxScale = 4.5;
    explicit ChatImageViewer(QString imageUrl, QWidget *parent = nullptr);
    bool failed() const { return m_failed; }
    bool loaded() const { return !m_image.isNull(); }
    double scale() const { return m_scale; }
    // As large as the window it is shown over; the overlay holds it inside.
    void setPreferredSize(const QSize &size) {
        m_preferred = size;
        updateGeometry();
    }
    QSize sizeHint() const override { return m_preferred; }
    QSize minimumSizeHint() const override { return QSize(200, 200); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void finish(std::optional<QImage> image);

    QImage m_image;
    bool m_failed = false;
    double m_scale = 1.0;
    QPointF m_offset;
    QPointF m_dragFrom;
    QSize m_preferred{800, 600};
    QWidget *m_close;
    platform::CircularProgress *m_spinner;
};

// Opens the viewer over the whole window, on a black backdrop at 88 %.
void openImageViewer(QWidget *context, const QString &imageUrl);

class MessageBubble : public QWidget {
    Q_OBJECT
public:
    MessageBubble(const ChatMsg &message, bool isFirstInGroup, bool isLastInGroup, bool english,
                  std::function<void()> onLongPress, QWidget *parent = nullptr);
    const ChatMsg &message() const { return m_message; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ChatMsg m_message;
    std::function<void()> m_onLongPress;
    QFrame *m_bubble;
    QWidget *m_tail = nullptr;
    QLabel *m_text = nullptr;
    class ChatInlineImage *m_image = nullptr;
    QTimer *m_hold;
    bool m_held = false;  // the press became a long press: its release opens nothing
};

// The client's health card: its title ("Zdravstveni karton" without one) and each answer.
class HealthCardDialog : public QWidget {
    Q_OBJECT
public:
    explicit HealthCardDialog(const QVariantMap &card, QWidget *parent = nullptr);
    static QString titleOf(const QVariantMap &card);
};

QCoro::Task<void> showHealthCardDialog(QWidget *context, QVariantMap card);

}  // namespace calendar::detail
