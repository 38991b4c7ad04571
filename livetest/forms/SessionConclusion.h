#pragma once
// The conclusion tab of the live test window.
class QWidget;
class TErgoStudy;
class TFrameConclusionView;

// Puts a conclusion editor of the study (which loads its conclusion) in the tab, filling
// it, with the predefined texts 400 pixels wide on the right and without its save button:
// the window saves the conclusion when it closes.
TFrameConclusionView* placeConclusionView(QWidget* tab, TErgoStudy* study);
