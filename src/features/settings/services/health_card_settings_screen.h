#pragma once

// The business's health card: the switch that turns it on (only after the owner has accepted the
// salon's obligations towards the clients' sensitive data) or off, and the one questionnaire that
// every service with a health card asks its clients, edited in the questionnaire editor.
// The switch follows the stored settings, the questions follow the catalog's questionnaire.

#include "features/settings/services/health_card_settings.h"
#include "features/settings/services/service_question.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class AppContext;
}
namespace platform {
class Switch;
}

namespace settings {

class ServicesController;

// The owner's acceptance of the obligations; it starts unticked and lets "Prihvati i uključi"
// be pressed only while the box is ticked.
class OwnerTermsDialog : public QFrame {
    Q_OBJECT
public:
    explicit OwnerTermsDialog(QWidget *parent = nullptr);
    bool accepted() const;
    QCheckBox *acceptBox() const { return m_accept; }

signals:
    void acceptedChanged(bool accepted);

private:
    QCheckBox *m_accept;
};

// True only when the box was ticked and "Prihvati i uključi" pressed; a click beside the
// dialog does not close it.
QCoro::Task<bool> showOwnerTermsDialog(QWidget *context);

namespace detail {

// The consent notice shown while health cards are off.
class ComplianceNotice : public QFrame {
    Q_OBJECT
public:
    explicit ComplianceNotice(QWidget *parent = nullptr);
};

// One question, read-only: "<n>. <text>", its kind and its description, in the language of
// `languageTag` where the questionnaire has it.
class QuestionPreviewCard : public QFrame {
    Q_OBJECT
public:
    QuestionPreviewCard(int index, const ServiceQuestion &question, const QString &languageTag,
                        QWidget *parent = nullptr);
};

// The card shown while the questionnaire has no question.
class EmptyState : public QFrame {
    Q_OBJECT
public:
    explicit EmptyState(QWidget *parent = nullptr);
};

}  // namespace detail

class HealthCardSettingsScreen : public QWidget {
    Q_OBJECT
public:
    HealthCardSettingsScreen(core::AppContext &context, std::unique_ptr<ServicesController> controller,
                             QWidget *parent = nullptr);
    ~HealthCardSettingsScreen() override;

    ServicesController &controller() const { return *m_controller; }
    // As the settings document last said (off until it has, and when it cannot be read).
    bool healthCardsEnabled() const { return m_enabled; }
    QList<ServiceQuestion> questions() const;
    void refresh();

    QCoro::Task<> setEnabled(bool value);
    QCoro::Task<> openEditor();
    QCoro::Task<> clearTemplate();

private:
    void rebuildQuestions();
    void setBusy(bool busy);

    core::AppContext &m_context;
    std::unique_ptr<ServicesController> m_controller;
    HealthCardSettingsRepository m_settings;
    docs::ListenerRegistration m_settingsRegistration;
    bool m_enabled = false;
    bool m_busy = false;
    QStackedWidget *m_stack;
    QWidget *m_loadingPage;
    QWidget *m_contentPage;
    platform::Switch *m_switch;
    QLabel *m_switchSubtitle;
    QWidget *m_offPart;
    QWidget *m_onPart;
    QPushButton *m_editButton;
    QPushButton *m_deleteButton;
    QVBoxLayout *m_questionsArea;
    QWidget *m_questionsHost = nullptr;
    QList<ServiceQuestion> m_shownQuestions;
};

}  // namespace settings
