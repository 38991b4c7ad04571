/*
 * Checks the export of studies to a zip archive and their import, from an archive or from loose
 * files, into another database. The fixture records two studies in the first data folder, writes
 * archives with exportStudies() or by hand with archiveStudyOne(), and imports them into a second
 * folder that already holds study 1, so new numbers begin at 2. Refused imports are checked by the
 * text of their error and by comparing otherContents() from before and after. The archive's
 * comment says which studies to import, so many tests change only that comment.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "ErrorText.h"
#include "FileSizeLimit.h"
#include "StudyFixture.h"
#include "TZipFileCreator.h"
#include "TZipFileExtractor.h"

namespace {

namespace fs = std::filesystem;

// Also the order in which an export stores a study's files, which the listing is compared with.
const char* const studyExtensions[] = {".study",    ".ecg",    ".beats", ".class",
                                       ".averages", ".events", ".report"};

// The command's standard output.
std::string run(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  // Appends by the count read, so zero bytes in the output are kept; a count of zero ends the
  // loop.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

// The member names that "unzip -l" lists, in archive order.
std::vector<std::string> listedMembers(const fs::path& archive) {
  std::istringstream listing(run("unzip -l '" + archive.string() + "'"));
  std::vector<std::string> names;
  int rulers = 0;
  for (std::string line; std::getline(listing, line);) {
    // The table stands between two rulers of dashes, so lines count only after the first and
    // before the second, which leaves out the headings and the totals. The name is what follows
    // the last space, which holds for names without spaces.
    if (line.starts_with("---------"))
      ++rulers;
    else if (rulers == 1)
      names.push_back(line.substr(line.rfind(' ') + 1));
  }
  return names;
}

// The bytes as they are on disk; a file that cannot be opened gives empty text.
std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string importFailure(TVclErgoDatabase& database, const fs::path& archive) {
  return errorText([&] { database.importArchive(archive.string()); });
}

class StudyArchive : public StudyFixture {
 protected:
  fs::path archive() const { return temp / "estudios.zip"; }
  fs::path otherFolder() const { return temp / "other"; }

  // Study 1 with samples, beats and a class of its own; study 2 without averages.
  void recordTwoStudies() {
    // Leaves 13 files: seven for study 1 and six for study 2. Study 1 is marked as processed and
    // so needs its averages; study 2 is not, which is why its averages can be removed below.
    TVclErgoDatabase& database = open();
    TErgoStudy* first = newStudy(database, "Ana");
    appendSamples(*first, 3000);
    addBeats(*first, 5);
    TBeatClass* ventricular = first->classification->createNewClass();
    ventricular->setLabel(1, "");
    ventricular->addBeat(2);
    first->classification->save();
    first->status = TErgoStudy::processedStudy;
    database.saveStudy(*first);
    database.closeStudy(first);
    TErgoStudy* second = newStudy(database, "Eva");
    appendSamples(*second, 700, 11);
    database.saveStudy(*second);
    database.closeStudy(second);
    fs::remove(path("00000002.averages"));
  }

  // A database on a second data folder that holds one study already.
  TVclErgoDatabase& otherDatabase() {
    // With its own data folder and settings file it shares nothing with db, so both can be open at
    // once. The patient and study added here take number 1.
    other = std::make_unique<TVclErgoDatabase>(otherFolder(), temp / "config2" / "DB.ini");
    PatientRecord p = patient("Previa");
    other->addPatient(p);
    StudyRecord record = acquisition();
    other->closeStudy(other->createStudy(record));
    return *other;
  }

  std::string otherFile(const std::string& name) const { return fileBytes(otherFolder() / name); }

  // Subfolders are walked too, so something left below the data folder by a failed import would
  // show as well as a changed catalogue.
  std::map<std::string, std::string> otherContents() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(otherFolder()))
      contents[entry.path().filename().string()] = otherFile(entry.path().filename().string());
    return contents;
  }

  // An archive of study 1's files that exist, stored under the number, with the comment; its
  // document and sample-file header carry that number.
  void archiveStudyOne(const std::string& number, const std::string& comment,
                       const std::vector<std::string>& extraFiles = {}) {
    const fs::path folder = temp / "staged";
    // A test may call this several times; files of an earlier archive must not stay in the folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
    TZipFileCreator creator;
    // The number without its leading zeros, as the document and the header write it: "00000012"
    // gives "12".
    const std::string id = std::to_string(std::stoi(number));
    for (const char* extension : studyExtensions) {
      const fs::path copy = folder / (number + extension);
      if (!fs::exists(path(std::string("00000001") + extension))) continue;
      std::string bytes = read(std::string("00000001") + extension);
      const auto renumber = [&](const std::string& from, const std::string& to) {
        // Only the first match within the first 4096 bytes is replaced, so sample bytes that
        // happen to look like the text are not touched.
        if (const size_t at = bytes.find(from); at != std::string::npos && at < 4096)
          bytes.replace(at, from.size(), to);
      };
      renumber("<ergoStudy version=\"1\" id=\"1\"", "<ergoStudy version=\"1\" id=\"" + id + "\"");
      if (std::string(extension) == ".ecg" && id != "1") {
        renumber("<studyID>1<", "<studyID>" + id + "<");
        renumber("<patientID>1<", "<patientID>" + id + "<");
        // Renumbering lengthens the header text, and the samples must still start at 4096. For
        // "12" the two numbers grow by one character each, so two of the zero bytes after the text
        // are taken out.
        bytes.erase(bytes.find('\0'), bytes.size() - read("00000001.ecg").size());
      }
      // The temporary stream is closed at the end of this statement, so the file is complete
      // before it is added.
      std::ofstream(copy, std::ios::binary) << bytes;
      creator.AddFile(copy.string());
    }
    for (const std::string& name : extraFiles) {
      std::ofstream(folder / name) << "extra";
      creator.AddFile((folder / name).string());
    }
    creator.SetComment(comment);
    creator.SaveToFile(archive().string());
  }

  // Destroyed before the temporary folder it works in, because that belongs to a base class.
  std::unique_ptr<TVclErgoDatabase> other;
};

TEST_F(StudyArchive, ExportListsTheFilesAndImportRenumbersTheStudies) {
  recordTwoStudies();
  // The export reads the studies and changes none of their files, not even their times.
  std::map<fs::path, std::pair<std::string, fs::file_time_type>> files;
  // With the times set back an hour, a file written during the export would show a newer time even
  // if its bytes were the same.
  const fs::file_time_type hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : fs::directory_iterator(dataFolder()))
    if (entry.path().stem() == "00000001" || entry.path().stem() == "00000002") {
      fs::last_write_time(entry.path(), hourAgo);
      files[entry.path()] = {fileBytes(entry.path()), hourAgo};
    }
  // Seven files of study 1 and six of study 2; the stem leaves the catalogues out.
  ASSERT_EQ(files.size(), 13u);
  db->exportStudies({"1", "2"}, archive().string());
  for (const auto& [file, state] : files) {
    EXPECT_EQ(fileBytes(file), state.first) << file;
    EXPECT_EQ(fs::last_write_time(file), state.second) << file;
  }

  std::vector<std::string> expected;
  for (const char* number : {"00000001", "00000002"})
    for (const char* extension : studyExtensions)
      if (std::string(number) == "00000001" || std::string(extension) != ".averages")
        expected.push_back(number + std::string(extension));
  EXPECT_EQ(listedMembers(archive()), expected);
  // The comment is a section with one line for each study, closed by a line that holds a single
  // space.
  EXPECT_EQ(run("unzip -z '" + archive().string() + "'"),
            "Archive:  " + archive().string() + "\n[ergoArchive]\nStudyID=1\nStudyID=2\n \n");

  TVclErgoDatabase& database = otherDatabase();
  EXPECT_EQ(database.importArchive(archive().string()).numbers, (std::vector<int>{2, 3}));
  for (const auto& [from, to] : {std::pair{"00000001", "00000002"}, std::pair{"00000002", "00000003"}}) {
    SCOPED_TRACE(to);
    // The samples are copied unchanged; the header before them is written again with the new study
    // and patient numbers, as checked below.
    EXPECT_EQ(otherFile(to + std::string(".ecg")).substr(4096),
              read(from + std::string(".ecg")).substr(4096));
    EXPECT_EQ(otherFile(to + std::string(".beats")), read(from + std::string(".beats")));
    const std::string number = std::to_string(std::stoi(to));
    const std::string header = otherFile(to + std::string(".ecg")).substr(0, 4096);
    EXPECT_NE(header.find("<studyID>" + number + "</studyID>"), std::string::npos);
    EXPECT_NE(header.find("<patientID>" + number + "</patientID>"), std::string::npos);
    EXPECT_NE(otherFile(to + std::string(".study")).find("<ergoStudy version=\"1\" id=\"" + number + "\">"),
              std::string::npos);
  }
  PatientRecord patient;
  // Patient numbers go on like study numbers: "Previa" is 1, Ana 2 and Eva 3.
  ASSERT_TRUE(database.findPatient(3, patient));
  EXPECT_EQ(patient.name.str(), "Eva");
  TErgoStudy* imported = database.openStudy(2);
  EXPECT_EQ(imported->status, TErgoStudy::processedStudy);
  // The class made by hand must survive with its type and its one beat.
  ASSERT_EQ(imported->classification->getClassCount(), 1);
  EXPECT_EQ(imported->classification->getClass(1)->getType(), 1);
  EXPECT_EQ(imported->classification->getClass(1)->getMembers(), std::vector<int>{2});
  EXPECT_EQ(imported->properties.at("patient/name"), "Ana");
  database.closeStudy(imported);

  EXPECT_EQ(database.importArchive(archive().string()).numbers,
            (std::vector<int>{4, 5}));  // a second import gives new copies
}

// Processing made the averaged beats: a processed study without them is refused at import,
// from an archive or loose, and the import leaves the data folder as it was.
TEST_F(StudyArchive, AProcessedStudyWithoutItsAveragedBeatsIsRefusedAtImport) {
  recordTwoStudies();
  fs::remove(path("00000001.averages"));
  // Opening refuses it, and so does the export, writing nothing.
  const std::string refused =
      "Falta el archivo \"" + path("00000001.averages").string() + "\" del estudio 1.";
  // Study 2 could be exported and comes first, so the refusal of study 1 has to come before the
  // archive is created.
  EXPECT_EQ(errorText([&] { db->exportStudies({"2", "1"}, archive().string()); }), refused);
  EXPECT_FALSE(fs::exists(archive()));
  archiveStudyOne("00000001", "[ergoArchive]\nStudyID=1\n");
  TVclErgoDatabase& database = otherDatabase();
  const auto before = otherContents();
  // From an archive the message names the member alone; from loose files, below, it names the full
  // path the user gave.
  EXPECT_EQ(importFailure(database, archive()), "Falta el archivo \"00000001.averages\" del estudio 1.");
  EXPECT_TRUE(otherContents() == before);

  const fs::path loose = temp / "sueltos";
  fs::create_directories(loose);
  // Events and report are left out too, but the refusal names the averages.
  for (const char* extension : {".study", ".ecg", ".beats", ".class"})
    fs::copy_file(path(std::string("00000001") + extension), loose / (std::string("prueba") + extension));
  EXPECT_EQ(errorText([&] { database.importStudyFiles((loose / "prueba.*").string()); }),
            "Falta el archivo \"" + (loose / "prueba.averages").string() + "\" del estudio 1.");
  EXPECT_TRUE(otherContents() == before);
}

// A disk that fills during an import is told naming the user's files, never the staging folder
// the import writes in first.
TEST_F(StudyArchive, AFullDiskDuringAnImportNamesTheUsersFiles) {
  recordTwoStudies();
  db->exportStudies({"1", "2"}, archive().string());
  const fs::path loose = temp / "sueltos";
  fs::create_directories(loose);
  for (const char* extension : studyExtensions)
    if (fs::exists(path(std::string("00000001") + extension)))
      fs::copy_file(path(std::string("00000001") + extension), loose / (std::string("prueba") + extension));
  TVclErgoDatabase& database = otherDatabase();
  // Half the sample file: 3000 frames of 26 bytes after a header of 4096 make 82096 bytes, so
  // writing fails at 41048, in the middle of the samples.
  const long limit = static_cast<long>(fs::file_size(path("00000001.ecg")) / 2);
  const std::string fromArchive =
      runWithFileSizeLimit(limit, [&] { return importFailure(database, archive()); });
  EXPECT_THAT(fromArchive, ::testing::HasSubstr("\"00000001.ecg\""));
  EXPECT_THAT(fromArchive, ::testing::Not(::testing::HasSubstr(".staging")));
  const std::string fromFiles = runWithFileSizeLimit(
      limit, [&] { return errorText([&] { database.importStudyFiles((loose / "prueba.*").string()); }); });
  EXPECT_THAT(fromFiles, ::testing::HasSubstr((loose / "prueba.ecg").string()));
  // The message must be in the user's terms, without the name of the class that raised the error.
  EXPECT_THAT(fromFiles, ::testing::Not(::testing::HasSubstr("TVclErgoDatabase")));
}

TEST_F(StudyArchive, AnEmptyExportImportsNothing) {
  // An archive with the section and no study lines is valid and imports nothing; one without the
  // section is refused as invalid in a test below.
  open().exportStudies({}, archive().string());
  EXPECT_EQ(run("unzip -z '" + archive().string() + "'"),
            "Archive:  " + archive().string() + "\n[ergoArchive]\n \n");
  TVclErgoDatabase& database = otherDatabase();
  const auto before = otherContents();
  const TErgoDatabase::ArchiveImport imported = database.importArchive(archive().string());
  EXPECT_TRUE(imported.numbers.empty());
  EXPECT_TRUE(imported.leftOut.empty());
  EXPECT_TRUE(otherContents() == before);
}

// Every study line of the section is taken, also after a line that is not one, which is told.
TEST_F(StudyArchive, StudyNumbersOfTheComment) {
  recordTwoStudies();
  TVclErgoDatabase& database = otherDatabase();
  struct Case {
    const char* comment;
    std::vector<std::string> leftOut;
  };
  // Number 12 is written here with leading zeros, with a trailing blank, and in hexadecimal as $C
  // and 0xc; "0012" is decimal, not octal. The section name is found in capitals and with CRLF
  // line ends. A line starting with ";" is passed over silently, while "Otro=1" is reported.
  const Case cases[] = {
      {"[ergoArchive]\nStudyID=0012\n \n", {}},
      {"[ERGOARCHIVE]\r\nOtro=1\r\nStudyID=12 \r\nStudyID=77\r\n",
       {"la línea \"Otro=1\" del comentario del archivo, que no es la de un estudio",
        "el estudio 77: el archivo no contiene \"00000077.study\""}},
      {"; copia\n[ergoArchive]\nStudyID=$C\n", {}},
      {"[ergoArchive]\nStudyID=0xc\n", {}},
  };
  // The database is kept between the cases, so the four imports take the numbers 2 to 5.
  int expected = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    archiveStudyOne("00000012", c.comment);
    const TErgoDatabase::ArchiveImport imported = database.importArchive(archive().string());
    EXPECT_EQ(imported.numbers, std::vector<int>{++expected});
    EXPECT_EQ(imported.leftOut, c.leftOut);
  }
  EXPECT_EQ(otherFile("00000005.beats"), read("00000001.beats"));
}

// An archive of four studies whose third document is cut and whose fourth is missing: the
// others are imported and the two left out are named with why.
TEST_F(StudyArchive, APartialImportNamesTheStudiesItLeftOut) {
  recordTwoStudies();
  const fs::path folder = temp / "cuatro";
  fs::create_directories(folder);
  TZipFileCreator creator;
  for (const int number : {1, 2, 3}) {
    for (const char* extension : studyExtensions) {
      // Study 3 borrows the files of study 1, and study 4 is only named in the comment.
      const std::string from = std::string(number == 2 ? "00000002" : "00000001") + extension;
      const std::string name = "0000000" + std::to_string(number) + extension;
      if (!fs::exists(path(from))) continue;
      std::string bytes = read(from);
      if (number == 3 && std::string(extension) == ".study") bytes.resize(bytes.size() / 2);
      std::ofstream(folder / name, std::ios::binary) << bytes;
      creator.AddFile((folder / name).string());
    }
  }
  creator.SetComment("[ergoArchive]\nStudyID=1\nStudyID=2\nStudyID=3\nStudyID=4\n \n");
  creator.SaveToFile(archive().string());

  TVclErgoDatabase& database = otherDatabase();
  const TErgoDatabase::ArchiveImport imported = database.importArchive(archive().string());
  // The new numbers stay consecutive: the studies left out use none up.
  EXPECT_EQ(imported.numbers, (std::vector<int>{2, 3}));
  EXPECT_EQ(imported.leftOut,
            (std::vector<std::string>{"el estudio 3: \"00000003.study\": no es un documento XML bien formado",
                                      "el estudio 4: el archivo no contiene \"00000004.study\""}));
  // The new number 3 is the archive's study 2.
  EXPECT_EQ(otherFile("00000003.beats"), read("00000002.beats"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(otherFolder())) names.push_back(entry.path().filename());
  // 4 is the number that follows the two imported studies; no file may carry it after a study was
  // left out.
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.starts_with("00000004"); }),
            0);
}

TEST_F(StudyArchive, DamagedArchivesLeaveTheDataFolderAsItWas) {
  recordTwoStudies();
  TVclErgoDatabase& database = otherDatabase();
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string error;
  };
  // Each row's make() writes the archive anew just before its import, so the damage of one row
  // does not reach the next. "number 0" is refused whole although study 1 is good: a number that
  // cannot be valid spoils the archive, whereas a missing or unreadable study is merely left out.
  const Case cases[] = {
      {"not a zip file", [&] { std::ofstream(archive()) << "PK estropeado"; },
       "El archivo \"" + archive().string() + "\" no es un archivo zip que se pueda leer."},
      {"no study section", [&] { archiveStudyOne("00000001", "[otra]\nStudyID=1\n"); },
       "El archivo no es válido."},
      {"number 0", [&] { archiveStudyOne("00000001", "[ergoArchive]\nStudyID=1\nStudyID=0\n \n"); },
       "El archivo no es válido."},
      {"member with a folder",
       [&] {
         archiveStudyOne("00000001", "[ergoArchive]\nStudyID=1\n \n", {"ab.x"});
         std::string bytes = fileBytes(archive());
         // The new name has the same length, so the offsets and sizes in the archive stay right.
         // The loop changes it wherever it occurs, because a zip file holds a member's name in its
         // local header and again in the central directory.
         for (size_t at; (at = bytes.find("ab.x")) != std::string::npos;) bytes.replace(at, 4, "../x");
         std::ofstream(archive(), std::ios::binary) << bytes;
       },
       "El archivo no es válido. (\"../x\")"},
      {"truncated member",
       [&] {
         db->exportStudies({"1"}, archive().string());
         std::string bytes = fileBytes(archive());
         // The sample file's local and central headers state half its compressed size.
         const size_t local = bytes.find("00000001.ecg") - 30;
         // The name follows the fixed part of a header, 46 bytes in the central directory and 30
         // before the member, so going back from the name gives the start. The last occurrence is
         // the central one, since the directory is at the end.
         const size_t central = bytes.rfind("00000001.ecg") - 46;
         // The compressed size lies at a different offset in each header; both are halved, so the
         // two agree with each other but not with the data.
         for (const size_t field : {local + 18, central + 20}) {
           uint32_t size;
           std::memcpy(&size, bytes.data() + field, 4);
           size /= 2;
           std::memcpy(bytes.data() + field, &size, 4);
         }
         std::ofstream(archive(), std::ios::binary) << bytes;
       },
       "El archivo \"" + archive().string() + "\" está dañado: su contenido zip no se puede leer."},
  };
  const auto before = otherContents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    EXPECT_EQ(importFailure(database, archive()), c.error);
    EXPECT_TRUE(otherContents() == before);
  }
  // The parent of the data folder is where "../x" would lead if the name were followed from there.
  EXPECT_FALSE(fs::exists(temp / "x"));
  EXPECT_FALSE(fs::exists(otherFolder().parent_path() / "x"));

  // A study that cannot be saved under its new number is taken out again: here its
  // texts, escaped, would not fit the sample file's header.
  std::string escaped;
  // 49 ampersands fit a field of width 50, but take 49 × 5 = 245 bytes when escaped.
  for (int i = 0; i < 49; ++i) escaped += "&amp;";
  std::string header = "<ergoFile><studyID>1</studyID><patientID>1</patientID><patient>";
  for (const char* key : {"name", "surname", "personID", "hospitalID", "socialSecurity", "address", "city",
                          "state", "phoneNumber"})
    header += std::string("<") + key + ">" + escaped + "</" + key + ">";
  header += "</patient></ergoFile>";
  // The crafted header still fits, since its nine texts take 2205 bytes. It replaces as many bytes
  // as it has, its closing zero included, so the samples keep their place; what remains of the old
  // header lies after that zero.
  std::string ecg = read("00000001.ecg");
  ecg.replace(0, header.size() + 1, header + '\0');
  write("00000001.ecg", ecg);
  std::string document = read("00000001.study");
  for (const std::string name : {"institutionName", "doctorName", "referringDoctorName"}) {
    // Start of the element's content: the name's length plus two for "<" and ">". The three names
    // add 735 escaped bytes to the texts.
    const size_t start = document.find("<" + name + ">") + name.size() + 2;
    document.replace(start, document.find("</" + name + ">") - start, escaped);
  }
  write("00000001.study", document);
  archiveStudyOne("00000001", "[ergoArchive]\nStudyID=1\n");
  EXPECT_TRUE(importFailure(database, archive()).starts_with("TVclErgoDatabase::buildEcgHeader"));
  // The import had got as far as number 2 before it failed, so that study must be neither open nor
  // on disk.
  EXPECT_FALSE(database.isStudyOpen(2));
  EXPECT_TRUE(otherContents() == before);

  // Refused acquisition values and a document that does not read leave nothing either.
  document.replace(document.find("<ECGChannels>13<"), 16, "<ECGChannels>20<");
  write("00000001.study", document);
  archiveStudyOne("00000001", "[ergoArchive]\nStudyID=1\n");
  EXPECT_EQ(importFailure(database, archive()),
            "TVclErgoDatabase : el estudio 1 indica \"20\" canales; deben ser entre 1 y 16");
  write("00000001.study", "<ergoStudy");
  archiveStudyOne("00000001", "[ergoArchive]\nStudyID=1\n");
  // A document that does not read leaves its study out without an error, unlike the refused
  // channel count above.
  EXPECT_TRUE(database.importArchive(archive().string()).numbers.empty());
  EXPECT_TRUE(otherContents() == before);
  PatientRecord patient;
  // The patient must not remain either when the study does not.
  EXPECT_FALSE(database.findPatient(2, patient));
}

TEST_F(StudyArchive, AMemberThatExpandsHugelyIsRefusedBeforeAnythingIsWritten) {
  recordTwoStudies();
  // Study 1's samples followed by 64 MiB of zero frames, which deflate to some 64 kB.
  const uintmax_t frames = (64u << 20) / 26;
  // Growing a file this way fills it with zero bytes. 67108864 / 26 gives 2581110 whole frames, so
  // the size is right for 13 channels and only the expansion can be objected to.
  fs::resize_file(path("00000001.ecg"), 4096 + 26 * frames);
  archiveStudyOne("00000001", "[ergoArchive]\nStudyID=1\n \n");
  // Makes sure the archive is small enough for the limit: over 67 million bytes from under 200000
  // is more than 300 times.
  ASSERT_LT(fs::file_size(archive()), 200000u);

  TVclErgoDatabase& database = otherDatabase();
  const auto before = otherContents();
  // The compressed size is read from the archive, because it depends on the compressor.
  EXPECT_EQ(
      importFailure(database, archive()),
      "\"00000001.ecg\" del archivo \"" + archive().string() +
          "\" se expande a más de 100 veces su tamaño comprimido (" + std::to_string(4096 + 26 * frames) +
          " bytes de " +
          std::to_string(TZipFileExtractor(archive().string()).GetFileSizes("00000001.ecg")->compressed) +
          ").");
  EXPECT_TRUE(otherContents() == before);
}

TEST_F(StudyArchive, AStudyListedThousandsOfTimesIsRefusedBeforeAnythingIsWritten) {
  recordTwoStudies();
  std::string comment = "[ergoArchive]\n";
  // Each line is 10 bytes, so the comment takes 30014, below the 65535 a zip comment can hold.
  for (int i = 0; i < 3000; ++i) comment += "StudyID=1\n";
  archiveStudyOne("00000001", comment);
  // Study 1 has a file of every kind. Each one expands modestly; it is the 3000 copies asked for
  // that pass the limit, so the sum must count a study as often as it is listed.
  uintmax_t total = 0;
  for (const char* extension : studyExtensions)
    total += fs::file_size(path(std::string("00000001") + extension));

  TVclErgoDatabase& database = otherDatabase();
  const auto before = otherContents();
  EXPECT_EQ(importFailure(database, archive()), "El archivo \"" + archive().string() +
                                                    "\" se expande a más de 100 veces su tamaño (" +
                                                    std::to_string(3000 * total) + " bytes de " +
                                                    std::to_string(fs::file_size(archive())) + ").");
  EXPECT_TRUE(otherContents() == before);
}

TEST_F(StudyArchive, AnArchiveLargerThanTheFreeSpaceIsRefusedBeforeAnythingIsWritten) {
  recordTwoStudies();
  TVclErgoDatabase& database = otherDatabase();
  // The sample file stated at almost 4 GiB, and its study listed often enough that the
  // whole exceeds the free space of the data folder.
  constexpr uint32_t stated = 0xFFFFFFF0u;
  // With 10 GiB free the division gives 2 and the test lists the study 4 times, about 16 GiB. One
  // more than the division would do already; the second leaves room for space freed meanwhile.
  const uintmax_t lines = fs::space(otherFolder()).available / stated + 2;
  // 6000 lines of 10 bytes stay within the 65535 bytes of a zip comment.
  if (lines > 6000) GTEST_SKIP() << "more free space than a comment can outnumber";
  std::string comment = "[ergoArchive]\n";
  for (uintmax_t i = 0; i < lines; ++i) comment += "StudyID=1\n";
  archiveStudyOne("00000001", comment);
  std::string bytes = fileBytes(archive());
  // The uncompressed size is changed in both headers and the data left alone. It is also far
  // beyond 100 times the compressed size, so the message expected below shows that free space is
  // checked before expansion.
  for (const size_t field : {bytes.find("00000001.ecg") - 30 + 22, bytes.rfind("00000001.ecg") - 46 + 24})
    std::memcpy(bytes.data() + field, &stated, 4);
  std::ofstream(archive(), std::ios::binary) << bytes;

  const auto before = otherContents();
  // The amounts in the message depend on the disk, so only the text around them is compared.
  const std::string failure = importFailure(database, archive());
  EXPECT_TRUE(failure.starts_with("El archivo \"" + archive().string() + "\" ocupa ")) << failure;
  EXPECT_NE(failure.find("\"" + otherFolder().string() + "\" quedan "), std::string::npos) << failure;
  EXPECT_TRUE(otherContents() == before);
}

TEST_F(StudyArchive, ImportedSampleFilesHoldWholeFramesOfTheStudysChannels) {
  recordTwoStudies();
  const std::string samples = read("00000001.ecg");
  // Counts the samples plus the one byte added in the first case: 3000 × 26 + 1 = 78001.
  const std::string sampleBytes = std::to_string(samples.size() - 4096 + 1);
  std::string otherChannels = samples;
  // Both texts are 23 characters long, so the samples stay at 4096 and only the stated channel
  // count is wrong.
  otherChannels.replace(otherChannels.find("<channels>13</channels>"), 23, "<channels>12</channels>");
  const std::pair<std::string, std::string> cases[] = {
      {samples + "x", "no contiene tramas enteras de 13 canales (" + sampleBytes + " bytes de muestras)."},
      {samples.substr(0, 100), "mide 100 bytes, menos que su cabecera de 4096."},
      {otherChannels, "indica 12 canales y su estudio 13."},
  };
  TVclErgoDatabase& database = otherDatabase();
  const auto before = otherContents();
  const fs::path loose = temp / "sueltos";
  fs::create_directories(loose);
  // The study is processed and has no averages here, yet the expected errors concern the sample
  // file, so that file is checked first.
  fs::copy_file(path("00000001.study"), loose / "prueba.study");
  for (const auto& [bytes, error] : cases) {
    SCOPED_TRACE(error);
    write("00000001.ecg", bytes);
    archiveStudyOne("00000001", "[ergoArchive]\nStudyID=1\n \n");
    EXPECT_EQ(importFailure(database, archive()), "El archivo \"00000001.ecg\" " + error);
    EXPECT_TRUE(otherContents() == before);

    std::ofstream(loose / "prueba.ecg", std::ios::binary) << bytes;
    EXPECT_EQ(errorText([&] { database.importStudyFiles((loose / "prueba.*").string()); }),
              "El archivo \"" + (loose / "prueba.ecg").string() + "\" " + error);
    EXPECT_TRUE(otherContents() == before);
  }
}

TEST_F(StudyArchive, ImportOfTheLooseFilesOfOneStudy) {
  recordTwoStudies();
  const fs::path folder = temp / "grabaciones";
  fs::create_directories(folder);
  // Only four of the seven kinds are given; the import has to make the other three, as the count
  // of files below shows.
  for (const char* extension : {".ecg", ".study", ".beats", ".averages"})
    fs::copy_file(path(std::string("00000001") + extension), folder / (std::string("prueba[1]") + extension));
  std::ofstream(folder / "prueba1.class") << "x";  // the mask's brackets are plain characters
  std::ofstream(folder / ".prueba[1].oculto") << "x";
  std::ofstream(folder / "otra.ecg") << "x";

  TVclErgoDatabase& database = otherDatabase();
  // If the brackets were taken as a pattern, the mask would match prueba1.class and miss the
  // study's real files.
  database.importStudyFiles((folder / "prueba[1].*").string());
  EXPECT_EQ(otherFile("00000002.beats"), read("00000001.beats"));
  EXPECT_EQ(otherFile("00000002.ecg").substr(4096), read("00000001.ecg").substr(4096));
  // The class file exists, but it is the import's own and not the stray one.
  EXPECT_NE(otherFile("00000002.class"), "x");
  EXPECT_NE(otherFile("00000002.ecg").find("<studyID>2</studyID>"), std::string::npos);
  PatientRecord patient;
  ASSERT_TRUE(database.findPatient(2, patient));
  EXPECT_EQ(patient.name.str(), "Ana");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(otherFolder()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.starts_with("00000002"); }),
            7);
  EXPECT_FALSE(database.isStudyOpen(2));

  // Taken after the good import, so the comparison covers the refused one alone.
  const auto before = otherContents();
  // A sample file without its study document is no study.
  EXPECT_THROW(database.importStudyFiles((folder / "otra.*").string()), ErgoError);
  EXPECT_TRUE(otherContents() == before);
}

}  // namespace
