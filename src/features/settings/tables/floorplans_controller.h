#pragma once

// The floor plans area's state for one business: live lists of floor plans and zones, a loading
// flag and the text of the last failure. Operations record their failures in `error()` instead
// of passing them on, except the editor's save and the schedule page's zone reads and writes,
// which record and also rethrow.

#include "features/settings/tables/floorplans_repository.h"
#include "platform/docs/listener_registration.h"
#include "platform/ui/change_notifier.h"
#include "shared/base/business_path.h"

#include <QtCore/QDateTime>

#include <memory>
#include <optional>

namespace settings::tables {

struct FloorplanMini {
    QString id;
    QString name;
    FloorplanType type = FloorplanType::Indoor;
    bool active = true;
    int tableCount = 0;
    QString updatedText;
};

struct ZoneMini {
    QString id;
    QString name;
    bool active = true;
    std::optional<QString> defaultFloorplanId;
    int rulesCount = 0;
};

class FloorplansController : public platform::ChangeNotifier {
    Q_OBJECT
public:
    explicit FloorplansController(docs::Firestore &firestore, QObject *parent = nullptr);
    // With a repository of the caller's (ids from a fixed clock in tests).
    FloorplansController(std::shared_ptr<FloorplansRepository> repository, QObject *parent = nullptr);
    ~FloorplansController() override;

    // The update time as a short text: "upravo sad", "5 min", "3 h", then the local date.
    static QString fmtUpdated(const std::optional<docs::Timestamp> &stamp, const QDateTime &now);

    const base::BusinessPath &business() const { return m_business; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    // Newest first as first read; from then on each plan keeps its place while the controller is
    // bound (a save would move the plan under the pointer), and plans new to it come first.
    const QList<FloorplanMini> &floorplans() const { return m_floorplans; }
    // `next` (as stored, newest first) in the order of `shown`.
    static QList<FloorplanMini> keepingOrder(const QList<FloorplanMini> &shown, const QList<FloorplanMini> &next);
    const QList<ZoneMini> &zones() const { return m_zones; }
    FloorplansRepository &repository() const { return *m_repository; }

    void bind(const base::BusinessPath &business);
    void dispose();

    QCoro::Task<std::optional<QString>> createFloorplan(QString name, FloorplanType type);
    QCoro::Task<> saveFloorplan(QString floorplanId, QVariantMap floorplan);
    QCoro::Task<> renameFloorplan(QString floorplanId, QString name);
    QCoro::Task<> duplicateFloorplan(QString floorplanId);
    QCoro::Task<> deleteFloorplan(QString floorplanId);
    QCoro::Task<> setFloorplanActive(bool active, QString floorplanId);
    QCoro::Task<std::optional<QString>> createZone(std::optional<QString> defaultFloorplanId, QString name,
                                                   qint64 order);
    QCoro::Task<> renameZone(QString zoneId, QString name);
    QCoro::Task<> deleteZone(QString zoneId);
    QCoro::Task<> setZoneActive(bool active, QString zoneId);
    QCoro::Task<std::optional<FloorplanDoc>> getFloorplanDoc(QString floorplanId);
    QCoro::Task<QList<ZoneDocRepo>> getZones();
    QCoro::Task<> saveZones(QList<ZoneDocRepo> zones);
    // The editor's and the zone page's saves of what they changed (see the repository); both
    // record a failure and rethrow it.
    QCoro::Task<FloorplanMerge> saveFloorplanEdits(QString floorplanId, FloorplanBase base, QVariantMap ours);
    QCoro::Task<ZoneMerge> saveZoneEdit(ZoneDocRepo base, ZoneDocRepo ours);

private:
    enum class Op {
        RenameFloorplan,
        DuplicateFloorplan,
        DeleteFloorplan,
        SetFloorplanActive,
        RenameZone,
        DeleteZone,
        SetZoneActive
    };
    QCoro::Task<> recorded(Op op, bool flag, QString id, QString text);
    static QCoro::Task<> run(std::shared_ptr<FloorplansRepository> repo, base::BusinessPath business, Op op, bool flag,
                             QString id, QString text);
    void requireBound() const;
    // An operation on an unbound controller fails as an operation does: its failure is recorded.
    bool recordedUnbound();
    void record(const QString &text);

    std::shared_ptr<FloorplansRepository> m_repository;
    base::BusinessPath m_business;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<FloorplanMini> m_floorplans;
    QList<ZoneMini> m_zones;
    docs::ListenerRegistration m_floorplansSub;
    docs::ListenerRegistration m_zonesSub;
};

}  // namespace settings::tables
