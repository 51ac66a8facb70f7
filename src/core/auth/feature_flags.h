#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace core {

// The owner's own feature switches, as the owner access document holds them under "features".
// Immutable once read.
class FeatureFlags {
public:
    FeatureFlags() = default;

    // A map: every key (trimmed, empty ones skipped) to its value read as a loose boolean; a
    // later key that trims to the same text wins. A list: every element's text (trimmed, empty
    // ones skipped) is on. Anything else: no features.
    static FeatureFlags fromDynamic(const QVariant &value);
    // The flags of an owner without features (also where no access is held).
    static const FeatureFlags &empty();

    // The stored value of the trimmed key; false for an empty or unknown key.
    bool isEnabled(const QString &key) const;

    bool magacin() const { return isEnabled(QStringLiteral("magacin")); }
    bool pay() const { return isEnabled(QStringLiteral("pay")); }
    bool includeOthersInPayroll() const { return isEnabled(QStringLiteral("io")); }
    bool loyalty() const { return isEnabled(QStringLiteral("loyalty")); }

    const QHash<QString, bool> &values() const { return m_values; }
    bool operator==(const FeatureFlags &) const = default;

private:
    explicit FeatureFlags(QHash<QString, bool> values) : m_values(std::move(values)) {}
    // A boolean is itself, a number is on unless 0, any other value is on only when its text
    // form (trimmed, lower-cased) is "true", "1", "yes" or "da".
    static bool toBool(const QVariant &v);

    QHash<QString, bool> m_values;
};

}  // namespace core
