#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

namespace platform {

// The one result of something the user finishes later (a page pushed for a result, a sheet, a
// dialog). It belongs to nobody: finish() hands the value to whoever awaits it and then lets the
// object go, so a result is delivered even when what produced it has been destroyed meanwhile.
class Completion : public QObject {
    Q_OBJECT
public:
    static Completion *create() { return new Completion; }

    bool isFinished() const { return m_finished; }
    QVariant value() const { return m_value; }
    // Delivers `value` (only the first call counts).
    void finish(const QVariant &value = {});

signals:
    void finished(const QVariant &value);

private:
    Completion() = default;
    bool m_finished = false;
    QVariant m_value;
};

// Waits for the completion's value (an empty QVariant when it is already gone).
QCoro::Task<QVariant> awaitCompletion(QPointer<Completion> completion);

}  // namespace platform
