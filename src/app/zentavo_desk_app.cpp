#include "app/zentavo_desk_app.h"

#include <QtWidgets/QVBoxLayout>

namespace app {

ZentavoDeskApp::ZentavoDeskApp(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zentavoDeskApp"));
    setWindowTitle(title());
    new QVBoxLayout(this);
}

QString ZentavoDeskApp::title() { return QStringLiteral("Zentavo Owner"); }

}  // namespace app
