// Picks a literal font size by density: 9 dense, otherwise 10.
small.setPixelSize(m_dense ? 9 : 10);
