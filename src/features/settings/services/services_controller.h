#pragma once

// One location's services catalog while a catalog screen is open: the list (with its
// translations laid over it), the inventory and the health-card questionnaire, followed live,
// and every change the catalog screens make. One per screen, disposed with it.

#include "features/settings/services/health_card_template.h"
#include "features/settings/services/services_inventory_doc.h"
#include "features/settings/services/services_list_doc.h"
#include "features/settings/services/services_repository.h"
#include "features/settings/services/services_translation_service.h"
#include "platform/ui/change_notifier.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace settings {

// The values of a new service. Members in alphabetical order, for designated initialisers.
struct NewServiceValues {
    QString categoryId;
    bool consultationRequired = false;
    QString description;
    bool detailsEnabled = false;
    bool dualEmployee = false;
    std::optional<int> durationMin;
    QStringList equipmentIds;
    bool healthCardRequired = false;
    bool isActive = true;
    bool manualOnly = false;
    QString name;
    std::optional<double> price;
    QList<ServiceQuestion> questionnaire;
    bool questionnaireEnabled = false;
    bool segmentedEnabled = false;
    QList<ServiceSegment> segments;
    bool serviceOnDemand = false;
    bool showDuration = true;
    bool showPrice = true;
    // The details template's fields, written with the service (none: no template).
    QList<ServiceResourceField> templateFields;
};

// What an edit changes; an unset value keeps the stored one. A blank `categoryId` removes the
// category.
struct ServiceUpdate {
    std::optional<QString> categoryId;
    bool clearDuration = false;
    bool clearPrice = false;
    std::optional<bool> consultationRequired;
    std::optional<QString> description;
    std::optional<bool> detailsEnabled;
    std::optional<bool> dualEmployee;
    std::optional<int> durationMin;
    std::optional<QStringList> equipmentIds;
    std::optional<bool> healthCardRequired;
    std::optional<bool> isActive;
    std::optional<bool> manualOnly;
    std::optional<QString> name;
    std::optional<double> price;
    std::optional<bool> segmentedEnabled;
    std::optional<QList<ServiceSegment>> segments;
    std::optional<bool> serviceOnDemand;
    std::optional<bool> showDuration;
    std::optional<bool> showPrice;
};

class ServicesController : public platform::ChangeNotifier {
    Q_OBJECT
public:
    ServicesController(base::BusinessPath business, ServicesRepository repository, QObject *parent = nullptr);
    ServicesController(base::BusinessPath business, ServicesRepository repository,
                       ServicesTranslationService translator, QObject *parent = nullptr);
    ~ServicesController() override;

    // Stops the three streams; nothing is told afterwards.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    const base::BusinessPath &business() const { return m_business; }
    QString businessId() const { return m_business.businessId(); }
    QString citySlug() const { return m_business.citySlug(); }
    const ServicesRepository &repository() const { return m_repository; }
    const ServicesTranslationService &translator() const { return m_translator; }

    const ServicesListDoc &listDoc() const { return m_listDoc; }
    const ServicesInventoryDoc &inventoryDoc() const { return m_inventoryDoc; }
    const std::optional<HealthCardTemplate> &healthCardTemplate() const { return m_healthCardTemplate; }
    // Until the first list snapshot or list failure.
    bool loading() const { return m_loading; }
    // The last failure of any stream; kept once set.
    const std::optional<QString> &error() const { return m_error; }

    // Categories. An id names the category whose key it is, blanks around either aside; a
    // service belongs to the category its trimmed "categoryId" names.
    std::optional<ServiceCategory> findCategory(const QString &categoryId) const;
    QCoro::Task<QString> addCategory(QString name);
    QCoro::Task<> updateCategoryName(QString categoryId, QString name);
    QCoro::Task<> toggleCategoryActive(QString categoryId, bool isActive);
    QCoro::Task<> deleteCategory(QString categoryId);
    QCoro::Task<> reorderCategories(QStringList orderedIds);

