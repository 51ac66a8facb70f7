#include "features/settings/services/catalog_list_frame.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/icon.h"
#include "platform/ui/text_labels.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace settings::detail {

CatalogListFrame buildCatalogListFrame(QWidget *screen, const QString &title, const QString &emptyText,
                                       const QString &emptyName, const QString &addLabel, const QString &addName) {
    CatalogListFrame frame;
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new platform::AppBar(title));
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 12);
    frame.stack = new QStackedWidget;
    frame.emptyPage = new QWidget;
    auto *emptyLayout = new QVBoxLayout(frame.emptyPage);
    QLabel *empty = platform::plainLabel(emptyText, emptyName);
    empty->setAlignment(Qt::AlignCenter);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(empty);
    emptyLayout->addStretch(2);
    frame.stack->addWidget(frame.emptyPage);
    frame.scroll = new QScrollArea;
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.stack->addWidget(frame.scroll);
    bodyLayout->addWidget(frame.stack, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    frame.addButton = new QPushButton(platform::materialIcon(QStringLiteral("add")), addLabel);
    frame.addButton->setObjectName(addName);
    bottom->addWidget(frame.addButton);
    bodyLayout->addLayout(bottom);
    layout->addWidget(body, 1);
    return frame;
}

}  // namespace settings::detail
