#pragma once

#include <QtWidgets/QMainWindow>

namespace host {

// The program's main window: 1280 x 720 logical units at (10, 10), shown maximised once the
// first frame is ready; it hosts the application's root view.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(QWidget *parent = nullptr);
};

}  // namespace host
