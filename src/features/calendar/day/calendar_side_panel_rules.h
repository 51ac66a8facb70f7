#pragma once

// What the desktop calendar's side panel decides without a screen: the client search form and
// the filtered list, the card date, the status and work allocation labels, the values one
// build of the details view derives from the reservation, and its buttons by status.

#include "features/calendar/day/calendar_slots_desktop_models.h"
#include "features/calendar/details/reservation_details_readers.h"
#include "shared/base/business_path.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace l10n {
class AppLocalizations;
}

namespace calendar {

namespace detail {

// Lower case, trimmed, with č, ć, ž, š and đ read as c, c, z, s and d; nothing else changes.
QString normalizeClientSearch(const QString &text);
// "05.03.2025." for 5 March 2025.
QString formatReservationCardDate(const QDateTime &dateTime);
// The blocks whose client line, in search form, holds the search text in search form; all of
// them for a blank search.
QList<ReservationBlock> filterByClientSearch(const QList<ReservationBlock> &blocks, const QString &searchText);

QString statusLabel(const l10n::AppLocalizations &l10n, const QString &status);
QString workAllocationLabel(const QVariantMap &raw);

// The selected store's switches and the session's features the view reads (all off without a
// selected store).
struct DetailsViewSwitches {
    bool segmentedServices = false;
    bool workAllocation = false;
    bool inventory = false;
    bool inventoryFeature = false;
    bool magacin = false;
};

struct DetailsViewDerived {
    QString status;  // trimmed, lower case
    QList<ReservationSegmentViewItem> plan;
    bool segmentSwitch = false;
    bool isSegmented = false;   // by its switches or a parsed plan
    bool segmentedDoc = false;  // by its switches or any non-empty stored plan
    bool workAllocationAllowed = false;
    bool chatShown = false;
    bool detailsAllowed = false;
    bool saleAllowed = false;
    std::optional<ReservationSaleSummary> summary;
    bool hasSale = false;
    QString reservationPath;

    bool active() const { return status == QLatin1String("pending") || status == QLatin1String("confirmed"); }
    // The segment block's own edit and move actions.
    bool segmentActionsGiven() const { return segmentSwitch && active(); }
    bool segmentSectionShown() const { return (segmentSwitch || isSegmented) && !plan.isEmpty(); }
};

DetailsViewDerived deriveDetailsView(const DesktopReservationDetails &details, const DetailsViewSwitches &switches,
                                     const base::BusinessPath &business);

struct DetailsActionButton {
    enum class Kind { status, sale, workAllocation, editServices, segmentPlan, move, addDetails };
    Kind kind = Kind::status;
    QString label;
    QString key;  // the status action's key; empty for the others
    bool enabled = true;
    // A larger gap before it than between two status buttons.
    bool groupStart = false;
};

// `now`: the moment the list is built (finishing and no-show wait for the start); `today`: the
// local day a finished reservation must carry to be reopened.
QList<DetailsActionButton> actionButtons(const l10n::AppLocalizations &l10n, const DesktopReservationDetails &details,
                                         const DetailsViewDerived &derived, const QDateTime &now, const QDate &today);

// The client page's id: only one plain path segment names a client of this business.
std::optional<QString> clientPageId(const DesktopReservationDetails &details);

// The block that stands for one segment in a move of that segment.
ReservationBlock segmentMoveBlock(const DesktopReservationDetails &details, const ReservationSegmentViewItem &segment);

}  // namespace detail

}  // namespace calendar
