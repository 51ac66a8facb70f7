/*
 * Supplies the shared look of the picture screens: theme colours, top bar, chips, cards, a picture
 * loaded from an address, messages and a busy cover. The widgets take their colours from UiTokens,
 * a copy of the current theme's values, and name roles for the rest of their styling. NetworkImage
 * has the one longer flow: its first paint starts loadInto(), which loads the picture and returns
 * it through finish(), and that repaints. BusyOverlay follows the size of its parent through an
 * event filter.
 */
#include "features/pictures/pictures_ui_kit.h"

#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/image_loader.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace pictures::detail {

namespace {

// The address and size are copies, because the widget they came from may be destroyed during the
// load.
QCoro::Task<void> loadInto(QPointer<NetworkImage> target, QString url, QSize shown) {
    const QPointer<QObject> requester(target.data());
    auto loading = platform::ImageLoader::load(url, shown, requester);
    std::optional<QImage> image = co_await std::move(loading);
    // A widget deleted meanwhile, such as one in a replaced grid, simply gets no result.
    if (target) target->finish(std::move(image));
}

// The rounded card of these screens (the kit's card and border colours are the theme's).
void styleCard(QFrame *frame, const QString &objectName) {
    frame->setObjectName(objectName);
    platform::setRole(frame, QStringLiteral("outlinedCardPane"));
}

QLabel *cardTitle(const QString &text, const QString &objectName) {
    QLabel *label = platform::boldLabel(text, objectName);
    platform::setRole(label, QStringLiteral("subheading"));
    return label;
}

QLabel *cardText(const QString &text, const QString &objectName) {
    QLabel *label = platform::plainLabel(text, objectName);
    platform::setRole(label, QStringLiteral("subtitle"));
    return label;
}

}  // namespace

// The result is a copy that does not follow a theme change: colours given to an icon at
// construction stay, while paint handlers that call this again pick up the new ones.
UiTokens UiTokens::current() {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    UiTokens u;
    u.accent = t.primary;
    u.onAccent = t.onPrimary;
    u.card = t.cardColor;
    u.border = t.outlineVariant;
    u.text = t.onSurface;
    u.muted = t.onSurfaceVariant;
    u.error = t.error;
    u.background = t.background;
    u.scrim = t.scrim;
    u.imageGround = t.surfaceContainerHighest;
    // Aims at a light colour in both themes: the text colour when dark, the lowest surface colour
    // when light.
    u.onImage = t.isDark() ? t.onSurface : t.surfaceContainerLowest;
    return u;
}

QString UiTokens::css(const QColor &c, double alpha) { return platform::ThemeTokens::css(c, alpha); }

QToolButton *circleIconButton(const QString &icon, const QString &objectName, const QString &tooltip) {
    const UiTokens u = UiTokens::current();
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(platform::materialIcon(icon, u.text));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(38, 38);
    button->setCursor(Qt::PointingHandCursor);
    if (!tooltip.isEmpty()) button->setToolTip(tooltip);
    platform::setRole(button, QStringLiteral("picturesCircleButton"));
    return button;
}

TopBar::TopBar(const QString &title, QWidget *trailing, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picturesTopBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QToolButton *back = circleIconButton(QStringLiteral("arrow_back"), QStringLiteral("picturesBack"));
    // The navigator is looked up at the click, since the bar is usually built before it is placed
    // in a page. Nothing happens when there is no navigator or no page to go back to.
    connect(back, &QToolButton::clicked, this, [this] {
        platform::Navigator *nav = platform::Navigator::of(this);
        if (nav && nav->canPop()) nav->maybePop();
    });
    row->addWidget(back);
    QLabel *label = platform::boldLabel(title, QStringLiteral("picturesTitle"));
    platform::setRole(label, QStringLiteral("headlineSize"));
    row->addWidget(label, 1);
    if (trailing) row->addWidget(trailing);
}

