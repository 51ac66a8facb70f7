#pragma once

// The values of a manual booking: the chosen services with their segments and questionnaire
// answers, the client, the note, and the draft that the manual reservation sheet returns.
// Plain values: a change makes a new value (ServicePick::copyWith); the lists and maps inside
// are shared between a value and its copies (Qt's implicit sharing) and never changed in place.
// The desk's booking flows, the slot engine and the backend's reservation functions read them.

#include "shared/booking/equipment_capacities.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>
#include <variant>

namespace booking {

// One segment of a segmented service.
struct ServiceSegmentPick {
    QString id;
    QString name;
    QString kind;  // "active" or "passive"
    int durationMin = 0;
    int position = 0;
    bool isActive = true;  // the catalog's switch of the segment

    // The segment needs an employee for its whole length.
    bool isActiveKind() const;
    // The stored segment entry of a reservation's service:
    // {"id", "name", "kind", "durationMin", "position", "isActive"}.
    QVariantMap toMap() const;
};

// One possible answer of a questionnaire question.
struct ServiceQuestionAnswerPick {
    QString answerId;
    QString answer;
    int extraDurationMin = 0;                // may be negative
    double extraPrice = 0;                   // may be negative
    std::optional<QString> targetSegmentId;  // stored with the answer, applied nowhere
};

// One question of a service's questionnaire.
struct ServiceQuestionPick {
    QString questionId;
    QString question;
    bool questionVisible = true;
    bool allowMultiple = false;
    QList<ServiceQuestionAnswerPick> answers;
};

// One service of a booking, as booked: minutes and price include the chosen answers (or the
// minutes the owner typed).
struct ServicePick {
    QString id;
    QString name;
    QString categoryId;
    QString categoryName;
    int durationMin = 0;
    int price = 0;  // whole money units
    // The catalog's own price, cents included, for a pick read from the catalog: the answers'
    // extras are added to it before the one rounding to `price`. None for a pick made from a
    // stored reservation, whose price is whole already.
    std::optional<double> catalogPrice;
    bool dualEmployee = false;
    bool segmentedEnabled = false;
    QList<ServiceSegmentPick> segments;  // ascending position
    EquipmentCapacities equipment;       // active catalog items the service uses -> capacity
    QList<ServiceQuestionPick> questions;
    QMap<QString, QStringList> selectedAnswerIdsByQuestion;  // question id -> chosen answer ids
    bool affectsDuration = true;

    // The fields a copy may change; a field left unset keeps its value.
    struct Changes {
        std::optional<int> durationMin{};
        std::optional<int> price{};
        std::optional<QMap<QString, QStringList>> selectedAnswerIdsByQuestion{};
        std::optional<bool> affectsDuration{};
    };
    ServicePick copyWith(const Changes &changes) const;
    ServicePick copyWith() const { return copyWith(Changes()); }

    bool isSegmented() const { return segmentedEnabled && !segments.isEmpty(); }
    bool hasQuestionnaire() const { return !questions.isEmpty(); }
    bool hasAnsweredQuestionnaire() const;

    // The service entry the reservation document stores: the always-present keys, then
    // "dualEmployee", "selectedAnswerIdsByQuestion", "questionnaireAnswers", "equipment" and
    // "segments" only when they carry something.
    QVariantMap toReservationMap() const;
};

// A booking without client data.
struct GuestPick {};

// A client typed in the sheet, added to the client book when the booking is made.
struct NewClientPick {
    QString name;                  // trimmed, not empty
    std::optional<QString> phone;  // trimmed; none when not typed
    QString email;                 // trimmed, lower case (typed, or the placeholder address)
};

// A client chosen from the client book.
struct ExistingClientPick {
    QString key;  // the client id bookings use
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;  // trimmed, lower case
    std::optional<QString> clientUid;
    std::optional<QString> clientFCM;
    std::optional<QString> firstLetter;
    std::optional<double> loyaltyPercentage;
    std::optional<double> loyaltyTotal;
    std::optional<QString> tag;
    bool isManualClient = false;

    // The client takes part in loyalty: a positive percentage or balance, or a tag.
    bool hasLoyalty() const;
};

using ClientPick = std::variant<GuestPick, NewClientPick, ExistingClientPick>;

// What the manual reservation sheet returns.
struct ManualReserveDraft {
    QList<ServicePick> services;  // at least one, by lower-cased name
    ClientPick client = GuestPick{};
    QString note{};  // trimmed
    bool requestGeneratedTimes = false;

    int totalPrice() const;
    // The minutes of the services that count toward the booking's length.
    int totalDurationMin() const;
    // The union of the services' equipment, in list order; a later service's value stands.
    EquipmentCapacities equipmentCapacitiesById() const;
    bool hasSingleSegmentedService() const;
    bool hasSingleDualEmployeeService() const;
};

// The address proposed for a client typed without an e-mail: the name trimmed and lower-cased,
// "đ" -> "dj", "č"/"ć" -> "c", "ž" -> "z", "š" -> "s", then everything but "a"-"z" and "0"-"9"
// dropped, followed by "@" and the placeholder domain this build was configured with. Empty when
// nothing is left of the name.
QString zentavoEmailForClientName(const QString &name);
// The placeholder domain (the build setting ZD_PLACEHOLDER_EMAIL_DOMAIN).
QString placeholderEmailDomain();

// A price in whole money units, as a reservation stores it: rounded half away from zero
// (17.5 gives 18, -0.5 gives -1); 0 for a value that is no finite number; kept within int.
int roundedPrice(double money);

// The base pick (catalog minutes and price) with the chosen answers applied: their extra
// minutes and money added to the catalog's own price (`catalogPrice`, else `price`), the sum
// rounded once by roundedPrice, the answers map stored as given. Ids that match no answer, and
// questions the service does not have, add nothing.
ServicePick resolvedServicePick(const ServicePick &base, const QMap<QString, QStringList> &answers);

}  // namespace booking
