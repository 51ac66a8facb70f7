#pragma once

// One employee of the employees filter sheet: the employee's colour bar, the name and a round
// mark, a tick on the primary colour when chosen and a plus in a ring when not. A change of the
// choice turns the mark over 180 ms.

#include "features/calendar/common/employee_mini.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

class QVariantAnimation;

namespace calendar::detail {

class EmployeeTile : public QAbstractButton {
    Q_OBJECT
public:
    EmployeeTile(const EmployeeMini &employee, const QString &localeTag, bool selected, QWidget *parent = nullptr);
    const QString &employeeId() const { return m_id; }
    const QString &nameText() const { return m_name; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // 0 shows the plus, 1 the tick; in between while the mark turns.
    double markProgress() const { return m_mark; }
    bool isMarkAnimating() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
    QString m_name;
    QColor m_color;
    bool m_selected;
    double m_mark;
    QPointer<QVariantAnimation> m_animation;
};

}  // namespace calendar::detail
