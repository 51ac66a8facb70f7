// Colours a label's text orange with a hex literal in the sheet.
label->setStyleSheet(QStringLiteral("color: #FF9800;"));
