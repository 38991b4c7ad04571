// The study window over a recorded study: its initial layout and view switching, the report
// view's building, zoom, pages, printing and saving, the conclusion kept across reopening and
// through a failed save (at closing and at the report's refresh), and closing, which writes
// the class and events files and gives the study back to the database.
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <cstdio>

#include "ErgoError.h"
#include "FakePrintQueue.h"
#include "ModalSteps.h"
#include "RecordedStudy.h"
#include "TBeatClassification.h"
#include "TErgoStudy.h"
#include "TFormStudy.h"
#include "TFrameConclusionView.h"
#include "TFrameReportView.h"
#include "TfrPreview.h"
#include "TfrReport.h"

namespace {

// Pages of a PDF file as pdfinfo reads them; -1 when it cannot.
int pdfPages(const std::filesystem::path& file) {
  const std::string command = "pdfinfo '" + file.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[256];
  int pages = -1;
  while (std::fgets(line, sizeof line, pipe))
    if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
  ::pclose(pipe);
  return pages;
}

QAbstractButton* button(QMessageBox& box, const char* text) {
  for (QAbstractButton* candidate : box.buttons())
    if (candidate->text() == QString::fromUtf8(text)) return candidate;
  return nullptr;
}

class StudyWindowTest : public RecordedStudyFixture {
 protected:
  // The window takes the study over.
  std::unique_ptr<TFormStudy> openWindow() {
    auto window = std::make_unique<TFormStudy>(nullptr, study);
    window->resize(1200, 800);
    window->show();
    study = nullptr;
    return window;
  }

  std::filesystem::path studyFile(const char* extension) const {
    return data() / (std::string("00000001") + extension);
  }

  static TFrameReportView& reportView(TFormStudy& window) {
    return dynamic_cast<TFrameReportView&>(*window.view("report"));
  }
  // The report view shown, its messages kept in `told`, its warnings in `told` and
  // `warned`; the machine has the print queue "Consulta".
  TFrameReportView& shownReportView(TFormStudy& window, std::vector<QString>& told) {
    window.showView("report");
    TFrameReportView& view = reportView(window);
    view.showMessage = [&told](const QString& text) { told.push_back(text); };
    view.showWarning = [&told, this](const QString& text) {
      told.push_back(text);
      warned.push_back(text);
    };
    view.printQueues = queues;
    return view;
  }

  std::shared_ptr<FakePrintQueues> queues =
      std::make_shared<FakePrintQueues>(std::vector<std::string>{"Consulta"});
  std::vector<QString> warned;
};

TEST_F(StudyWindowTest, StartsWithTheStripAndBeatDataThenSwitchesViews) {
  auto window = openWindow();
  const auto visible = [&] {
    std::string shown;
    for (const char* name : {"ecg", "data", "averages", "conclusion", "report", "graphics"})
      if (window->isViewVisible(name)) shown += std::string(shown.empty() ? "" : " ") + name;
    return shown;
  };
  EXPECT_EQ(visible(), "ecg data");
  window->showView("averages");
  EXPECT_EQ(visible(), "ecg data averages");
  // Split, the ECG view's stage panel keeps each caption clear of the gauges.
  QCoreApplication::processEvents();
  const auto below = [&](const char* upper, const char* lower) {
    const QWidget* top = window->findChild<QWidget*>(upper);
    const QWidget* bottom = window->findChild<QWidget*>(lower);
    ASSERT_TRUE(top && bottom);
    EXPECT_LT(top->geometry().bottom(), bottom->geometry().top()) << upper << " over " << lower;
  };
  below("lbMaxCaption", "gaugeMaxBPM");
  below("gaugeMaxBPM", "lbSubMaxCaption");
  below("lbSubMaxCaption", "gaugeSubMaxBPM");
  const auto* jumpTime = window->findChild<QLineEdit*>("edJumpToTime");
  EXPECT_GT(jumpTime->width(), jumpTime->fontMetrics().horizontalAdvance(jumpTime->text()) + 8)
      << "the time field shows the whole time";
  window->showView("report");
  EXPECT_EQ(visible(), "report");
  window->showView("averages");
  EXPECT_EQ(visible(), "averages");
  window->showView("report");
  window->hideView("report");
  EXPECT_EQ(visible(), "ecg");
  window->showView("data");
  window->showView("graphics");
  EXPECT_EQ(visible(), "ecg data");
  window->hideView("graphics");
  EXPECT_EQ(visible(), "ecg data");
  window->hideView("ecg");
  EXPECT_EQ(visible(), "data");
}

TEST_F(StudyWindowTest, ReportViewBuildsZoomsPagesPrintsAndSaves) {
  auto window = openWindow();
  window->showView("report");
  TFrameReportView& view = reportView(*window);
  ASSERT_NE(view.currentReport(), nullptr);
  const int pages = static_cast<int>(view.currentReport()->PreparedPages().size());
  EXPECT_GE(pages, 4);
  TfrPreview& preview = *view.preview();
  EXPECT_EQ(preview.AllPages(), pages);

  preview.SetZoom(100);
  std::vector<double> zooms;
  for (int i = 0; i < 3; ++i) {
    preview.ZoomIn();
    zooms.push_back(preview.Zoom());
  }
  EXPECT_EQ(zooms, (std::vector<double>{150, 200, 200}));
  preview.SetZoom(100);
  zooms.clear();
  for (int i = 0; i < 5; ++i) {
    preview.ZoomOut();
    zooms.push_back(preview.Zoom());
  }
  EXPECT_EQ(zooms, (std::vector<double>{75, 50, 25, 10, 10}));
  preview.Last();
  EXPECT_EQ(preview.Page(), pages);
  preview.Prev();
  EXPECT_EQ(preview.Page(), pages - 1);
  preview.First();
  EXPECT_EQ(preview.Page(), 1);

  // Rebuilding keeps the page the user was reading.
  preview.SetPage(3);
  view.refreshView();
  EXPECT_EQ(preview.Page(), 3);

  view.printQueues = queues;
  view.askPrinter = [&](QPrinter& printer, int pageCount, std::string&) {
    EXPECT_EQ(pageCount, pages);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((temp / "printed.pdf").string()));
    return true;
  };
  view.confirm = [](const QString& text) {
    ADD_FAILURE() << text.toStdString();
    return false;
  };
  window->reportCommand("printReport");
  EXPECT_EQ(pdfPages(temp / "printed.pdf"), pages);

