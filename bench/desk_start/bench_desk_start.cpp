// The warm start of the desk: from the start of the process until the day timeline has painted,
// with the demo data and a stored sign-in from an earlier run. Each start is a process of its
// own (this program again, running the desk's own entry), in a temporary home, so the user's
// settings and data are never touched. The first start makes the demo data and signs in; the
// starts after it are measured.
#include "../bench_table.h"
#include "app/zentavo_desk_bootstrap.h"
#include "core/app_context.h"
#include "host/host_app.h"
#include "platform/auth/auth_client.h"
#include "platform/ui/router.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <ctime>

namespace {

// Which part this process plays; only this program reads it.
constexpr const char *kRoleVariable = "ZD_BENCH_DESK_START_ROLE";
constexpr const char *kPrintedMark = "first-paint-monotonic-ns ";
constexpr int kChildTimeoutMs = 60000;

qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

QString role() { return QString::fromLocal8Bit(qgetenv(kRoleVariable)); }

void quitDesk() {
    // As a stop request does: the windows close first, then the loop ends.
    for (QWidget *w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::quit();
}

app::ZentavoDeskBootstrap *findRoot() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *root = w->findChild<app::ZentavoDeskBootstrap *>()) return root;
    }
    return nullptr;
}

// The demo owner's address and password from the file the first start wrote.
std::pair<QString, QString> demoCredentials() {
    const QString path =
        QDir::home().filePath(QStringLiteral("data/Zentavo/Zentavo Desk/backend/demo-credentials.txt"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    const auto email = QRegularExpression(QStringLiteral("E-mail: (\\S+)")).match(text);
    const auto password = QRegularExpression(QStringLiteral("Password: (\\S+)")).match(text);
    return {email.captured(1), password.captured(1)};
}

QCoro::Task<> signIn(QPointer<app::ZentavoDeskBootstrap> root, QString email, QString password) {
    if (!root) co_return;
    try {
        QCoro::Task<platform::UserCredential> request =
            root->context().auth().signInWithEmailAndPassword(email, password);
        co_await std::move(request);
        std::fprintf(stderr, "signed in as %s\n", qPrintable(email));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the demo owner could not sign in: %s\n", e.what());
        quitDesk();
    }
}

// Watches the desk from inside: the first paint of the day timeline ends a measured start; the
// preparing start signs the demo owner in first and ends once the timeline has painted.
class Probe : public QObject {
public:
    explicit Probe(bool preparing) : m_preparing(preparing) {
        // Where the desk stands when the timeline never comes: the pages in sight.
        QTimer::singleShot(kChildTimeoutMs / 2, this, [] {
            QStringList shown;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible()) continue;
                for (QWidget *w : top->findChildren<QWidget *>()) {
                    if (w->isVisible() && !w->objectName().isEmpty() &&
                        !w->objectName().startsWith(QLatin1String("qt_")))
                        shown << w->objectName();
                }
            }
            std::fprintf(stderr, "no timeline painted; in sight: %s\n", qPrintable(shown.join(QStringLiteral(", "))));
            quitDesk();
        });
        // The desk opens on its home page: the calendar is opened as soon as the signed-in
        // shell can go there, as the owner's first click would.
        auto *poll = new QTimer(this);
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, this, [this, poll] {
            app::ZentavoDeskBootstrap *root = findRoot();
            if (!root) return;
            core::AppContext &context = root->context();
            if (!context.auth().currentUser()) {
                if (!m_preparing || m_signingIn) return;
                m_signingIn = true;
                const auto [email, password] = demoCredentials();
                if (email.isEmpty()) {
                    std::fprintf(stderr, "the demo data has no credentials file\n");
                    quitDesk();
                    return;
                }
                signIn(QPointer<app::ZentavoDeskBootstrap>(root), email, password);
                return;
            }
            if (!context.hasRouter() || !root->findChild<QWidget *>(QStringLiteral("navigator:shell"))) return;
            poll->stop();
            context.router().go(QStringLiteral("/calendar"));
        });
        poll->start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!m_seen && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("timelineDayView")) {
            m_seen = true;
            // Measured once the paint is over: the next turn of the loop.
            QTimer::singleShot(0, this, [this] {
                std::printf("%s%lld\n", kPrintedMark, static_cast<long long>(monotonicNs()));
                std::fflush(stdout);
                QTimer::singleShot(m_preparing ? 500 : 0, qApp, &quitDesk);
            });
        }
        return false;
    }

private:
    bool m_preparing;
    bool m_signingIn = false;
    bool m_seen = false;
};

void installProbe() {
    const QString r = role();
    if (r.isEmpty()) return;
    auto *probe = new Probe(r == QLatin1String("prepare"));
    probe->setParent(qApp);
    qApp->installEventFilter(probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

namespace {

QProcessEnvironment childEnvironment(const QString &home, const QString &childRole) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.remove(QStringLiteral("ZENTAVO_DATA_DIR"));
    env.insert(QString::fromLatin1(kRoleVariable), childRole);
    return env;
}

// One start of the desk: nanoseconds from before the process starts to the timeline painted.
std::optional<qint64> runOnce(const QString &program, const QString &home, const QString &childRole, QString *output) {
    QProcess desk;
    desk.setProcessEnvironment(childEnvironment(home, childRole));
    desk.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = monotonicNs();
    desk.start(program, {});
    if (!desk.waitForStarted(10000) || !desk.waitForFinished(kChildTimeoutMs)) {
        desk.kill();
        desk.waitForFinished(5000);
        *output = QString::fromUtf8(desk.readAllStandardOutput() + desk.readAllStandardError());
        return std::nullopt;
    }
    *output = QString::fromUtf8(desk.readAllStandardOutput());
    const QString errors = QString::fromUtf8(desk.readAllStandardError());
    const auto m = QRegularExpression(QString::fromLatin1(kPrintedMark) + QStringLiteral("(\\d+)")).match(*output);
    if (!m.hasMatch()) {
        *output += errors;
        return std::nullopt;
    }
    return m.captured(1).toLongLong() - started;
}

}  // namespace

int main(int argc, char **argv) {
    if (!role().isEmpty()) return host::runHost(argc, argv);

    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 1 : 7;
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir home;
    if (!home.isValid()) return 1;

    QString output;
    QElapsedTimer firstStart;
    firstStart.start();
    if (!runOnce(program, home.path(), QStringLiteral("prepare"), &output)) {
        std::fprintf(stderr, "the first start (demo data, sign-in) did not reach the timeline:\n%s\n",
                     qPrintable(output));
        return 1;
    }
    const qint64 preparing = firstStart.nsecsElapsed();

    bench::Samples warm;
    for (int r = 0; r < rounds; ++r) {
        const auto ns = runOnce(program, home.path(), QStringLiteral("measure"), &output);
        if (!ns) {
            std::fprintf(stderr, "a warm start did not reach the timeline:\n%s\n", qPrintable(output));
            return 1;
        }
        warm.add(*ns / 1000.0);
    }

    bench::Table table({"operation", "starts", "wall median", "wall p90", "goal"});
    table.add({"first start (demo data made, sign-in, until stopped)", "1", bench::ms(preparing / 1000.0), "", ""});
    table.add({"warm start: process start to the timeline's first paint", QString::number(rounds),
               bench::ms(warm.median()), bench::ms(warm.percentile(0.9)), "< 1 s"});
    table.print();
    return 0;
}
