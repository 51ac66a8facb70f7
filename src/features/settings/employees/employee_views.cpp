/*
 * Paints an employee's round picture and puts together the plain widgets around it. setEmployee
 * resolves the photo address and starts load when that address changes; load stores the picture
 * later, and paintEvent shows whichever of photo and initial is there at that moment. The free
 * functions return freshly built widgets whose labels carry object names or style roles.
 * replaceBody lets a page rebuild its content from scratch while its root layout stays.
 */
#include "features/settings/employees/employee_views.h"

#include "features/settings/employees/employee_profile_rules.h"
#include "platform/net/backend_settings.h"
#include "platform/net/http_client.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::employees::detail {

EmployeeAvatar::EmployeeAvatar(int size, QWidget *parent) : QWidget(parent), m_size(size) { setFixedSize(size, size); }

void EmployeeAvatar::setEmployee(qint64 color, const QString &initial, const QString &photoUrl) {
    m_color = color;
    m_initial = initial;
    // An address that cannot be resolved counts as no photo, the same as an empty one.
    const QString address = employeePhotoAddress(photoUrl, platform::BackendSettings::mediaUrl()).value_or(QString());
    // Setting the same address again keeps the loaded photo and sends no second request. On a
    // change the old photo goes at once, so the new employee's initial shows until the reply
    // arrives.
    if (address != m_address) {
        m_address = address;
        m_photo = QPixmap();
        if (!address.isEmpty()) load(address);
    }
    update();
}

QCoro::Task<> EmployeeAvatar::load(QString address) {
    // The widget can be destroyed while the request runs, so after the wait it is reached only
    // through this guarded pointer.
    QPointer<EmployeeAvatar> self(this);
    platform::HttpRequest request;
    request.url = QUrl(address);
    platform::HttpResponse response;
    try {
        response = co_await platform::HttpClient::send(request);
    } catch (const std::exception &) {
        co_return;  // the initial stays
    }
    // A reply for an earlier address is dropped here, since setEmployee may have moved on during
    // the wait. A failed status leaves the initial in place too.
    if (!self || self->m_address != address || !response.isSuccess()) co_return;
    QPixmap pixmap;
    if (pixmap.loadFromData(response.body)) {
        self->m_photo = pixmap;
        self->update();
        emit self->photoLoaded();
    }
}

void EmployeeAvatar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    // The low 32 bits of the stored number are read as ARGB: 0xFF9E9E9E is an opaque grey. The
    // disc replaces that alpha with 0.12, while the initial below keeps the stored one.
    QColor tint = QColor::fromRgba(quint32(m_color));
    tint.setAlphaF(0.12);
    p.fillPath(circle, tint);
    if (!m_photo.isNull()) {
        p.setClipPath(circle);
        // The photo is scaled until it covers the square, and the overhang is clipped evenly. A
        // 200x100 photo in a 40-pixel avatar becomes 80x40 and is drawn from x = -20.
        const QPixmap scaled = m_photo.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        return;
    }
    QFont f = font();
    f.setBold(true);
    // Two fifths of the diameter, but at least 10 pixels: size 40 gives 16, while size 20 would
    // give 8 and gets 10.
    f.setPixelSize(qMax(10, m_size * 2 / 5));
    p.setFont(f);
    p.setPen(QColor::fromRgba(quint32(m_color)));
    p.drawText(rect(), Qt::AlignCenter, m_initial);
}

QWidget *pageTopBar(const QString &title, const QString &subtitle, std::function<void()> onBack, QWidget *parent) {
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("topBarBack"));
    back->setIcon(platform::materialIcon(QStringLiteral("arrow_back")));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    back->setCursor(Qt::PointingHandCursor);
    // The bar is the connection's context, so the callback goes with it. onBack is called
    // unchecked and must hold a function.
    QObject::connect(back, &QToolButton::clicked, bar, [onBack = std::move(onBack)] { onBack(); });
    row->addWidget(back, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new QLabel(title);
    t->setObjectName(QStringLiteral("topBarTitle"));
    QFont tf = t->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.35);
    tf.setBold(true);
    t->setFont(tf);
    auto *s = new QLabel(subtitle);
    s->setObjectName(QStringLiteral("topBarSubtitle"));
    s->setWordWrap(true);
    platform::setRole(s, QStringLiteral("subtitle"));
    texts->addWidget(t);
    texts->addWidget(s);
    row->addLayout(texts, 1);
    return bar;
}

// The caller adds its content to the same layout that holds the headings, so it follows them. An
// empty title or subtitle adds no label. `body` is written in every case and must not be null.
QFrame *sectionCard(const QString &title, const QString &subtitle, QVBoxLayout **body, QWidget *parent) {
    auto *card = new platform::Card(parent, true);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(8);
    if (!title.isEmpty()) {
        auto *t = new QLabel(title);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        v->addWidget(t);
    }
    if (!subtitle.isEmpty()) {
        auto *s = new QLabel(subtitle);
        s->setWordWrap(true);
        platform::setRole(s, QStringLiteral("subtitle"));
        v->addWidget(s);
    }
    *body = v;
    return card;
}

QWidget *miniStat(const QString &label, const QString &value, const QString &objectName) {
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(12, 8, 12, 8);
    v->setSpacing(0);
    auto *val = new QLabel(value);
    val->setObjectName(objectName);
    QFont f = val->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    val->setFont(f);
    auto *lab = new QLabel(label);
    platform::setRole(lab, QStringLiteral("subtitle"));
    v->addWidget(val);
    v->addWidget(lab);
    platform::setRole(w, QStringLiteral("statTile"));
    return w;
}

QWidget *loadingBlocks(const QList<int> &heights, const QString &objectName) {
    auto *w = new QWidget;
    w->setObjectName(objectName);
    auto *v = new QVBoxLayout(w);
    v->setSpacing(12);
    for (int h : heights) {
        auto *block = new QFrame;
        block->setFixedHeight(h);
        platform::setRole(block, QStringLiteral("skeletonBlock"));
        v->addWidget(block);
    }
    // The stretch takes the spare height, which keeps the blocks at the top.
    v->addStretch(1);
    return w;
}

QString storedColourCss(qint64 argb, double alpha) {
    return platform::ThemeTokens::css(QColor::fromRgba(quint32(argb)), alpha);
}

void snack(QWidget *context, const QString &text) { platform::Snackbar::show(context, text); }

QVBoxLayout *replaceBody(QVBoxLayout *root, QWidget *&body) {
    // On the first call there is no old body. Later, deferred deletion lets a button inside the
    // old body trigger the rebuild from its own click handler. `body` is the caller's own pointer
    // and names the new widget on return.
    if (body) {
        root->removeWidget(body);
        body->hide();
        body->deleteLater();
    }
    body = new QWidget;
    root->addWidget(body);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace settings::employees::detail
