/*
 * Checks that a study's protocol, risk factors and results survive being written to a document and
 * read back, and how a read treats short, surplus or malformed data. StudyParts owns the three
 * parts and lends them to the database, which writes from them or fills them in place. Reading
 * adds risk factors and trend points to those already there, so a round trip is compared in a
 * fresh StudyParts. The ResultElements tests need no folder: they hand parsed XML elements
 * straight to readResult.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "TErgoResultSet.h"
#include "TEventList.h"
#include "TTrend.h"
#include "TValue.h"
#include "TValueArray.h"
#include "XmlStore.h"

namespace {

// The parts a study document stores, owned here in place of a study.
struct StudyParts {
  TErgoProtocol protocol;
  std::vector<RiskFactorData> riskFactors;
  TErgoResultSet resultSet;
  // Declared last because members are initialised in order and this one refers to the three above.
  // A copied StudyParts would still refer to the original's parts, so pass it by reference.
  StudyDocumentParts parts{protocol, riskFactors, resultSet};

  template <class T>
  T& result(const char* name) {
    // The name must exist in the result set, since the pointer is dereferenced; a result of
    // another kind throws std::bad_cast.
    return dynamic_cast<T&>(*resultSet.getResult(name));
  }
};

class StudyDocument : public DatabaseFixture {
 protected:
  static StudyRecord record() {
    StudyRecord r;
    r.id = 21;
    r.patientId = 21;
    r.status = 1;
    r.studyDateTime = "20250102030405";
    r.ECGChannels = "13";
    r.treatment = "Atenolol 50 mg";
    r.conclusion = "{\\rtf1 Ergometría suficiente}";
    return r;
  }
};

TEST_F(StudyDocument, WrittenAndReadBackGivesTheSameStudy) {
  TVclErgoDatabase& database = open();
  StudyParts study;
  database.getProtocol("Bruce", study.protocol);
  // The characters < > & have to be escaped in the file and come back unchanged.
  study.protocol.getStage(0)->setComment("reposo <sentado> & quieto");
  study.riskFactors = database.riskFactors;
  study.riskFactors[1] = {"Tabaquismo", 0, "20 cigarrillos/día"};
  study.result<TValue>("MAX_BPM").value = 171.5;
  // Numbers are written with six significant digits: 1000001 becomes 1e+06 and reads back as
  // 1000000, just as the time 12.3456789 below comes back as 12.3457.
  study.result<TValue>("PREDICTED_MAX_BPM").value = 1000001;
  study.result<TValueArray>("BPM_PER_STAGE").values = {72, 95.25, 0.5};
  TTrend& trend = study.result<TTrend>("STLEVEL_TREND(15)");
  trend.add(12.3456789, -0.1);
  trend.add(15, 2);
  const std::filesystem::path file = path("00000021.study");
  database.writeStudyDocument(file, record(), &study.parts);

  // Starts empty, so whatever it holds after the read came from the document.
  StudyParts back;
  ASSERT_TRUE(database.readStudyDocument(file, back.parts));
  EXPECT_EQ(back.protocol.getName(), "Bruce");
  ASSERT_EQ(back.protocol.getStageCount(), 11);
  EXPECT_EQ(back.protocol.getStage(0)->getComment(), "reposo <sentado> & quieto");
  EXPECT_DOUBLE_EQ(back.protocol.getStage(7)->getParameter("speed", "km/h"), 9.6);
  EXPECT_EQ(back.riskFactors, study.riskFactors);
  EXPECT_DOUBLE_EQ(back.result<TValue>("MAX_BPM").value, 171.5);
  EXPECT_DOUBLE_EQ(back.result<TValue>("PREDICTED_MAX_BPM").value, 1e6);  // "%g"
  EXPECT_EQ(back.result<TValueArray>("BPM_PER_STAGE").values, (std::vector<double>{72, 95.25, 0.5}));
  TTrend& backTrend = back.result<TTrend>("STLEVEL_TREND(15)");
  ASSERT_EQ(backTrend.getCount(), 2);
  EXPECT_DOUBLE_EQ(backTrend.getTime(0), 12.3457);
  EXPECT_DOUBLE_EQ(backTrend.getValue(0), -0.1);
  // A trend that was given no points reads back empty.
  EXPECT_EQ(back.result<TTrend>("BPM_TREND").getCount(), 0);

  StudyRecord indexed;
  ASSERT_TRUE(database.readStudyFile(file, indexed));
  StudyRecord expected = record();
  // record() sets no protocol type; the indexed record takes it from the protocol stored in the
  // same document.
  expected.protocolType = "TREADMILL";
  EXPECT_EQ(indexed, expected);

  const std::string text = read("00000021.study");
  EXPECT_NE(text.find("<ergoStudy version=\"1\" id=\"21\">"), std::string::npos);
  EXPECT_NE(text.find("<valueResult name=\"MAX_BPM\" value=\"171.5\""), std::string::npos);
  EXPECT_NE(text.find("<valueArrayResult name=\"BPM_PER_STAGE\" count=\"3\">"), std::string::npos);
  EXPECT_NE(text.find("<values>72 95.25 0.5 </values>"), std::string::npos);
  // The literal is split because a hex escape takes in every hex digit after it: "\xEDa" would be
  // read as one number.
  EXPECT_NE(text.find("Ergometr\xED"
                      "a"),
            std::string::npos);
  // The order in the file matters here too: value arrays come before trends.
  EXPECT_LT(text.find("<valueArrayResult name=\"BPM_PER_STAGE\""),
            text.find("<trendResult name=\"BPM_TREND\""));
}

TEST_F(StudyDocument, ARecordOnlyDocumentChangesNothing) {
  TVclErgoDatabase& database = open();
  const std::filesystem::path file = path("00000021.study");
  // Without parts the document holds the record alone, with no protocol element for a later read
  // to apply.
  database.writeStudyDocument(file, record(), nullptr);
  EXPECT_EQ(read("00000021.study").find("<protocol"), std::string::npos);
  StudyParts study;
  // Marks in each of the three parts: a read that reset a part before looking for its element
  // would wipe them.
  study.protocol.setName("keep");
  study.riskFactors = {{"x", 1, ""}};
  study.result<TValue>("MAX_BPM").value = 3;
  ASSERT_TRUE(database.readStudyDocument(file, study.parts));
  EXPECT_EQ(study.protocol.getName(), "keep");
  EXPECT_EQ(study.riskFactors.size(), 1u);
  EXPECT_EQ(study.result<TValue>("MAX_BPM").value, 3);

  write("00000022.study", "<ergoStudy><protocol name='x'");
  // A document that is not well formed gives false, not an exception, and leaves the parts as they
  // were.
  EXPECT_FALSE(database.readStudyDocument(path("00000022.study"), study.parts));
  EXPECT_EQ(study.protocol.getName(), "keep");
}

TEST(ResultElements, ReadRules) {
  pugi::xml_document document;
  xmlstore::parse(
      "<resultSet>"
      "<valueArrayResult name='a' count='4'><values>1 2 </values></valueArrayResult>"
      "<eventListResult name='e' count='3'><timestamps>1 2 3</timestamps><durations>4 5</durations>"
      "<values>7 8 9</values></eventListResult>"
      "<trendResult name='t' count='0'><timestamps>1</timestamps><values>1</values></trendResult>"
      "<trendResult name='t' count='5'><timestamps>1 2 x 4</timestamps><values>5 6 7</values></trendResult>"
      "<eventResult name='v' timestamp='1.5' duration='2' value='-3'/>"
      "</resultSet>",
      document);
  // Returns the child of the root at the given position, counted from 0 in the order of the text
  // above.
  const auto element = [&](int index) {
    pugi::xml_node node = document.document_element().first_child();
    while (index-- > 0) node = node.next_sibling();
    return node;
  };

  TValueArray empty, filled;
  filled.values = {5, 5, 5};
  TVclErgoDatabase::readResult(element(0), empty);
  TVclErgoDatabase::readResult(element(0), filled);
  EXPECT_EQ(empty.values, (std::vector<double>{1, 2, 0, 0}));
  // The array is first sized to the count, then overwritten from the front: {5, 5, 5} grows to {5,
  // 5, 5, 0} and the two stored values make it {1, 2, 5, 0}. What the element leaves out keeps its
  // old value.
  EXPECT_EQ(filled.values, (std::vector<double>{1, 2, 5, 0}));

  TEventList list("episodio");
  TVclErgoDatabase::readResult(element(1), list);
  // The shortest list decides: three timestamps and three values but two durations make two
  // events, despite a count of 3.
  ASSERT_EQ(list.events.size(), 2u);
  EXPECT_EQ(list.events[1].start, 2);
  EXPECT_EQ(list.events[1].duration, 5);
  EXPECT_EQ(list.events[1].value, 8);
  // The element carries no description; each event takes the text its list was constructed with.
  EXPECT_EQ(list.events[1].description, "episodio");
  EXPECT_EQ(list.events[1].kind, TResult::eventKind);

  TTrend trend;
  TVclErgoDatabase::readResult(element(2), trend);
  // The count is an upper limit as well: at 0, the stored point is ignored.
  EXPECT_EQ(trend.getCount(), 0);
  TVclErgoDatabase::readResult(element(3), trend);
  // A count of 5 with four timestamps and three values gives three points.
  ASSERT_EQ(trend.getCount(), 3);
  EXPECT_EQ(trend.getTime(2), 0);  // a token that is not a number counts as 0
  EXPECT_EQ(trend.getValue(2), 7);

  TEvent event;
  TVclErgoDatabase::readResult(element(4), event);
  EXPECT_EQ(event.start, 1.5);
  EXPECT_EQ(event.value, -3);
  TValue value;
  value.value = 4;
  TVclErgoDatabase::readResult(element(4), value);  // element of another kind: passed over
  EXPECT_EQ(value.value, 4);
}

TEST(ResultElements, BadCountsFailTheRead) {
  // Not a number, negative, too large for a 32-bit int, and one that fits an int but would ask for
  // 16 GB of doubles.
  for (const char* count : {"x", "-1", "99999999999", "2000000000"}) {
    pugi::xml_document document;
    xmlstore::parse(
        std::string("<valueArrayResult count='") + count + "'><values>1</values></valueArrayResult>",
        document);
    TValueArray array;
    EXPECT_THROW(TVclErgoDatabase::readResult(document.document_element(), array), ErgoError) << count;
    // The count is refused before the array is resized, so a failed read leaves it empty.
    EXPECT_TRUE(array.values.empty());
  }
}

TEST_F(StudyDocument, ReadingTwiceDoublesListsButNotValues) {
  TVclErgoDatabase& database = open();
  // Holds entries a read passes over without failing: a risk factor whose state is not a number,
  // an element of unknown kind, and a result name the set does not have.
  write("00000009.study",
        "<ergoStudy id='9'><riskFactorTable><riskFactor name='Gota'><state>1</state></riskFactor>"
        "<riskFactor name='Mala'><state>si</state></riskFactor></riskFactorTable>"
        "<resultSet><valueResult name='MAX_BPM' value='150'/><trendResult name='BPM_TREND' count='1'>"
        "<timestamps>1 </timestamps><values>80 </values></trendResult>"
        "<other name='MAX_DP' value='9'/><valueResult name='NO_SUCH' value='1'/></resultSet></ergoStudy>");
  StudyParts study;
  ASSERT_TRUE(database.readStudyDocument(path("00000009.study"), study.parts));
  // Same parts on purpose: the risk factor and the trend point are added a second time, while the
  // single value is just set again.
  ASSERT_TRUE(database.readStudyDocument(path("00000009.study"), study.parts));
  EXPECT_EQ(study.riskFactors, (std::vector<RiskFactorData>{{"Gota", 1, ""}, {"Gota", 1, ""}}));
  EXPECT_EQ(study.result<TTrend>("BPM_TREND").getCount(), 2);
  EXPECT_EQ(study.result<TValue>("MAX_BPM").value, 150);
  EXPECT_EQ(study.result<TValue>("MAX_DP").value, 0);
}

TEST_F(StudyDocument, DecimalCommasReadAsDecimalPoints) {
  TVclErgoDatabase& database = open();
  // Blanks separate the numbers of a list, so a comma within one can be taken as its decimal mark:
  // "72 95,25 " is two values, not three.
  write("00000009.study",
        "<ergoStudy id='9'><protocol name='Cinta' type='TREADMILL'><stage><phase>EXERCISE</phase>"
        "<duration>90,5</duration><speed>2,7</speed><incline>10,5</incline></stage></protocol>"
        "<resultSet><valueResult name='MAX_BPM' value='171,5'/>"
        "<valueArrayResult name='BPM_PER_STAGE' count='2'><values>72 95,25 </values></valueArrayResult>"
        "<trendResult name='BPM_TREND' count='2'><timestamps>1,5 12,25 </timestamps><values>80 -0,5 "
        "</values></trendResult></resultSet></ergoStudy>");
  StudyParts study;
  ASSERT_TRUE(database.readStudyDocument(path("00000009.study"), study.parts));
  ASSERT_EQ(study.protocol.getStageCount(), 1);
  const TErgoProtocolStage& stage = *study.protocol.getStage(0);
  EXPECT_DOUBLE_EQ(stage.getDuration(), 90.5);
  EXPECT_DOUBLE_EQ(stage.getParameter("speed", "km/h"), 2.7);
  EXPECT_DOUBLE_EQ(stage.getParameter("incline", "%"), 10.5);
  EXPECT_DOUBLE_EQ(study.result<TValue>("MAX_BPM").value, 171.5);
  EXPECT_EQ(study.result<TValueArray>("BPM_PER_STAGE").values, (std::vector<double>{72, 95.25}));
  TTrend& trend = study.result<TTrend>("BPM_TREND");
  ASSERT_EQ(trend.getCount(), 2);
  EXPECT_DOUBLE_EQ(trend.getTime(1), 12.25);
  EXPECT_DOUBLE_EQ(trend.getValue(1), -0.5);
}

}  // namespace
