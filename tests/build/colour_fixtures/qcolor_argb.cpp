// QColor's QRgb constructor ignores the alpha byte: the brush is opaque.
p.setBrush(QColor(0xFF16A34Au));
