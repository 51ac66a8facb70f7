/*
 * Keeps live copies of one business's services list, inventory and health-card questionnaire, and
 * carries out the edits made to them. Three subscriptions opened by start() fill the copies and
 * notify listeners. An edit checks its input against those copies, has names translated where it
 * needs to, and hands the write to the repository; it doesn't change the copies itself, so a
 * result shows here once a stream delivers it. Edits are coroutines, and the controller can be
 * destroyed while one is waiting, so they hold a QPointer to it and test that before using its
 * members again.
 */
#include "features/settings/services/services_controller.h"

#include "features/settings/services/services_firestore_paths.h"
#include "features/settings/services/slugify.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace settings {

namespace {

// Argument errors are for input that can't be accepted as given; the state errors below are for an
// entry that the current copy of the catalog doesn't hold.
base::AppError invalid(const QString &message) { return base::AppError::argumentError(message); }

QString quoted(const QString &id) { return QLatin1Char('"') + id + QLatin1Char('"'); }

base::AppError missingCategory(const QString &id) {
    return base::AppError::stateError(QStringLiteral("Kategorija ") + quoted(id) + QStringLiteral(" ne postoji."));
}
base::AppError missingService(const QString &id) {
    return base::AppError::stateError(QStringLiteral("Usluga ") + quoted(id) + QStringLiteral(" ne postoji."));
}

// A reorder names every listed entry once and nothing else: a repeated or unknown id would
// write a position into an entry that is not there (a category of a position only) or leave
// two entries on one place.
bool isPermutationOf(const QStringList &ordered, const QSet<QString> &ids) {
    // Building the set drops repeats, so ["a", "a"] has 2 entries but a set of 1 and fails the
    // size test. ["a", "x"] against {a, b} passes that test and fails the comparison. An empty
    // list matches an empty set.
    const QSet<QString> listed(ordered.cbegin(), ordered.cend());
    return listed.size() == ordered.size() && listed == ids;
}

// A service's details template: the fields in their order, numbered from 0.
ServiceTemplate templateOf(const QList<ServiceResourceField> &fields, const QString &serviceId,
                           const QString &serviceName) {
    ServiceTemplate tpl;
    tpl.serviceId = serviceId;
    tpl.serviceName = serviceName;
    for (int i = 0; i < fields.size(); ++i) {
        // The index replaces whatever position the field came with: fields carrying 5 and 2 come
        // out as 0 and 1, in list order.
        ServiceResourceField f = fields[i];
        f.position = i;
        tpl.fields.append(f);
    }
    return tpl;
}

// An operation goes on only while its controller (and so its screen) is there.
void alive(const QPointer<const ServicesController> &self) {
    // QPointer turns null when the object is destroyed, and the throw then ends the coroutine
    // before it reads a member through a dead `this`. Only destruction counts: m_disposed is not
    // looked at here.
    if (!self) throw base::AppError::stateError(QStringLiteral("Katalog je zatvoren."));
}

}  // namespace

ServicesController::ServicesController(base::BusinessPath business, ServicesRepository repository, QObject *parent)
    : ServicesController(std::move(business), std::move(repository), ServicesTranslationService(), parent) {}

ServicesController::ServicesController(base::BusinessPath business, ServicesRepository repository,
                                       ServicesTranslationService translator, QObject *parent)
    : ChangeNotifier(parent),
      m_business(std::move(business)),
      m_repository(std::move(repository)),
      m_translator(std::move(translator)) {
    // Called from the constructor body, when every member is initialised, because the stream
    // callbacks write to those members.
    start();
}

ServicesController::~ServicesController() { dispose(); }

void ServicesController::dispose() {
    // The flag goes up before the subscriptions are closed, so a callback that arrives meanwhile
    // returns at its first test. Calling this twice does no harm, since resetting an empty pointer
    // does nothing; the destructor relies on that after an explicit dispose.
    m_disposed = true;
    m_listSubscription.reset();
    m_inventorySubscription.reset();
    m_healthCardSubscription.reset();
}

// Doesn't notify. The stream callbacks do so once the rest of their state is set, so listeners see
// the message and the loading flag change together.
void ServicesController::setError(const QString &message) { m_error = message; }

