#pragma once
// The images of the toolbars and menus, bundled with the program so that it looks the same
// on every desktop: ":/icons/<size>/<name>.png" for sizes 16, 24 and 32, and the program's
// own ":/icons/ondrelix-ecg.svg".
#include <QIcon>

// Makes the bundled images reachable (once; they live in a static library).
void useFormIcons();

// The image of that name in every bundled size.
QIcon formIcon(const char* name);
