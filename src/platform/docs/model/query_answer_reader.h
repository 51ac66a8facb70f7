#pragma once

// A runQuery answer ([{"document": {...}, "readTime": T}, ...]) read into its documents, in the
// answer's order. A large answer is cut where one row ends and the next begins and its parts are
// read side by side on a few threads; what comes out is what one reader going through the whole
// text gives, and any fault in any part sends the whole text through that one reader, so a
// malformed answer fails with exactly its error text.

#include "platform/docs/model/document.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace docs {

// `parts` 0 chooses by the answer's size and the machine's cores; 1 reads it in one pass; more
// asks for up to that many parts whatever the size (for tests).
std::optional<std::vector<Document>> readQueryAnswer(QByteArrayView json, const QString &root, QString *error,
                                                     int parts = 0);

}  // namespace docs