void ServicesController::start() {
    // The state is reset before anything is subscribed, so that whatever a callback sets
    // afterwards is not overwritten here.
    m_loading = true;
    m_error.reset();
    m_listSubscription.reset();
    m_inventorySubscription.reset();
    m_healthCardSubscription.reset();
    const QPointer<ServicesController> self(this);
    m_listSubscription = m_repository.watchServicesList(
        m_business,
        [self](const ServicesListDoc &doc) {
            // The pointer covers a controller that is gone, the flag one that is disposed but
            // still exists. The pointer has to be tested first, because reading the flag goes
            // through it.
            if (!self || self->m_disposed) return;
            self->m_listDoc = doc;
            self->m_loading = false;
            self->notifyListeners();
        },
        [self](const QString &message) {
            if (!self || self->m_disposed) return;
            self->setError(message);
            // A failed list ends the loading state too; otherwise a screen waiting on loading()
            // would wait for a snapshot that may not come.
            self->m_loading = false;
            self->notifyListeners();
        });
    // Neither this stream nor the health-card one touches m_loading. A screen can therefore see
    // loading() return false while inventoryDoc() is still empty.
    m_inventorySubscription = m_repository.watchInventory(
        m_business,
        [self](const ServicesInventoryDoc &doc) {
            if (!self || self->m_disposed) return;
            self->m_inventoryDoc = doc;
            self->notifyListeners();
        },
        [self](const QString &message) {
            if (!self || self->m_disposed) return;
            self->setError(message);
            self->notifyListeners();
        });
    m_healthCardSubscription = m_repository.watchHealthCardTemplate(
        m_business,
        [self](const std::optional<HealthCardTemplate> &tpl) {
            if (!self || self->m_disposed) return;
            // An empty optional replaces the held template as well, so a questionnaire that was
            // cleared disappears from this copy.
            self->m_healthCardTemplate = tpl;
            self->notifyListeners();
        },
        [self](const QString &message) {
            if (!self || self->m_disposed) return;
            self->setError(message);
            self->notifyListeners();
        });
    qDebug().noquote() << QStringLiteral("SERVICES PATH => ") +
                              ServicesFirestorePaths::servicesListPathString(m_business);
}

// ---- rules ----

int ServicesController::nextPosition(const QList<std::optional<int>> &positions) {
    // Starting from -1 makes an empty list give 0. Positions 0, 3 and one unset give 4: the gap at
    // 1 and 2 is not filled, so a new entry goes after the existing ones.
    int highest = -1;
    for (const auto &p : positions) highest = std::max(highest, p.value_or(-1));
    return highest + 1;
}

int ServicesController::nextCategoryPosition() const {
    QList<std::optional<int>> positions;
    for (const ServiceCategory &c : m_listDoc.categories) positions.append(c.position);
    return nextPosition(positions);
}

int ServicesController::nextServicePosition(const std::optional<QString> &categoryId) const {
    QList<std::optional<int>> positions;
    // Positions are counted within one category, so the first service of an empty category gets 0
    // whatever numbers the other categories use.
    for (const ServiceItem &s : servicesForCategory(categoryId)) positions.append(s.position);
    return nextPosition(positions);
}

int ServicesController::nextInventoryPosition() const {
    QList<std::optional<int>> positions;
    for (const ServiceResourceField &f : m_inventoryDoc.items) positions.append(f.position);
    return nextPosition(positions);
}

QList<ServiceItem> ServicesController::servicesForCategory(const std::optional<QString> &categoryId) const {
    // No category is looked up as an empty id, which lets one comparison serve both a named
    // category and the services without one.
    const QString wanted = categoryId.value_or(QString());
    QList<ServiceItem> out;
    for (const ServiceItem &s : m_listDoc.services)
        if (ServicesRepository::sameCategoryId(s.categoryId, wanted)) out.append(s);
    return out;
}

std::optional<ServiceCategory> ServicesController::findCategory(const QString &categoryId) const {
    // The exact key wins over a looser match. The scan runs only when that lookup fails, and
    // returns the first category whose key matches by sameCategoryId.
    const auto exact = m_listDoc.categories.constFind(categoryId);
    if (exact != m_listDoc.categories.cend()) return *exact;
    for (auto it = m_listDoc.categories.cbegin(); it != m_listDoc.categories.cend(); ++it)
        if (!categoryId.trimmed().isEmpty() && ServicesRepository::sameCategoryId(it.key(), categoryId))
            return it.value();
    return std::nullopt;
}

