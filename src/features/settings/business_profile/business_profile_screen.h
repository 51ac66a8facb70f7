#pragma once

// The public profile of the selected business: address and map point (typed as coordinates),
// weekly hours, description, contacts and social links, saved together; and the switch that
// shows the business to clients or hides it, written on its own after a confirmation.

#include "core/auth/store_context.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace core {
class AppContext;
}
namespace platform {
class Switch;
}

namespace settings {

namespace detail {
class BusinessProfileState;
}

class BusinessProfileScreen : public QWidget {
    Q_OBJECT
public:
    BusinessProfileScreen(core::AppContext &context, const core::StoreContext &store, QWidget *parent = nullptr);
    ~BusinessProfileScreen() override;

    detail::BusinessProfileState &state() const { return *m_state; }

private:
    // The interface language's text of the given ones (Serbian falls back as the texts do).
    QString localized(const char *bs, const char *en, const char *sr = "", const char *srLatn = "") const;
    QWidget *buildActiveCard();
    QWidget *buildLocationCard();
    QWidget *buildHoursCard();
    QWidget *buildDescriptionCard();
    QWidget *buildContactCard();
    QWidget *buildSocialCard();
    QWidget *buildBottomBar();
    void showState();
    QCoro::Task<> pickOnMap();
    QCoro::Task<> pickTime(QString dayKey, bool isStart);
    QCoro::Task<> toggleActive(bool value);

    core::AppContext &m_context;
    detail::BusinessProfileState *m_state;
    QToolButton *m_back = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_form = nullptr;
    platform::Switch *m_active = nullptr;
    QLabel *m_activeLine = nullptr;
    QList<QLineEdit *> m_lines;  // by field, the description excepted
    QPlainTextEdit *m_description = nullptr;
    QHash<QString, QPushButton *> m_startPills;
    QHash<QString, QPushButton *> m_endPills;
    QHash<QString, platform::Switch *> m_openSwitches;
    QHash<QString, QWidget *> m_dayRows;
    QPushButton *m_save = nullptr;
    bool m_showing = false;
};

}  // namespace settings