InfoChip::InfoChip(const QString &text, bool highlighted, const QString &objectName, QWidget *parent)
    : QLabel(text, parent), m_highlighted(highlighted) {
    setObjectName(objectName);
    // Keeps a label from guessing at rich text, so characters such as < in the text are shown as
    // they are.
    setTextFormat(Qt::PlainText);
    platform::setRole(this, highlighted ? QStringLiteral("picturesChipOn") : QStringLiteral("picturesChip"));
}

SectionCard::SectionCard(const QString &icon, const QString &title, const QString &subtitle, QWidget *content,
                         const QString &objectName, QWidget *parent)
    : QFrame(parent) {
    const UiTokens u = UiTokens::current();
    styleCard(this, objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *mark = new platform::Icon(icon, 22);
    mark->setColor(u.accent);
    head->addWidget(mark, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(cardTitle(title, objectName + QStringLiteral("Title")));
    if (!subtitle.isEmpty()) texts->addWidget(cardText(subtitle, objectName + QStringLiteral("Subtitle")));
    head->addLayout(texts, 1);
    column->addLayout(head);
    // Adding the content to the layout makes it a child of the card, which then deletes it; null
    // leaves just the heading.
    if (content) column->addWidget(content);
}

EmptyStateCard::EmptyStateCard(const QString &icon, const QString &title, const QString &text, QWidget *button,
                               const QString &objectName, QWidget *parent)
    : QFrame(parent) {
    const UiTokens u = UiTokens::current();
    styleCard(this, objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(10);
    auto *circle = new QFrame;
    circle->setObjectName(objectName + QStringLiteral("Circle"));
    circle->setFixedSize(64, 64);
    platform::setRole(circle, QStringLiteral("picturesHeroCircle"));
    auto *inCircle = new QVBoxLayout(circle);
    inCircle->setContentsMargins(0, 0, 0, 0);
    auto *mark = new platform::Icon(icon, 30);
    mark->setColor(u.accent);
    inCircle->addWidget(mark, 0, Qt::AlignCenter);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    QLabel *titleLabel = cardTitle(title, objectName + QStringLiteral("Title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    QLabel *textLabel = cardText(text, objectName + QStringLiteral("Text"));
    textLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(textLabel);
    // The button is optional and, once added, belongs to the card.
    if (button) column->addWidget(button, 0, Qt::AlignHCenter);
}

// The state is derived from the trimmed address, so m_url has to be declared before m_state. An
// address of blanks alone counts as Empty and is never requested.
NetworkImage::NetworkImage(const QString &url, int radius, QWidget *parent)
    : QWidget(parent),
      m_url(url.trimmed()),
      m_radius(radius),
      m_state(m_url.isEmpty() ? State::Empty : State::Loading) {
    setObjectName(QStringLiteral("networkImage"));
    // The icon is chosen ahead: "image" for no address, "broken_image" for a load that may yet
    // fail. While loading it stays hidden.
    m_sign = new platform::Icon(m_url.isEmpty() ? QStringLiteral("image") : QStringLiteral("broken_image"), 26, this);
    m_sign->setObjectName(QStringLiteral("networkImageSign"));
    m_sign->setColor(UiTokens::current().muted);
    m_sign->setVisible(m_state == State::Empty);
    if (m_state == State::Loading)
        if (std::optional<QImage> known = platform::ImageLoader::cached(m_url)) finish(std::move(known));
}

QSize NetworkImage::shownSize() const {
    // Device pixels, rounded up to steps of 64 so that a few pixels of layout change reuse the
    // decoded picture.
    const qreal ratio = devicePixelRatioF();
    // Integer division rounds up to the next multiple of 64, with 64 as the least. A width of 100
    // at ratio 1.5 is 150 device pixels, and (150 + 63) / 64 * 64 gives 192; a width of 0 gives
    // 64.
    const auto step = [](int v) { return std::max(64, (v + 63) / 64 * 64); };
    return QSize(step(int(std::ceil(width() * ratio))), step(int(std::ceil(height() * ratio))));
}

// The one place where loading ends, for cached and fetched pictures alike. No image means Broken,
// which shows the sign; settled() is emitted in both cases, after the state is set.
void NetworkImage::finish(std::optional<QImage> image) {
    if (image) {
        m_image = std::move(*image);
        m_state = State::Loaded;
    } else {
        m_state = State::Broken;
    }
    m_sign->setVisible(m_state == State::Broken);
    if (m_state == State::Broken) m_sign->setObjectName(QStringLiteral("networkImageBroken"));
    update();
    emit settled();
}

void NetworkImage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QSize s = m_sign->sizeHint();
    // The sign is in no layout, so it is centred by hand at every resize.
    m_sign->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

void NetworkImage::paintEvent(QPaintEvent *) {
    // Fetched when first painted: a long grid loads only what is scrolled into view.
    if (m_state == State::Loading && !m_started) {
        // Set before the load begins, because paints that come while it runs would otherwise each
        // start another. The size requested is that of the first paint; a later resize only
        // rescales the picture already loaded.
        m_started = true;
        const QSize shown = shownSize();
        if (std::optional<QImage> known = platform::ImageLoader::cached(m_url, shown)) {
            finish(std::move(known));
        } else {
            platform::startDetached(loadInto(QPointer<NetworkImage>(this), m_url, shown),
                                    QStringLiteral("Loading an image"));
        }
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);
    // The ground is painted in every state, so a loading, broken or empty picture still shows its
    // rounded shape.
    p.fillRect(rect(), UiTokens::current().imageGround);
    if (m_state != State::Loaded || m_image.isNull()) return;
    // Cover: the picture fills the rectangle, its overflow cut evenly on both sides.
    const QSizeF target = QSizeF(size());
    const QSizeF scaled = QSizeF(m_image.size()).scaled(target, Qt::KeepAspectRatioByExpanding);
    // The visible part is worked out at the scaled size, then converted back to image pixels. A
    // 400x200 image in a 100x100 widget scales to 200x100; the 50 cut at the left become 100 image
    // pixels, and the source is the middle 200x200.
    const QRectF source((scaled.width() - target.width()) / 2 * m_image.width() / scaled.width(),
                        (scaled.height() - target.height()) / 2 * m_image.height() / scaled.height(),
                        target.width() * m_image.width() / scaled.width(),
                        target.height() * m_image.height() / scaled.height());
    p.drawImage(QRectF(rect()), m_image, source);
}

void showSnack(QWidget *page, const QString &text) {
    // A message for a page that is null or not visible is dropped, not kept for later. The pointer
    // itself must still be valid, so a caller coming back from an await has to check that first.
    if (page && page->isVisible()) platform::Snackbar::show(page, text);
}

BusyOverlay::BusyOverlay(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picturesBusy"));
    auto *column = new QVBoxLayout(this);
    auto *progress = new platform::CircularProgress(36);
    progress->setColor(UiTokens::current().accent);
    column->addWidget(progress, 0, Qt::AlignCenter);
    // The parent must not be null: its resize events are what keep the cover in step, as no layout
    // places it.
    parent->installEventFilter(this);
    hide();
}

void BusyOverlay::setBusy(bool busy) {
    // The size is brought up to date before showing, and raise() puts the cover above siblings
    // created after it, so that it lies over them and receives the clicks.
    setGeometry(parentWidget()->rect());
    setVisible(busy);
    if (busy) raise();
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The event is only observed; passing on the base result lets the parent handle its own resize
    // as usual.
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The scrim is mostly transparent, so the page stays visible beneath the spinner.
    p.fillRect(rect(), platform::ThemeTokens::withAlpha(UiTokens::current().scrim, 0.26));
}

}  // namespace pictures::detail
