#pragma once

// Whether a business takes health cards ("health_card_settings/config"), and the record of each
// time an owner accepted the obligations that come with them ("health_card_acceptances", one
// document per acceptance, never changed). Switching on and recording the acceptance is one
// batch: both documents or neither.

#include "platform/docs/collection_reference.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>

namespace docs {
class Firestore;
}

namespace settings {

inline const QString kHealthCardOwnerTermsVersion = QStringLiteral("health-card-owner-v1");
inline constexpr int kHealthCardRetentionDays = 365;

struct HealthCardSettingsDoc {
    bool enabled = false;  // only a stored true

    static HealthCardSettingsDoc fromMap(const QVariantMap &m);
};

// The account that accepts: the signed-in user at the moment of acceptance ("" when none).
struct HealthCardAcceptor {
    QString uid;
    QString email;
};

class HealthCardSettingsRepository {
public:
    explicit HealthCardSettingsRepository(docs::Firestore &firestore);

    static QString settingsDocPath(const base::BusinessPath &business);
    static QString acceptancesPath(const base::BusinessPath &business);

    // What switching on merges into the settings: all seven keys.
    static QVariantMap enabledSettingsFields(const HealthCardAcceptor &acceptor);
    // The new acceptance record.
    static QVariantMap acceptanceFields(const HealthCardAcceptor &acceptor);
    // What switching off merges: "enabled" false and the time, the last acceptance kept.
    static QVariantMap disabledSettingsFields();

    // One batch: the settings merged with enabledSettingsFields and a new record under a
    // generated id. Completes with that id.
    QCoro::Task<QString> acceptTermsAndEnable(base::BusinessPath business, HealthCardAcceptor acceptor) const;
    QCoro::Task<> disable(base::BusinessPath business) const;

    // Every snapshot of the settings; a missing document is off. Destroying the registration
    // stops the stream.
    docs::ListenerRegistration watchSettings(const base::BusinessPath &business,
                                             std::function<void(const HealthCardSettingsDoc &)> onData,
                                             std::function<void(const QString &message)> onError) const;

private:
    docs::Firestore *m_firestore;
};

}  // namespace settings
