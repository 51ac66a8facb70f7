#pragma once

// The dialog in which the owner changes one segment's length and sees the plan that results;
// it only returns the change, the caller saves it.

#include "features/calendar/details/segment_plan_editor.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace calendar {

// `items` must not be empty; a period below 1 edits in steps of 5 minutes.
QCoro::Task<std::optional<SegmentDurationEditRequest>> showSegmentedPlanEditor(QWidget *context,
                                                                               QList<SegmentPlanEditorItem> items,
                                                                               int periodMin);

namespace detail {

class SegmentedPlanEditorDialog : public QWidget {
    Q_OBJECT
public:
    SegmentedPlanEditorDialog(QList<SegmentPlanEditorItem> items, int step, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    int durationMin() const { return m_durationMin; }
    void select(int index);
    void changeDuration(int direction);
    QPushButton *saveButton() const { return m_save; }

private:
    void refresh();
    int currentLength() const;

    QList<SegmentPlanEditorItem> m_items;
    SegmentLengthRange m_range;
    int m_selectedIndex = 0;
    int m_durationMin = 0;
    QVBoxLayout *m_rows = nullptr;
    QVBoxLayout *m_preview = nullptr;
    QLabel *m_newLength = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QPushButton *m_save = nullptr;
};

}  // namespace detail

}  // namespace calendar
