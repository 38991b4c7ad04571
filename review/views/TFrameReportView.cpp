/*
 * Builds the study's report, shows it in a preview, and prints it or exports it as PDF. Changes of
 * heading, data or options end in refreshView(), which builds a new report and puts it in place of
 * the old one once it has succeeded. The resting and the exercise report are separate classes; the
 * view owns whichever is in use, and current points to its pages for the preview, print() and
 * saveAsPdf(). Dialogs and messages of printing and saving go through function members set in the
 * constructor.
 */
#include "TFrameReportView.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

#include "BusyCursor.h"
#include "CupsPrintQueues.h"
#include "FormIcons.h"
#include "PrintDestination.h"
#include "QtText.h"
#include "ReportPrintDialog.h"
#include "ReportViews.h"
#include "SaveFolder.h"
#include "TErgoDatabase.h"
#include "TErgoStudy.h"
#include "TFormEcgReport.h"
#include "TFormErgoReport.h"
#include "TFormReportDataEditor.h"
#include "TFormReportOptions.h"
#include "TextCompare.h"
#include "TfrPDFExportFilter2.h"
#include "TfrPreview.h"
#include "TfrPrintJob.h"
#include "TfrReport.h"
#include "Translation.h"
#include "ui_TFrameReportView.h"

using i18n::_;

namespace {

// A study without a protocol is treated as a treadmill test and so gets the exercise report.
int protocolType(const TErgoStudy& study) {
  return study.protocol ? study.protocol->getType() : TErgoProtocol::treadmill;
}

}  // namespace

