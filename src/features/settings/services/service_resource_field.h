#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace settings {

// One choice of a "select" field.
struct ServiceResourceOption {
    QString id;
    QString label;

    static ServiceResourceOption fromMap(const QVariantMap &m);
    QVariantMap toMap() const;
    ServiceResourceOption copyWith(const QString &newLabel) const { return {id, newLabel}; }

    friend bool operator==(const ServiceResourceOption &, const ServiceResourceOption &) = default;
};

// The changes of ServiceResourceField::copyWith: a set option replaces the field, an unset one
// keeps it. Members in alphabetical order, for designated initialisers.
struct ServiceResourceFieldChanges {
    std::optional<QString> id{};
    std::optional<QString> label{};
    std::optional<QList<ServiceResourceOption>> options{};
    std::optional<int> position{};
    std::optional<QString> sourceInventoryId{};
    std::optional<QString> type{};
};

// A details field of a service (and an item of the business's inventory library): a list of
// options ("select") or a free text ("text", "subcategory").
struct ServiceResourceField {
    QString id;
    QString label;
    QString type = QStringLiteral("text");
    std::optional<QString> sourceInventoryId;  // the library item it was copied from
    std::optional<int> position;
    QList<ServiceResourceOption> options;

    static ServiceResourceField fromMap(const QVariantMap &m);
    // The sparse form: defaults are left out.
    QVariantMap toMap() const;
    ServiceResourceField copyWith(const ServiceResourceFieldChanges &changes) const;
    // A list of options to choose from; every other type is filled in as text.
    bool isSelect() const { return type == QLatin1String("select"); }

    friend bool operator==(const ServiceResourceField &, const ServiceResourceField &) = default;
};

// What a position orders by when there is none: after every field that has one.
inline constexpr int kMissingPosition = 1048576;

namespace detail {
// Fields and options without a non-empty id and label are dropped; the stored order is kept.
QList<ServiceResourceField> resourceFieldList(const QVariant &v);
QList<ServiceResourceOption> resourceOptionList(const QVariant &v);
QVariantList optionsToList(const QList<ServiceResourceOption> &options);
}  // namespace detail

}  // namespace settings
