#pragma once

#include "platform/ui/theme_tokens.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

// A page that shows the UI kit's pieces together (a sidebar, cards, buttons, fields, pills, a
// sheet, a snack bar and a toast), so that the look can be judged by eye. Not part of the program.
namespace testsupport {

class DemoPage : public QWidget {
    Q_OBJECT
public:
    explicit DemoPage(QWidget *parent = nullptr);
};

// The tokens the demo is shown with: an orange seed, as the desk uses.
platform::ThemeTokens demoTokens(platform::Brightness brightness);

// Applies the demo tokens, shows the demo page in a window with a sheet, a snack bar and a toast
// open, and saves the picture as demo_light.png or demo_dark.png in outputDir(). Returns the
// path ("" on failure). Everything it opened is closed again.
QString saveDemoPictures(platform::Brightness brightness);

}  // namespace testsupport
