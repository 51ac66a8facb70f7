#pragma once

// Every read and write of a business's catalog documents below "services": the list
// (categories, services, equipment), the translations of its texts into the languages other
// than Serbian, the inventory (field library and per-service details templates) and the
// health-card questionnaire.
//
// Texts by language: "sr-Latn" and "sr-Cyrl" are stored with the entry in the list, "en", "de",
// "ru" and "hu" in the translations document, which the list stream lays over every list
// snapshot. Entry ids come from document keys and enter field paths as segments of their own,
// so an id holding a "." names one entry, never a nested one.

#include "features/settings/services/health_card_template.h"
#include "features/settings/services/service_category.h"
#include "features/settings/services/service_equipment_item.h"
#include "features/settings/services/service_item.h"
#include "features/settings/services/services_inventory_doc.h"
#include "features/settings/services/services_list_doc.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace docs {
class Firestore;
}

namespace settings {

// A live stream of one catalog document; destroying it stops the stream (nothing is delivered
// afterwards).
class CatalogSubscription : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CatalogSubscription() override;
    void cancel();

protected:
    docs::ListenerRegistration m_registration;
    bool m_cancelled = false;
    friend class ServicesRepository;
};

class ServicesRepository {
public:
    static const QStringList &primaryLocales();   // "sr-Latn", "sr-Cyrl"
    static const QStringList &externalLocales();  // "en", "de", "ru", "hu"

    // How the list stream reads the translations document for one snapshot (its data, or
    // nullopt when it does not exist). The document store's read unless replaced.
    using TranslationsReader = std::function<QCoro::Task<std::optional<QVariantMap>>(docs::DocumentReference)>;

    explicit ServicesRepository(docs::Firestore &firestore);

    docs::Firestore &firestore() const { return *m_firestore; }
    void setTranslationsReader(TranslationsReader reader) { m_readTranslations = std::move(reader); }

    // Document creation when missing; a document that exists (or comes to exist meanwhile) is
    // never replaced.
    QCoro::Task<> ensureDocExists(base::BusinessPath business) const;
    QCoro::Task<> ensureTranslationsDocExists(base::BusinessPath business) const;
    QCoro::Task<> ensureInventoryDocExists(base::BusinessPath business) const;

    // The service's entries in the list and the translations, and with `tpl` its details
    // template in the inventory (`fields` empty: the template removed), in one batch: a failure
    // leaves none of them written.
    QCoro::Task<> upsertService(base::BusinessPath business, ServiceItem item,
                                std::optional<ServiceTemplate> tpl = std::nullopt) const;
    QCoro::Task<> upsertCategory(base::BusinessPath business, ServiceCategory category) const;
    // A category's new name and localized names on the category and on every service stored
    // with that category id (blanks around ids aside), read and written in one transaction:
    // only those fields change, so what another desk changed meanwhile stays. Fails with the
    // state error "Kategorija "<id>" ne postoji." when the category is gone.
    QCoro::Task<> renameCategory(base::BusinessPath business, QString categoryId, QString name,
                                 LocalizedStrings localized) const;
    QCoro::Task<> setCategoryActive(base::BusinessPath business, QString categoryId, bool isActive) const;
    QCoro::Task<> deleteCategory(base::BusinessPath business, QString categoryId, QStringList serviceIds) const;
    QCoro::Task<> reorderCategories(base::BusinessPath business, QStringList orderedIds) const;
    QCoro::Task<> deleteService(base::BusinessPath business, QString serviceId) const;
    QCoro::Task<> reorderServices(base::BusinessPath business, QStringList orderedIds) const;
    // The item's entry and its id in every stored service's "equipmentIds" (the field goes with
    // its last id), read and written in one transaction.
    QCoro::Task<> deleteEquipmentItem(base::BusinessPath business, QString equipmentId) const;
    // The item's entry replaced whole: "name", "capacity" unless 1, "isActive" only as false,
    // "position" when it has one.
    QCoro::Task<> upsertEquipmentItem(base::BusinessPath business, ServiceEquipmentItem item) const;
    // Positions 0 to n-1 in the given order, in one update.
    QCoro::Task<> reorderEquipmentItems(base::BusinessPath business, QStringList orderedIds) const;
    static QVariantMap equipmentMap(const ServiceEquipmentItem &item);
    // Library fields of the inventory document: the entry replaced whole ("createdAt" only for
    // a new one), deleted, or given positions 0 to n-1 in one update.
    QCoro::Task<> upsertInventoryItem(base::BusinessPath business, ServiceResourceField field,
                                      bool isNew = false) const;
    QCoro::Task<> deleteInventoryItem(base::BusinessPath business, QString itemId) const;
    QCoro::Task<> reorderInventoryItems(base::BusinessPath business, QStringList orderedIds) const;
    QCoro::Task<> upsertServiceTemplate(base::BusinessPath business, ServiceTemplate tpl) const;
    QCoro::Task<> deleteServiceTemplate(base::BusinessPath business, QString serviceId) const;
    // Three writes, not atomic: the list document made when missing, the questionnaire merged
    // in (or deleted for none), and the list's own "healthCard" field removed.
    QCoro::Task<> saveHealthCardTemplate(base::BusinessPath business, std::optional<HealthCardTemplate> tpl) const;

