#pragma once

// The manual reservation sheet: the owner composes a booking (services with their
// questionnaires, client, note) or, in services-only mode, changes the services of a
// reservation. Opened by the desktop calendar's booking flow and by the reservation details'
// service edit; it writes nothing itself.

#include "features/calendar/manual/manual_reserve_sheet_state.h"
#include "features/calendar/manual/reserve_ui_tokens.h"
#include "features/calendar/manual/service_dialog_states.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace calendar {

// The draft when the owner confirms; none after "Otkaži", a click outside, Escape or back.
// `cityCollection` is "business_" and the city slug.
QCoro::Task<std::optional<ManualReserveDraft>> showManualReserveSheet(QWidget *context, core::AppContext &app,
                                                                      base::BusinessPath business,
                                                                      bool segmentedServicesEnabled,
                                                                      ManualReserveSheetOptions options = {});

namespace detail {

class ClientTab;
class NoteTab;
class ServicesTab;
class SheetHeader;
class TabSelector;

// The configuration the opener builds from the app's locale and language.
ManualReserveSheetConfig manualReserveSheetConfig(core::AppContext &app, base::BusinessPath business,
                                                  bool segmentedServicesEnabled, ManualReserveSheetOptions options);

class ManualReserveSheet : public QFrame {
    Q_OBJECT
public:
    static constexpr int kTabAreaHeight = 500;
    // On a low window the tab area gives way down to this, so the buttons below stay on screen.
    static constexpr int kTabAreaMinHeight = 220;

    ManualReserveSheet(docs::Firestore &firestore, ManualReserveSheetConfig config, QWidget *parent = nullptr);
    ~ManualReserveSheet() override;

    ManualReserveSheetState &state() const { return *m_state; }
    QPushButton *primaryButton() const { return m_primary; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    void showTab(int tab);
    void onServiceTap(const ServicePick &pick);
    QCoro::Task<> openQuestionnaire(ServicePick workingPick, QMap<QString, QStringList> answersSoFar);
    QCoro::Task<> editServiceDuration(ServicePick pick);
    void confirm();

    docs::Firestore &m_firestore;
    ManualReserveSheetState *m_state;
    std::unique_ptr<ClientsRepo> m_clientsRepo;
    const ReserveUiTokens &m_t;
    SheetHeader *m_header = nullptr;
    TabSelector *m_tabs = nullptr;
    QVBoxLayout *m_tabHost = nullptr;
    QWidget *m_tabWidget = nullptr;
    int m_shownTab = -1;
    QPushButton *m_primary = nullptr;
    bool m_refreshQueued = false;
};

// One question per step; closes with the answers (a QVariant holding the map) or without.
class ServiceQuestionnaireDialog : public QFrame {
    Q_OBJECT
public:
    ServiceQuestionnaireDialog(const ServicePick &service,
                               const QMap<QString, QStringList> &initialSelectedAnswerIdsByQuestion, bool english,
                               QWidget *parent = nullptr);
    const ServiceQuestionnaireState &state() const { return m_state; }

private:
    void refresh();
    void onPrimary();

    ServiceQuestionnaireState m_state;
    bool m_english;
    QLabel *m_counter;
    QLabel *m_hint;
    QProgressBar *m_progress;
    QLabel *m_question;
    QWidget *m_answers = nullptr;
    QVBoxLayout *m_answersHost;
    QPushButton *m_cancel;
    QPushButton *m_back;
    QPushButton *m_primary;
};

// The minutes of one service; closes with an int from 1 to 1440 or without.
class ServiceDurationDialog : public QFrame {
    Q_OBJECT
public:
    ServiceDurationDialog(const QString &serviceName, int initialMinutes, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_controller; }
    QString error() const;

private:
    void submit();

    QLineEdit *m_controller;
    QLabel *m_error;
};

QCoro::Task<std::optional<QMap<QString, QStringList>>> showServiceQuestionnaireDialog(
    QWidget *context, ServicePick service, QMap<QString, QStringList> initial, bool english);
QCoro::Task<std::optional<int>> showServiceDurationDialog(QWidget *context, QString serviceName, int initialMinutes);

}  // namespace detail
}  // namespace calendar
