// Gives a label a literal 12px corner radius in its sheet.
label->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;"));