  QString proposed;
  view.askPdfFileName = [&](const QString& name) {
    proposed = name;
    return QString::fromStdString((temp / "saved").string());
  };
  window->reportCommand("saveReport");
  EXPECT_TRUE(proposed.endsWith(" - Informe Ergometría.pdf")) << proposed.toStdString();
  EXPECT_EQ(pdfPages(temp / "saved.pdf"), pages);

  // The next save starts in the folder saved into; a cancelled one writes nothing.
  view.askPdfFileName = [&](const QString& name) {
    proposed = name;
    return QString();
  };
  std::filesystem::remove(temp / "saved.pdf");
  window->reportCommand("saveReport");
  EXPECT_FALSE(std::filesystem::exists(temp / "saved.pdf"));
  EXPECT_EQ(QFileInfo(proposed).absolutePath(),
            QFileInfo(QString::fromStdString(temp.path().string())).absoluteFilePath())
      << proposed.toStdString();
}

// Letter chosen in the dialog is the paper printed on: the view names it with the pages it
// would cut and prints only when told to; a print that does not go out is told, and so is a
// workstation without printers, which is pointed to saving the report instead.
TEST_F(StudyWindowTest, ReportViewPrintsOnTheChosenPaperAndTellsWhatDoesNotPrint) {
  auto window = openWindow();
  std::vector<QString> told;
  TFrameReportView& view = shownReportView(*window, told);
  const int pages = static_cast<int>(view.currentReport()->PreparedPages().size());
  std::filesystem::path target = temp / "letter.pdf";
  int dialogs = 0;
  view.askPrinter = [&](QPrinter& printer, int, std::string&) {
    ++dialogs;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(target.string()));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    return true;
  };
  std::vector<QString> asked;
  bool printAnyway = false;
  view.confirm = [&](const QString& text) {
    asked.push_back(text);
    return printAnyway;
  };

  view.printQueues = std::make_shared<FakePrintQueues>(std::vector<std::string>{});
  view.print();
  EXPECT_EQ(dialogs, 0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains("No hay ninguna impresora configurada") && told[0].contains("Guardar informe"))
      << told[0].toStdString();

  view.printQueues = queues;
  view.print();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].contains(QPageSize(QPageSize::Letter).name()) &&
              asked[0].contains(QStringLiteral("páginas 1 a %1 (").arg(pages)) && asked[0].contains(" mm)"))
      << asked[0].toStdString();
  EXPECT_FALSE(std::filesystem::exists(target));
  printAnyway = true;
  view.print();
  EXPECT_EQ(pdfPages(target), pages);
  EXPECT_EQ(told.size(), 1u);

  target = temp / "missing-folder" / "report.pdf";
  view.print();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[1].contains("No se pudo imprimir") && told[1].contains("missing-folder"))
      << told[1].toStdString();
}

