// Rounds one corner of the form sheet by a literal 24px.
sheet->setStyleSheet(QStringLiteral("#formSheet { border-top-left-radius: 24px; }"));
