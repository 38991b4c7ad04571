#pragma once
// The acquisition-template menu of the live test window.
#include <functional>

class QMenu;
class TErgoManager;
class TSignalMonitorDisplay;

// Empties the menu and adds one checkable entry per template of the database, in catalogue
// order, with its translated name, checked when the template is the selected one; choosing
// an entry calls `chosen` with the template's index.
void buildTemplateMenu(QMenu& menu, const std::function<void(int index)>& chosen);

// The template's clear flags to the engine and its leads to the monitors, monitor 2 shown
// by its two-panel flag; it becomes the only selected template (in memory) and the only
// checked entry. The window lays its monitors out again afterwards.
void applyAcqTemplate(int index, QMenu& menu, TErgoManager& engine, TSignalMonitorDisplay& monitor1,
                      TSignalMonitorDisplay& monitor2);