QCoro::Task<LocalizedStrings> ServicesController::buildLocalizedNames(QString text) const {
    // Blank text gives an empty result without a call to the translator. Callers also read an
    // empty result as "not translated yet" and try again on the next save.
    if (text.trimmed().isEmpty()) co_return LocalizedStrings();
    LocalizedStrings names = co_await m_translator.translateName(m_business, text);
    co_return names;
}

QCoro::Task<QList<ServiceQuestion>> ServicesController::buildLocalizedQuestionnaire(
    QList<ServiceQuestion> questions) const {
    // The questions are a by-value parameter, so they live in the coroutine's frame and the loop
    // references below stay valid across each wait. Translations run one after another: a question
    // with a description and two answers without prompts takes 1 + 1 + 2 = 4 calls. If one throws,
    // the whole result is lost and the caller writes nothing.
    const QPointer<const ServicesController> self(this);
    QList<ServiceQuestion> out;
    for (const ServiceQuestion &question : questions) {
        ServiceQuestion q = question;
        q.textLocalized = co_await buildLocalizedNames(question.text);
        alive(self);
        // Cleared first, so that a description that is now blank doesn't keep the translation of
        // its former text. The details prompt of each answer is treated the same way below.
        q.descriptionLocalized.clear();
        if (!question.description.trimmed().isEmpty()) {
            q.descriptionLocalized = co_await buildLocalizedNames(question.description);
            alive(self);
        }
        QList<ServiceQuestionAnswer> answers;
        for (const ServiceQuestionAnswer &answer : question.answers) {
            ServiceQuestionAnswer a = answer;
            a.detailsPromptLocalized.clear();
            if (!answer.detailsPrompt.trimmed().isEmpty()) {
                a.detailsPromptLocalized = co_await buildLocalizedNames(answer.detailsPrompt);
                alive(self);
            }
            // Question and answer texts are translated anew on each run, whatever translation they
            // arrive with. Unlike the entry names elsewhere, they are not compared with a stored
            // text first.
            a.textLocalized = co_await buildLocalizedNames(answer.text);
            alive(self);
            answers.append(a);
        }
        q.answers = answers;
        out.append(q);
    }
    co_return out;
}

// ---- health card ----

QList<ServiceQuestion> ServicesController::cleanHealthCardQuestions(const QList<ServiceQuestion> &questions) {
    QList<ServiceQuestion> out;
    for (const ServiceQuestion &question : questions) {
        QList<ServiceQuestionAnswer> answers;
        for (const ServiceQuestionAnswer &a : question.answers) {
            const QString text = a.text.trimmed();
            if (!text.isEmpty()) answers.append(a.copyWith({.text = text}));
        }
        const ServiceQuestion q = question.copyWith(
            {.answers = answers, .description = question.description.trimmed(), .text = question.text.trimmed()});
        if (q.text.isEmpty()) continue;
        // The test uses the answers left after cleaning: a choice question whose only answer was "
        // " is dropped here, while a text question stays without any.
        if (!q.isTextQuestion() && q.answers.isEmpty()) continue;
        out.append(q);
    }
    return out;
}

QCoro::Task<> ServicesController::saveHealthCardTemplate(QList<ServiceQuestion> questions) {
    const QPointer<const ServicesController> self(this);
    const QList<ServiceQuestion> cleaned = cleanHealthCardQuestions(questions);
    // Stays empty when cleaning leaves no question. That empty optional is passed to the
    // repository and stands for "no questionnaire".
    std::optional<HealthCardTemplate> tpl;
    if (!cleaned.isEmpty()) {
        HealthCardTemplate t;
        t.title = kHealthCardTitle;
        t.questions = co_await buildLocalizedQuestionnaire(cleaned);
        alive(self);
        t.titleLocalized = co_await buildLocalizedNames(t.title);
        alive(self);
        tpl = t;
    }
    // The copies live in the coroutine's frame, so the last wait doesn't depend on the controller.
    // No member is read after it, which is why no alive() follows: a save that finishes after the
    // screen has closed still ends normally.
    const ServicesRepository repository = m_repository;
    const base::BusinessPath business = m_business;
    co_await repository.saveHealthCardTemplate(business, tpl);
}

// ---- categories ----

