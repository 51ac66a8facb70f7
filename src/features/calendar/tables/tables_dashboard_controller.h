#pragma once

// The table dashboard's state for one business: the floor plans document read once (again on
// refresh), the active zones and the selected zone's default floor plan derived from it, the
// table reservations of each visited day read once, and each shown table's count and colour
// for the selected day. It only reads. Loads that end after dispose() change nothing.

#include "features/calendar/tables/dashboard_floorplan_model.h"
#include "platform/ui/change_notifier.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QVariantMap>

#include <optional>

namespace docs {
class Firestore;
}

namespace calendar {

struct ZoneVm {
    QString id;
    QString name;
    qint64 order = 0;
    std::optional<QString> defaultFloorplanId;

    static ZoneVm empty() { return {QStringLiteral("none"), QStringLiteral("None"), 0, std::nullopt}; }
};

struct ReservationVm {
    QString tableId;
    QDateTime startAt;
    QDateTime endAt;
    QString status;
    QString customerName;
    QString customerPhone;
    qint64 guests = 0;

    // Fails when "startAt" or "endAt" holds no time stamp.
    static ReservationVm fromMap(const QVariantMap &map);
    // Cancelled, in either spelling, whatever the case and the blanks around it.
    bool isCancelled() const;
};

// How a table stands on the selected day; the painter turns it into the status colour (grey
// 400, green 500, blue 500 of the Material palette).
enum class TableStatus { Free, Booked, Soon };

struct TableUiVm {
    int count = 0;
    TableStatus status = TableStatus::Free;
};

class TablesDashboardController : public platform::ChangeNotifier {
    Q_OBJECT
public:
    // "Soon": running now or starting within this many seconds.
    static constexpr qint64 kSoonSeconds = 3600;

    TablesDashboardController(docs::Firestore &firestore, base::BusinessPath business, QObject *parent = nullptr);
    ~TablesDashboardController() override;

    static QString dayKey(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

    const base::BusinessPath &business() const { return m_business; }
    bool floorplansLoading() const { return m_floorplansLoading; }
    bool reservationsLoading() const { return m_reservationsLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QVariantMap> &floorplansData() const { return m_floorplansData; }
    QDate month() const { return m_month; }
    QDate selectedDay() const { return m_selectedDay; }
    const std::optional<QString> &selectedZoneId() const { return m_selectedZoneId; }
    const std::optional<QString> &selectedTableId() const { return m_selectedTableId; }
    const QHash<QString, TableUiVm> &tableUi() const { return m_tableUi; }
    bool hasDay(const QDate &day) const { return m_reservationsByDay.contains(dayKey(day)); }

    QList<ZoneVm> zones() const;
    std::optional<FloorplanVm> selectedFloorplan() const;
    QString selectedZoneName() const;
    std::optional<QString> findTableLabel(const QString &tableId) const;
    QList<ReservationVm> reservationsForTable(const QString &tableId) const;

    QCoro::Task<> init();
    void selectZone(const QString &zoneId);
    void selectTable(const std::optional<QString> &tableId);
    void selectDay(const QDate &day);
    void nextMonth();
    void prevMonth();
    QCoro::Task<> refreshFloorplans();
    void dispose();

private:
    static QDate today();
    QCoro::Task<> loadFloorplans(bool force);
    QCoro::Task<> loadReservationsForSelectedDayIfNeeded();
    QCoro::Task<> loadDayThenRecompute();
    void showDay(const QDate &day);
    void recomputeTableUi();
    bool alive() const { return !m_disposed; }

    docs::Firestore *m_firestore;
    base::BusinessPath m_business;
    bool m_disposed = false;
    bool m_floorplansLoading = false;
    bool m_reservationsLoading = false;
    std::optional<QString> m_error;
    // The plan's failure is the one shown: without a plan a day's reservations have nowhere to go.
    bool m_floorplansFailed = false;
    std::optional<QVariantMap> m_floorplansData;
    QDate m_month;
    QDate m_selectedDay;
    std::optional<QString> m_selectedZoneId;
    std::optional<QString> m_selectedTableId;
    QHash<QString, QList<ReservationVm>> m_reservationsByDay;
    QHash<QString, TableUiVm> m_tableUi;
};

}  // namespace calendar
