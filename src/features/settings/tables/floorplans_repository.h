#pragma once

// Every read and write of a business's floor plans document ("floorplans/list_floorplans"):
// floor plans with their drawn elements, zones and the business-wide schedule. Ids go into
// field paths as segments of their own, never spliced into dotted text.

#include "features/settings/tables/floorplan_merge.h"
#include "features/settings/tables/floorplan_models.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace docs {
class Firestore;
}

namespace settings::tables {

class FloorplansRepository {
public:
    using MicrosSource = std::function<qint64()>;  // now, in microseconds since the epoch
    using RandomSource = std::function<int()>;     // 0 .. 9998
    using ErrorHandler = std::function<void(const QString &)>;

    explicit FloorplansRepository(docs::Firestore &firestore, MicrosSource micros = {}, RandomSource random = {});

    docs::DocumentReference listDocRef(const base::BusinessPath &business) const;
    // Runs between the creation check's read and its write (tests use it to write in between).
    void setAfterEnsureRead(std::function<void()> hook) { m_afterEnsureRead = std::move(hook); }

    QCoro::Task<> ensureListDoc(base::BusinessPath business) const;

    // The current state first, then every change; a snapshot that does not read becomes an error.
    docs::ListenerRegistration watchFloorplans(const base::BusinessPath &business,
                                               std::function<void(const QList<FloorplanMiniDoc> &)> onData,
                                               ErrorHandler onError) const;
    docs::ListenerRegistration watchZones(const base::BusinessPath &business,
                                          std::function<void(const QList<ZoneMiniDoc> &)> onData,
                                          ErrorHandler onError) const;

    QCoro::Task<QList<ZoneDocRepo>> getZones(base::BusinessPath business) const;
    QCoro::Task<std::optional<FloorplanDoc>> getFloorplan(base::BusinessPath business, QString floorplanId) const;
    QCoro::Task<QString> createFloorplan(base::BusinessPath business, QString name, FloorplanType type) const;
    QCoro::Task<> saveFloorplanDoc(base::BusinessPath business, QString floorplanId, QVariantMap floorplan) const;
    QCoro::Task<> renameFloorplan(base::BusinessPath business, QString floorplanId, QString name) const;
    QCoro::Task<QString> duplicateFloorplan(base::BusinessPath business, QString floorplanId) const;
    QCoro::Task<> deleteFloorplan(base::BusinessPath business, QString floorplanId) const;
    QCoro::Task<> setFloorplanActive(base::BusinessPath business, bool active, QString floorplanId) const;
    QCoro::Task<QString> createZone(base::BusinessPath business, std::optional<QString> defaultFloorplanId,
                                    QString name, qint64 order) const;
    QCoro::Task<> renameZone(base::BusinessPath business, QString name, QString zoneId) const;
    QCoro::Task<> deleteZone(base::BusinessPath business, QString zoneId) const;
    QCoro::Task<> setZoneActive(base::BusinessPath business, bool active, QString zoneId) const;
    QCoro::Task<> saveZones(base::BusinessPath business, QList<QVariantMap> zones) const;

    // The editor's save: in one transaction, what this desk changed since `base` laid over the
    // entry stored now (elements by id; a key only another desk changed stays as stored). Fails
    // with "Floorplan je u međuvremenu obrisan." when the entry is gone; nothing is written then.
    QCoro::Task<FloorplanMerge> saveFloorplanEdits(base::BusinessPath business, QString floorplanId, FloorplanBase base,
                                                   QVariantMap ours) const;
    // The zone schedule page's save: in one transaction, this desk's changes of one zone's
    // default floor plan, rules and weekly hours (`base` and `ours` as ZoneDocRepo::toMap gives
    // them) laid over the zone stored now; its name and switch stay as stored. Fails with "Zona
    // je u međuvremenu obrisana." when the zone is gone.
    QCoro::Task<ZoneMerge> saveZoneEdit(base::BusinessPath business, QVariantMap base, QVariantMap ours) const;

    // The map entries of "zones" in list order (order ascending, none as 0, then lower-cased name).
    static QList<ZoneMiniDoc> zonesOf(const QVariantMap &document);
    static QList<ZoneDocRepo> zoneDocsOf(const QVariantMap &document);
    // The map entries of "floorplans", newest update first.
    static QList<FloorplanMiniDoc> floorplansOf(const QVariantMap &document);
    // "<name> (kopija)", or "Kopija" for a floor plan without a name.
    static QString suggestDuplicateName(const QVariantMap &source);

private:
    QString newId(const QString &prefix) const;
    QCoro::Task<> fieldUpdate(base::BusinessPath business, QList<QPair<docs::FieldPath, QVariant>> fields) const;

    docs::Firestore *m_firestore;
    MicrosSource m_micros;
    RandomSource m_random;
    std::function<void()> m_afterEnsureRead;
};

}  // namespace settings::tables
