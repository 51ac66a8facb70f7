/*
 * Stores and watches the health card switch of a business together with the proof that its terms
 * were accepted. Enabling writes two documents in one batch: the settings, which hold the current
 * state, and a new acceptance record beside them. Disabling changes the settings alone, so earlier
 * records remain. The field builders are separate from the writes that send them.
 */
#include "features/settings/services/health_card_settings.h"

#include "features/settings/services/services_firestore_paths.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/business_path.h"
#include "shared/base/value_readers.h"

namespace settings {

namespace {
// A placeholder that Firestore replaces with its own time on commit, so the stored times do not
// depend on the device clock.
QVariant now() { return docs::FieldValue::serverTimestamp(); }
}  // namespace

HealthCardSettingsDoc HealthCardSettingsDoc::fromMap(const QVariantMap &m) {
    return {base::isTrue(m.value(QStringLiteral("enabled")))};
}

// Keeps a pointer and not a copy, so the Firestore object must outlive the repository.
HealthCardSettingsRepository::HealthCardSettingsRepository(docs::Firestore &firestore) : m_firestore(&firestore) {}

// One fixed document per business, so enabling, disabling and watching all meet at the same place.
QString HealthCardSettingsRepository::settingsDocPath(const base::BusinessPath &business) {
    return ServicesFirestorePaths::businessDocPath(business) + QStringLiteral("/health_card_settings/config");
}

QString HealthCardSettingsRepository::acceptancesPath(const base::BusinessPath &business) {
    return ServicesFirestorePaths::businessDocPath(business) + QStringLiteral("/health_card_acceptances");
}

// Repeats the acceptance details in the settings, so the latest acceptance can be read without
// searching the records. Version and retention come from the same constants as in
// acceptanceFields(), which keeps the two documents in agreement.
QVariantMap HealthCardSettingsRepository::enabledSettingsFields(const HealthCardAcceptor &acceptor) {
    return {{QStringLiteral("enabled"), true},
            {QStringLiteral("ownerTermsVersion"), kHealthCardOwnerTermsVersion},
            {QStringLiteral("acceptedAt"), now()},
            {QStringLiteral("acceptedByUid"), acceptor.uid},
            {QStringLiteral("acceptedByEmail"), acceptor.email},
            {QStringLiteral("retentionDays"), qint64(kHealthCardRetentionDays)},
            {QStringLiteral("updatedAt"), now()}};
}

QVariantMap HealthCardSettingsRepository::acceptanceFields(const HealthCardAcceptor &acceptor) {
    return {{QStringLiteral("termsVersion"), kHealthCardOwnerTermsVersion},
            {QStringLiteral("acceptedAt"), now()},
            {QStringLiteral("acceptedByUid"), acceptor.uid},
            {QStringLiteral("acceptedByEmail"), acceptor.email},
            {QStringLiteral("retentionDays"), qint64(kHealthCardRetentionDays)}};
}

// Leaves out the acceptance fields on purpose of the merge in disable(): fields not named here
// keep their stored values.
QVariantMap HealthCardSettingsRepository::disabledSettingsFields() {
    return {{QStringLiteral("enabled"), false}, {QStringLiteral("updatedAt"), now()}};
}

QCoro::Task<QString> HealthCardSettingsRepository::acceptTermsAndEnable(base::BusinessPath business,
                                                                        HealthCardAcceptor acceptor) const {
    const docs::DocumentReference settings = m_firestore->doc(settingsDocPath(business));
    // With no argument, doc() makes up a new id locally. Each acceptance thus gets a document of
    // its own, and the id is known before the commit.
    const docs::DocumentReference record = m_firestore->collection(acceptancesPath(business)).doc();
    // A batch is applied as a whole, so the feature is never switched on without its acceptance
    // record, nor a record left without the switch.
    docs::WriteBatch batch = m_firestore->batch();
    batch.set(settings, enabledSettingsFields(acceptor), docs::SetOptions{.merge = true});
    batch.set(record, acceptanceFields(acceptor));
    co_await batch.commit();
    co_return record.id();
}

QCoro::Task<> HealthCardSettingsRepository::disable(base::BusinessPath business) const {
    const docs::DocumentReference settings = m_firestore->doc(settingsDocPath(business));
    const QVariantMap fields = disabledSettingsFields();
    // Without merge this would replace the whole document and erase who accepted the terms and
    // when.
    co_await settings.set(fields, docs::SetOptions{.merge = true});
}

// The listener reports the current state and later changes for as long as the registration stays
// active. Either callback may be empty.
docs::ListenerRegistration HealthCardSettingsRepository::watchSettings(
    const base::BusinessPath &business, std::function<void(const HealthCardSettingsDoc &)> onData,
    std::function<void(const QString &message)> onError) const {
    const docs::DocumentReference settings = m_firestore->doc(settingsDocPath(business));
    return settings.addSnapshotListener(
        [onData](const docs::DocumentSnapshot &snap) {
            // A business that has never stored settings has no document; it is reported as default
            // settings, not as an error.
            if (onData) onData(snap.exists() ? HealthCardSettingsDoc::fromMap(snap.data()) : HealthCardSettingsDoc());
        },
        [onError](const docs::DocsError &e) {
            if (onError) onError(e.message());
        });
}

}  // namespace settings
