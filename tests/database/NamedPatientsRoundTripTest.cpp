// Four processed studies of four named patients through every path that moves or re-indexes
// studies: an archive exported and imported into an empty and into a full data folder, a
// rebuild of both indexes from nothing, a delete with its rebuild, and a restore. Each study
// keeps its patient and its recording, and nothing is noted.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "StudyFixture.h"

namespace {

namespace fs = std::filesystem;

class NamedPatientsRoundTrip : public StudyFixture {
 protected:
  static constexpr std::array<std::pair<const char*, const char*>, 4> people = {
      {{"Ana", "García"}, {"Bruno", "Ferreira"}, {"Carla", "Martín"}, {"Diego", "Núñez"}}};

  // Studies 1 to 4, one per person, with samples that tell them apart.
  void recordFourStudies() {
    TVclErgoDatabase& database = open();
    for (const auto& [name, surname] : people) {
      PatientRecord p = patient(name);
      p.surname = surname;
      database.addPatient(p);
      StudyRecord record = acquisition();
      TErgoStudy* study = database.createStudy(record);
      appendSamples(*study, 1000, study->id * 100);
      addBeats(*study, 3);
      study->status = TErgoStudy::processedStudy;
      database.saveStudy(*study);
      database.closeStudy(study);
    }
  }

  // For each indexed study: the patient it opens with, its patient index entry and its first sample.
  static std::map<int, std::string> shown(TVclErgoDatabase& database) {
    std::vector<int> ids;
    StudyRecord record;
    for (bool more = database.firstStudy(record); more; more = database.nextStudy(record))
      ids.push_back(record.id);
    std::map<int, std::string> seen;
    for (const int id : ids) {
      TErgoStudy* study = database.openStudy(id);
      PatientRecord entry;
      const bool listed = database.findPatient(id, entry);
      seen[id] = study->properties.at("patient/name") + " " + study->properties.at("patient/surname") +
                 " / " + (listed ? entry.name.str() + " " + entry.surname.str() : "-") + " / " +
                 std::to_string(study->signal->getSample(0, 0));
      database.closeStudy(study);
    }
    return seen;
  }

  static std::string expected(int person, int firstFrame) {
    const std::string whole = std::string(people[person].first) + " " + people[person].second;
    return whole + " / " + whole + " / " + std::to_string(sampleAt(0, firstFrame));
  }
};

TEST_F(NamedPatientsRoundTrip, EachStudyKeepsItsPatientAndRecording) {
  recordFourStudies();
  std::map<int, std::string> original;
  for (int i = 0; i < 4; ++i) original[i + 1] = expected(i, (i + 1) * 100);
  ASSERT_EQ(shown(*db), original);
  const fs::path archive = temp / "cuatro.zip";
  db->exportStudies({"1", "2", "3", "4"}, archive.string());

  // Into an empty data folder, then into the same folder now full: new numbers, same people.
  const fs::path otherFolder = temp / "otra";
  TVclErgoDatabase other(otherFolder, temp / "config2" / "DB.ini");
  EXPECT_EQ(other.importArchive(archive.string()).numbers, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(shown(other), original);
  EXPECT_EQ(other.importArchive(archive.string()).numbers, (std::vector<int>{5, 6, 7, 8}));
  std::map<int, std::string> twice = original;
  for (int i = 0; i < 4; ++i) twice[i + 5] = original[i + 1];
  EXPECT_EQ(shown(other), twice);
  EXPECT_TRUE(other.getNotes().empty());

  // Both indexes rebuilt from nothing at start.
  fs::remove(path("STUDIES"));
  fs::remove(path("PATIENTS"));
  EXPECT_EQ(shown(open()), original);
  EXPECT_TRUE(db->getNotes().empty());

  // The organizer's delete, then the browser's restore: both rebuild the two indexes.
  db->deleteStudy(2);
  db->rebuildStudyIndex();
  db->rebuildPatientIndex();
  std::map<int, std::string> left = original;
  left.erase(2);
  EXPECT_EQ(shown(*db), left);
  db->rebuildStudyIndex();
  db->rebuildPatientIndex();
  EXPECT_EQ(shown(*db), left);
  EXPECT_EQ(shown(open()), left);
  EXPECT_TRUE(db->getNotes().empty());
}

}  // namespace
