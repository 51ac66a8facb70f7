#include "platform/ui/completion.h"

#include <qcoro/qcorosignal.h>

#include <chrono>

namespace platform {

void Completion::finish(const QVariant &value) {
    if (m_finished) return;
    m_finished = true;
    m_value = value;
    emit finished(value);
    // Awaiters hear of it through queued calls to this object, posted just now. A deferred
    // delete may be flushed ahead of them (Qt Test's waits do so), which would drop them: the
    // object goes in a queued call of its own, behind theirs.
    QMetaObject::invokeMethod(
        this, [this] { delete this; }, Qt::QueuedConnection);
}

QCoro::Task<QVariant> awaitCompletion(QPointer<Completion> completion) {
    if (!completion) co_return QVariant();
    if (completion->isFinished()) co_return completion->value();
    const auto result = co_await qCoro(completion.data(), &Completion::finished, std::chrono::milliseconds(-1));
    co_return result ? *result : QVariant();
}

}  // namespace platform
