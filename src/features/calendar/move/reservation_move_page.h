#pragma once

// The full page on which the owner moves one reservation: step 1 the employees, step 2 the day
// and a free start, then the server performs the move. It is popped with true once the server
// accepted the move, and with nothing when the owner leaves it otherwise.

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace docs {
class Firestore;
}

namespace calendar {

class ReservationMoveController;

class ReservationMovePage : public QWidget {
    Q_OBJECT
public:
    ReservationMovePage(docs::Firestore &firestore, QString businessPath, QString reservationDocId,
                        QWidget *parent = nullptr);

    ReservationMoveController &controller() const { return *m_controller; }

signals:
    void rebuilt();

private:
    void requestRebuild();
    void rebuild();
    QWidget *buildSteps();
    QWidget *buildSaveRow();
    QCoro::Task<> save();

    ReservationMoveController *m_controller;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_body;
    QFrame *m_footer = nullptr;
    QVBoxLayout *m_footerColumn = nullptr;
    QPointer<QWidget> m_footerBody;
    QPointer<QWidget> m_calendar;
    bool m_calendarFocusWanted = false;
    bool m_rebuildPending = false;
};

namespace detail {

// The selected move's equipment plan: one line per entry, by "orderIndex".
class MoveEquipmentPlanPreview : public QFrame {
    Q_OBJECT
public:
    MoveEquipmentPlanPreview(const QDateTime &start, const QVariantList &equipmentPlan, QWidget *parent = nullptr);
};

}  // namespace detail

}  // namespace calendar
