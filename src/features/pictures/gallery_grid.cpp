#include "features/pictures/gallery_grid.h"

#include "features/pictures/pictures_ui_kit.h"
#include "platform/ui/icon.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace pictures::detail {

namespace {
constexpr int kGalleryLongPressMs = 600;
}

// One picture of the grid: the picture cropped to fill, a delete button in its corner and its
// category at the bottom; a long press also asks to delete it.
class GalleryTile : public QWidget {
public:
    GalleryTile(const GalleryImageEntry &entry, int index, const QIcon &trash, std::function<void()> onDelete,
                QWidget *parent)
        : QWidget(parent), m_raw(entry.raw), m_onDelete(std::move(onDelete)) {
        setObjectName(QStringLiteral("galleryTile:") + QString::number(index));
        m_image = new NetworkImage(entry.url(), 14, this);
        m_delete = new QToolButton(this);
        m_delete->setObjectName(QStringLiteral("galleryTileDelete:") + QString::number(index));
        m_delete->setIcon(trash);
        m_delete->setIconSize(QSize(18, 18));
        m_delete->setFixedSize(GalleryGrid::kTrashSize, GalleryGrid::kTrashSize);
        m_delete->setCursor(Qt::PointingHandCursor);
        m_delete->setProperty("zdRole", QStringLiteral("galleryTrash"));
        connect(m_delete, &QToolButton::clicked, this, [this] { m_onDelete(); });
        if (!entry.category().isEmpty()) {
            m_caption = new QLabel(this);
            m_caption->setObjectName(QStringLiteral("galleryTileCaption:") + QString::number(index));
            m_caption->setTextFormat(Qt::PlainText);
            m_caption->setProperty("fullText", entry.category());
            m_caption->setProperty("zdRole", QStringLiteral("galleryCaption"));
        }
        m_press.setSingleShot(true);
        m_press.setInterval(kGalleryLongPressMs);
        connect(&m_press, &QTimer::timeout, this, [this] { m_onDelete(); });
    }
    const QVariantMap &raw() const { return m_raw; }

protected:
    void resizeEvent(QResizeEvent *) override {
        m_image->setGeometry(rect());
        m_delete->move(width() - m_delete->width() - 8, 8);
        if (m_caption) {
            const int w = width() - 16;
            m_caption->setText(m_caption->fontMetrics().elidedText(m_caption->property("fullText").toString(),
                                                                   Qt::ElideRight, w - 16));
            m_caption->setGeometry(8, height() - 30, w, 24);
        }
    }
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton) m_press.start();
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_press.stop(); }

private:
    QVariantMap m_raw;
    std::function<void()> m_onDelete;
    NetworkImage *m_image;
    QToolButton *m_delete;
    QLabel *m_caption = nullptr;
    QTimer m_press;
};

GalleryGrid::GalleryGrid(QScrollArea *scroll, QWidget *parent) : QWidget(parent), m_scroll(scroll) {
    setObjectName(QStringLiteral("galleryGrid"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Scrolling and a taller window bring other rows into view without resizing the grid.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeTiles(); });
    scroll->viewport()->installEventFilter(this);
}

QSize GalleryGrid::tileSize() const {
    const int available = std::max(180, width());
    const int w = (available - (kColumns - 1) * kGap) / kColumns;
    return QSize(w, int(w / kTileAspect));
}

void GalleryGrid::setEntries(const QList<GalleryImageEntry> &entries) {
    m_entries = entries;
    m_trash = platform::materialIcon(QStringLiteral("delete"), UiTokens::current().onImage);
    // A tile stays only where its picture is still the same entry (its delete acts on that entry).
    QList<GalleryTile *> gone;
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        const int i = it.key();
        if (i < m_entries.size() && m_entries.at(i).raw == it.value()->raw()) {
            ++it;
        } else {
            gone.append(it.value());
            it = m_tiles.erase(it);
        }
    }
    drop(gone);
    updateHeight();
    placeTiles();
}

void GalleryGrid::updateHeight() {
    const int rows = int((m_entries.size() + kColumns - 1) / kColumns);
    const int h = rows == 0 ? 0 : rows * (tileSize().height() + kGap) - kGap;
    if (h != minimumHeight()) setFixedHeight(h);
}

void GalleryGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateHeight();
    placeTiles();
}

bool GalleryGrid::eventFilter(QObject *watched, QEvent *event) {
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { placeTiles(); });
    return QWidget::eventFilter(watched, event);
}

// Hiding a tile that holds the focus moves the focus on, which can scroll the page and so place the
// tiles again: tiles are dropped only once they are out of the hash, never while it is walked.
void GalleryGrid::drop(const QList<GalleryTile *> &tiles) {
    for (GalleryTile *tile : tiles) {
        // Not deleted at once: the tile may be the one whose button is being handled.
        tile->hide();
        tile->setObjectName(QString());
        tile->deleteLater();
    }
}

void GalleryGrid::placeTiles() {
    // Showing or hiding a tile can scroll (the focus moves), which asks for placing again: that
    // request is served after this pass, not inside it.
    if (m_placing) {
        m_placeAgain = true;
        return;
    }
    m_placing = true;
    do {
        m_placeAgain = false;
        placeTilesOnce();
    } while (m_placeAgain);
    m_placing = false;
}

void GalleryGrid::placeTilesOnce() {
    const QSize tile = tileSize();
    const int rowStep = tile.height() + kGap;
    int firstRow = 0, lastRow = -1;
    if (!m_entries.isEmpty() && m_scroll && rowStep > 0) {
        const QWidget *viewport = m_scroll->viewport();
        const int top = mapFrom(viewport, QPoint(0, 0)).y();
        const int bottom = top + viewport->height();
        const int rows = int((m_entries.size() + kColumns - 1) / kColumns);
        firstRow = std::max(0, top / rowStep - 1);
        lastRow = std::min(rows - 1, std::max(0, bottom) / rowStep + 1);
    }
    const int first = firstRow * kColumns;
    const int last = std::min(int(m_entries.size()) - 1, (lastRow + 1) * kColumns - 1);
    QList<GalleryTile *> gone;
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (it.key() < first || it.key() > last) {
            gone.append(it.value());
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        GalleryTile *t = m_tiles.value(i, nullptr);
        if (!t) {
            const QVariantMap raw = m_entries.at(i).raw;
            t = new GalleryTile(
                m_entries.at(i), i, m_trash,
                [this, raw] {
                    if (onDelete) onDelete(raw);
                },
                this);
            m_tiles.insert(i, t);
        }
        t->setGeometry((i % kColumns) * (tile.width() + kGap), (i / kColumns) * rowStep, tile.width(), tile.height());
        if (t->isHidden()) t->show();
    }
    drop(gone);
}

}  // namespace pictures::detail
