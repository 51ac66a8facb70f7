// The reservation change notifications' work per snapshot on the UI thread: a business with
// 3,000 active reservations, one of which gains an unread chat message each round, compared with
// the previous look, its notification stored (settings write included) and broadcast. The
// listener's own snapshot work is bench_listener's.
#include "../bench_table.h"
#include "core/auth/store_context.h"
#include "core/utils/live_reservations_feed.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "features/notifications/notifications_store.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/value.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <ctime>

namespace {

double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// The listener as the service sees it: one business, its active reservations, a notifier.
class Feed : public platform::ChangeNotifier, public core::LiveReservationsFeed {
public:
    const std::optional<base::BusinessPath> &business() const override { return m_business; }
    bool loading() const override { return false; }
    // Shared, as the calendar's listener hands out the list it keeps per snapshot.
    QList<core::LiveReservation> activeReservations() const override { return docs; }
    QList<core::LiveReservation> reservationsOfDay(const QDateTime &) const override { return {}; }
    platform::ChangeNotifier &feedNotifier() override { return *this; }

    QList<core::LiveReservation> docs;

private:
    std::optional<base::BusinessPath> m_business = base::BusinessPath::parse(QStringLiteral("business_sarajevo/b1"));
};

QVariantMap reservation(int i, const QDate &firstDay, qint64 unread) {
    const QDateTime start(firstDay.addDays(i / 40), QTime(8 + (i % 10), (i % 4) * 15));
    return {{"status", i % 7 == 0 ? "pending" : "confirmed"},
            {"clientName", QStringLiteral("Klijent %1").arg(i)},
            {"employeeName", QStringLiteral("Radnik %1").arg(i % 6)},
            {"startAt", QVariant::fromValue(docs::Timestamp::fromDateTime(start))},
            {"services", QVariantList{QVariantMap{{"name", "Šišanje"}}}},
            {"chat_unread", QVariantMap{{"owner", unread}}}};
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int count = 3000;
    const int rounds = smoke ? 5 : 300;
    const QDate firstDay = QDate::currentDate();

    QTemporaryDir dir;
    platform::FileSettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    notifications::NotificationsStore store(settings);
    store.load();
    notifications::DesktopOwnerNotificationService service(store);
    int emitted = 0;
    QObject::connect(&service, &notifications::DesktopOwnerNotificationService::notificationAdded,
                     [&emitted](const notifications::AppNotificationItem &) { ++emitted; });

    Feed feed;
    for (int i = 0; i < count; ++i) {
        const QVariantMap data = reservation(i, firstDay, 0);
        feed.docs.append({QStringLiteral("doc%1").arg(i), std::nullopt, data});
    }
    core::StoreContext bound;
    bound.businessPath = QStringLiteral("business_sarajevo/b1");
    bound.flow = QStringLiteral("slots");
    const double b0 = threadCpuMicros();
    service.bindStore(bound, &feed);  // the silent first look
    const double baseline = threadCpuMicros() - b0;

    bench::Samples oneChange;
    const int changed = count / 2;
    for (int r = 0; r < rounds + 5; ++r) {
        feed.docs[changed].data = reservation(changed, firstDay, r + 1);
        const double t0 = threadCpuMicros();
        feed.notifyListeners();
        if (r >= 5) oneChange.add(threadCpuMicros() - t0);
    }
    // The same change with nothing to tell (the unread count falls back): the comparison alone.
    bench::Samples quiet;
    for (int r = 0; r < rounds + 5; ++r) {
        feed.docs[changed].data = reservation(changed, firstDay, 0);
        const double t0 = threadCpuMicros();
        feed.notifyListeners();
        if (r >= 5) quiet.add(threadCpuMicros() - t0);
    }
    if (emitted != rounds + 5) {
        QTextStream(stderr) << "expected one notification per round, got " << emitted << "\n";
        return 1;
    }

    bench::Table table({"operation (thread CPU time)", "active reservations", "median", "p90", "goal"});
    table.add({"first look (baseline)", QString::number(count), bench::ms(baseline), bench::ms(baseline), "-"});
    table.add({"sync, one changed, stored", QString::number(count), bench::ms(oneChange.median()),
               bench::ms(oneChange.percentile(0.9)), "< 2 ms"});
    table.add({"sync, one changed, nothing new", QString::number(count), bench::ms(quiet.median()),
               bench::ms(quiet.percentile(0.9)), "-"});
    table.print();
    return 0;
}
