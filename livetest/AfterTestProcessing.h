#pragma once
// What follows a recorded test and needs no window: the study is marked processed and
// saved, its beats are classified off-line, it is closed (writing its files) and
// reopened by number, and its analyses run. The new-study action calls it after the
// live test window has closed, with its progress panel as the observer.
class IBeatClassificatorObserver;
class TErgoDatabase;
class TErgoStudy;

// Sorts the study's beats into morphology classes with the off-line clusterizer over the
// wavelet transform of its recording; the classes are written to its class file.
// `progress` (null for none) hears the clusterizer's stages.
void classifyStudy(TErgoStudy& study, IBeatClassificatorObserver* progress);

// Processes the study, which the database then no longer holds open, and returns the
// reopened and analysed study; null when the database cannot reopen it.
TErgoStudy* processRecordedStudy(TErgoDatabase& database, TErgoStudy* study,
                                 IBeatClassificatorObserver* progress);
