#include "platform/desktop/url_launcher.h"

#include <QtCore/QDebug>
#include <QtGui/QDesktopServices>

namespace platform {

namespace {
std::unique_ptr<UrlLauncher> &slot() {
    static std::unique_ptr<UrlLauncher> launcher;
    return launcher;
}
}  // namespace

bool UrlLauncher::isLaunchable(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

bool UrlLauncher::launch(const QUrl &url) {
    if (!isLaunchable(url)) {
        qWarning().noquote() << "Refused to open an address that is not a web address:" << url.toDisplayString();
        return false;
    }
    return open(url);
}

bool UrlLauncher::open(const QUrl &url) { return QDesktopServices::openUrl(url); }

UrlLauncher &UrlLauncher::instance() {
    if (!slot()) slot() = std::make_unique<UrlLauncher>();
    return *slot();
}

void UrlLauncher::setInstance(std::unique_ptr<UrlLauncher> launcher) { slot() = std::move(launcher); }

}  // namespace platform
