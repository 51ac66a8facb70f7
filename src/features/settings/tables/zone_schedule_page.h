#pragma once

// One zone's default floor plan, override rules and weekly opening hours, edited in memory and
// written back when the owner saves; going back drops the edits. The floor plan choices follow
// the shared controller's live list.

#include "features/settings/tables/zone_schedule_rules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;
class QScrollArea;

namespace core {
class AppContext;
}

namespace settings::tables {

namespace zone_schedule_page {

// One opening range: its times, an edit and a delete button.
class RangeRow : public QWidget {
    Q_OBJECT
public:
    RangeRow(const QString &key, int index, const TimeRange &range, bool english, std::function<void()> onEdit,
             std::function<void()> onDelete, QWidget *parent = nullptr);
};

}  // namespace zone_schedule_page

class ZoneSchedulePage : public QWidget {
    Q_OBJECT
public:
    ZoneSchedulePage(core::AppContext &context, QString zoneId, QString zoneName, FloorplansController &controller,
                     QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<ZoneScheduleEdit> &edit() const { return m_edit; }

    QCoro::Task<> addRule();
    QCoro::Task<> editRule(int index);
    QCoro::Task<> deleteRule(int index);
    QCoro::Task<> addRange(QString key);
    QCoro::Task<> editRange(QString key, int index);
    QCoro::Task<> save();

private:
    QCoro::Task<> load();
    void refresh();
    QWidget *buildBody();
    QWidget *defaultSection();
    QWidget *rulesSection();
    QWidget *weekSection();
    QString t(const char *bs, const char *en) const;
    QString saveNotice(const ZoneMerge &merged) const;
    QCoro::Task<std::optional<TimeRange>> pickRange(TimeRange initial);

    core::AppContext &m_context;
    QString m_zoneId;
    QString m_zoneName;
    QPointer<FloorplansController> m_controller;
    Language m_language;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<ZoneDocRepo> m_zones;
    std::optional<ZoneScheduleEdit> m_edit;
    QPushButton *m_save;
    QScrollArea *m_scroll;
    QWidget *m_body = nullptr;
};

}  // namespace settings::tables
