#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

namespace platform {

// The page of a route whose screen is not built yet: the page's name in the middle, a note that
// the screen is not available yet, and the values it was opened with below it. Named
// "placeholderPage:<page name>". The platform layer knows no localisation: the caller says
// whether the view shows English (the note is Bosnian otherwise, as for every other language).
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    enum class NoteLanguage { Bosnian, English };

    explicit PlaceholderPage(const QString &pageName, const QStringList &details = {},
                             NoteLanguage language = NoteLanguage::Bosnian, QWidget *parent = nullptr);

    QString pageName() const { return m_pageName; }
    QStringList details() const { return m_details; }

private:
    QString m_pageName;
    QStringList m_details;
};

}  // namespace platform
