// What becomes of a failed task: the text a screen shows in either form (with the caller's
// fallback for what is no std::exception), what a task with a result came to, and the log line
// of a task nobody awaits.

#include "platform/docs/model/docs_error.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "support/test_main.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Suspends once before failing, so the caller gets control back first and the exception arrives
// later from the event loop. `reached` is written after that suspension, so it must outlive the
// task, and it shows that the task got that far.
QCoro::Task<> failAfterATurn(int *reached) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(1));
    // Awaiting a started single-shot timer resumes when it fires. The timer is a local of the
    // coroutine and so survives the suspension.
    co_await timer;
    *reached = 1;
    throw base::AppError::stateError(QStringLiteral("nema veze"));
}

// The same course without the throw, for the test that a success logs nothing.
QCoro::Task<> succeedAfterATurn(int *reached) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(1));
    co_await timer;
    *reached = 1;
}

// What a probed task throws after its first suspension; None succeeds with 42.
enum class Thrown { None, AppError, DocsError, OtherException, NotAnException };

// Gives each kind of failure the same course: suspend once, then throw. The failure thus reaches
// failureOf and outcomeOf through a task that was still running when they were handed it.
QCoro::Task<int> answerAfterATurn(Thrown thrown) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(1));
    co_await timer;
    switch (thrown) {
    case Thrown::None: break;
    case Thrown::AppError: throw base::AppError::stateError(QStringLiteral("zauzeto"));
    case Thrown::DocsError:
        throw docs::DocsError(QStringLiteral("permission-denied"), QStringLiteral("Nemate pristup."));
    case Thrown::OtherException: throw std::runtime_error("kvar");
    // An int has no what() and is not caught as std::exception, so a text for it can only come
    // from the caller's fallback.
    case Thrown::NotAnException: throw 7;
    }
    co_return 42;
}

// Turns the task into one without a result: 42 is dropped, and an exception thrown in the inner
// task comes out of the co_await and goes on to this task's caller.
QCoro::Task<> doneAfterATurn(Thrown thrown) {
    auto answer = answerAfterATurn(thrown);
    co_await std::move(answer);
}

// What the caller of failureOf or outcomeOf saw.
struct Seen {
    // Set on success and on failure alike, so a test can wait for it without knowing the outcome.
    bool done = false;
    bool passedThrough = false;  // the failure reached the caller as it was thrown
    // Empty after a success and also when the exception passed through; `passedThrough` tells the
    // two apart.
    std::optional<QString> failure;
    std::optional<int> value;
};

// failureOf takes a task with a result too (`make` gives either kind) and drops the result.
template <typename T>
QCoro::Task<> probeFailure(QCoro::Task<T> (*make)(Thrown), Thrown thrown, platform::FailureText form,
                           std::optional<QString> fallback, std::shared_ptr<Seen> seen) {
    try {
        auto task = make(thrown);
        // With no fallback the argument is left out altogether, because an int then has to pass
        // through as thrown, while with a fallback it becomes that text.
        if (fallback) {
            const QString given = *fallback;
            seen->failure = co_await platform::failureOf(std::move(task), form, given);
        } else {
            seen->failure = co_await platform::failureOf(std::move(task), form);
        }
    } catch (...) {
        // Catches everything, as what passes through here is an int and not a std::exception.
        seen->passedThrough = true;
    }
    seen->done = true;
}

// The counterpart of probeFailure for outcomeOf, which reports the result along with the failure
// text; only the task with a result is probed.
QCoro::Task<> probeOutcome(Thrown thrown, platform::FailureText form, std::optional<QString> fallback,
                           std::shared_ptr<Seen> seen) {
    try {
        auto task = answerAfterATurn(thrown);
        platform::Outcome<int> outcome;
        if (fallback) {
            const QString given = *fallback;
            outcome = co_await platform::outcomeOf(std::move(task), form, given);
        } else {
            outcome = co_await platform::outcomeOf(std::move(task), form);
        }
        seen->failure = outcome.failure;
        seen->value = outcome.value;
    } catch (...) {
        seen->passedThrough = true;
    }
    seen->done = true;
}

}  // namespace