QCoro::Task<QString> ServicesController::addCategory(QString name) {
    const QPointer<const ServicesController> self(this);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) throw invalid(QStringLiteral("Naziv kategorije ne može biti prazan."));
    QString id = slugifyNameToId(trimmed);
    // A name can be non-blank and still give no id, for example one made of punctuation only, so
    // the slug needs its own test.
    if (id.isEmpty()) throw invalid(QStringLiteral("Naziv kategorije nije validan za ID."));
    const QStringList taken = m_listDoc.categories.keys();
    // The new id is kept apart from the keys already in use, because an upsert under a taken id
    // would land on the existing category. Two categories may share a name but not an id.
    id = ensureUniqueId(id, QSet<QString>(taken.cbegin(), taken.cend()));
    const int position = nextCategoryPosition();
    const LocalizedStrings localized = co_await buildLocalizedNames(trimmed);
    alive(self);
    const ServiceCategory category = ServiceCategory::create(id, trimmed).copyWith(localized, std::nullopt, position);
    co_await m_repository.upsertCategory(m_business, category);
    alive(self);
    co_return id;
}

QCoro::Task<> ServicesController::updateCategoryName(QString categoryId, QString name) {
    const QPointer<const ServicesController> self(this);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) throw invalid(QStringLiteral("Naziv kategorije ne može biti prazan."));
    const std::optional<ServiceCategory> current = findCategory(categoryId);
    if (!current) throw missingCategory(categoryId);
    // From here on the category's own id is used, not the argument, since findCategory also
    // accepts an id with blanks around it.
    const QString id = current->id;
    LocalizedStrings localized = current->nameLocalized;
    // The translator is asked only when the name changed or has no translations yet. Saving an
    // unchanged, translated name reuses what is there, but the rename is still written.
    if (trimmed != current->name || localized.isEmpty()) {
        localized = co_await buildLocalizedNames(trimmed);
        alive(self);
    }
    // The category's and its services' name fields only, as stored when written: a whole
    // entry from this controller's copy would undo what another desk changed meanwhile.
    co_await m_repository.renameCategory(m_business, id, trimmed, localized);
    alive(self);
}

QCoro::Task<> ServicesController::toggleCategoryActive(QString categoryId, bool isActive) {
    const QPointer<const ServicesController> self(this);
    co_await m_repository.setCategoryActive(m_business, categoryId, isActive);
    alive(self);
}

QCoro::Task<> ServicesController::deleteCategory(QString categoryId) {
    const QPointer<const ServicesController> self(this);
    const std::optional<ServiceCategory> category = findCategory(categoryId);
    if (!category) throw missingCategory(categoryId);
    const QString id = category->id;
    QStringList serviceIds;
    // servicesForCategory matches ids by the same rule as the rest of the controller, so a service
    // whose stored category id differs only by blanks around it is passed along too.
    for (const ServiceItem &s : servicesForCategory(id)) serviceIds.append(s.id);
    co_await m_repository.deleteCategory(m_business, id, serviceIds);
    alive(self);
}

QCoro::Task<> ServicesController::reorderCategories(QStringList orderedIds) {
    const QPointer<const ServicesController> self(this);
    const QStringList ids = m_listDoc.categories.keys();
    // Keys are compared exactly here: an id with blanks around it, which findCategory would
    // accept, makes the whole order invalid. With categories a, b and c, the list [c, a, b] passes
    // and [c, a] is refused.
    if (!isPermutationOf(orderedIds, QSet<QString>(ids.cbegin(), ids.cend())))
        throw invalid(QStringLiteral("Lista kategorija za sortiranje nije validna."));
    co_await m_repository.reorderCategories(m_business, orderedIds);
    alive(self);
}

// ---- services ----

