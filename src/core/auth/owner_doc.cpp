#include "core/auth/owner_doc.h"

#include "core/utils/document_values.h"

namespace app {

const QStringList &OwnerRole::values() {
    static const QStringList roles{owner(), manager(), employee(), employeePlus()};
    return roles;
}

bool AccessLevelEntry::grantsAccess(const QVariantMap &entry) {
    const QVariant active = entry.value(activeKey());
    return !(isBool(active) && !active.toBool());
}

}  // namespace app