// A queue's refusal is told at once, a job it gives up or holds later when the window runs
// on, each as a warning with the queue's words on a line of their own; the queue that
// printed prints the report whole.
TEST_F(StudyWindowTest, ReportViewTellsAQueueThatRefusesGivesUpOrHoldsTheJob) {
  auto window = openWindow();
  std::vector<QString> told;
  TFrameReportView& view = shownReportView(*window, told);
  const int pages = static_cast<int>(view.currentReport()->PreparedPages().size());
  view.askPrinter = [](QPrinter&, int, std::string& queue) {
    queue = "Consulta";
    return true;
  };
  view.confirm = [](const QString& text) {
    ADD_FAILURE() << text.toStdString();
    return false;
  };
  FakePrintQueue& queue = (*queues)["Consulta"];

  queue.accepting = false;
  view.print();
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(warned[0],
            "No se pudo imprimir en Consulta.\nMotivo dado por la cola: Destination \"Consulta\" is "
            "not accepting jobs.");

  queue.accepting = true;
  view.print();
  EXPECT_EQ(queue.printed.size(), static_cast<size_t>(pages));
  QTest::qWait(1200);
  EXPECT_EQ(warned.size(), 1u);

  queue.givesUpJobs = true;
  view.print();
  EXPECT_EQ(warned.size(), 1u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return warned.size() == 2; }, 5000));
  EXPECT_EQ(warned[1], "No se pudo imprimir en Consulta.\nMotivo dado por la cola: Filter failed");

  // A paused queue holds the job: told once as waiting, with the queue's reason.
  queue.givesUpJobs = false;
  queue.pausedFor = "Paused";
  view.print();
  ASSERT_TRUE(QTest::qWaitFor([&] { return warned.size() == 3; }, 5000));
  EXPECT_TRUE(warned[2].startsWith("El trabajo espera en Consulta: la cola está detenida"))
      << warned[2].toStdString();
  EXPECT_TRUE(warned[2].endsWith("\nMotivo dado por la cola: Paused")) << warned[2].toStdString();
  QTest::qWait(1200);
  EXPECT_EQ(warned.size(), 3u);
  EXPECT_EQ(told, warned);
}

// The print dialog opens on the queue chosen last while the machine has it, else on the
// system's default, else on none; the queue the job went to is the one chosen in it.
TEST_F(StudyWindowTest, ReportViewOpensOnTheQueueChosenLast) {
  auto window = openWindow();
  std::vector<QString> told;
  TFrameReportView& view = shownReportView(*window, told);
  auto machine = std::make_shared<FakePrintQueues>(std::vector<std::string>{"Alfa", "Consulta", "Sala"});
  view.printQueues = machine;
  std::vector<std::string> offered;
  std::string choice;
  view.askPrinter = [&](QPrinter&, int, std::string& queue) {
    offered.push_back(queue);
    if (!choice.empty()) queue = choice;
    return true;
  };
  view.print();  // no queue chosen yet and no default: the dialog asks
  choice = "Sala";
  view.print();
  choice.clear();
  view.print();
  EXPECT_EQ(offered, (std::vector<std::string>{"", "", "Sala"}));
  EXPECT_EQ((*machine)["Sala"].jobs, 2);
  EXPECT_EQ((*machine)["Alfa"].jobs, 0);

  machine = std::make_shared<FakePrintQueues>(std::vector<std::string>{"Alfa", "Consulta"}, "Consulta");
  view.printQueues = machine;
  view.print();  // "Sala" is gone: the default
  EXPECT_EQ(offered.back(), "Consulta");
  EXPECT_EQ((*machine)["Consulta"].jobs, 1);
}

TEST_F(StudyWindowTest, ConclusionIsSavedOnRequestWhenClosingAndReadAfterReopening) {
  auto window = openWindow();
  window->showView("conclusion");
  auto* editor = window->view("conclusion")->findChild<QTextEdit*>(QStringLiteral("richEditText"));
  ASSERT_NE(editor, nullptr);
  editor->textCursor().insertText(QStringLiteral("Prueba clínica y eléctricamente negativa."));

  // Cancel keeps the window and the study open.
  onNextModal<QMessageBox>([](QMessageBox& box) { button(box, "Cancelar")->click(); });
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(database->isStudyOpen(1));

  onNextModal<QMessageBox>([](QMessageBox& box) { button(box, "Sí")->click(); });
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(database->isStudyOpen(1));
  window.reset();

  openDatabase();
  EXPECT_NE(study->properties["conclusion"].find("el\\'e9ctricamente negativa"), std::string::npos)
      << study->properties["conclusion"];
}

