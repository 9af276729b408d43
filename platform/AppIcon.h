#pragma once
// The window icon of a program, drawn from the same SVG as its desktop icon.

#include <QIcon>
#include <QString>

// resource: the icon's SVG in the program's resources, e.g. ":/icons/roomspan.svg".
// An icon that cannot be read gives an empty QIcon.
QIcon LoadAppIcon(const QString &resource);
