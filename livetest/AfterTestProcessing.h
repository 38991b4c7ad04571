#pragma once
// What follows a recorded test and needs no window: the study's beats are classified
// off-line, it is marked processed and saved, closed (writing its files) and reopened by
// number, and its analyses run. The new-study action calls it after the live test window
// has closed, with its progress panel as the observer. The open-study action opens stored
// studies through openStudyForReview, which gives the same processing to a study whose
// test was interrupted.
#include <string>

class IBeatClassificatorObserver;
class TErgoDatabase;
class TErgoStudy;

// Sorts the study's beats into morphology classes with the off-line clusterizer over the
// wavelet transform of its recording; the classes are written to its class file.
// `progress` (null for none) hears the clusterizer's stages.
void classifyStudy(TErgoStudy& study, IBeatClassificatorObserver* progress);

// Processes the study, which the database then no longer holds open, and returns the
// reopened and analysed study; null when the database cannot reopen it. The study is first
// saved "ACQUIRED_STUDY" (a test that ended, whole), and marked processed only once its
// labelled classes are written, so a process that ends in the middle leaves the whole test
// to be processed again. A failure closes the study and passes on.
TErgoStudy* processRecordedStudy(TErgoDatabase& database, TErgoStudy* study,
                                 IBeatClassificatorObserver* progress);

// Ends an interrupted test where its recording ends: the beats of its last seconds,
// which the live detector had not yet emitted, join its beat file, and its maxima are
// taken from the stages it saved, the last of which its stage table shows.
void completeInterruptedTest(TErgoStudy& study);

// Opens the stored study for review and runs its analyses; null when no study has that
// number. A study left "NEW_STUDY" with recorded samples (its test ended by a crash or a
// power cut) is completed and processed; one left "ACQUIRED_STUDY" (its processing cut
// short) or one whose beats lost their classes or whose classes never had their labels
// written is processed over what it holds. `note` then says which to the user; it is left
// empty otherwise.
TErgoStudy* openStudyForReview(TErgoDatabase& database, int id, IBeatClassificatorObserver* progress,
                               std::string& note);
