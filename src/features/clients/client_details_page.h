#pragma once

// One client of the selected business, followed live (record, business document, exemptions and
// health card), with every owner action. Embedded in the client book's pane, or pushed on its own
// by the screens that show a reservation's client.

#include "features/clients/client_record_doc.h"
#include "features/clients/live_document.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace clients {

namespace detail {
struct ClientSummaryValues;
}

class ClientDetailsPage : public QWidget {
    Q_OBJECT
public:
    ClientDetailsPage(core::AppContext &context, base::BusinessPath business, QString clientId, bool embedded,
                      QWidget *parent = nullptr);

    QString cityCollection() const { return m_business.cityCollection(); }
    QString businessId() const { return m_business.businessId(); }
    const QString &clientId() const { return m_clientId; }
    bool embedded() const { return m_embedded; }

    // Pushes a stand-alone page for a reservation's client on the navigator that shows `from`.
    static void open(core::AppContext &context, QWidget *from, const base::BusinessPath &business,
                     const QString &clientId);

    // The owner's actions (each reports its outcome in a snack bar).
    QCoro::Task<> setClientTag(QString email, QString newTag);
    QCoro::Task<> showPhoneDialog(QString currentPhone, QString email);
    QCoro::Task<> showLoyaltyDialog(QString email, double currentFraction);
    QCoro::Task<> showLoyaltyAdjustDialog(QString email, bool add, double currentBalance);
    QCoro::Task<> setConsultationWhitelist(bool exempt);
    QCoro::Task<> setHealthCardWhitelist(bool exempt);
    QCoro::Task<> showHealthCardDialog();
    QCoro::Task<> deleteClient(QString shownName);

signals:
    // After each rebuild from the live documents (tests wait on it).
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool denseNow() const;
    void rebuild();
    void requestRebuild();
    // The page built from the record, one step per section from the top.
    QWidget *buildBody(const ClientRecordDoc &record);
    detail::ClientSummaryValues summaryValues(const ClientRecordDoc &record);
    QWidget *consultationSection(const ClientExemptions &exemptions);
    QWidget *healthCardSection(const ClientExemptions &exemptions);
    // Reservations by employee and by service.
    void addCountSections(QVBoxLayout *v, const ClientRecordDoc &record, bool dense);
    QWidget *reservationsSection(const QList<QVariantMap> &history, const QString &shownName, bool dense);
    QWidget *deleteSection(const QString &shownName);
    QWidget *bookingAccessSection(const ClientRecordDoc &record);
    QCoro::Task<> setAllowed(bool allowed, QString employeeId, QString hash);
    void showSnack(const QString &text);

    core::AppContext &m_context;
    base::BusinessPath m_business;
    QString m_clientId;
    bool m_embedded;
    bool m_usableId;
    LiveDocument m_record;
    LiveDocument m_businessDoc;
    LiveDocument m_whitelist;
    LiveDocument m_healthCard;
    QVBoxLayout *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_content;
    QSet<QString> m_saving;  // employees whose booking permission is being written
    bool m_rebuildPending = false;
    std::optional<bool> m_builtDense;  // the style the shown content was drawn in
};

}  // namespace clients
