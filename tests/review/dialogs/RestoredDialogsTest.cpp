// The event editor, the stage summary and the headings editor fill their fields when the
// program shows them, not when the desktop shows them again after a minimise: what the user
// typed stays.
#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <functional>
#include <memory>

#include "TFormEventEditor.h"
#include "TFormInstitutionDataConfig.h"
#include "TFormSummaryEdit.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "TestApplication.h"

namespace {

// The show event of a window restored by the desktop (sending would mark it not spontaneous).
void restore(QWidget& window) {
  QShowEvent event;
  QSpontaneKeyEvent::setSpontaneous(&event);
  static_cast<QObject&>(window).event(&event);
}

TEST(RestoredDialogs, KeepWhatWasTyped) {
  testApplication();
  TempDir temp;
  TVclErgoDatabase database(temp / "data", temp / "DB.ini");
  ergoDatabase = &database;
  const struct {
    const char* field;
    const char* editButton;  // pressed before typing; null for none
    std::function<std::unique_ptr<QDialog>()> make;
  } cases[] = {
      {"edDescription", nullptr, [] { return std::make_unique<TFormEventEditor>(); }},
      {"edBPM", nullptr, [] { return std::make_unique<TFormSummaryEdit>(); }},
      {"editInstitutionName", "btAdd", [] { return std::make_unique<TFormInstitutionDataConfig>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    if (c.editButton) dialog->findChild<QPushButton*>(c.editButton)->click();
    auto* field = dialog->findChild<QLineEdit*>(c.field);
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("123"));
    restore(*dialog);
    EXPECT_EQ(field->text(), "123");
  }
  ergoDatabase = nullptr;
}

}  // namespace
