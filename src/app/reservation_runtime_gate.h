#pragma once

#include "app/owner_runtime_decision.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace platform {
class AppLifecycle;
}

namespace app {

// Covers the whole application with a blocking card while the server has the owner application
// under maintenance or requires a newer version. Asks at creation, on every return to the
// foreground and on "Pokušaj ponovo"; a failed check changes nothing. The child is kept (hidden)
// while the card shows, so nothing the user had open is lost.
class ReservationRuntimeGate : public QWidget {
    Q_OBJECT
public:
    struct Options {
        platform::AppLifecycle *lifecycle = nullptr;  // the application's own when null
        std::chrono::milliseconds timeLimit{8000};
    };

    explicit ReservationRuntimeGate(QWidget *child, QWidget *parent = nullptr);
    ReservationRuntimeGate(QWidget *child, const Options &options, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    const std::optional<OwnerRuntimeDecision> &decision() const { return m_decision; }
    bool isChecking() const { return m_checking; }
    bool isBlocking() const;

    // One check now, unless one runs already (the retry button and a resume do the same).
    void check() { refresh(); }

signals:
    // After every check, whatever its outcome (tests and the host's status line wait for it).
    void checkFinished();

private:
    QCoro::Task<void> refresh();
    // Shows the child or the card for the decision held.
    void showDecision();

    QWidget *m_child;
    QWidget *m_card;
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_retry;
    QStackedLayout *m_stack;
    std::chrono::milliseconds m_timeLimit;

    std::optional<OwnerRuntimeDecision> m_decision;
    bool m_checking = false;
};

}  // namespace app
