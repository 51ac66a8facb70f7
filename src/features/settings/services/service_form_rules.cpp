/*
 * Holds the rules behind the service forms as free functions that take values and return new ones,
 * so no form state is kept here. The error functions judge raw field text and return a message, or
 * nothing when the text is accepted. Toggles pass through withToggle, which switches off
 * conflicting options, and servicePayloadFrom then turns the state into the payload under the
 * feature gates. The remaining functions prepare the lists the sub-editors work on: segments,
 * questions, equipment and template fields. Text should pass its error function before the payload
 * is built, because the conversion there does not report failures.
 */
#include "features/settings/services/service_form_rules.h"

#include "core/auth/owner_session.h"
#include "features/settings/services/catalog_ids.h"
#include "l10n/app_localizations.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

namespace settings {

namespace {

// Without a localization object the first text is used, so callers may pass null.
QString say(const l10n::AppLocalizations *l10n, const QString &bs, const QString &en) {
    return l10n ? l10n->text(bs, en) : bs;
}

// Counts the length after trimming, so spaces alone are an empty name; 2 to max characters are
// accepted, both ends included.
std::optional<QString> nameError(const QString &text, int max, const QString &emptyBs, const QString &emptyEn,
                                 const l10n::AppLocalizations *l10n) {
    const qsizetype length = text.trimmed().size();
    if (length == 0) return say(l10n, emptyBs, emptyEn);
    if (length == 1) return say(l10n, QStringLiteral("Naziv je prekratak"), QStringLiteral("Name is too short"));
    if (length > max) return say(l10n, QString::fromUtf8("Naziv je predugačak"), QStringLiteral("Name is too long"));
    return std::nullopt;
}

QString numberText(const l10n::AppLocalizations *l10n) {
    return say(l10n, QStringLiteral("Broj"), QStringLiteral("Number"));
}
QString negativeText(const l10n::AppLocalizations *l10n) {
    return say(l10n, QString::fromUtf8("Ne može minus"), QStringLiteral("Cannot be negative"));
}
QString tooMuchText(const l10n::AppLocalizations *l10n) {
    return say(l10n, QString::fromUtf8("Previše"), QStringLiteral("Too much"));
}

}  // namespace

std::optional<QString> categoryNameError(const QString &text, const l10n::AppLocalizations *l10n) {
    return nameError(text, 40, QStringLiteral("Unesi naziv kategorije"), QStringLiteral("Enter a category name"), l10n);
}

std::optional<QString> serviceNameError(const QString &text, const l10n::AppLocalizations *l10n) {
    return nameError(text, 60, QStringLiteral("Unesi naziv usluge"), QStringLiteral("Enter a service name"), l10n);
}

// Blank text is accepted, since a service may have no duration. Parsing as 64-bit lets 3000000000
// be reported as too much rather than as not a number.
std::optional<QString> serviceDurationError(const QString &text, const l10n::AppLocalizations *l10n) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const qlonglong value = t.toLongLong(&ok);
    if (!ok) return numberText(l10n);
    if (value < 0) return negativeText(l10n);
    // 1440 minutes is one full day and is still accepted; 1441 is refused.
    if (value > 1440) return tooMuchText(l10n);
    return std::nullopt;
}

std::optional<QString> servicePriceError(const QString &text, const l10n::AppLocalizations *l10n) {
    // A decimal comma is accepted: "12,50" is read as 12.5. A thousands separator is not, because
    // "1.234,50" becomes "1.234.50" and fails to parse.
    const QString t = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return numberText(l10n);
    if (value < 0) return negativeText(l10n);
    if (value > 99999) return tooMuchText(l10n);
    return std::nullopt;
}

// A gate with two sources opens when either the selected store's flag or the session feature is
// on. Consultations and dual employee have only the store flag, so they stay closed while no store
// is selected; segmented comes straight from the caller.
ServiceFormGates ServiceFormGates::from(const core::OwnerSession &session, bool segmentedServicesEnabled) {
    const std::optional<core::StoreContext> &store = session.selectedStore();
    auto feature = [&](const char *key) { return session.isFeatureEnabled(QString::fromLatin1(key)); };
    ServiceFormGates g;
    g.segmented = segmentedServicesEnabled;
    g.details = (store && store->inventoryEnabled) || feature("inventory");
    g.equipment = (store && store->equipmentEnabled) || feature("equipment") || feature("pribor");
    g.consultations = store && store->consultationsEnabled;
    g.onDemand = (store && store->serviceOnDemandEnabled) || feature("sD");
    g.healthCard = (store && store->healthCardEnabled) || feature("zc");
    g.dualEmployee = store && store->dualEmployeeEnabled;
    g.manualServices = (store && store->manualServicesEnabled) || feature("mS");
    return g;
}

// The values are positional, one for each gate, so a gate added to the struct needs one here too.
ServiceFormGates ServiceFormGates::allOpen() { return {true, true, true, true, true, true, true, true}; }

