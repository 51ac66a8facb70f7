#include "core/auth/feature_flags.h"

#include "core/utils/document_values.h"
#include "platform/docs/model/value.h"

namespace app {

bool FeatureFlags::_toBool(const QVariant &v) {
    if (isBool(v)) return v.toBool();
    if (docs::isInteger(v)) return v.toLongLong() != 0;
    if (docs::isDouble(v)) return v.toDouble() != 0;
    const QString text = textForm(v).trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")
           || text == QLatin1String("da");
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
