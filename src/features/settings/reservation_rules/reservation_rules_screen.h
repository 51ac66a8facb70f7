#pragma once

// The editor of a business's booking rules: automatic acceptance, chat and waiting list, how
// early and how far ahead clients may book, several services and several appointments, and
// cancelling with its deadline. Reads the business document once on opening; saves on demand.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include "shared/base/business_path.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QValidator;
class QVBoxLayout;

namespace core {
class AppContext;
}
namespace platform {
class Switch;
}

namespace settings {

namespace detail {
class ReservationRulesState;
}

class ReservationRulesScreen : public QWidget {
    Q_OBJECT
public:
    // `collection` is "business_<city>"; both are used as given.
    ReservationRulesScreen(core::AppContext &context, const base::BusinessPath &business, QWidget *parent = nullptr);
    ~ReservationRulesScreen() override;

    detail::ReservationRulesState &state() const { return *m_state; }

private:
    QString localized(const char *bs, const char *en, const char *sr = "") const;
    QLineEdit *numberField(QVBoxLayout *into, const QString &name, const QString &label, const QString &hint,
                           const QString &unit, const QString &help);
    QHBoxLayout *buildHeader();
    QWidget *buildConfirmationCard();
    QWidget *buildChatCard();
    QWidget *buildWaitingListCard();
    QWidget *buildSpacingCard();
    QWidget *buildMultipleServicesCard();
    QWidget *buildMultipleSlotsCard();
    QWidget *buildCancellationCard();
    QWidget *buildBottomBar();
    void connectForm();
    void showState();

    core::AppContext &m_context;
    detail::ReservationRulesState *m_state;
    QWidget *m_loadingView = nullptr;
    QWidget *m_form = nullptr;
    QLabel *m_status = nullptr;
    platform::Switch *m_autoAccept = nullptr;
    platform::Switch *m_chat = nullptr;
    platform::Switch *m_waiting = nullptr;
    platform::Switch *m_multiServices = nullptr;
    platform::Switch *m_multiSlot = nullptr;
    platform::Switch *m_cancel = nullptr;
    QLabel *m_autoAcceptLine = nullptr;
    QLabel *m_waitingLine = nullptr;
    QLabel *m_multiServicesLine = nullptr;
    QLabel *m_multiSlotLine = nullptr;
    QLabel *m_cancelLine = nullptr;
    QLineEdit *m_minLead = nullptr;
    QLineEdit *m_maxDays = nullptr;
    QLineEdit *m_deadline = nullptr;
    QComboBox *m_threshold = nullptr;
    QPushButton *m_save = nullptr;
    QValidator *m_digits = nullptr;
    bool m_showing = false;
};

}  // namespace settings