    // Services. A new service is written with its translations and its details template in
    // one batch, so a failure leaves nothing that a retry would duplicate.
    QCoro::Task<QString> addService(NewServiceValues values);
    QCoro::Task<> updateService(QString serviceId, bool questionnaireEnabled, QList<ServiceQuestion> questionnaire,
                                ServiceUpdate update = {});
    QCoro::Task<> deleteService(QString serviceId);
    // The service sheet's delete: the service first, then its details template, so that a
    // failed delete leaves the service with its template rather than a service without one.
    QCoro::Task<> deleteServiceWithTemplate(QString serviceId);
    QCoro::Task<> reorderServicesInCategory(QString categoryId, QStringList orderedIds);

    // Details templates.
    std::optional<ServiceTemplate> templateForService(const QString &serviceId) const;
    QCoro::Task<> saveTemplateForService(QList<ServiceResourceField> fields, QString serviceId, QString serviceName);
    QCoro::Task<> deleteTemplateForService(QString serviceId);

    // Equipment. A new item is written once with its active flag; a name without a letter or
    // digit (no id can be made of it) is refused before anything is written. A delete takes the
    // id out of the services as they are stored, not as this controller last saw them.
    QCoro::Task<QString> addEquipmentItem(QString name, int capacity, bool isActive = true);
    QCoro::Task<> updateEquipmentItem(QString equipmentId, QString name, int capacity, bool isActive);
    QCoro::Task<> reorderEquipment(QStringList orderedIds);
    int nextEquipmentPosition() const;
    QCoro::Task<> deleteEquipmentItem(QString equipmentId);

    // The inventory field library. The type is trimmed and lower-cased before it is tested and
    // stored; options are kept only for "select"; a label without a letter or digit is refused.
    QCoro::Task<QString> addInventoryItem(QString label, QList<ServiceResourceOption> options, QString type);
    QCoro::Task<> updateInventoryItem(QString itemId, QString label, QList<ServiceResourceOption> options,
                                      QString type);
    QCoro::Task<> deleteInventoryItem(QString itemId);
    QCoro::Task<> reorderInventory(QStringList orderedIds);
    static bool isSupportedInventoryType(const QString &type);

    // The health-card questionnaire: texts trimmed, blank answers, blank questions and choice
    // questions left without an answer dropped, the rest translated and stored under the title
    // "Zdravstveni karton"; cleared when no question is left.
    QCoro::Task<> saveHealthCardTemplate(QList<ServiceQuestion> questions);
    static QList<ServiceQuestion> cleanHealthCardQuestions(const QList<ServiceQuestion> &questions);

    // Rules the operations (and the screens) share.
    int nextCategoryPosition() const;
    int nextServicePosition(const std::optional<QString> &categoryId) const;
    int nextInventoryPosition() const;
    QList<ServiceItem> servicesForCategory(const std::optional<QString> &categoryId) const;
    // 1 + the largest position, an entry without one counting as -1 (0 for none).
    static int nextPosition(const QList<std::optional<int>> &positions);

    QCoro::Task<LocalizedStrings> buildLocalizedNames(QString text) const;
    QCoro::Task<QList<ServiceQuestion>> buildLocalizedQuestionnaire(QList<ServiceQuestion> questions) const;

private:
    void start();
    void setError(const QString &message);

    base::BusinessPath m_business;
    ServicesRepository m_repository;
    ServicesTranslationService m_translator;
    ServicesListDoc m_listDoc;
    ServicesInventoryDoc m_inventoryDoc;
    std::optional<HealthCardTemplate> m_healthCardTemplate;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_disposed = false;
    std::unique_ptr<CatalogSubscription> m_listSubscription;
    std::unique_ptr<CatalogSubscription> m_inventorySubscription;
    std::unique_ptr<CatalogSubscription> m_healthCardSubscription;
};

}  // namespace settings