QCoro::Task<QString> ServicesController::addService(NewServiceValues v) {
    const QPointer<const ServicesController> self(this);
    const QString name = v.name.trimmed();
    if (name.isEmpty()) throw invalid(QStringLiteral("Naziv usluge ne može biti prazan."));
    // An unset duration or price is accepted and means the service has none. When set, a new
    // service's duration must be at least 1, while a price of 0 is allowed.
    if (v.durationMin && *v.durationMin <= 0) throw invalid(QStringLiteral("Trajanje mora biti veće od 0."));
    if (v.price && *v.price < 0) throw invalid(QStringLiteral("Cijena ne može biti negativna."));
    QString id = slugifyNameToId(name);
    if (id.isEmpty() || !isValidServiceId(id))
        throw invalid(QStringLiteral("ID usluge nije validan. Dozvoljeno: slova/brojevi i crtica."));
    const QStringList taken = m_listDoc.services.keys();
    id = ensureUniqueId(id, QSet<QString>(taken.cbegin(), taken.cend()));
    std::optional<ServiceCategory> category;
    if (!v.categoryId.trimmed().isEmpty()) {
        category = findCategory(v.categoryId);
        // Takes the wording of the state error but throws an argument error, because the unknown
        // id came in with the values to be saved.
        if (!category) throw invalid(missingCategory(v.categoryId).message());
    }
    // Id and name come from the category that was found, so blanks in the input are not stored.
    // Without a category both are empty, and the position is counted among the services that have
    // none.
    const std::optional<QString> categoryId = category ? std::optional<QString>(category->id) : std::nullopt;
    const std::optional<QString> categoryName = category ? std::optional<QString>(category->name) : std::nullopt;
    const int position = nextServicePosition(categoryId);
    const QList<ServiceQuestion> questions = v.questionnaire;
    const LocalizedStrings localized = co_await buildLocalizedNames(name);
    alive(self);
    const QList<ServiceQuestion> questionnaire = co_await buildLocalizedQuestionnaire(questions);
    alive(self);

    ServiceItemChanges changes;
    changes.nameLocalized = localized;
    // The service carries its own copy of the category's name and translations. This is why
    // renaming a category has to write to its services as well.
    changes.categoryNameLocalized = category ? category->nameLocalized : LocalizedStrings();
    changes.questionnaire = questionnaire;
    // The item gets an empty field list of its own; the details fields go into the template built
    // below.
    changes.resourceFields = QList<ServiceResourceField>();
    changes.showPrice = v.showPrice;
    changes.showDuration = v.showDuration;
    changes.questionnaireEnabled = v.questionnaireEnabled;
    changes.segmentedEnabled = v.segmentedEnabled;
    changes.detailsEnabled = v.detailsEnabled;
    changes.segments = v.segments;
    changes.equipmentIds = v.equipmentIds;
    changes.consultationRequired = v.consultationRequired;
    changes.serviceOnDemand = v.serviceOnDemand;
    changes.healthCardRequired = v.healthCardRequired;
    changes.dualEmployee = v.dualEmployee;
    changes.manualOnly = v.manualOnly;
    changes.isActive = v.isActive;
    // create() takes the basic values and copyWith() lays the flags, lists and translations over
    // them, so the repository gets one complete item.
    const ServiceItem item = ServiceItem::create(id, name, categoryId, categoryName, v.description.trimmed(),
                                                 v.durationMin, position, v.price)
                                 .copyWith(changes);
    const std::optional<ServiceTemplate> tpl = templateOf(v.templateFields, id, v.name);
    co_await m_repository.upsertService(m_business, item, tpl);
    alive(self);
    co_return id;
}

