#include "core/auth/feature_flags.h"

#include "core/utils/document_values.h"
#include "platform/docs/model/value.h"

namespace app {

bool FeatureFlags::_toBool(const QVariant &v) {
    return isYes(v);
}

FeatureFlags FeatureFlags::fromDynamic(const QVariant &value) {
    QHash<QString, bool> values;
    if (const auto map = asMap(value)) {
        for (auto it = map->cbegin(); it != map->cend(); ++it) {
            const QString key = it.key().trimmed();
            if (!key.isEmpty()) values.insert(key, _toBool(it.value()));
        }
        return FeatureFlags(std::move(values));
    }
    if (const auto list = asList(value)) {
        for (const QVariant &element : *list) {
            const QString key = textForm(element).trimmed();
            if (!key.isEmpty()) values.insert(key, true);
        }
        return FeatureFlags(std::move(values));
    }
    return FeatureFlags();
}

const FeatureFlags &FeatureFlags::empty() {
    static const FeatureFlags flags;
    return flags;
}

bool FeatureFlags::isEnabled(const QString &key) const {
    const QString k = key.trimmed();
    if (k.isEmpty()) return false;
    return m_values.value(k, false);
}

}  // namespace app
