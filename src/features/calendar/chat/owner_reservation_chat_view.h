#pragma once

// The owner's conversation with the client of one reservation: the messages in time order with
// date separators, a composer for a text or one picture with an optional caption, deleting the
// owner's own messages, the read mark on opening, and for a consultation its action row. It
// follows nothing itself: its host passes the reservation's latest data with updateView().

#include "core/media/image_utils.h"
#include "features/calendar/chat/owner_chat_messages.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace calendar {

struct OwnerReservationChatViewSpec {
    QString reservationPath;
    QString title;
    QString subtitle;
    qint64 ownerUnread = 0;
    bool embedded = false;          // inside another panel: never its own close button
    std::function<void()> onClose;  // closes whatever holds the view; the consultation actions call it too
    QVariantMap reservationData;
};

class OwnerReservationChatView : public QWidget {
    Q_OBJECT
public:
    OwnerReservationChatView(core::AppContext &context, OwnerReservationChatViewSpec spec, QWidget *parent = nullptr);
    ~OwnerReservationChatView() override;

    // The same view with newer data (or another reservation).
    void updateView(OwnerReservationChatViewSpec spec);

    const OwnerReservationChatViewSpec &spec() const { return m_spec; }
    const QList<ChatMsg> &messages() const { return m_messages; }
    const QVariantMap &data() const { return m_data; }
    bool sending() const { return m_sending; }
    bool busy() const { return m_busy; }
    bool hasPendingImage() const { return m_pendingImage.has_value(); }

    // The state's operations (each reports its failure in a snack bar).
    QCoro::Task<void> send();
    QCoro::Task<void> pickImage();
    void clearPendingImage();
    // Sets the pending image directly (what a pick ends with).
    void setPendingImage(core::PreparedUploadImage image);
    QCoro::Task<void> showMessageActions(ChatMsg message);
    QCoro::Task<void> deleteMessage(ChatMsg message);
    QCoro::Task<void> setConsultationStatus(QString status);
    QCoro::Task<void> showHealthCard();
    QCoro::Task<void> openClientDetails();
    QCoro::Task<void> finishServiceOnDemand();

signals:
    void applied();         // after every application of reservation data
    void sendFinished();    // after every send, whatever its outcome
    void actionFinished();  // after every consultation action

private:
    void build();
    void applyReservationData(const QVariantMap &data);
    void rebuildList();
    void rebuildConsultationRow();
    void refreshConsultationButtons();
    void scrollToBottom(bool animated = true);
    void markAsRead();
    void refreshComposer();
    void showSnack(const QString &text);
    QString errorPrefix() const;
    QVariantMap currentData() const;
    bool english() const;

    core::AppContext &m_context;
    OwnerReservationChatViewSpec m_spec;
    QVariantMap m_data;
    QList<ChatMsg> m_messages;
    bool m_sending = false;
    bool m_busy = false;
    OwnerChatReadMark m_readMark;
    bool m_didInitialScroll = false;
    bool m_atEnd = false;
    int m_rowKind = -1;  // the consultation row shown: 0 none, 1 consultation, 2 inquiry  // the list shows its end: it
                         // keeps doing so while rows take their sizes
    qsizetype m_lastMessageCount = 0;
    std::optional<core::PreparedUploadImage> m_pendingImage;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_close = nullptr;
    QWidget *m_consultationRow = nullptr;
    QVBoxLayout *m_consultationLayout = nullptr;
    QStackedWidget *m_area = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QWidget *m_pendingBox = nullptr;
    QLabel *m_pendingThumb = nullptr;
    QToolButton *m_imageButton = nullptr;
    QTextEdit *m_input = nullptr;
    QPushButton *m_sendButton = nullptr;
};

}  // namespace calendar
