// Built only into the ThreadSanitizer build (ZD_SANITIZE_THREAD), into the logic test executables
// and the zentavo-cloud program they start. Qt is not built with the sanitizer, so the hand-offs
// between threads that happen inside Qt's own library (a call queued to another thread, a
// blocking queued call, a pool's worker taking a task, an event delivered on a thread) are
// invisible to it, and every object handed over that way would be reported as a race. The
// entry points our code calls are taken over here: each tells the sanitizer of its hand-off and
// calls Qt's own function.
//
// Only the order Qt itself guarantees is told: a queued call runs after what its caller did
// before queueing it, and a blocking caller sees what the call did; what was posted to a thread
// comes before that thread's later events, whose thread has done its earlier events by then; a
// pool's task runs after what its starter did, and a wait for the pool sees what its tasks did.
// A race between two threads that only seem ordered by their timing is still reported.

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEvent>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <dlfcn.h>

#include <cstring>
#include <functional>

extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);

namespace testsupport::tsan {

namespace {

template <typename Function>
Function qtOwn(const char *mangled) {
    static_assert(sizeof(Function) == sizeof(void *));
    void *found = dlsym(RTLD_NEXT, mangled);
    if (!found) qFatal("ThreadSanitizer hand-offs: Qt's %s is missing", mangled);
    Function function;
    memcpy(&function, &found, sizeof function);
    return function;
}

// The sanitizer's synchronisation objects: one address per thread for what is posted to it,
// one for what it has done. Addresses inside the QThread object, never read or written.
void *postedTo(const QThread *thread) { return const_cast<QThread *>(thread); }
void *doneBy(const QThread *thread) { return reinterpret_cast<char *>(const_cast<QThread *>(thread)) + 1; }

QThread *threadOf(const QObject *object) { return object ? object->thread() : nullptr; }

// Before every event of every thread (Qt's notify callback): the thread has done its earlier
// events, and what was posted to it comes first.
bool beforeEvent(void **) {
    QThread *current = QThread::currentThread();
    __tsan_release(doneBy(current));
    __tsan_acquire(postedTo(current));
    return false;  // delivered as usual
}

const bool registered = QInternal::registerCallback(QInternal::EventNotifyCallback, beforeEvent);

// A call handed to another thread, wrapped: it runs after what was done before it was handed
// over (released at the wrapper), and what it did is released at the wrapper for a caller that
// waits for it, and at its thread for a wait for that thread.
class HandedOver : public QtPrivate::QSlotObjectBase {
public:
    explicit HandedOver(QtPrivate::QSlotObjectBase *inner) : QSlotObjectBase(&impl), m_inner(inner) {}

private:
    static void impl(int which, QSlotObjectBase *self, QObject *receiver, void **args, bool *ret) {
        auto *handed = static_cast<HandedOver *>(self);
        switch (which) {
        case Destroy:
            handed->m_inner->destroyIfLastRef();
            delete handed;
            break;
        case Call:
            __tsan_acquire(handed);
            handed->m_inner->call(receiver, args);
            __tsan_release(handed);
            __tsan_release(doneBy(QThread::currentThread()));
            break;
        case Compare: *ret = handed->m_inner->compare(args); break;
        default: break;
        }
    }

    QtPrivate::QSlotObjectBase *m_inner;
};

}  // namespace

}  // namespace testsupport::tsan

using namespace testsupport::tsan;

void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority) {
    using Real = void (*)(QObject *, QEvent *, int);
    static const Real real = qtOwn<Real>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    if (QThread *thread = threadOf(receiver)) __tsan_release(postedTo(thread));
    real(receiver, event, priority);
}

bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type,
                                   void *ret) {
    using Real = bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *);
    static const Real real = qtOwn<Real>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    auto *handed = new HandedOver(slot);
    // Held past Qt's own release, so that a blocking caller acquires before the call's captures go.
    handed->ref();
    __tsan_release(handed);
    const bool invoked = real(object, handed, type, ret);
    if (type == Qt::BlockingQueuedConnection) __tsan_acquire(handed);
    handed->destroyIfLastRef();
    return invoked;
}

void QTimer::singleShotImpl(int msec, Qt::TimerType timerType, const QObject *receiver,
                            QtPrivate::QSlotObjectBase *slotObj) {
    using Real = void (*)(int, Qt::TimerType, const QObject *, QtPrivate::QSlotObjectBase *);
    static const Real real =
        qtOwn<Real>("_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE");
    auto *handed = new HandedOver(slotObj);
    __tsan_release(handed);
    real(msec, timerType, receiver, handed);
}

bool QThread::wait(QDeadlineTimer deadline) {
    using Real = bool (*)(QThread *, QDeadlineTimer);
    static const Real real = qtOwn<Real>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(this, deadline);
    if (ended) __tsan_acquire(doneBy(this));
    return ended;
}

namespace {

// A pool's task: what its starter did happens before it; what it did happens before the pool's
// wait for its tasks ends. The task's own address (where the function keeps it, which Qt's moves
// leave in place) is the hand-off, so that nothing is read before it is acquired.
struct PoolTask {
    QThreadPool *pool;
    std::function<void()> work;

    void operator()() {
        __tsan_acquire(this);
        work();
        __tsan_release(pool);
    }
};

}  // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority) {
    using Real = void (*)(QThreadPool *, std::function<void()>, int);
    static const Real real = qtOwn<Real>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    std::function<void()> task = PoolTask{this, std::move(functionToRun)};
    __tsan_release(task.target<PoolTask>());
    real(this, std::move(task), priority);
}

bool QThreadPool::waitForDone(int msecs) {
    using Real = bool (*)(QThreadPool *, int);
    static const Real real = qtOwn<Real>("_ZN11QThreadPool11waitForDoneEi");
    const bool done = real(this, msecs);
    if (done) __tsan_acquire(this);
    return done;
}
