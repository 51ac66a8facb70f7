#pragma once

#include "shared/base/business_path.h"

#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

namespace docs {
class Firestore;
}

namespace pictures {

// The figures of the pictures hub: whether there is a logo, how many slides, gallery pictures
// and distinct categories among those pictures.
struct PicturesOverview {
    bool hasLogo = false;
    int slideshowCount = 0;
    int galleryImageCount = 0;
    int galleryCategoryCount = 0;

    // Fails with AppError when the gallery's "urls" is present but not a list.
    static PicturesOverview fromDocuments(const QVariantMap &business, const QVariantMap &gallery);
    // Reads the business document, then the gallery document (absent ones as empty).
    static QCoro::Task<PicturesOverview> load(docs::Firestore &firestore, base::BusinessPath business);
};

}  // namespace pictures
