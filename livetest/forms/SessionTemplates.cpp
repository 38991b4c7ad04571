/*
 * Fills the template menu from the database's template list and applies the template picked there.
 * The index ties the two together: menu entry, list position and callback argument are the same
 * number, so the menu must be rebuilt when the list changes.
 */
#include "SessionTemplates.h"

#include <QMenu>

#include "QtText.h"
#include "SessionChoices.h"
#include "TErgoDatabase.h"
#include "TErgoManager.h"
#include "TSignalMonitorDisplay.h"
#include "Translation.h"

void buildTemplateMenu(QMenu& menu, const std::function<void(int index)>& chosen) {
  menu.clear();
  const std::vector<AcqTemplateData>& templates = ergoDatabase->acqTemplates;
  for (int t = 0; t < static_cast<int>(templates.size()); ++t) {
    QAction* entry = menu.addAction(qs(i18n::_(templates[t].name)));
    entry->setCheckable(true);
    entry->setChecked(templates[t].Selected);
    // Captures by value, because the handler runs long after this function has returned.
    QObject::connect(entry, &QAction::triggered, &menu, [chosen, t] { chosen(t); });
  }
}

void applyAcqTemplate(int index, QMenu& menu, TErgoManager& engine, TSignalMonitorDisplay& monitor1,
                      TSignalMonitorDisplay& monitor2) {
  std::vector<AcqTemplateData>& templates = ergoDatabase->acqTemplates;
  // An index outside the list leaves engine, monitors and menu as they were.
  if (index < 0 || index >= static_cast<int>(templates.size())) return;
  const QList<QAction*> entries = menu.actions();
  for (QAction* entry : entries) entry->setChecked(false);
  // Clears every flag first, so that exactly one template is selected afterwards.
  for (AcqTemplateData& acqTemplate : templates) acqTemplate.Selected = 0;
  AcqTemplateData& chosen = templates[index];
  const bool showCM5 = ergoDatabase->getConfigBool("show/CM5");
  for (int i = 0; i < AcqTemplateData::leadCount; ++i) {
    engine.setLeadCleared(i, chosen.ClearLead[i]);
    monitor1.setVisibleChannel(i, SessionChoices::monitorShows(i, chosen.ShowLead_1[i], showCM5));
    monitor2.setVisibleChannel(i, SessionChoices::monitorShows(i, chosen.ShowLead_2[i], showCM5));
  }
  monitor2.setVisible(chosen.UseMonitor2);
  chosen.Selected = 1;
  // The menu may hold fewer entries than the list if it was built earlier.
  if (index < entries.size()) entries[index]->setChecked(true);
}
