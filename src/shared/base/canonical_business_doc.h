#pragma once

// The business document as the application reads it. Fields are stored under short keys ("n",
// "wh", "rr", "ft", ...); older documents carry them under long keys ("name", "workingHours",
// ...), which are read as fall-backs. Values may be loosely typed (numbers as texts, booleans as
// "da"), defaults are filled in here, and the two builders give the short-key form to write.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace base {

class CanonicalBusinessDoc {
public:
    struct Geo {
        std::optional<double> lat;
        std::optional<double> lng;
        friend bool operator==(const Geo &, const Geo &) = default;
    };

    // The rule values the reservation rules screen writes.
    struct ReservationRulesInput {
        bool autoAccept = false;
        bool allowCancel = false;
        bool allowMultipleServices = true;
        bool multiSlot = false;
        std::optional<qint64> cancelDeadlineHours;
        std::optional<qint64> maxDaysAhead;
        std::optional<qint64> minLeadTimeMin;
        std::optional<qint64> multiSlotThreshold;
    };

    // Long day names, Monday to Sunday: the keys of readWorkingHours and of the builder's input.
    static const QStringList &longDayKeys();
    // Short day names, Monday to Sunday: the keys of the stored "wh" map.
    static const QStringList &shortDayKeys();

    // Trimmed texts, "" when absent.
    static QString readName(const QVariantMap &doc);
    static QString readFlow(const QVariantMap &doc);
    static QString readCategorySlug(const QVariantMap &doc);
    static QString readCategoryDisplayName(const QVariantMap &doc);
    static QString readDescription(const QVariantMap &doc);
    static QString readAddress(const QVariantMap &doc);
    static QString readEmail(const QVariantMap &doc);
    static QString readPhone(const QVariantMap &doc);
    static QString readLogoUrl(const QVariantMap &doc);

    static bool readActive(const QVariantMap &doc);

    // Joined lists, first-seen order, duplicates and blanks dropped.
    static QStringList readSlideshowImages(const QVariantMap &doc);
    static QStringList readBusinessFcms(const QVariantMap &doc);

    static Geo readGeo(const QVariantMap &doc);

    // {"instagram", "facebook", "website", "tiktok"}: trimmed texts, "" when absent.
    static QVariantMap readSocial(const QVariantMap &doc);

    // Long day name -> {"open": bool, "start": text or null, "end": text or null}; days that the
    // document does not describe are left out.
    static QVariantMap readWorkingHours(const QVariantMap &doc);

    // A feature switch: the short key inside "ft" decides whatever its value; otherwise any alias
    // that is on, inside "ft" or at the document's top level.
    static bool featureEnabled(const QVariantMap &doc, const QString &shortKey, const QStringList &aliases);

    // Reservation rules ("rr", else "reservationRules").
    static bool readAutoAccept(const QVariantMap &doc);
    static bool readAllowCancel(const QVariantMap &doc);
    static qint64 readCancelDeadlineHours(const QVariantMap &doc);
    static qint64 readMaxDaysAhead(const QVariantMap &doc);
    static qint64 readMinLeadTimeMin(const QVariantMap &doc);
    static bool readAllowMultipleServices(const QVariantMap &doc);
    static bool readMultiSlot(const QVariantMap &doc);
    static std::optional<qint64> readMultiSlotThreshold(const QVariantMap &doc);

    // The "wh" map to write: per day with a map, [start, end] when open, else 0.
    static QVariantMap buildCanonicalWorkingHours(const QVariantMap &days);
    // The "rr" map to write with a merging set: a deadline or threshold that no longer applies
    // is deleted; an absent lead time or days-ahead value leaves the stored one in place.
    static QVariantMap buildCanonicalReservationRules(const ReservationRulesInput &rules);

private:
    static bool toBool(const QVariant &v);
    static std::optional<qint64> asInt(const QVariant &v);
    static std::optional<double> asDouble(const QVariant &v);
    static QString readString(const QVariantMap &map, const QString &key, const QStringList &fallbackKeys);
    static QString readMapString(const QVariantMap &map, const QString &key, const QStringList &fallbackKeys);
    static QVariantMap readMap(const QVariantMap &doc, const QString &key, const QStringList &legacyKeys);
    static QStringList readStringList(const QVariant &v);
    static QVariantMap readReservationRules(const QVariantMap &doc);
    static bool readRuleFlag(const QVariantMap &doc, const QString &shortKey, const QString &longKey);
    static std::optional<qint64> readRuleInt(const QVariantMap &doc, const QStringList &keys);
    static QStringList joinLists(const QVariantMap &doc, const QStringList &keys);
};

// The alias lists of the store's feature switches, in the order they are tried.
namespace business_features {
const QStringList &segmentedServicesAliases();  // "sg"
const QStringList &selectiveServicesAliases();  // "ss"
const QStringList &payAliases();                // "py"
const QStringList &includeOthersAliases();      // "io"
const QStringList &inventoryAliases();          // "iv"
const QStringList &equipmentAliases();          // "eq"
const QStringList &dualEmployeeAliases();       // "dE"
const QStringList &manualServicesAliases();     // "mS"
const QStringList &magacinAliases();            // "mg"
const QStringList &consultationsAliases();      // "cn"
const QStringList &serviceOnDemandAliases();    // "sD"
const QStringList &healthCardAliases();         // "zc"
const QStringList &workAllocationAliases();     // "wa"
const QStringList &noGuestAliases();            // "nG"
// The shorter lists some screens use.
const QStringList &segmentedDurationEditAliases();  // "sg" when a segment's duration is edited
const QStringList &calendarChatAliases();           // "ch" in the desktop calendar
const QStringList &rulesScreenChatAliases();        // "ch" in the reservation rules screen
const QStringList &waitingListAliases();            // "wg"
}  // namespace business_features

}  // namespace base