TFrameReportView::TFrameReportView(QWidget* owner, TErgoStudy* study, const EcgStripStart* stripStart)
    : TFrameStudyView(owner, study), ui(std::make_unique<Ui::TFrameReportView>()), stripStart(stripStart) {
  registerReportViews();
  ui->setupUi(this);
  setFocusPolicy(Qt::StrongFocus);
  const std::pair<QToolButton*, QAction*> buttons[] = {{ui->tbOnePage, ui->ActionOnePage},
                                                       {ui->tbPageWidth, ui->ActionPageWidth},
                                                       {ui->tbZoomOriginal, ui->ActionZoomOriginal},
                                                       {ui->tbTwoPages, ui->ActionTwoPages},
                                                       {ui->tbZoomIn, ui->ActionZoomIn},
                                                       {ui->tbZoomOut, ui->ActionZoomOut},
                                                       {ui->tbFirst, ui->ActionFirst},
                                                       {ui->tbPrev, ui->ActionPrev},
                                                       {ui->tbNext, ui->ActionNext},
                                                       {ui->tbLast, ui->ActionLast},
                                                       {ui->btEditReport, ui->ActionEdit},
                                                       {ui->btConfigReport, ui->ActionOptions},
                                                       {ui->tbPrint, ui->ActionPrint},
                                                       {ui->tbSave, ui->ActionSave},
                                                       {ui->tbCard, ui->ActionCard},
                                                       {ui->tbUpdate, ui->ActionUpdate}};
  // Paired with buttons by position, so an entry added to or moved in one list needs the same
  // change in the other; the loop takes its length from buttons.
  const char* const images[] = {"zoom-fit-best",
                                "view-fullscreen",
                                "zoom-original",
                                "document-page-setup",
                                "zoom-in",
                                "zoom-out",
                                "go-first",
                                "go-previous",
                                "go-next",
                                "go-last",
                                "accessories-text-editor",
                                "document-properties",
                                "document-print",
                                "document-save",
                                "x-office-document",
                                "view-refresh"};
  for (size_t i = 0; i < std::size(buttons); ++i) {
    buttons[i].second->setIcon(formIcon(images[i]));
    buttons[i].first->setDefaultAction(buttons[i].second);
    addAction(buttons[i].second);
  }
  TfrPreview* frPreview = ui->frPreview;
  frPreview->addActions({ui->ActionOnePage, ui->ActionPageWidth, ui->ActionZoomOriginal, ui->ActionTwoPages});
  auto* separator1 = new QAction(this);
  separator1->setSeparator(true);
  frPreview->addAction(separator1);
  frPreview->addActions({ui->ActionEdit, ui->ActionOptions});
  auto* separator2 = new QAction(this);
  separator2->setSeparator(true);
  separator2->setObjectName(QStringLiteral("separator2"));
  frPreview->addAction(separator2);
  frPreview->addActions({ui->ActionPrint, ui->ActionSave});

  connect(ui->ActionFirst, &QAction::triggered, frPreview, &TfrPreview::First);
  connect(ui->ActionPrev, &QAction::triggered, frPreview, &TfrPreview::Prev);
  connect(ui->ActionNext, &QAction::triggered, frPreview, &TfrPreview::Next);
  connect(ui->ActionLast, &QAction::triggered, frPreview, &TfrPreview::Last);
  connect(ui->ActionZoomIn, &QAction::triggered, frPreview, &TfrPreview::ZoomIn);
  connect(ui->ActionZoomOut, &QAction::triggered, frPreview, &TfrPreview::ZoomOut);
  connect(ui->ActionOnePage, &QAction::triggered, frPreview, &TfrPreview::OnePage);
  connect(ui->ActionPageWidth, &QAction::triggered, frPreview, &TfrPreview::PageWidth);
  connect(ui->ActionZoomOriginal, &QAction::triggered, frPreview, [frPreview] { frPreview->SetZoom(100); });
  connect(ui->ActionTwoPages, &QAction::triggered, frPreview, &TfrPreview::TwoPages);
  connect(ui->ActionPrint, &QAction::triggered, this, [this] { print(); });
  connect(ui->ActionSave, &QAction::triggered, this, [this] { saveAsPdf(); });
  connect(ui->ActionEdit, &QAction::triggered, this, [this] { ActionEditExecute(); });
  connect(ui->ActionOptions, &QAction::triggered, this, [this] { ActionOptionsExecute(); });
  // beforeRefresh() can refuse the update, in which case the present report stays. The other ways
  // to rebuild do not ask it.
  connect(ui->ActionUpdate, &QAction::triggered, this, [this] {
    if (beforeRefresh()) refreshView();
  });
  // Nothing is passed on, because build() reads the state of the card button itself when it
  // decides whether the card page stays.
  connect(ui->ActionCard, &QAction::triggered, this, [this] { refreshView(); });
  connect(ui->ActionSelect, &QAction::triggered, this, [this] { refreshView(); });
  connect(ui->ActionMail, &QAction::triggered, this, [this] { ActionMailExecute(); });
  // The signal also fires when code changes the list. Without the flag, reloadSettings() would
  // overwrite the institution settings and rebuild the report while it fills the list.
  connect(ui->cbHeadings, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!fillingHeadings) ActionHeadingExecute(index);
  });
  // The keypad's plus and minus zoom only while the view has the focus.
  frPreview->installEventFilter(this);
  // The filter sits on this view as well as on the preview, because either of them can hold the
  // focus.
  installEventFilter(this);

  // print() and saveAsPdf() reach the user through this and the following members, so other
  // answers can be supplied by assigning them. An empty name means the user cancelled.
  askPdfFileName = [this](const QString& proposed) {
    return QFileDialog::getSaveFileName(this, QString(), proposed, qs(_("Archivos Adobe PDF (*.pdf)")));
  };
  showMessage = [this](const QString& text) { QMessageBox::information(this, QString(), text); };
  showWarning = [this](const QString& text) { QMessageBox::warning(this, QString(), text); };
  printQueues = std::make_shared<CupsPrintQueues>();
  // queue works both ways: it brings the printer to preselect and returns the one chosen. On
  // cancel the result is false and queue is unchanged.
  askPrinter = [this](QPrinter& printer, int pageCount, std::string& queue) {
    if (!queue.empty()) printer.setPrinterName(qs(queue));
    ReportPrintDialog dialog(&printer, this);
    // The range must hold at least one page, so a count of 0 is raised to 1.
    dialog.setMinMax(1, std::max(1, pageCount));
    if (dialog.exec() != QDialog::Accepted) return false;
    queue = printer.printerName().toStdString();
    return true;
  };
  confirm = [this](const QString& text) {
    QMessageBox box(QMessageBox::Warning, qs(_("Atención")), text, QMessageBox::NoButton, this);
    QPushButton* go = box.addButton(qs(_("Imprimir")), QMessageBox::AcceptRole);
    // Cancel is the default button, so pressing Enter by reflex does not print.
    box.setDefaultButton(box.addButton(qs(_("Cancelar")), QMessageBox::RejectRole));
    box.exec();
    // Closing the box or pressing Escape also counts as a refusal, as the result is true for the
    // print button alone.
    return box.clickedButton() == go;
  };
  retranslateUi();
}

