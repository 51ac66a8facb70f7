/*
 * Starts a local cloud with one signed-in account and turns the process-wide settings and ID token
 * source towards it, so that desk code calling the server functions reaches this backend as that
 * user. Construction has a fixed order: settings folder, function address, account, owner and
 * business documents, sign-in, and last the repository built on them. Because address and token
 * are global, the backend constructed last is the one that receives the calls. Seeding merges into
 * the day's used-slots document, so several reservations can be placed on one day.
 */
#include "owner_backend.h"

#include "features/calendar/details/reservation_details_readers.h"
#include "shared/base/app_error.h"

#include "platform/desktop/settings_store.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/net/backend_settings.h"
#include "platform/net/id_token_provider.h"
#include "shared/booking/used_slot_month_data.h"
#include "support/test_accounts.h"

namespace slottests {

// The task is moved in and awaited to its end. Only exceptions derived from std::exception become
// text; anything else passes through to the test.
QString failureOf(QCoro::Task<void> task) {
    try {
        testsupport::await(std::move(task));
    } catch (const std::exception &e) {
        return base::AppError::textOf(e);
    }
    return {};
}

calendar::SegmentAddress shownSegment(const QVariantMap &reservation, int position) {
    // Compares the item's own index and not its place in the parsed list, so a plan entry that the
    // parser leaves out does not shift the ones after it.
    for (const calendar::ReservationSegmentViewItem &item : calendar::parseReservationSegmentPlan(reservation)) {
        if (item.index == position) return {item.index, item.segmentId, item.start, item.end};
    }
    return {};
}

namespace {

QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

}  // namespace

OwnerBackend::OwnerBackend(const QString &email, bool withAccess, const QString &serverZone)
    : m_cloud(testsupport::TestCloud::Access::Open,
              [&serverZone](cloud::CloudOptions &options) { options.timeZone = serverZone; }) {
    // Comes before the first setting is written, so the function address lands in the temporary
    // folder and not in the user's own settings.
    platform::SettingsStore::useFolder(m_settings.path());
    platform::SettingsStore::instance().setString(
        platform::BackendSettings::kFunctionsUrl,
        m_cloud.baseUrl().toString() + "/" + m_cloud.projectId() + "/europe-west3");
    const QString password = QStringLiteral("lozinka-za-test-1");
    testsupport::createAccount(m_cloud.server(), email, password);
    QVariantList access;
    // Without access the account and its active owner document still exist; only the list of
    // businesses is empty. A refusal then concerns the access and not a missing user.
    if (withAccess) access << QVariantMap{{"businessPath", kBusinessPath}, {"role", "owner"}, {"active", true}};
    m_cloud.seed("owners/" + email, {{"email", email}, {"active", true}, {"accessLevels", access}});
    m_cloud.seed(kBusinessPath, {{"name", "Salon Ana"}});
    m_auth = testsupport::signedInClient(m_cloud.baseUrl(), email, password);
    // The server functions carry this user's token, as the desk's calls do.
    platform::IdTokenProvider::setSource(m_auth->tokenSource());
    m_repo = std::make_unique<calendar::OwnerReservationsRepo>(m_cloud.firestore(), *m_auth);
}

OwnerBackend::~OwnerBackend() {
    // The repository was built on m_auth and goes first; the global token source is cleared while
    // the client it came from is still alive.
    m_repo.reset();
    platform::IdTokenProvider::clear();
}

void OwnerBackend::seedReservation(const QString &id, const QString &status, const QString &employee,
                                   const QTime &start, int minutes, const QVariantMap &extra) {
    const QString day = QStringLiteral("2025-03-10");
    QVariantList keys;
    // One key for each started quarter of an hour: 09:00 for 30 minutes gives the keys of 09:00
    // and 09:15.
    for (int m = 0; m < minutes; m += 15) keys << employee + "|" + day + "|" + start.addSecs(m * 60).toString("HH:mm");
    QVariantMap reservation{{"reservationId", id},
                            {"status", status},
                            {"employeeId", employee},
                            {"employeeName", "Radnik " + employee},
                            {"dateYmd", day},
                            {"usedSlotsDocId", day},
                            {"startAt", ts(at(start))},
                            {"endAt", ts(at(start.addSecs(minutes * 60)))},
                            {"usedSlotKeys", keys},
                            {"citySlug", "sarajevo"},
                            {"businessId", kBusinessId},
                            {"clientName", "Mia"}};
    // An entry of `extra` replaces the default of the same name.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) reservation.insert(it.key(), it.value());

    // The used-slots document keeps what other reservations hold as well.
    const auto stored = m_cloud.read(usedSlotsPath(day));
    QVariantMap used = stored ? stored->fields : QVariantMap{};
    QVariantMap keyMap = used.value("keys").toMap();
    for (const QVariant &k : keys) keyMap.insert(k.toString(), true);
    QVariantMap locks = used.value("l").toMap();
    // Locks count minutes from midnight: 09:00 for 30 minutes is 540 to 570.
    const int s = start.hour() * 60 + start.minute();
    const booking::UsedSlotEmployeeLock lock{
        booking::UsedSlotLockId::of(id, employee, s, s + minutes), id, employee, day, s, s + minutes};
    locks.insert(lock.lockId, lock.toMap());
    used.insert("keys", keyMap);
    used.insert("l", locks);
    // Reservation and used slots are written together, since the functions under test expect the
    // two to agree.
    m_cloud.seedAll({{reservationPath(id), reservation}, {usedSlotsPath(day), used}});
}

std::optional<QVariantMap> OwnerBackend::fields(const QString &path) {
    const auto doc = m_cloud.read(path);
    if (!doc) return std::nullopt;
    return doc->fields;
}

}  // namespace slottests
