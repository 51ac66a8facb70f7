/*
 * Keeps the server functions by name in a hash, one entry per name.
 */
#include "cloud/functions/function_registry.h"

#include <algorithm>

namespace cloud {

void FunctionRegistry::add(const QString &name, FunctionHandler handler, FunctionAccess access, FunctionEffect effect) {
    m_entries.insert(name, Entry{std::move(handler), access, effect});
}

// The pointer holds only until the next add, which may move entries; copy the entry to keep it.
const FunctionRegistry::Entry *FunctionRegistry::find(const QString &name) const {
    const auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

// Sorted because a QHash has no stable order.
QStringList FunctionRegistry::names() const {
    QStringList all = m_entries.keys();
    std::sort(all.begin(), all.end());
    return all;
}

}  // namespace cloud
