#pragma once

// The value objects through which the floor plans document is read and zones are written back.
// Readers fill defaults for absent keys (the defaults are part of the stored format's meaning)
// and fail with a type error where a value of the wrong kind stands in a place that needs one.

#include "platform/docs/model/value.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace settings::tables {

// One opening range of a zone's day, in minutes since midnight.
struct TimeRange {
    qint64 startMin = 0;
    qint64 endMin = 0;

    static TimeRange fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    bool operator==(const TimeRange &) const = default;
};

struct DaySchedule {
    bool enabled = false;
    QList<TimeRange> ranges;

    static DaySchedule fromMap(const QVariantMap &map);
    static DaySchedule closed() { return {}; }
    QVariantMap toMap() const;
    bool operator==(const DaySchedule &) const = default;
};

class WeeklySchedule {
public:
    // "mon" .. "sun".
    static const QStringList &dayKeys();
    static WeeklySchedule fromMap(const std::optional<QVariantMap> &map);
    static WeeklySchedule defaultAllOpen();

    const QList<QPair<QString, DaySchedule>> &days() const { return m_days; }
    DaySchedule day(const QString &key) const;
    QVariantMap toMap() const;
    WeeklySchedule copyWithDay(const QString &key, const DaySchedule &day) const;
    bool operator==(const WeeklySchedule &) const = default;

private:
    QList<QPair<QString, DaySchedule>> m_days;
};

struct FloorplanScheduleRule {
    QString id;
    bool enabled = true;
    QString floorplanId;
    QList<qint64> days;
    qint64 startMin = 0;
    qint64 endMin = 0;

    static FloorplanScheduleRule fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};

enum class FloorplanType { Indoor, Outdoor };
FloorplanType floorplanTypeFromString(const QString &stored);
QString floorplanTypeName(FloorplanType type);

struct ZoneDocRepo {
    QString id;
    QString name;
    bool active = true;
    std::optional<qint64> order;
    QVariantMap schedule;
    WeeklySchedule weeklySchedule = WeeklySchedule::defaultAllOpen();

    static ZoneDocRepo fromMap(const QString &id, const QVariantMap &map);
    QVariantMap toMap() const;
    ZoneDocRepo copyWith(std::optional<QVariantMap> schedule,
                         std::optional<WeeklySchedule> weekly = std::nullopt) const;
};

struct ZoneMiniDoc {
    QString id;
    QString name;
    bool active = true;
    std::optional<qint64> order;
    std::optional<QString> defaultFloorplanId;
    int rulesCount = 0;
    WeeklySchedule weeklySchedule = WeeklySchedule::defaultAllOpen();

    static ZoneMiniDoc fromMap(const QString &id, const QVariantMap &map);
};

struct FloorplanMiniDoc {
    QString id;
    QString name;
    FloorplanType type = FloorplanType::Indoor;
    bool active = true;
    int tableCount = 0;
    std::optional<docs::Timestamp> updatedAt;

    static FloorplanMiniDoc fromMap(const QString &id, const QVariantMap &map);
};

struct FloorplanDoc {
    QVariantMap raw;  // the stored entry as read
    QString name;
    QString type;
    QVariantMap grid;
    QVariantMap world;
    QVariantList elements;

    static FloorplanDoc fromMap(const QVariantMap &map);
};

}  // namespace settings::tables
