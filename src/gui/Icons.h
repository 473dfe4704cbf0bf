#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon: an orange magnifying glass, 32 x 32.
QPixmap quendarIconPixmap(int size = 32);
QIcon quendarIcon();
// The settings picture: a spanner standing in an open teal box, 32 x 32.
QPixmap settingsPicture();
