/*
 * Keeps the role list, built once on first use, and the test by which an entry grants unless
 * switched off explicitly.
 */
#include "core/auth/owner_doc.h"

#include "shared/base/value_readers.h"

namespace core {

const QStringList &OwnerRole::values() {
    static const QStringList roles{owner(), manager(), employee(), employeePlus()};
    return roles;
}

bool AccessLevelEntry::grantsAccess(const QVariantMap &entry) {
    const QVariant active = entry.value(activeKey());
    return !(base::isBool(active) && !active.toBool());
}

}  // namespace core
