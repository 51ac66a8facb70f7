#include "host/host_window.h"

#include "app/zentavo_desk_app.h"

namespace host {

HostWindow::HostWindow(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("hostWindow"));
    auto *root = new app::ZentavoDeskApp(this);
    setCentralWidget(root);
    setWindowTitle(app::ZentavoDeskApp::title());
    setGeometry(10, 10, 1280, 720);
}

}  // namespace host