QCoro::Task<> ServicesController::updateService(QString serviceId, bool questionnaireEnabled,
                                                QList<ServiceQuestion> questionnaire, ServiceUpdate u) {
    const QPointer<const ServicesController> self(this);
    if (!m_listDoc.services.contains(serviceId)) throw missingService(serviceId);
    // A copy, not a reference: a snapshot may replace m_listDoc during the waits below, and every
    // "keep the stored value" choice must refer to the same entry.
    const ServiceItem stored = m_listDoc.services.value(serviceId);
    const QString name = u.name ? u.name->trimmed() : stored.name;
    if (name.trimmed().isEmpty()) throw invalid(QStringLiteral("Naziv usluge ne može biti prazan."));
    // Clearing wins over a new value, and a new value over the stored one. With 45 stored:
    // clearDuration together with 30 gives none, 30 alone gives 30, neither gives 45. The price
    // follows the same order.
    const std::optional<int> duration =
        u.clearDuration ? std::nullopt : (u.durationMin ? u.durationMin : stored.durationMin);
    if (duration && *duration < 0) throw invalid(QStringLiteral("Trajanje ne može biti negativno."));
    const std::optional<double> price = u.clearPrice ? std::nullopt : (u.price ? u.price : stored.price);
    if (price && *price < 0) throw invalid(QStringLiteral("Cijena ne može biti negativna."));

    // Three cases follow from the update's category id: unset leaves both variables as they are
    // and keeps the stored category, blank sets `clearing`, and anything else must name a known
    // category.
    bool clearing = false;
    std::optional<ServiceCategory> found;
    if (u.categoryId) {
        if (u.categoryId->trimmed().isEmpty()) {
            clearing = true;
        } else {
            found = findCategory(*u.categoryId);
            if (!found) throw invalid(missingCategory(*u.categoryId).message());
        }
    }
    const std::optional<QString> target = found      ? std::optional<QString>(found->id)
                                          : clearing ? std::nullopt
                                                     : stored.categoryId;
    // Compared by the shared id rule rather than as plain strings, so sending a service its own
    // category again doesn't count as a move.
    const bool categoryChanged = !ServicesRepository::sameCategoryId(stored.categoryId, target.value_or(QString()));
    // Only meaningful for a move. Within the same category the service itself is among those
    // counted: the one at position 0 of 0, 1, 2 would get 3 and jump to the end. That is why it is
    // applied below only when categoryChanged is true.
    const int nextPosition = nextServicePosition(target);

    const QList<ServiceQuestion> questions = questionnaire;
    const QList<ServiceQuestion> localizedQuestions = co_await buildLocalizedQuestionnaire(questions);
    alive(self);
    LocalizedStrings localizedName = stored.nameLocalized;
    // As with categories, an unchanged name that already has translations is not sent to the
    // translator again. The questionnaire above is translated on every save.
    if (name != stored.name || localizedName.isEmpty()) {
        localizedName = co_await buildLocalizedNames(name);
        alive(self);
    }

    ServiceItemChanges changes;
    changes.name = name;
    changes.nameLocalized = localizedName;
    // Each clear flag is the exact opposite of its value being present, so an empty duration or
    // price always goes out with the request to remove it.
    changes.clearDuration = !duration.has_value();
    changes.durationMin = duration;
    changes.clearPrice = !price.has_value();
    changes.price = price;
    changes.description = u.description.value_or(stored.description).trimmed();
    changes.questionnaireEnabled = questionnaireEnabled;
    changes.questionnaire = localizedQuestions;
    changes.showPrice = u.showPrice.value_or(stored.showPrice);
    changes.showDuration = u.showDuration.value_or(stored.showDuration);
    changes.segmentedEnabled = u.segmentedEnabled.value_or(stored.segmentedEnabled);
    changes.detailsEnabled = u.detailsEnabled.value_or(stored.detailsEnabled);
    // The segments are kept or replaced independently of segmentedEnabled, so switching
    // segmentation off doesn't by itself empty the list.
    changes.segments = u.segments.value_or(stored.segments);
    changes.equipmentIds = u.equipmentIds.value_or(stored.equipmentIds);
    changes.consultationRequired = u.consultationRequired.value_or(stored.consultationRequired);
    changes.serviceOnDemand = u.serviceOnDemand.value_or(stored.serviceOnDemand);
    changes.healthCardRequired = u.healthCardRequired.value_or(stored.healthCardRequired);
    changes.dualEmployee = u.dualEmployee.value_or(stored.dualEmployee);
    changes.manualOnly = u.manualOnly.value_or(stored.manualOnly);
    changes.isActive = u.isActive.value_or(stored.isActive);
    // When a category was given, its name and translations are copied again even if the id is the
    // same, which refreshes a copy that has fallen behind. When the update left the category
    // unset, none of these fields is touched.
    if (found) {
        changes.categoryId = found->id;
        changes.categoryName = found->name;
        changes.categoryNameLocalized = found->nameLocalized;
    } else if (clearing) {
        changes.clearCategory = true;
    }
    if (categoryChanged) changes.position = nextPosition;
    // Built on the stored entry, so what the change set doesn't mention, such as the service's id,
    // carries over.
    const ServiceItem updated = stored.copyWith(changes);
    // No template is passed along. Edits to the details fields go through saveTemplateForService
    // instead.
    co_await m_repository.upsertService(m_business, updated);
    alive(self);
}

QCoro::Task<> ServicesController::deleteService(QString serviceId) {
    const QPointer<const ServicesController> self(this);
    if (!m_listDoc.services.contains(serviceId)) throw missingService(serviceId);
    co_await m_repository.deleteService(m_business, serviceId);
    alive(self);
}

QCoro::Task<> ServicesController::deleteServiceWithTemplate(QString serviceId) {
    const QPointer<const ServicesController> self(this);
    const QString id = serviceId;
    // An unknown id or a failed delete throws out of this wait, so the template is not touched in
    // that case.
    co_await deleteService(id);
    alive(self);
    co_await deleteTemplateForService(id);
}