// Works on its own copy and returns it. Switching an option on also switches off those that
// exclude it, while switching one off never turns another on.
ServiceFormState withToggle(ServiceFormState s, ServiceToggle toggle, bool on) {
    switch (toggle) {
    case ServiceToggle::Active: s.active = on; break;
    case ServiceToggle::ShowPrice: s.showPrice = on; break;
    case ServiceToggle::ShowDuration: s.showDuration = on; break;
    case ServiceToggle::Details: s.details = on; break;  // the template stays for a later "on"
    case ServiceToggle::HealthCard: s.healthCardRequired = on; break;
    case ServiceToggle::Questionnaire:
        s.questionnaire = on;
        // Questions, segments and equipment ids are dropped with their option, so switching it on
        // again starts from an empty list.
        if (!on) s.questions.clear();
        break;
    case ServiceToggle::Segmented:
        s.segmented = on;
        if (on) s.dualEmployee = false;
        else s.segments.clear();
        break;
    case ServiceToggle::Equipment:
        s.equipment = on;
        if (!on) s.equipmentIds.clear();
        break;
    case ServiceToggle::Consultation:
        s.consultationRequired = on;
        if (on) s.onDemand = false;
        break;
    case ServiceToggle::OnDemand:
        s.onDemand = on;
        if (on) s.consultationRequired = false;
        break;
    case ServiceToggle::DualEmployee:
        s.dualEmployee = on;
        // Dual employee excludes both manual only and segments, so the segment list is emptied
        // here just as when segmented is switched off.
        if (on) {
            s.manualOnly = false;
            s.segmented = false;
            s.segments.clear();
        }
        break;
    case ServiceToggle::ManualOnly:
        s.manualOnly = on;
        if (on) s.dualEmployee = false;
        break;
    }
    return s;
}

ServiceFormPayload servicePayloadFrom(const ServiceFormState &s, const ServiceFormGates &gates,
                                      const std::optional<ServiceFormPayload> &initial) {
    ServiceFormPayload p;
    p.name = s.name.trimmed();
    p.categoryId = s.categoryId;
    p.description = s.description.trimmed();
    const QString duration = s.duration.trimmed();
    const QString price = s.price.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (!duration.isEmpty()) p.durationMin = duration.toInt();
    if (!price.isEmpty()) p.price = price.toDouble();
    // Blank text sets no value and raises the clear flag instead, which keeps "no duration" apart
    // from a duration of 0.
    p.clearDuration = duration.isEmpty();
    p.clearPrice = price.isEmpty();
    p.showPrice = s.showPrice;
    p.showDuration = s.showDuration;
    p.questionnaireEnabled = s.questionnaire;
    p.segmentedEnabled = s.segmented;
    p.detailsEnabled = s.details;
    p.isActive = s.active;
    if (s.questionnaire) p.questionnaire = s.questions;
    if (s.segmented) p.segments = s.segments;
    p.resourceFields = s.resourceFields;
    if (s.equipment) p.equipmentIds = s.equipmentIds;
    p.consultationRequired = gates.consultations && s.consultationRequired;
    p.serviceOnDemand = gates.onDemand && s.onDemand;
    p.healthCardRequired = gates.healthCard && s.healthCardRequired;
    p.dualEmployee = gates.dualEmployee && s.dualEmployee;
    // With its gate closed, manual only keeps the value the service had, or false for a new one;
    // the four gated options above become false instead.
    p.manualOnly = gates.manualServices ? s.manualOnly : (initial ? initial->manualOnly : false);
    return p;
}

QList<ServiceSegment> reindexSegments(const QList<ServiceSegment> &segments) {
    QList<ServiceSegment> out = segments;
    for (int i = 0; i < out.size(); ++i) out[i].position = i;
    return out;
}

// `to` is an insertion point counted before the removal, from 0 to the list size. An invalid
// `from` moves nothing, but positions are still renumbered.
QList<ServiceSegment> movedSegments(const QList<ServiceSegment> &segments, int from, int to) {
    QList<ServiceSegment> out = segments;
    if (from < 0 || from >= out.size()) return reindexSegments(out);
    const ServiceSegment moved = out.takeAt(from);
    // Taking the item out shifts later ones down by one: in A, B, C, moving 0 to 3 inserts at 2
    // and gives B, C, A.
    int at = to > from ? to - 1 : to;
    at = std::clamp(at, 0, int(out.size()));
    out.insert(at, moved);
    return reindexSegments(out);
}

// Each run of characters outside a-z and 0-9 becomes one hyphen, so "Pranje kose" starts the id
// with "pranje-kose-". Accented letters are replaced too; the time suffix tells apart segments
// with the same name.
QString newSegmentId(const QString &name) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString slug = name.trimmed().toLower();
    slug.replace(others, QStringLiteral("-"));
    return slug + QLatin1Char('-') + QString::number(deviceMicrosNow());
}

