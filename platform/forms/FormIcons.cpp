/*
 * Registers the bundled images on first use, then builds an icon from the sizes whose file exists;
 * a name with no file gives a null icon.
 */
#include "FormIcons.h"

#include <QFile>

static void initialiseIcons() {
  Q_INIT_RESOURCE(icons);
}

void useFormIcons() {
  static const bool done = (initialiseIcons(), true);
  (void)done;
}

QIcon formIcon(const char* name) {
  useFormIcons();
  QIcon icon;
  for (const char* size : {"16", "24", "32"}) {
    const QString file = QStringLiteral(":/icons/%1/%2.png").arg(QLatin1String(size), QLatin1String(name));
    if (QFile::exists(file)) icon.addFile(file);
  }
  return icon;
}
