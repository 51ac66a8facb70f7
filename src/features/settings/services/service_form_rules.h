#pragma once

// The rules of the category and service sheets, apart from their widgets: what a field accepts,
// which optional switches the business may see, how one switch turns others off, and what a
// save hands to the opener.

#include "features/settings/services/catalog_editor_state.h"

#include <QtCore/QString>

#include <optional>

namespace core {
class OwnerSession;
}
namespace l10n {
class AppLocalizations;
}

namespace settings {

// The message shown under a field, none when its text is accepted. Lengths count UTF-16 units
// of the trimmed text.
std::optional<QString> categoryNameError(const QString &text, const l10n::AppLocalizations *l10n);
std::optional<QString> serviceNameError(const QString &text, const l10n::AppLocalizations *l10n);
// Empty is accepted (no duration); a whole number 0 to 1440.
std::optional<QString> serviceDurationError(const QString &text, const l10n::AppLocalizations *l10n);
// Empty is accepted (no price); "," reads as "."; 0 to 99999.
std::optional<QString> servicePriceError(const QString &text, const l10n::AppLocalizations *l10n);

// Which optional switches of the service sheet the business may use.
struct ServiceFormGates {
    bool segmented = false;
    bool details = false;
    bool equipment = false;
    bool consultations = false;
    bool onDemand = false;
    bool healthCard = false;
    bool dualEmployee = false;
    bool manualServices = false;

    // From the selected store's flags and the owner's own feature keys; `segmentedServicesEnabled`
    // is what the opener passes for the segmented switch.
    static ServiceFormGates from(const core::OwnerSession &session, bool segmentedServicesEnabled);
    static ServiceFormGates allOpen();
};

// The switches of the service sheet that touch others when turned.
enum class ServiceToggle {
    Active,
    ShowPrice,
    ShowDuration,
    Questionnaire,
    Segmented,
    Details,
    Equipment,
    Consultation,
    OnDemand,
    HealthCard,
    DualEmployee,
    ManualOnly,
};

// The state after one switch was turned to `on`, with the switches and lists it excludes.
ServiceFormState withToggle(ServiceFormState state, ServiceToggle toggle, bool on);

// What a save hands over: trimmed texts, absent numbers for empty fields with their clear
// flags, lists only for switches that are on, closed gates saved as off except the manual-only
// flag, which keeps the stored value so that switching the feature off hides nothing.
ServiceFormPayload servicePayloadFrom(const ServiceFormState &state, const ServiceFormGates &gates,
                                      const std::optional<ServiceFormPayload> &initial);

// ---- the segments editor ----

// Copies in list order with positions 0 to n-1.
QList<ServiceSegment> reindexSegments(const QList<ServiceSegment> &segments);
// The list after dragging the entry at `from` to the drop place `to` (the entry taken out
// first, so a later place is one less), reindexed.
QList<ServiceSegment> movedSegments(const QList<ServiceSegment> &segments, int from, int to);
// A new segment's id: the lower-cased name with every run outside a-z and 0-9 as one "-", then
// "-" and the microsecond clock.
QString newSegmentId(const QString &name);
std::optional<QString> segmentNameError(const QString &text);
std::optional<QString> segmentDurationError(const QString &text);

// ---- the questionnaire editor ----

// A new question: choice, shown, one answer allowed, with `answers`.
ServiceQuestion newQuestion(const QList<ServiceQuestionAnswer> &answers);
// The answers of a new question: the quick yes/no pair where text questions are allowed (the
// health card), else one empty answer.
QList<ServiceQuestionAnswer> defaultHealthCardAnswers(bool allowTextQuestions);

// The cleaned list "Sačuvaj" returns (texts trimmed, blank answers dropped), or the message of
// the first question that cannot be saved.
struct QuestionnaireCleaning {
    QList<ServiceQuestion> questions;
    std::optional<QString> error;
};
QuestionnaireCleaning cleanQuestionnaire(const QList<ServiceQuestion> &questions);

// ---- the template builder and the equipment picker ----

// Ascending position (none counting as 1048576), then the lower-cased name or label.
QList<ServiceEquipmentItem> inCatalogOrder(QList<ServiceEquipmentItem> items);
QList<ServiceResourceField> inCatalogOrder(QList<ServiceResourceField> fields);
// A template field copied from a library field, appended at `position`.
ServiceResourceField templateFieldFromInventory(const ServiceResourceField &source, int position);
ServiceResourceField customTextField(const QString &label, int position);
// What the builder saves: blank labels and lists without options left out, each kept field at
// its index in the builder.
QList<ServiceResourceField> normalizedFields(const QList<ServiceResourceField> &fields);

}  // namespace settings