std::optional<QString> segmentNameError(const QString &text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("Unesi naziv segmenta");
    return std::nullopt;
}

// Unlike a service duration, a blank one is refused here, because toInt fails on empty text.
std::optional<QString> segmentDurationError(const QString &text) {
    bool ok = false;
    const int minutes = text.trimmed().toInt(&ok);
    if (!ok || minutes < 1) return QStringLiteral("Unesi trajanje > 0");
    return std::nullopt;
}

ServiceQuestion newQuestion(const QList<ServiceQuestionAnswer> &answers) {
    ServiceQuestion q;
    q.id = deviceMicrosId(QStringLiteral("q_"));
    q.inputType = ServiceQuestion::kChoice;
    q.questionVisible = true;
    q.allowMultiple = false;
    q.answers = answers;
    return q;
}

QList<ServiceQuestionAnswer> defaultHealthCardAnswers(bool allowTextQuestions) {
    if (allowTextQuestions) return detail::quickYesNoAnswers();
    return {detail::newAnswer()};
}

// Stops at the first question that cannot be saved, and result.questions then holds only those
// before it, so check the error before using the list. The input stays unchanged.
QuestionnaireCleaning cleanQuestionnaire(const QList<ServiceQuestion> &questions) {
    QuestionnaireCleaning result;
    for (int i = 0; i < questions.size(); ++i) {
        ServiceQuestion q = questions[i];
        q.text = q.text.trimmed();
        QList<ServiceQuestionAnswer> kept;
        for (ServiceQuestionAnswer a : q.answers) {
            a.text = a.text.trimmed();
            if (!a.text.isEmpty()) kept.append(a);
        }
        // Messages count from 1, so the question at index 0 is "Pitanje 1".
        const QString number = QString::number(i + 1);
        if (q.text.isEmpty()) {
            result.error = QStringLiteral("Pitanje ") + number + QStringLiteral(" mora imati upisan tekst.");
            return result;
        }
        // Tested after blank answers are dropped, so a choice question with only blank answers is
        // refused; a text question needs none.
        if (q.inputType != ServiceQuestion::kText && kept.isEmpty()) {
            result.error = QStringLiteral("Pitanje ") + number + QStringLiteral(" mora imati barem jedan odgovor.");
            return result;
        }
        q.description = q.description.trimmed();
        q.answers = kept;
        result.questions.append(q);
    }
    return result;
}

namespace {
// Stands in for an absent position, 1048576, so that unplaced entries sort after those with
// ordinary positions.
constexpr int kNoPosition = 1 << 20;
}

// Sorts by position, then by name ignoring case; the stable sort keeps the incoming order for
// entries equal in both.
QList<ServiceEquipmentItem> inCatalogOrder(QList<ServiceEquipmentItem> items) {
    std::stable_sort(items.begin(), items.end(), [](const ServiceEquipmentItem &a, const ServiceEquipmentItem &b) {
        const int pa = a.position.value_or(kNoPosition), pb = b.position.value_or(kNoPosition);
        if (pa != pb) return pa < pb;
        return a.name.toLower() < b.name.toLower();
    });
    return items;
}

QList<ServiceResourceField> inCatalogOrder(QList<ServiceResourceField> fields) {
    std::stable_sort(fields.begin(), fields.end(), [](const ServiceResourceField &a, const ServiceResourceField &b) {
        const int pa = a.position.value_or(kNoPosition), pb = b.position.value_or(kNoPosition);
        if (pa != pb) return pa < pb;
        return a.label.toLower() < b.label.toLower();
    });
    return fields;
}

// The template entry gets a fresh id, and the inventory id is kept in sourceInventoryId as the
// link back to its source.
ServiceResourceField templateFieldFromInventory(const ServiceResourceField &source, int position) {
    return source.copyWith(
        {.id = deviceMicrosId(QStringLiteral("tpl_")), .position = position, .sourceInventoryId = source.id});
}

ServiceResourceField customTextField(const QString &label, int position) {
    ServiceResourceField f;
    f.id = deviceMicrosId(QStringLiteral("tpl_"));
    f.label = label.trimmed();
    f.type = QStringLiteral("text");
    f.position = position;
    return f;
}

// Drops fields without a label and select fields without options.
QList<ServiceResourceField> normalizedFields(const QList<ServiceResourceField> &fields) {
    QList<ServiceResourceField> out;
    for (int i = 0; i < fields.size(); ++i) {
        const ServiceResourceField &f = fields[i];
        if (f.label.trimmed().isEmpty()) continue;
        if (f.isSelect() && f.options.isEmpty()) continue;
        // The position is the index in the input, so a dropped field leaves a gap: losing the
        // second of three gives 0 and 2, still in ascending order.
        out.append(f.copyWith({.position = i}));
    }
    return out;
}

}  // namespace settings
