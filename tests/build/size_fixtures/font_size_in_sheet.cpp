// Sets a title's weight and a literal 17px font size together.
title->setStyleSheet(QStringLiteral("font-weight: 700; font-size:17px;"));
