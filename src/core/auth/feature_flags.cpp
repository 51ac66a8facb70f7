/*
 * Normalises the two stored shapes of the feature switches, a map or a list, into one hash of
 * trimmed keys that isEnabled queries with the same trimming.
 */
#include "core/auth/feature_flags.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"

namespace core {

bool FeatureFlags::toBool(const QVariant &v) { return base::isYes(v); }

FeatureFlags FeatureFlags::fromDynamic(const QVariant &value) {
    QHash<QString, bool> values;
    if (const auto map = base::asMap(value)) {
        for (auto it = map->cbegin(); it != map->cend(); ++it) {
            const QString key = it.key().trimmed();
            // QVariantMap iterates in key order and insert overwrites: with " pay" on and "pay"
            // off, the blank sorts first and the feature ends up off.
            if (!key.isEmpty()) values.insert(key, toBool(it.value()));
        }
        return FeatureFlags(std::move(values));
    }
    if (const auto list = base::asList(value)) {
        for (const QVariant &element : *list) {
            const QString key = base::textForm(element).trimmed();
            if (!key.isEmpty()) values.insert(key, true);
        }
        return FeatureFlags(std::move(values));
    }
    return FeatureFlags();
}

const FeatureFlags &FeatureFlags::empty() {
    // One shared instance for the whole run, so the returned reference stays valid.
    static const FeatureFlags flags;
    return flags;
}

bool FeatureFlags::isEnabled(const QString &key) const {
    const QString k = key.trimmed();
    if (k.isEmpty()) return false;
    return m_values.value(k, false);
}

}  // namespace core
