#pragma once

// The container types that nearly every unit of the tree uses (the documents' values, lists of
// text, sets of ids, the coroutines' handles), compiled once here instead of in every unit that
// uses them. Without optimisation the compiler then calls these members rather than emitting its
// own copy of each: a heavy unit's code shrinks by about a tenth and it compiles some 8% faster
// (debug, sanitized). With optimisation it still inlines them as before.
//
// The precompiled headers include this file (cmake/ZentavoHelpers.cmake), so every unit that has
// one sees the declarations; container_instantiations.cpp holds the definitions. A type belongs
// here only when its copies cost enough across the tree; every member of a class listed must
// compile for its arguments (QHash<QString, QHashDummyValue> does not, hence QSet<QString>).

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <coroutine>
#include <map>
#include <utility>
#include <vector>

// clang-format off
#define ZD_SHARED_INSTANTIATIONS(X)                                         \
    X(class QList<QString>)                                                 \
    X(class QList<QVariant>)                                                \
    X(class QList<QVariantMap>)                                             \
    X(class QList<QVariantList>)                                            \
    X(class QList<int>)                                                     \
    X(class QList<qint64>)                                                  \
    X(struct QArrayDataPointer<char16_t>)                                   \
    X(struct QArrayDataPointer<char>)                                       \
    X(struct QArrayDataPointer<QString>)                                    \
    X(struct QArrayDataPointer<QVariant>)                                   \
    X(struct QArrayDataPointer<QVariantMap>)                                \
    X(struct QArrayDataPointer<QVariantList>)                               \
    X(struct QArrayDataPointer<int>)                                        \
    X(struct QArrayDataPointer<qint64>)                                     \
    X(struct QtPrivate::QGenericArrayOps<QString>)                          \
    X(struct QtPrivate::QMovableArrayOps<QString>)                          \
    X(struct QtPrivate::QGenericArrayOps<QVariant>)                         \
    X(struct QtPrivate::QMovableArrayOps<QVariant>)                         \
    X(struct QtPrivate::QGenericArrayOps<QVariantMap>)                      \
    X(struct QtPrivate::QMovableArrayOps<QVariantMap>)                      \
    X(struct QtPrivate::QGenericArrayOps<QVariantList>)                     \
    X(struct QtPrivate::QMovableArrayOps<QVariantList>)                     \
    X(struct QtPrivate::QPodArrayOps<int>)                                  \
    X(struct QtPrivate::QPodArrayOps<qint64>)                               \
    X(class QMap<QString, QVariant>)                                        \
    X(class QMap<QString, QString>)                                         \
    X(class QMap<QString, QStringList>)                                     \
    X(class QMap<QString, QVariantMap>)                                     \
    X(class std::map<QString, QVariant>)                                    \
    X(class std::map<QString, QString>)                                     \
    X(class std::map<QString, QStringList>)                                 \
    X(class std::map<QString, QVariantMap>)                                 \
    X(struct std::pair<QString, QVariant>)                                  \
    X(class QSet<QString>)                                                  \
    X(struct QHashPrivate::Data<QHashPrivate::Node<QString, QHashDummyValue>>) \
    X(struct QHashPrivate::Span<QHashPrivate::Node<QString, QHashDummyValue>>) \
    X(class QHash<QString, int>)                                            \
    X(struct QHashPrivate::Data<QHashPrivate::Node<QString, int>>)          \
    X(struct QHashPrivate::Span<QHashPrivate::Node<QString, int>>)          \
    X(class QHash<QString, qint64>)                                         \
    X(struct QHashPrivate::Data<QHashPrivate::Node<QString, qint64>>)       \
    X(struct QHashPrivate::Span<QHashPrivate::Node<QString, qint64>>)       \
    X(class QWeakPointer<QObject>)                                          \
    X(class std::vector<std::coroutine_handle<>>)
// clang-format on

#define ZD_DECLARE_INSTANTIATION(...) extern template __VA_ARGS__;
ZD_SHARED_INSTANTIATIONS(ZD_DECLARE_INSTANTIATION)
#undef ZD_DECLARE_INSTANTIATION