QCoro::Task<> ServicesController::reorderServicesInCategory(QString categoryId, QStringList orderedIds) {
    const QPointer<const ServicesController> self(this);
    QSet<QString> ids;
    for (const ServiceItem &s : servicesForCategory(categoryId)) ids.insert(s.id);
    // The list must cover exactly the services of this one category. If it holds a and b, [b, a]
    // passes, while [b] and [b, a, x] are refused even when x is a service elsewhere.
    if (!isPermutationOf(orderedIds, ids)) throw invalid(QStringLiteral("Lista usluga za sortiranje nije validna."));
    co_await m_repository.reorderServices(m_business, orderedIds);
    alive(self);
}

// ---- templates ----

std::optional<ServiceTemplate> ServicesController::templateForService(const QString &serviceId) const {
    // The lookup is by the exact service id. The template is returned by value, so a later
    // snapshot doesn't change what the caller holds; nullopt means that the service has none.
    const auto it = m_inventoryDoc.templates.constFind(serviceId);
    if (it == m_inventoryDoc.templates.constEnd()) return std::nullopt;
    return *it;
}

QCoro::Task<> ServicesController::saveTemplateForService(QList<ServiceResourceField> fields, QString serviceId,
                                                         QString serviceName) {
    const QPointer<const ServicesController> self(this);
    // An empty list means the service has no details any more: its template is removed instead of
    // being replaced by one without fields.
    if (fields.isEmpty()) {
        co_await deleteTemplateForService(serviceId);
        alive(self);
        co_return;
    }
    const ServiceTemplate tpl = templateOf(fields, serviceId, serviceName);
    co_await m_repository.upsertServiceTemplate(m_business, tpl);
    alive(self);
}

QCoro::Task<> ServicesController::deleteTemplateForService(QString serviceId) {
    const QPointer<const ServicesController> self(this);
    co_await m_repository.deleteServiceTemplate(m_business, serviceId);
    alive(self);
}

// ---- equipment ----

int ServicesController::nextEquipmentPosition() const {
    QList<std::optional<int>> positions;
    for (const ServiceEquipmentItem &e : m_listDoc.equipment) positions.append(e.position);
    return nextPosition(positions);
}

QCoro::Task<QString> ServicesController::addEquipmentItem(QString name, int capacity, bool isActive) {
    const QPointer<const ServicesController> self(this);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) throw invalid(QString::fromUtf8("Naziv pribora ne može biti prazan."));
    // Checked before the id is made, so a refused item has no effect. The smallest capacity is 1;
    // an item that is out of use is marked by isActive, not by a capacity of 0.
    if (capacity < 1) throw invalid(QString::fromUtf8("Kapacitet pribora mora biti veći od 0."));
    QString id = slugifyNameToId(trimmed);
    if (id.isEmpty()) throw invalid(QStringLiteral("Naziv pribora nije validan za ID."));
    const QStringList taken = m_listDoc.equipment.keys();
    id = ensureUniqueId(id, QSet<QString>(taken.cbegin(), taken.cend()));
    ServiceEquipmentItem item;
    item.id = id;
    item.name = trimmed;
    item.capacity = capacity;
    item.isActive = isActive;
    item.position = nextEquipmentPosition();
    co_await m_repository.upsertEquipmentItem(m_business, item);
    alive(self);
    co_return id;
}

QCoro::Task<> ServicesController::updateEquipmentItem(QString equipmentId, QString name, int capacity, bool isActive) {
    const QPointer<const ServicesController> self(this);
    if (!m_listDoc.equipment.contains(equipmentId))
        throw base::AppError::stateError(QStringLiteral("Pribor ") + quoted(equipmentId) +
                                         QStringLiteral(" ne postoji."));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) throw invalid(QString::fromUtf8("Naziv pribora ne može biti prazan."));
    if (capacity < 1) throw invalid(QString::fromUtf8("Kapacitet pribora mora biti veći od 0."));
    // Only name, capacity and flag change. The id stays as it was even if the new name would give
    // another slug, because services refer to equipment by id.
    const ServiceEquipmentItem item = m_listDoc.equipment.value(equipmentId).copyWith(trimmed, capacity, isActive);
    co_await m_repository.upsertEquipmentItem(m_business, item);
    alive(self);
}

