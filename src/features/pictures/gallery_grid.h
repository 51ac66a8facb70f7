#pragma once

#include "features/pictures/gallery_images_doc.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;

namespace pictures::detail {

class GalleryTile;

// The gallery's pictures in three columns inside the page's scroll area. The grid is as tall as
// all its rows, but it makes tiles only for the rows in view (and one row either side) and
// drops those scrolled away: a gallery of a thousand pictures costs the widgets, decoded
// pictures and transfers of a screenful.
class GalleryGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 10;
    static constexpr int kColumns = 3;
    static constexpr double kTileAspect = 0.82;  // width / height
    static constexpr int kTrashSize = 32;        // a tile's round delete button

    explicit GalleryGrid(QScrollArea *scroll, QWidget *parent = nullptr);

    // The pictures shown; tiles whose picture at their place is unchanged are kept.
    void setEntries(const QList<GalleryImageEntry> &entries);
    std::function<void(const QVariantMap &)> onDelete;

    int tileCount() const { return int(m_tiles.size()); }
    QSize tileSize() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateHeight();
    // Makes the tiles of the rows in view, places them, and drops the others.
    void placeTiles();
    void placeTilesOnce();
    void drop(const QList<GalleryTile *> &tiles);

    QPointer<QScrollArea> m_scroll;
    QList<GalleryImageEntry> m_entries;
    QHash<int, GalleryTile *> m_tiles;
    bool m_placing = false;
    bool m_placeAgain = false;
    QIcon m_trash;
};

}  // namespace pictures::detail
