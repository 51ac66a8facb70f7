#pragma once

// The sheet that makes or edits one override rule of a zone: the floor plan it selects, its
// weekdays, its times and whether it is on. It writes nothing: it returns the rule, or none
// when it is closed otherwise. Its texts are Bosnian in every language.

#include "features/settings/tables/floorplan_models.h"
#include "features/settings/tables/floorplans_controller.h"

#include <QtCore/QSet>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QComboBox;
class QLabel;

namespace platform {
class Switch;
}

namespace settings::tables {

namespace schedule_rule_sheet {

// A weekday chip; "ruleDay:<n>".
class DayChip : public QPushButton {
    Q_OBJECT
public:
    DayChip(const QString &label, int day, QWidget *parent = nullptr);
};

// A labelled time with a clock icon; tapping it picks the time.
class TimeField : public QPushButton {
    Q_OBJECT
public:
    TimeField(const QString &label, const QString &name, QWidget *parent = nullptr);
    void setMinutes(qint64 minutes);

private:
    QString m_label;
};

// "Svaki dan", or the days' abbreviations joined with ", ".
QString daysLabel(const QList<qint64> &days);

}  // namespace schedule_rule_sheet

class ScheduleRuleSheet : public QWidget {
    Q_OBJECT
public:
    ScheduleRuleSheet(QList<FloorplanMini> floorplans, std::optional<FloorplanScheduleRule> rule,
                      QWidget *parent = nullptr);

    static QCoro::Task<std::optional<FloorplanScheduleRule>> open(QWidget *context, QList<FloorplanMini> floorplans,
                                                                  std::optional<FloorplanScheduleRule> rule);

    const QString &floorplanId() const { return m_floorplanId; }
    QList<qint64> days() const;
    qint64 startMin() const { return m_startMin; }
    qint64 endMin() const { return m_endMin; }
    void toggleDay(int day);
    FloorplanScheduleRule finished() const;

private:
    QCoro::Task<> pickTime(bool start);
    void refresh();

    QList<FloorplanMini> m_floorplans;
    std::optional<FloorplanScheduleRule> m_rule;
    QString m_floorplanId;
    bool m_enabled = true;
    QSet<qint64> m_days;
    qint64 m_startMin = 1260;
    qint64 m_endMin = 1439;
    platform::Switch *m_switch;
    QComboBox *m_combo;
    QLabel *m_daysLine;
    QLabel *m_overnight;
    schedule_rule_sheet::TimeField *m_from;
    schedule_rule_sheet::TimeField *m_to;
    QPushButton *m_saveButton;
};

}  // namespace settings::tables
