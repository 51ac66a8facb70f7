#pragma once

// The ids of catalog entries, made from their names: lower-case letters a-z, digits and single
// inner dashes. Category ids and service ids are separate spaces.

#include <QtCore/QSet>
#include <QtCore/QString>

namespace settings {

// The name lower-cased and trimmed, the Bosnian letters č ć š đ ž spelled c c s dj z, every run
// of other characters one "-", no dash at either end. A name without a letter a-z or a digit
// (Cyrillic only, punctuation only) gives "".
QString slugifyNameToId(const QString &name);
// `id` itself when free, else the first free of id-2, id-3, ...
QString ensureUniqueId(const QString &id, const QSet<QString> &takenIds);
// The whole id matches ^[a-z0-9]+(?:-[a-z0-9]+)*$.
bool isValidServiceId(const QString &id);

}  // namespace settings
