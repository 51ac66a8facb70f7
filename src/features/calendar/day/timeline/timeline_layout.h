#pragma once

// The geometry of the day timeline, its lanes and its cards, computed without a screen: the
// painted timeline lays cards out with these values and tests read them directly.

#include "features/calendar/common/reservation_block.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace calendar {

double calculateAdaptiveTimelineHourHeight(int rows, double availableHeight, double configuredHeight);
double calculateAdaptiveTimelineLaneWidth(int employeeCount, int maxVisible, double availableWidth);
QString timelineEmployeeLabel(const QString &name, double laneWidth);
QString timelineEmployeeInitials(const QString &name);

namespace detail {

// The minute of `dateTime` on the lanes of `day`: a time on a later date counts as 1440 (the
// end of the day) and one on an earlier date as 0, so a block past midnight still ends below
// its start.
int minuteOnDay(const QDateTime &dateTime, const QDate &day);

// One employee lane's reading of the pointer and of its blocks.
struct EmployeeLaneGeometry {
    int visibleStartHour = 7;
    int visibleEndHour = 22;
    double hourHeight = 72;
    int snapMinutes = 15;
    QDate day;

    int startMin() const { return visibleStartHour * 60; }
    int endMin() const { return visibleEndHour * 60; }
    double pxPerMinute() const { return hourHeight / 60.0; }
    int clampMinute(int minute) const;
    int snapFloor(int minute, int step) const;
    int minuteFromDy(double y) const;
    bool isMinuteInsideAnyReservation(int minute, const QList<ReservationBlock> &blocks) const;
    // The blocks that reach into the window.
    QList<ReservationBlock> visibleBlocks(const QList<ReservationBlock> &blocks) const;
};

// Values of a reservation card that depend on its block, the lane and the theme.
struct ReservationCardGeometry {
    double top = 0;
    double height = 0;
    bool visible = false;
    bool compact = false;
    std::optional<QColor> customFill;
    std::optional<QColor> textOnFill;
    QColor outlineColor;
    double outlineWidth = 1;
    QColor statusColor;
    double statusStripWidth = 24;
    bool unreadBadge = false;
    QString unreadText;       // standard body
    QString denseUnreadText;  // dense body
    bool denseBadgeShown = false;
    double cornerSide = 0;
};

ReservationCardGeometry reservationCardGeometry(const ReservationBlock &block, const QDate &day, double laneWidth,
                                                double hourHeight, int visibleStartMinute, int visibleEndMinute,
                                                const QColor &employeeColor, bool dense, bool selected, bool darkTheme);

// The texts of a card's label.
struct ReservationTexts {
    QString client;
    QString service;
    QString segment;  // empty when not shown
    QString time;
};
ReservationTexts reservationTexts(const ReservationBlock &block, bool english);

// How the label is set in a text area of a given size.
struct ReservationTextLayout {
    bool multiLine = false;
    bool segmentLine = false;
    double titleSize = 12;
    double secondarySize = 10;
    double tertiarySize = 8;
};
ReservationTextLayout reservationTextLayout(const ReservationTexts &texts, double width, double height, bool dense);

}  // namespace detail

}  // namespace calendar
