#pragma once

// The closed days of the whole business: the list of days on which every employee holds a
// closed-day entry, adding one for all employees with a reason, and removing one from all.

#include "platform/docs/document_reference.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QtCore/QDate>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace settings {

class BusinessClosedDaysInListDocScreen : public QWidget {
    Q_OBJECT
public:
    // `cityCollection`: "business_" followed by the city slug.
    BusinessClosedDaysInListDocScreen(core::AppContext &context, base::BusinessPath business,
                                      QWidget *parent = nullptr);

    const std::optional<QDate> &pickedDay() const { return m_picked; }
    bool busy() const { return m_busy; }

    QCoro::Task<> pickDate();
    QCoro::Task<> save();
    QCoro::Task<> confirmDelete(QString key);

private:
    void refreshList();
    void refreshForm();
    void setBusy(bool busy);

    core::AppContext &m_context;
    docs::DocumentReference m_listDocRef;
    docs::ListenerRegistration m_registration;
    QVariantMap m_data;
    std::optional<QDate> m_picked;
    bool m_busy = false;
    QPushButton *m_dateButton;
    QPlainTextEdit *m_reason;
    QPushButton *m_add;
    QWidget *m_listHost;
    QVBoxLayout *m_listLayout;
};

}  // namespace settings
