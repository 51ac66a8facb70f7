#pragma once

// The state of the page on which the owner moves a reservation: the snapshot loaded from the
// server, who takes each employee's part, the day and its free starts, the chosen move, and the
// load and save that change them. The newest load wins; nothing is written here but the move
// the server performs. Texts are Bosnian in every language.

#include "platform/ui/change_notifier.h"
#include "shared/booking/reservation_move_planner.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <exception>
#include <optional>

namespace docs {
class Firestore;
}

namespace calendar {

class ReservationMoveController : public platform::ChangeNotifier {
    Q_OBJECT
public:
    // `businessPath`: "business_<citySlug>/<businessId>".
    ReservationMoveController(docs::Firestore &firestore, QString businessPath, QString reservationDocId,
                              QObject *parent = nullptr);

    const QString &businessPath() const { return m_businessPath; }
    const QString &reservationDocId() const { return m_reservationDocId; }

    const std::optional<booking::ReservationMovePlanner> &planner() const { return m_planner; }
    // Each current employee id -> the chosen one, in the order they were set.
    const QList<QPair<QString, QString>> &assignments() const { return m_assignments; }
    std::optional<QString> assignmentFor(const QString &currentId) const;
    const QDate &day() const { return m_day; }
    const QList<booking::ReservationMovePlan> &options() const { return m_options; }
    int selectedIndex() const { return m_selected; }  // -1: none
    const booking::ReservationMovePlan *selected() const;
    bool employeesConfirmed() const { return m_employeesConfirmed; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    const std::optional<QString> &error() const { return m_error; }

    // Every current employee has someone chosen.
    bool canContinue() const;
    bool canSave() const { return m_selected >= 0 && m_planner && !m_saving; }

    // Loads the snapshot for the day (see the page's states); a newer load makes an older one
    // change nothing.
    QCoro::Task<> load();
    void setAssignment(const QString &currentId, const QString &employeeId);
    void confirmEmployees();
    void backToEmployees();
    QCoro::Task<> pickDay(QDate day);
    void select(int index);
    // True when the server moved the reservation. A failure reloads, then shows its text.
    QCoro::Task<bool> save();

    // The texts of the header and the summary.
    QString title() const;
    QString currentTermLine() const;
    QString durationLine() const;
    QString newTermLine() const;
    QString chosenEmployeesLine() const;
    // The name of an employee of the snapshot's list ("displayName", else first and last name),
    // else the id.
    QString oldName(const QString &id) const;
    // "dd.MM.yyyy."
    static QString displayDate(const QDate &date);
    // The lines of a move's equipment plan, by "orderIndex": "HH:mm–HH:mm  <service>", then
    // "  •  <equipment>" and " #<unit + 1>" where the entry names them.
    static QStringList equipmentPlanLines(const QDateTime &start, const QVariantList &equipmentPlan);
    // A state error's own message; anything else a plea to check the connection.
    static QString message(const std::exception &e);

private:
    void rebuildOptions();
    void setDefaults();
    booking::MoveAssignments assignmentMap() const;

    docs::Firestore *m_firestore;
    QString m_businessPath;
    QString m_reservationDocId;
    std::optional<booking::ReservationMovePlanner> m_planner;
    QList<QPair<QString, QString>> m_assignments;
    QDate m_day;
    QList<booking::ReservationMovePlan> m_options;
    int m_selected = -1;
    bool m_employeesConfirmed = false;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;
    int m_loadGeneration = 0;
};

// The document store the move flow reads from: the desk's own, set by the start-up once its
// services exist (a store that is gone counts as none; without one the flow cannot open).
void setReservationMoveFlowFirestore(docs::Firestore *firestore);
docs::Firestore *reservationMoveFlowFirestore();

}  // namespace calendar
