// One program per data folder: a second process is refused while the first holds the
// folder, and gets it as soon as the first ends, by a crash too.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "ErrorText.h"
#include "StudyFixture.h"
#include "TErgoEventList.h"

namespace {

class DataFolderLock : public StudyFixture {
 protected:
  // What a database made on the folder in a child process raised: empty when it opened,
  // and then the child opened study 1 too and added an event to it.
  std::string inChildProcess() {
    int pipe[2];
    if (::pipe(pipe) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe[0]);
      const std::string message = errorText([&] {
        TVclErgoDatabase database(dataFolder(), settingsFile());
        if (TErgoStudy* study = database.openStudy(1)) {
          study->eventList->addEvent();
          study->eventList->save();
          database.closeStudy(study);
        }
      });
      const ssize_t written = ::write(pipe[1], message.data(), message.size());
      ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return message;
  }
};

TEST_F(DataFolderLock, ASecondProgramIsRefusedAndNothingItWouldWriteIsLost) {
  TVclErgoDatabase& database = open();
  TErgoStudy* study = newStudy(database);
  appendSamples(*study, 250);
  database.saveStudy(*study);
  const auto before = folderContents();

  const std::string message = inChildProcess();
  EXPECT_TRUE(message.starts_with("La base de datos está en uso por otro programa")) << message;
  EXPECT_NE(message.find(dataFolder().string()), std::string::npos) << message;
  EXPECT_TRUE(folderContents() == before);

  // The study stays as this program holds it: its event is kept when it closes.
  study->eventList->addEvent()->setDescription("Dolor torácico");
  study->eventList->save();
  database.closeStudy(study);
  db.reset();

  // Once this program is gone the other one works on the folder.
  EXPECT_EQ(inChildProcess(), "");
  TErgoStudy* back = open().openStudy(1);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->eventList->getCount(), 2);
  EXPECT_EQ(back->eventList->getEvent(0)->description, "Dolor torácico");
  db->closeStudy(back);
}

TEST_F(DataFolderLock, AProgramThatDiesLeavesTheFolderFree) {
  PatientRecord ana = patient("Ana");
  open().addPatient(ana);
  db.reset();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    TVclErgoDatabase database(dataFolder(), settingsFile());
    const char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_TRUE(errorText([&] { open(); }).starts_with("La base de datos está en uso por otro programa"));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_TRUE(open().firstPatient(ana));
  EXPECT_EQ(ana.name.str(), "Ana");
}

TEST_F(DataFolderLock, DatabaseObjectsOfOneProgramShareTheFolder) {
  TVclErgoDatabase first(dataFolder(), settingsFile());
  {
    TVclErgoDatabase second(dataFolder(), settingsFile());
    PatientRecord p = patient("Luis");
    second.addPatient(p);
  }
  TVclErgoDatabase third(dataFolder(), settingsFile());
  PatientRecord luis;
  EXPECT_TRUE(third.firstPatient(luis));
  // A child is refused although it inherited this process's open folder.
  EXPECT_TRUE(inChildProcess().starts_with("La base de datos está en uso por otro programa"));
}

}  // namespace