class TestTaskFailures : public QObject {
    Q_OBJECT
private slots:
    // The numbers select the branches in errorText(): 0, 1 and 2 throw the matching exception
    // there, and 3 falls through to the int.
    void errorText_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("app error, shown form") << 0 << "Bad state: zauzeto";
        QTest::newRow("documents error, its message") << 1 << "Nemate pristup.";
        QTest::newRow("other exception, what()") << 2 << "kvar";
        QTest::newRow("not an exception, the fallback") << 3 << "Nepoznata greška.";
    }
    void errorText() {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // Throwing and catching yields the same kind of pointer that a catch block in real use
        // would pass on.
        std::exception_ptr error;
        try {
            if (kind == 0) throw base::AppError::stateError(QStringLiteral("zauzeto"));
            if (kind == 1)
                throw docs::DocsError(QStringLiteral("permission-denied"), QStringLiteral("Nemate pristup."));
            if (kind == 2) throw std::runtime_error("kvar");
            throw 7;
        } catch (...) {
            error = std::current_exception();
        }
        // All rows pass the fallback, but only the int may produce it; the other three have a text
        // of their own that must win.
        QCOMPARE(platform::errorText(error, QStringLiteral("Nepoznata greška.")), expected);
    }

    // Every row runs through failureOf (a task without a result, and one with 42 that it drops)
    // and outcomeOf (the one with 42).
    void awaitedFailure_data() {
        // The enum travels as an int, which a test column takes without further declaration, and
        // is cast back in awaitedFailure().
        QTest::addColumn<int>("thrown");
        QTest::addColumn<bool>("bare");
        QTest::addColumn<QString>("fallback");  // empty: none given
        QTest::addColumn<bool>("passesThrough");
        QTest::addColumn<QString>("expected");  // empty: it succeeded
        // Takes the texts as UTF-8 because the fallback contains "š". An empty `expected` stands
        // for no text, so a row can't ask for an empty failure text.
        const auto row = [](const char *name, Thrown thrown, bool bare, const char *fallback, bool through,
                            const char *expected) {
            QTest::newRow(name) << int(thrown) << bare << QString::fromUtf8(fallback) << through
                                << QString::fromUtf8(expected);
        };
        row("success", Thrown::None, false, "", false, "");
        row("success with a fallback", Thrown::None, true, "Nepoznata greška.", false, "");
        row("app error, shown form", Thrown::AppError, false, "", false, "Bad state: zauzeto");
        row("app error, bare message", Thrown::AppError, true, "", false, "zauzeto");
        row("documents error, its message", Thrown::DocsError, false, "", false, "Nemate pristup.");
        row("documents error, bare: its message", Thrown::DocsError, true, "", false, "Nemate pristup.");
        row("other exception, what()", Thrown::OtherException, false, "", false, "kvar");
        row("other exception, bare: what()", Thrown::OtherException, true, "", false, "kvar");
        row("other exception, the fallback unused", Thrown::OtherException, false, "Nepoznata greška.", false, "kvar");
        // The one row in which the exception itself reaches the caller: no fallback was given and
        // an int has no text. Here the empty `expected` does not mean success.
        row("not an exception, passes through", Thrown::NotAnException, false, "", true, "");
        row("not an exception, the fallback", Thrown::NotAnException, false, "Nepoznata greška.", false,
            "Nepoznata greška.");
        row("not an exception, bare: the fallback", Thrown::NotAnException, true, "Unknown error", false,
            "Unknown error");
    }
    void awaitedFailure() {
        QFETCH(int, thrown);
        QFETCH(bool, bare);
        QFETCH(QString, fallback);
        QFETCH(bool, passesThrough);
        QFETCH(QString, expected);
        const auto form = bare ? platform::FailureText::Message : platform::FailureText::Shown;
        const std::optional<QString> given = fallback.isEmpty() ? std::nullopt : std::optional<QString>(fallback);
        // A success and an exception that passes through both leave no text, so the checks below
        // compare `passedThrough` as well.
        const std::optional<QString> failure =
            passesThrough || expected.isEmpty() ? std::nullopt : std::optional<QString>(expected);

        // Shared with the probe because a failing check returns from this function early, while
        // the probe may still be suspended and write to it later.
        auto plain = std::make_shared<Seen>();
        // The returned task is not kept; the probe runs on by itself and reports through the
        // shared object.
        probeFailure(&doneAfterATurn, Thrown(thrown), form, given, plain);
        QVERIFY(!plain->done);  // the probed task suspends first
        QTRY_VERIFY(plain->done);
        QCOMPARE(plain->passedThrough, passesThrough);
        QCOMPARE(plain->failure, failure);
        auto dropped = std::make_shared<Seen>();
        // Passes the task with a result through the same template; its 42 must leave no trace in
        // the failure text.
        probeFailure(&answerAfterATurn, Thrown(thrown), form, given, dropped);
        QTRY_VERIFY(dropped->done);
        QCOMPARE(dropped->passedThrough, passesThrough);
        QCOMPARE(dropped->failure, failure);

        auto valued = std::make_shared<Seen>();
        probeOutcome(Thrown(thrown), form, given, valued);
        QTRY_VERIFY(valued->done);
        QCOMPARE(valued->passedThrough, passesThrough);
        QCOMPARE(valued->failure, failure);
        const bool succeeded = !passesThrough && !failure;
        // A value is there only after a success: with None it is 42, and with an AppError
        // `failure` holds the text and `value` stays empty.
        QCOMPARE(valued->value, succeeded ? std::optional<int>(42) : std::nullopt);
    }

    void errorTextBare() {
        std::exception_ptr error;
        try {
            throw base::AppError::exception(QStringLiteral("nema veze"));
        } catch (...) {
            error = std::current_exception();
        }
        // The same error in both forms: Message gives the bare text, and the form used when none
        // is named puts "Exception: " before it. The empty fallback plays no part, since the error
        // has a text.
        QCOMPARE(platform::errorText(error, QString(), platform::FailureText::Message), QStringLiteral("nema veze"));
        QCOMPARE(platform::errorText(error, QString()), QStringLiteral("Exception: nema veze"));
    }

    // A detached task runs on past the call that started it; its failure reaches the log.
    void detachedFailureIsLogged() {
        int reached = 0;
        // Has to be announced before the task starts. Qt Test fails the function if the message
        // never comes, so this line is the actual check of the log: the label "Probe", then the
        // failure in its shown form.
        QTest::ignoreMessage(QtWarningMsg, "Probe failed: Bad state: nema veze");
        platform::startDetached(failAfterATurn(&reached), QStringLiteral("Probe"));
        // Still 0, as no event loop has run since the start: the call returned while the task was
        // suspended.
        QCOMPARE(reached, 0);
        // Waiting here also keeps the local `reached` alive until the task has written to it.
        QTRY_COMPARE(reached, 1);
    }
    void detachedSuccessIsQuiet() {
        int reached = 0;
        // The pattern matches any text, so a single warning fails the test. It must be set before
        // the task starts in order to cover its whole run.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        platform::startDetached(succeedAfterATurn(&reached), QStringLiteral("Probe"));
        QTRY_COMPARE(reached, 1);
    }
};

ZD_REGISTER_TEST(TestTaskFailures)
#include "tst_task_failures.moc"
