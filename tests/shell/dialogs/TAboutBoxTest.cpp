// The about box: its texts and the hover colour of its links.
#include "TAboutBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>

#include "ColorCode.h"
#include "TestApplication.h"

namespace {

void moveOver(QWidget* widget) {
  QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
}

QColor textColour(const QLabel* label) {
  return label->palette().color(QPalette::WindowText);
}

TEST(AboutBoxTest, ShowsNameVersionAndLinks) {
  testApplication();
  TAboutBox box;
  EXPECT_EQ(box.findChild<QLabel*>("ApplicationName")->text(), "Ondrelix ECG");
  EXPECT_EQ(box.findChild<QLabel*>("ProductVersion")->text(),
            QStringLiteral("versión 1.10 (%1)").arg(QStringLiteral(ONDRELIX_TEST_VERSION)));
  EXPECT_EQ(box.findChild<QLabel*>("TechSupport")->text(), TAboutBox::supportAddress);
  EXPECT_EQ(box.findChild<QLabel*>("WebSite")->text(), TAboutBox::webAddress);
}

// A link turns blue under the pointer and back when the pointer moves onto the panel;
// leaving it for the side picture keeps it blue.
TEST(AboutBoxTest, LinksColouredWhileHovered) {
  testApplication();
  TAboutBox box;
  box.show();
  auto* support = box.findChild<QLabel*>("TechSupport");
  auto* web = box.findChild<QLabel*>("WebSite");
  const QColor plain = textColour(web);
  ASSERT_NE(plain, colorFromCode(0xFF0000));

  moveOver(support);
  EXPECT_EQ(textColour(support), colorFromCode(0xFF0000));
  EXPECT_EQ(textColour(web), plain);
  moveOver(box.findChild<QLabel*>("Image3"));
  EXPECT_EQ(textColour(support), colorFromCode(0xFF0000));
  moveOver(web);
  moveOver(box.findChild<QWidget*>("Panel1"));
  EXPECT_EQ(textColour(support), plain);
  EXPECT_EQ(textColour(web), plain);
}

}  // namespace