    // Streams. Each snapshot is delivered (or its failure reported) in the order the snapshots
    // came, also where a snapshot waits for a read of its own.
    using ErrorHandler = std::function<void(const QString &message)>;
    std::unique_ptr<CatalogSubscription> watchServicesList(base::BusinessPath business,
                                                           std::function<void(const ServicesListDoc &)> onData,
                                                           ErrorHandler onError) const;
    std::unique_ptr<CatalogSubscription> watchInventory(base::BusinessPath business,
                                                        std::function<void(const ServicesInventoryDoc &)> onData,
                                                        ErrorHandler onError) const;
    // The services list document's snapshots as they come, unparsed (for screens that read a
    // few fields of it); the stream lives as long as the registration.
    docs::ListenerRegistration watchServicesListDocument(base::BusinessPath business, docs::DocumentListener onNext,
                                                         docs::ErrorListener onError = {}) const;
    // None for a missing document, one without data, or a template that is not enabled.
    std::unique_ptr<CatalogSubscription> watchHealthCardTemplate(
        base::BusinessPath business, std::function<void(const std::optional<HealthCardTemplate> &)> onData,
        ErrorHandler onError) const;

    // Creates the document with `initial` when it does not exist, reading and creating in one
    // transaction: a document someone else created meanwhile makes the creation fail and be
    // read again, so it stays as it is. `afterRead` runs between the read and the write of each
    // attempt (for tests).
    static QCoro::Task<> ensureDocumentExists(docs::Firestore &firestore, docs::DocumentReference ref,
                                              QVariantMap initial, std::function<void()> afterRead = {});

    // Whether a stored category id names `categoryId`: blanks around either are no part of an id.
    static bool sameCategoryId(const std::optional<QString> &stored, const QString &categoryId);

    // The map builders (pure).
    static QVariantMap pickLocales(const LocalizedStrings &localized, const QStringList &allowed);
    static QVariantMap primaryQuestionMap(const ServiceQuestion &question);
    static QVariantMap primaryAnswerMap(const ServiceQuestionAnswer &answer);
    static QVariantMap primaryResourceFieldMap(const ServiceResourceField &field);
    // The entry stored under "services.<id>" of the list.
    static QVariantMap primaryServiceMap(const ServiceItem &item);
    static QVariantMap externalServiceMap(const ServiceItem &item);
    static QVariantMap externalQuestionMap(const ServiceQuestion &question);
    static QVariantMap externalAnswerMap(const ServiceQuestionAnswer &answer);
    // The entry stored under "templates.<serviceId>" of the inventory (without its time).
    static QVariantMap templateMap(const ServiceTemplate &tpl);

    // Lays the translations over a list map (in place).
    static void applyTranslationsOverlay(QVariantMap &list, const QVariantMap &translations);
    static void mergeLocalizedField(QVariantMap &target, const QVariantMap &source, const QString &field);

private:
    docs::DocumentReference listRef(const base::BusinessPath &business) const;
    docs::DocumentReference translationsRef(const base::BusinessPath &business) const;
    docs::DocumentReference inventoryRef(const base::BusinessPath &business) const;

    docs::Firestore *m_firestore;
    TranslationsReader m_readTranslations;
};

}  // namespace settings
