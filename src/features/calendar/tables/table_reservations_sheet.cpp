/*
 * Builds the sheet that lists one table's reservations, and opens it as a modal overlay. The
 * coroutine at the end creates the view from values the caller already holds and waits on the
 * overlay. The view lays out its header, then either a line saying there is nothing or one card
 * per reservation. Nothing here reads the database or listens for changes, so an open sheet keeps
 * the list it was given.
 */
#include "features/calendar/tables/table_reservations_sheet.h"

#include "features/calendar/tables/tables_dashboard_texts.h"
#include "platform/desktop/clipboard.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace calendar {

namespace tables_dashboard {

namespace {

// The status in the sheet's small type; the guests in the label's own.
QLabel *pill(const QString &text, const QString &name, bool small = false) {
    QLabel *label = platform::plainLabel(text, name);
    label->setWordWrap(false);
    platform::setRole(label,
                      small ? QStringLiteral("tableReservationPillSmall") : QStringLiteral("tableReservationPill"));
    return label;
}

}  // namespace

// Keeps its own copy of the reservation, so the card does not depend on the list it was built
// from. The rows are the time range and status, the customer's name, then the phone, guests and
// copy button.
ReservationCard::ReservationCard(const ReservationVm &reservation, QWidget *parent)
    : QFrame(parent), m_reservation(reservation) {
    setObjectName(QStringLiteral("tableReservationCard"));
    platform::setRole(this, QStringLiteral("tableReservationCard"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(0);

    auto *top = new QHBoxLayout;
    // The end shows as a time only, so a reservation that runs past midnight reads like
    // 22:00–01:00 with no sign of the next day.
    auto *time = new QLabel(fmtTime(reservation.startAt) + QStringLiteral("–") + fmtTime(reservation.endAt));
    time->setObjectName(QStringLiteral("tableReservationTime"));
    platform::setRole(time, QStringLiteral("sectionHeading"));
    top->addWidget(time);
    top->addStretch();
    top->addWidget(pill(reservation.status, QStringLiteral("tableReservationStatus"), true));
    v->addLayout(top);
    v->addSpacing(8);

    // An empty name becomes a dash, which keeps the row in place and the cards alike.
    QLabel *name =
        platform::plainLabel(reservation.customerName.isEmpty() ? QStringLiteral("—") : reservation.customerName,
                             QStringLiteral("tableReservationName"));
    name->setWordWrap(false);
    platform::setRole(name, QStringLiteral("cardHeading"));
    name->setMinimumWidth(0);
    // Ignored drops the label's width hint, so with wrapping off a long name is cut at the card's
    // edge instead of widening the whole sheet.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    v->addWidget(name);
    v->addSpacing(6);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    QLabel *phone =
        platform::plainLabel(reservation.customerPhone.isEmpty() ? QStringLiteral("—") : reservation.customerPhone,
                             QStringLiteral("tableReservationPhone"));
    phone->setWordWrap(false);
    phone->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    platform::setRole(phone, QStringLiteral("subtitle"));
    // The stretch gives the phone the width left over, which pushes the guests and the copy button
    // to the right edge.
    bottom->addWidget(phone, 1);
    bottom->addSpacing(10);
    bottom->addWidget(
        pill(QString::number(reservation.guests) + QStringLiteral(" gost."), QStringLiteral("tableReservationGuests")));
    // Tests the reservation's own phone and not the label's text, so the dash that stands for a
    // missing number can never be copied.
    if (!reservation.customerPhone.isEmpty()) {
        auto *copy = new QToolButton;
        copy->setObjectName(QStringLiteral("tableReservationCopy"));
        copy->setToolTip(QStringLiteral("Copy"));
        copy->setIcon(platform::materialIcon(QStringLiteral("content_copy")));
        copy->setIconSize(QSize(18, 18));
        copy->setAutoRaise(true);
        // Only the phone goes on the clipboard.
        const QString number = reservation.customerPhone;
        // The number is captured by value because the lambda runs long after the constructor's
        // `reservation` reference may have ended. With `this` as the context object, Qt drops the
        // connection when the card is destroyed.
        connect(copy, &QToolButton::clicked, this, [this, number] {
            platform::Clipboard::setText(number);
            platform::Snackbar::show(this, QStringLiteral("Broj kopiran"), 4000);
        });
        bottom->addWidget(copy);
    }
    v->addLayout(bottom);
}

// Takes the list by value because it sorts it in place; the caller's order stays as it was. The
// title comes from the label, which may be absent, while the subtitle takes the table's id.
TableReservationsSheetView::TableReservationsSheetView(const QDate &day, const QString &tableId,
                                                       const std::optional<QString> &tableLabel,
                                                       const QString &zoneName, QList<ReservationVm> reservations,
                                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tableReservationsSheet"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 8, 16, 16);
    v->setSpacing(0);
    v->addWidget(platform::makeSheetHandle(), 0, Qt::AlignHCenter);
    v->addSpacing(12);

    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *title = platform::plainLabel(sheetTitle(tableLabel), QStringLiteral("tableSheetTitle"));
    platform::setRole(title, QStringLiteral("largeHeading"));
    texts->addWidget(title);
    QLabel *subtitle =
        platform::plainLabel(sheetSubtitle(zoneName, day, tableId), QStringLiteral("tableSheetSubtitle"));
    platform::setRole(subtitle, QStringLiteral("hintStrong"));
    texts->addWidget(subtitle);
    // The stretch lets the texts take the free width and keeps the close button at the right; its
    // top alignment holds it level with the title.
    header->addLayout(texts, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("tableSheetClose"));
    close->setToolTip(QStringLiteral("Zatvori"));
    close->setIcon(platform::materialIcon(QStringLiteral("close")));
    close->setAutoRaise(true);
    // Closes through the overlay that holds this view, not the widget itself, so the same view
    // works in whatever overlay it is put in.
    connect(close, &QToolButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    header->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(header);
    v->addSpacing(10);

    if (reservations.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Nema rezervacija za ovaj sto."));
        empty->setObjectName(QStringLiteral("tableSheetEmpty"));
        platform::setRole(empty, QStringLiteral("sectionTitle"));
        v->addSpacing(22);
        v->addWidget(empty);
        v->addSpacing(22);
    } else {
        // Sorted here as well, so the view does not rely on the caller's order. The sort is
        // stable: two reservations that start at 19:00 stay in the order they came.
        std::stable_sort(reservations.begin(), reservations.end(),
                         [](const ReservationVm &a, const ReservationVm &b) { return a.startAt < b.startAt; });
        for (int i = 0; i < reservations.size(); ++i) {
            // The gap goes before each card but the first, so three cards get two gaps and none
            // trails after the last.
            if (i > 0) v->addSpacing(10);
            v->addWidget(new ReservationCard(reservations[i]));
        }
    }
    setMinimumWidth(460);
}

}  // namespace tables_dashboard

// The arguments are taken by value because a coroutine can outlive the full expression that called
// it; references to temporaries would dangle after the first suspension.
QCoro::Task<> TableReservationsSheet::show(QWidget *context, QDate day, QList<ReservationVm> reservations,
                                           QString tableId, std::optional<QString> tableLabel, QString zoneName) {
    // Created without a parent and handed to showSheet, which places it over `context`. The list
    // is moved since this coroutine has no further use for it.
    auto *view =
        new tables_dashboard::TableReservationsSheetView(day, tableId, tableLabel, zoneName, std::move(reservations));
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.objectName = QStringLiteral("tableReservationsOverlay");
    co_await platform::showSheet(context, view, options);
}

}  // namespace calendar