// A database whose saves fail while `failing` is set.
class FailingSaveDatabase : public TVclErgoDatabase {
 public:
  using TVclErgoDatabase::TVclErgoDatabase;
  void saveStudy(TErgoStudy& study) override {
    if (failing) throw ErgoError("no queda espacio en el disco");
    TVclErgoDatabase::saveStudy(study);
  }
  bool failing = true;
};

// The study of the fixture reopened through a database whose saves fail until told otherwise,
// in a window whose conclusion was typed over.
class FailingSaveTest : public StudyWindowTest {
 protected:
  std::unique_ptr<TFormStudy> openWindowWithATypedConclusion() {
    closeStudy();
    auto failing = std::make_unique<FailingSaveDatabase>(data(), data() / "DB.ini");
    failingDatabase = failing.get();
    database = std::move(failing);
    ergoDatabase = database.get();
    study = database->openStudy(1);
    auto window = openWindow();
    window->showView("conclusion");
    editor = window->view("conclusion")->findChild<QTextEdit*>(QStringLiteral("richEditText"));
    editor->selectAll();
    editor->textCursor().insertText(QStringLiteral("Prueba positiva."));
    return window;
  }

  // Answers the closing question with "Sí"; the error shown when the save fails.
  static void answerYes(QString& error) {
    onNextModal<QMessageBox>([&error](QMessageBox& box) {
      onNextModal<QMessageBox>([&error](QMessageBox& warning) {
        error = warning.text();
        warning.accept();
      });
      button(box, "Sí")->click();
    });
  }

  FailingSaveDatabase* failingDatabase = nullptr;
  QTextEdit* editor = nullptr;
};

TEST_F(FailingSaveTest, FailedSaveOnClosingKeepsTheWindowAndItsConclusion) {
  auto window = openWindowWithATypedConclusion();
  QString shown;
  answerYes(shown);
  EXPECT_FALSE(window->close());
  EXPECT_EQ(shown, "Error al guardar las conclusiones: no queda espacio en el disco");
  EXPECT_EQ(editor->toPlainText(), "Prueba positiva.");
  EXPECT_TRUE(database->isStudyOpen(1));

  failingDatabase->failing = false;
  onNextModal<QMessageBox>([](QMessageBox& box) { button(box, "Sí")->click(); });
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(database->isStudyOpen(1));
}

// The report's refresh asks the closing question first: "Sí" with a failing save shows the
// error and builds nothing; with a working save it builds the report with the conclusion.
TEST_F(FailingSaveTest, RefreshingTheReportAsksToSaveTheTypedConclusionFirst) {
  auto window = openWindowWithATypedConclusion();
  window->showView("report");
  TFrameReportView& view = reportView(*window);
  const TfrReport* shown = view.currentReport();
  QAction* refresh = view.findChild<QAction*>(QStringLiteral("ActionUpdate"));

  QString error;
  answerYes(error);
  refresh->trigger();
  EXPECT_EQ(error, "Error al guardar las conclusiones: no queda espacio en el disco");
  EXPECT_EQ(view.currentReport(), shown);
  EXPECT_TRUE(editor->document()->isModified());

  failingDatabase->failing = false;
  onNextModal<QMessageBox>([](QMessageBox& box) { button(box, "Sí")->click(); });
  refresh->trigger();
  EXPECT_NE(view.currentReport(), shown);
  EXPECT_FALSE(editor->document()->isModified());
  EXPECT_NE(window->study->properties["conclusion"].find("Prueba positiva."), std::string::npos);
}

// Class edits are saved at closing; a class file is not written again when nothing changed.
TEST_F(StudyWindowTest, ClosingWritesTheClassAndEventsFilesAndGivesTheStudyBack) {
  std::filesystem::remove(studyFile(".class"));
  std::filesystem::remove(studyFile(".events"));
  study->setClassLabel(study->classification->firstClass()->getId(),
                       *TBeatClassification::getBasicTypeLabel(1));
  auto window = openWindow();
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(std::filesystem::exists(studyFile(".class")));
  EXPECT_TRUE(std::filesystem::exists(studyFile(".events")));
  EXPECT_FALSE(database->isStudyOpen(1));
  window.reset();
  EXPECT_NE(database->openStudy(1), nullptr);
  study = nullptr;  // the database closes it when the fixture ends
}

}  // namespace