TFrameReportView::~TFrameReportView() = default;

void TFrameReportView::retranslateUi() {
  ui->retranslateUi(this);
}

TfrPreview* TFrameReportView::preview() const {
  return ui->frPreview;
}

// Fills the heading list from the database and selects the one whose name is stored in the
// settings, ignoring case. If names repeat, the first is taken; if none matches, nothing is
// selected.
void TFrameReportView::reloadSettings() {
  fillingHeadings = true;
  ui->cbHeadings->clear();
  for (const HeadingData& heading : ergoDatabase->headings) ui->cbHeadings->addItem(qs(heading.name));
  // Qt selects the first entry when items are added to an empty list, so the selection is removed
  // before the search.
  ui->cbHeadings->setCurrentIndex(-1);
  const std::string selected = ergoDatabase->getConfigString("institution/name");
  for (size_t i = 0; i < ergoDatabase->headings.size(); ++i) {
    if (text::equalsIgnoringCase(ergoDatabase->headings[i].name, selected)) {
      ui->cbHeadings->setCurrentIndex(static_cast<int>(i));
      break;
    }
  }
  fillingHeadings = false;
}

void TFrameReportView::refreshView() {
  build();
}

// Builds into local pointers and touches the members only after success. If an exception is
// thrown, the message appears and the preview, current and the old report stay as they were.
void TFrameReportView::build() {
  // Taken before Connect() replaces the pages, so that an exercise report can reopen at the same
  // page. A resting report is not sent back to it.
  savedPage = ui->frPreview->Page();
  std::unique_ptr<TFormErgoReport> newErgo;
  std::unique_ptr<TFormEcgReport> newEcg;
  std::vector<std::string> warnings;
  try {
    // Lives inside the try block, so it is already destroyed when a catch block shows its message.
    BusyCursor busy;
    if (protocolType(*study) == TErgoProtocol::ecg) {
      if (FormReportOptions) FormReportOptions->enableOptions(false);
      newEcg = std::make_unique<TFormEcgReport>();
      newEcg->stripStart = stripStart;
      newEcg->setStudy(study);
      // The page has to go before prepare(), which produces the pages the preview will show.
      if (!ui->tbCard->isChecked()) newEcg->report.DeletePage(TFormEcgReport::cardPage);
      newEcg->prepare();
      warnings = newEcg->warnings;
    } else {
      if (FormReportOptions) FormReportOptions->enableOptions(true);
      newErgo = std::make_unique<TFormErgoReport>();
      newErgo->prepare(study);
      warnings = newErgo->warnings;
    }
  } catch (const std::exception& error) {
    showMessage(qs(_("Error durante generación del informe: ")) + QString::fromUtf8(error.what()));
    return;
  } catch (...) {
    showMessage(qs(_("Error no identificado durante generación del informe")));
    return;
  }
  const bool resting = newEcg != nullptr;
  // Does not own the report. It stays valid through the moves below, since moving a unique_ptr
  // leaves the object where it is.
  current = resting ? &newEcg->report : newErgo->activeReport;
  ui->ActionEdit->setVisible(!resting);
  if (QAction* separator = ui->frPreview->findChild<QAction*>(QStringLiteral("separator2")))
    separator->setVisible(!resting);
  ui->frPreview->Connect(current);
  if (!resting) ui->frPreview->SetPage(savedPage);
  // The superseded reports go only now that the preview shows the new pages.
  ergoReport = std::move(newErgo);
  // One of the two new pointers is null, so assigning both also frees a report of the other kind
  // left from before.
  ecgReport = std::move(newEcg);
  // Shown last, when the new report is in the preview and the members are consistent, because a
  // message box lets other events run.
  for (const std::string& warning : warnings) showMessage(qs(warning));
}

