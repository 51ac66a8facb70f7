/*
 * Makes each registered object at its first creating lookup, deletes the made ones in reverse, and
 * finds an object's scope through its parents or else through a process-wide list that constructor
 * and destructor maintain.
 */
#include "platform/ui/app_scope.h"

#include <QtCore/QList>

namespace platform {

namespace {
// Live scopes, newest last: the fallback for objects that are not in a view tree yet.
QList<AppScope *> &liveScopes() {
    static QList<AppScope *> scopes;
    return scopes;
}
}  // namespace

AppScope::AppScope(QObject *root) : QObject(root) {
    setObjectName(QStringLiteral("appScope"));
    liveScopes().append(this);
}

AppScope::~AppScope() {
    liveScopes().removeAll(this);
    for (auto it = m_madeInOrder.rbegin(); it != m_madeInOrder.rend(); ++it) delete it->data();
}

QObject *AppScope::lookup(std::type_index type, bool create) {
    auto it = m_entries.find(type);
    if (it == m_entries.end()) return nullptr;
    Entry &e = it->second;
    if (!e.object && create && e.factory && !e.owned) {
        QObject *made = e.factory();
        e.object = made;
        e.owned = true;
        // Recorded after the factory returns: if making A looks up B, B lands here first and so is
        // deleted after A.
        m_madeInOrder.push_back(made);
    }
    return e.object.data();
}

AppScope *AppScope::of(const QObject *object) {
    for (const QObject *o = object; o; o = o->parent()) {
        if (auto *scope = o->findChild<AppScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return liveScopes().isEmpty() ? nullptr : liveScopes().last();
}

}  // namespace platform
