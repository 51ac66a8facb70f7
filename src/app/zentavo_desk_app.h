#pragma once

#include <QtWidgets/QWidget>

namespace app {

// The root application view inside the host window.
class ZentavoDeskApp : public QWidget {
    Q_OBJECT
public:
    explicit ZentavoDeskApp(QWidget *parent = nullptr);

    // The application's title, the same in every language.
    static QString title();
};

}  // namespace app