// Prints in a fixed order: find a queue, propose the paper, ask the user, check for cut pages,
// send, then remember the queue. A cancel or refusal along the way returns before anything is
// printed.
void TFrameReportView::print() {
  if (!current) return;
  // Checked before the dialog is opened, so a user without printers is pointed to the PDF export
  // at once.
  if (printQueues->names().empty()) {
    showMessage(qs(_("No hay ninguna impresora configurada.")) + QLatin1Char(' ') +
                qs(_("El informe puede guardarse como PDF con Guardar informe.")));
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  // The dialog opens on the queue chosen last, else on the system's default.
  std::string queue = print_destination::queueName(*printQueues);
  if (!queue.empty()) printer.setPrinterName(qs(queue));
  TfrPrintJob job(*current, printer);
  // Comes before the dialog so that it opens with the paper suited to the report; the user may
  // still change it.
  job.proposePaper();
  if (!askPrinter(printer, static_cast<int>(current->PreparedPages().size()), queue)) return;
  // A file name here means the user chose to print to a file; then no queue is opened and none is
  // remembered.
  const bool toQueue = printer.outputFileName().isEmpty();
  if (toQueue) job.sendTo(printQueues->open(queue));
  // Depends on the paper picked in the dialog, so it cannot be checked earlier.
  const std::vector<TfrPrintJob::Cut> cuts = job.cutPages();
  if (!cuts.empty() &&
      !confirm(qs(job.cutText(cuts)) + QStringLiteral("\n\n") + qs(_("¿Imprimir de todos modos?"))))
    return;
  bool printed = false;
  {
    // The inner block ends the busy cursor before a failure message can appear.
    BusyCursor busy;
    printed = job.print();
  }
  if (!printed) {
    showWarning(qs(job.failureText()));
    return;
  }
  // Reached after a successful print only, so a cancelled or failed one keeps the earlier choice.
  if (toQueue) print_destination::remember(queue);
  // The callback captures the view alone and must not refer to job or printer, which end with this
  // function.
  job.follow(this, [this](const std::string& text) { showWarning(qs(text)); });
}

void TFrameReportView::saveAsPdf() {
  if (!current) return;
  const std::string proposed = study->properties["patient/surname"] + " " +
                               study->properties["patient/name"] + " - " + _("Informe Ergometría");
  // The suggestion joins surname, name and the report title, as in "Surname Name - Informe
  // Ergometría.pdf".
  QString file = askPdfFileName(save_folder::proposed(qs(proposed) + QStringLiteral(".pdf")));
  if (file.isEmpty()) return;
  // The ending is compared without regard to case: "a.PDF" is kept, while "a" becomes "a.pdf".
  if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
  BusyCursor busy;
  TfrPDFExportFilter2::ExportToFile(*current, file.toStdString());
  save_folder::remember(file);
}

void TFrameReportView::ActionHeadingExecute(int index) {
  // The index is -1 when nothing is selected, which leaves the settings alone.
  if (index < 0 || index >= static_cast<int>(ergoDatabase->headings.size())) return;
  const HeadingData& heading = ergoDatabase->headings[index];
  // The heading is copied field by field into the settings, and this name is what reloadSettings()
  // later looks for to select it again. A field added to HeadingData needs its own line here.
  ergoDatabase->setConfigString("institution/name", heading.name);
  ergoDatabase->setConfigString("institution/department", heading.department);
  ergoDatabase->setConfigString("institution/data[0]", heading.data0);
  ergoDatabase->setConfigString("institution/data[1]", heading.data1);
  ergoDatabase->setConfigString("institution/logo", heading.logo);
  ergoDatabase->setConfigString("institution/sign", heading.sign);
  ergoDatabase->setConfigString("institution/printSign", heading.printSign);
  refreshView();
}

void TFrameReportView::ActionEditExecute() {
  // The form is shared and may not exist yet, in which case the command does nothing. The report
  // is rebuilt only if the user accepts.
  if (!FormReportDataEditor) return;
  FormReportDataEditor->setReportData(study);
  if (FormReportDataEditor->exec() == QDialog::Accepted) refreshView();
}

void TFrameReportView::ActionOptionsExecute() {
  if (!FormReportOptions) return;
  FormReportOptions->setReportData(study->reportData);
  if (FormReportOptions->exec() == QDialog::Accepted) refreshView();
}

void TFrameReportView::ActionMailExecute() {
  QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:?subject=Informe%20medico&body=Prueba")));
}

bool TFrameReportView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tests the keypad bit alone, so the keys work with Ctrl or Shift held too, while plus and
    // minus on the main keyboard pass through.
    if (key->modifiers() & Qt::KeypadModifier) {
      if (key->key() == Qt::Key_Plus) {
        // Triggers the action instead of calling the preview, so the key respects a disabled
        // action. Returning true ends the event here, and one press zooms once.
        ui->ActionZoomIn->trigger();
        return true;
      }
      if (key->key() == Qt::Key_Minus) {
        ui->ActionZoomOut->trigger();
        return true;
      }
    }
  }
  return TFrameStudyView::eventFilter(watched, event);
}