QCoro::Task<> ServicesController::reorderEquipment(QStringList orderedIds) {
    const QPointer<const ServicesController> self(this);
    co_await m_repository.reorderEquipmentItems(m_business, orderedIds);
    alive(self);
}

bool ServicesController::isSupportedInventoryType(const QString &type) {
    // An exact, case-sensitive test. Both callers in this class trim and lower-case first, so "
    // Select " is accepted there, whereas passing it here directly gives false.
    return type == QLatin1String("select") || type == QLatin1String("text") || type == QLatin1String("subcategory");
}

namespace {
base::AppError missingInventoryItem(const QString &id) {
    return base::AppError::stateError(QStringLiteral("Inventar stavka ") + quoted(id) + QStringLiteral(" ne postoji."));
}
}  // namespace

QCoro::Task<QString> ServicesController::addInventoryItem(QString label, QList<ServiceResourceOption> options,
                                                          QString type) {
    const QPointer<const ServicesController> self(this);
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty()) throw invalid(QString::fromUtf8("Naziv inventar stavke ne može biti prazan."));
    const QString kind = type.trimmed().toLower();
    if (!isSupportedInventoryType(kind))
        throw invalid(QStringLiteral("Tip inventar stavke mora biti select, text ili subcategory."));
    QString id = slugifyNameToId(trimmed);
    if (id.isEmpty()) throw invalid(QStringLiteral("Naziv inventar stavke nije validan za ID."));
    const QStringList taken = m_inventoryDoc.items.keys();
    id = ensureUniqueId(id, QSet<QString>(taken.cbegin(), taken.cend()));
    ServiceResourceField field;
    field.id = id;
    field.label = trimmed;
    field.type = kind;
    // A library entry names itself as its source, using the final id after it was made unique.
    field.sourceInventoryId = id;
    field.position = nextInventoryPosition();
    // For "text" and "subcategory" the given options are dropped without an error and the field
    // keeps its default.
    if (kind == QLatin1String("select")) field.options = options;
    // The last argument tells a new entry (true) from a change to an existing one (false, in
    // updateInventoryItem).
    co_await m_repository.upsertInventoryItem(m_business, field, true);
    alive(self);
    co_return id;
}

QCoro::Task<> ServicesController::updateInventoryItem(QString itemId, QString label,
                                                      QList<ServiceResourceOption> options, QString type) {
    const QPointer<const ServicesController> self(this);
    if (!m_inventoryDoc.items.contains(itemId)) throw missingInventoryItem(itemId);
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty()) throw invalid(QString::fromUtf8("Naziv inventar stavke ne može biti prazan."));
    const QString kind = type.trimmed().toLower();
    if (!isSupportedInventoryType(kind))
        throw invalid(QStringLiteral("Tip inventar stavke mora biti select, text ili subcategory."));
    // Starting from the stored entry keeps its id, source id and position; only label, type and
    // options are replaced.
    ServiceResourceField field = m_inventoryDoc.items.value(itemId);
    field.label = trimmed;
    field.type = kind;
    // Changing a "select" entry to another type discards its options, so changing it back later
    // needs them supplied again.
    field.options = kind == QLatin1String("select") ? options : QList<ServiceResourceOption>();
    co_await m_repository.upsertInventoryItem(m_business, field, false);
    alive(self);
}

QCoro::Task<> ServicesController::deleteInventoryItem(QString itemId) {
    const QPointer<const ServicesController> self(this);
    if (!m_inventoryDoc.items.contains(itemId)) throw missingInventoryItem(itemId);
    co_await m_repository.deleteInventoryItem(m_business, itemId);
    alive(self);
}

QCoro::Task<> ServicesController::reorderInventory(QStringList orderedIds) {
    const QPointer<const ServicesController> self(this);
    co_await m_repository.reorderInventoryItems(m_business, orderedIds);
    alive(self);
}

QCoro::Task<> ServicesController::deleteEquipmentItem(QString equipmentId) {
    const QPointer<const ServicesController> self(this);
    if (!m_listDoc.equipment.contains(equipmentId))
        throw base::AppError::stateError(QStringLiteral("Pribor ") + quoted(equipmentId) +
                                         QStringLiteral(" ne postoji."));
    // Only the id is handed over. Unlike deleteCategory, this doesn't collect the affected
    // services from the local copy.
    co_await m_repository.deleteEquipmentItem(m_business, equipmentId);
    alive(self);
}

}  // namespace settings
