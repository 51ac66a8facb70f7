/*
 * Opens the category, service and questionnaire editors and turns what they hand back into
 * controller calls. The form openers copy ids and starting values into callbacks, and each
 * callback starts a coroutine that takes its arguments by value, so the flows do not depend on the
 * category or service reference given to the opener. The controller is held in a QPointer that is
 * checked before each write, because it may go away while a form is open or a write is running.
 * Form flows report failure by throwing through their task; the questionnaire flow shows its own
 * in a snackbar.
 */
#include "features/settings/services/services_sheets.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/settings/services/category_form_sheet.h"
#include "features/settings/services/service_editor_dialogs.h"
#include "features/settings/services/service_form_sheet.h"
#include "features/settings/services/services_controller.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/snackbar.h"
#include "shared/base/app_error.h"

#include <QtCore/QPointer>

namespace settings {

namespace {

// Thrown by the form flows when the controller is gone, so that the task fails instead of ending
// as if the write had been made.
base::AppError screenGone() { return base::AppError::stateError(QStringLiteral("Ekran usluga je zatvoren.")); }

QCoro::Task<> addCategoryFlow(QPointer<ServicesController> c, QString name, bool isActive) {
    if (!c) throw screenGone();
    const QString id = co_await c->addCategory(name);
    // The category is created from its name alone, so only an inactive one needs a second write,
    // and that write needs the id returned by the first.
    if (!isActive) {
        // The check at the top says nothing about the time after co_await: the controller may have
        // been destroyed while the add was suspended.
        if (!c) throw screenGone();
        co_await c->toggleCategoryActive(id, false);
    }
}

QCoro::Task<> editCategoryFlow(QPointer<ServicesController> c, QString id, bool wasActive, QString name,
                               bool isActive) {
    if (!c) throw screenGone();
    co_await c->updateCategoryName(id, name);
    // The name is written even when it is unchanged, but the active flag only when it differs from
    // its value at the time the sheet was opened.
    if (isActive != wasActive) {
        if (!c) throw screenGone();
        co_await c->toggleCategoryActive(id, isActive);
    }
}

QCoro::Task<> deleteCategoryFlow(QPointer<ServicesController> c, QString id) {
    if (!c) throw screenGone();
    co_await c->deleteCategory(id);
}

QCoro::Task<> addServiceFlow(QPointer<ServicesController> c, QString categoryId, ServiceFormPayload p) {
    if (!c) throw screenGone();
    NewServiceValues v;
    v.categoryId = categoryId;
    v.consultationRequired = p.consultationRequired;
    v.description = p.description;
    v.detailsEnabled = p.detailsEnabled;
    v.dualEmployee = p.dualEmployee;
    v.durationMin = p.durationMin;
    v.equipmentIds = p.equipmentIds;
    v.healthCardRequired = p.healthCardRequired;
    v.manualOnly = p.manualOnly;
    v.name = p.name;
    v.price = p.price;
    v.questionnaire = p.questionnaire;
    v.questionnaireEnabled = p.questionnaireEnabled;
    v.segmentedEnabled = p.segmentedEnabled;
    v.segments = p.segments;
    v.serviceOnDemand = p.serviceOnDemand;
    v.showDuration = p.showDuration;
    v.showPrice = p.showPrice;
    // The resource fields travel with the new service in one call, whereas editServiceFlow saves
    // them in a separate call after the update.
    v.templateFields = p.resourceFields;
    co_await c->addService(v);
}

QCoro::Task<> editServiceFlow(QPointer<ServicesController> c, QString serviceId, std::optional<QString> categoryId,
                              ServiceFormPayload p) {
    if (!c) throw screenGone();
    ServiceUpdate u;
    // A service that had no category leaves this field of the update at its default instead of
    // setting it to an empty id.
    if (categoryId) u.categoryId = *categoryId;
    u.clearDuration = p.clearDuration;
    u.clearPrice = p.clearPrice;
    u.consultationRequired = p.consultationRequired;
    u.description = p.description;
    u.detailsEnabled = p.detailsEnabled;
    u.dualEmployee = p.dualEmployee;
    u.durationMin = p.durationMin;
    u.equipmentIds = p.equipmentIds;
    u.healthCardRequired = p.healthCardRequired;
    u.isActive = p.isActive;
    u.manualOnly = p.manualOnly;
    u.name = p.name;
    u.price = p.price;
    u.segmentedEnabled = p.segmentedEnabled;
    u.segments = p.segments;
    u.serviceOnDemand = p.serviceOnDemand;
    u.showDuration = p.showDuration;
    u.showPrice = p.showPrice;
    // The questionnaire and its switch are passed beside the update, not inside it. The service is
    // written first: if that throws, the template save below is not reached.
    co_await c->updateService(serviceId, p.questionnaireEnabled, p.questionnaire, u);
    if (!c) throw screenGone();
    co_await c->saveTemplateForService(p.resourceFields, serviceId, p.name);
}

QCoro::Task<> deleteServiceFlow(QPointer<ServicesController> c, QString serviceId) {
    if (!c) throw screenGone();
    co_await c->deleteServiceWithTemplate(serviceId);
}

QCoro::Task<> quickQuestionnaireFlow(QPointer<ServicesScreen> screen, QPointer<ServicesController> c,
                                     ServiceItem service, std::shared_ptr<const l10n::AppLocalizations> l10n) {
    // Without a screen there is nowhere to show the editor or an error, so this flow ends quietly
    // where the form flows throw.
    if (!screen) co_return;
    QPointer<QWidget> context(screen.data());
    // These locals live in the coroutine frame, so they stay valid while the editor is open, even
    // if its task refers to them.
    const QuestionnaireEditorOptions options;
    auto editing = showServiceQuestionnaireEditor(context, service.questionnaire, options, l10n);
    const std::optional<QList<ServiceQuestion>> edited = co_await std::move(editing);
    // No value means there is nothing to save. The screen and the controller are checked again
    // because the editor may have been open for a long time.
    if (!screen || !c || !edited) co_return;
    // An empty list is still an answer and is written, with the questionnaire switched off; a list
    // of two questions switches it on.
    const bool enabled = !edited->isEmpty();
    auto updating = c->updateService(service.id, enabled, *edited);
    // The failure comes back as a text instead of an exception, with no value on success, so the
    // detached flow can report it itself.
    const std::optional<QString> failure = co_await platform::failureOf(std::move(updating));
    // If the screen closed during the write, the failure text is dropped, since the snackbar needs
    // the screen.
    if (!screen || !failure) co_return;
    platform::Snackbar::show(screen, l10n->text(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *failure);
}

QList<ServiceEquipmentItem> equipmentOf(const ServicesController &c) { return c.listDoc().equipment.values(); }
QList<ServiceResourceField> inventoryOf(const ServicesController &c) { return c.inventoryDoc().items.values(); }
// With no store selected, segmented services count as switched off.
bool segmentedFor(const core::AppContext &context) {
    const auto &store = context.session().selectedStore();
    return store && store->segmentedServicesEnabled;
}

}  // namespace

// The context is kept by reference, so it must outlive this object.
ServicesSheets::ServicesSheets(core::AppContext &context, QObject *parent) : QObject(parent), m_context(context) {}

void ServicesSheets::openAddCategory(ServicesScreen *screen, ServicesController &controller) {
    // The callback may run long after this method has returned, so it holds a QPointer, which
    // turns null when the controller is destroyed, and not the reference.
    const QPointer<ServicesController> c(&controller);
    auto *sheet =
        new CategoryFormSheet(m_context.localizations(), std::nullopt, QString(), true,
                              [c](QString name, bool isActive) { return addCategoryFlow(c, name, isActive); });
    CategoryFormSheet::open(screen, sheet);
}

void ServicesSheets::openEditCategory(ServicesScreen *screen, ServicesController &controller,
                                      const ServiceCategory &category) {
    const QPointer<ServicesController> c(&controller);
    const QString id = category.id;
    // One value serves twice: as the form's starting state and as the baseline that
    // editCategoryFlow compares with to decide on the second write.
    const bool wasActive = category.isActive;
    auto *sheet = new CategoryFormSheet(
        m_context.localizations(), category.name, id, wasActive,
        [c, id, wasActive](QString name, bool isActive) { return editCategoryFlow(c, id, wasActive, name, isActive); },
        [c, id] { return deleteCategoryFlow(c, id); });
    CategoryFormSheet::open(screen, sheet);
}

void ServicesSheets::openAddService(ServicesScreen *screen, ServicesController &controller,
                                    const ServiceCategory &category) {
    const QPointer<ServicesController> c(&controller);
    const QString categoryId = category.id;
    // Inventory, equipment and the segmented switch are read at the moment of opening. The missing
    // initial payload and delete callback set this call apart from the one for editing.
    auto *sheet = new ServiceFormSheet(
        m_context, inventoryOf(controller), equipmentOf(controller), segmentedFor(m_context), std::nullopt, categoryId,
        [c, categoryId](ServiceFormPayload p) { return addServiceFlow(c, categoryId, p); });
    ServiceFormSheet::open(screen, sheet);
}

void ServicesSheets::openEditService(ServicesScreen *screen, ServicesController &controller,
                                     const ServiceItem &service) {
    const QPointer<ServicesController> c(&controller);
    const QString id = service.id;
    const std::optional<QString> categoryId = service.categoryId;
    const std::optional<ServiceTemplate> tpl = controller.templateForService(id);
    // A missing template is passed on as no value, which stays distinct from a template whose
    // field list is empty.
    const ServiceFormPayload initial = ServiceFormPayload::fromService(
        service, tpl ? std::optional<QList<ServiceResourceField>>(tpl->fields) : std::nullopt);
    auto *sheet = new ServiceFormSheet(
        m_context, inventoryOf(controller), equipmentOf(controller), segmentedFor(m_context), initial, categoryId,
        [c, id, categoryId](ServiceFormPayload p) { return editServiceFlow(c, id, categoryId, p); },
        [c, id] { return deleteServiceFlow(c, id); });
    ServiceFormSheet::open(screen, sheet);
}

void ServicesSheets::openEditQuestionnaire(ServicesScreen *screen, ServicesController &controller,
                                           const ServiceItem &service) {
    // The opener returns nothing and cannot await, so the flow runs detached. Its parameters are
    // copies, so `service` need not outlive this call.
    platform::startDetached(quickQuestionnaireFlow(screen, &controller, service, m_context.localizations()),
                            QStringLiteral("Quick questionnaire flow"));
}

void installServicesSheets(core::AppContext &context, ServicesScreen *screen) {
    screen->setSheetOpener(new ServicesSheets(context, screen));
}

}  // namespace settings
