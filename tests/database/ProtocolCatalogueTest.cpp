/*
 * Tests the protocol catalogue at two levels: through a database, with the built-in protocols and
 * changes that must survive a new open(), and through the static readProtocol on elements parsed
 * here, with no database. Protocols are keyed by name and walked by type, where the types are 0
 * TREADMILL, 1 ERGOMETER, 2 ECG and 3 GENERIC. Reading is lenient: a value that is not understood
 * leaves a default or the earlier value instead of failing.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "XmlStore.h"

namespace {

using Protocols = DatabaseFixture;

std::vector<std::string> namesOfType(TVclErgoDatabase& database, int type) {
  std::vector<std::string> names;
  // The walk ends at the first nullopt; a type without protocols, such as 7, gives an empty list.
  for (auto name = database.firstProtocolName(type); name; name = database.nextProtocolName(type))
    names.push_back(*name);
  return names;
}

TEST_F(Protocols, BuiltInCatalogueByTypeInNameOrder) {
  TVclErgoDatabase& database = open();
  EXPECT_EQ(namesOfType(database, 0),
            (std::vector<std::string>{"Balke-Ware", "Bruce", "Bruce modificado", "Naughton", "Ramp"}));
  EXPECT_EQ(namesOfType(database, 1),
            (std::vector<std::string>{"Astrand (hombre)", "Astrand (mujer)", "Who"}));
  EXPECT_EQ(namesOfType(database, 2), (std::vector<std::string>{"ECG"}));
  EXPECT_EQ(namesOfType(database, 3), (std::vector<std::string>{"Dipiridamol", "Dobutamina"}));
  EXPECT_EQ(namesOfType(database, 7), (std::vector<std::string>{}));
  // The walk before this one has ended, and asking with another type does not start a new one.
  EXPECT_EQ(database.nextProtocolName(3), std::nullopt);

  struct Expected {
    const char* name;
    int type, mode, stages;
  };
  const Expected expected[] = {{"Bruce", 0, 0, 11},
                               {"Balke-Ware", 0, 0, 29},
                               {"Bruce modificado", 0, 0, 11},
                               {"Naughton", 0, 0, 11},
                               {"Ramp", 0, 1, 2},
                               {"Who", 1, 0, 12},
                               {"Astrand (hombre)", 1, 0, 9},
                               {"Astrand (mujer)", 1, 0, 9},
                               {"ECG", 2, 0, 1},
                               {"Dipiridamol", 3, 0, 12},
                               {"Dobutamina", 3, 0, 12}};
  for (const Expected& e : expected) {
    TErgoProtocol protocol;
    ASSERT_TRUE(database.getProtocol(e.name, protocol)) << e.name;
    EXPECT_EQ(protocol.getName(), e.name);
    EXPECT_EQ(protocol.getType(), e.type) << e.name;
    EXPECT_EQ(protocol.getMode(), e.mode) << e.name;
    EXPECT_EQ(protocol.getStageCount(), e.stages) << e.name;
    EXPECT_FALSE(protocol.getAutoPrint());
    for (int i = 0; i < protocol.getStageCount(); ++i) {
      EXPECT_TRUE(protocol.getStage(i)->getPrintStage());
      EXPECT_TRUE(protocol.getStage(i)->getStageVisible());
    }
  }

  TErgoProtocol bruce;
  database.getProtocol("Bruce", bruce);
  // Stages count from 0: index 1 is the second, and index 10 the last of Bruce's 11.
  const TErgoProtocolStage& second = *bruce.getStage(1);
  EXPECT_EQ(second.getPhase(), 1);
  EXPECT_DOUBLE_EQ(second.getDuration(), 180.0);
  EXPECT_DOUBLE_EQ(second.getParameter("speed", "km/h"), 2.7);
  EXPECT_DOUBLE_EQ(second.getParameter("incline", "%"), 10.0);
  EXPECT_EQ(bruce.getStage(10)->getPhase(), 2);
  TErgoProtocol astrand;
  database.getProtocol("Astrand (mujer)", astrand);
  EXPECT_DOUBLE_EQ(astrand.getStage(5)->getParameter("workload", "watts"), 150.0);
  TErgoProtocol dobutamina;
  database.getProtocol("Dobutamina", dobutamina);
  EXPECT_EQ(dobutamina.getStage(0)->getComment(), "Pre-infusión");
  EXPECT_EQ(dobutamina.getStage(10)->getComment(), "Dosis 10");
  EXPECT_DOUBLE_EQ(dobutamina.getStage(10)->getParameter("speed", "km/h"), 0.0);
}

TEST_F(Protocols, SetDeleteAndGet) {
  TVclErgoDatabase& database = open();
  TErgoProtocol untouched;
  untouched.setName("mine");
  EXPECT_FALSE(database.getProtocol("Nada", untouched));
  EXPECT_EQ(untouched.getName(), "mine");

  TErgoProtocol protocol;
  protocol.setName("Otro nombre");
  protocol.setType(0);
  protocol.setAutoPrint(true);
  TErgoProtocolStage& stage = *protocol.insertStage(0);
  stage.setParameter("speed", 5.43, "km/h");
  stage.setComment("Ñandú");
  // The name given here is the key and replaces the protocol's own, so "Otro nombre" is stored as
  // "Bruce"; "bruce" differs in case and becomes a separate entry.
  database.setProtocol("Bruce", protocol);
  database.setProtocol("bruce", protocol);
  database.setProtocol("Ébano", protocol);
  database.setProtocol("Zeta", protocol);
  database.deleteProtocol("Ramp");
  database.deleteProtocol("No existe");
  // The order is by bytes: capitals come before small letters, so "Zeta" precedes "bruce", and "É"
  // lies above ASCII and comes last.
  EXPECT_EQ(namesOfType(database, 0), (std::vector<std::string>{"Balke-Ware", "Bruce", "Bruce modificado",
                                                                "Naughton", "Zeta", "bruce", "Ébano"}));

  TVclErgoDatabase& reopened = open();
  TErgoProtocol stored;
  ASSERT_TRUE(reopened.getProtocol("Bruce", stored));
  EXPECT_EQ(stored.getName(), "Bruce");
  EXPECT_TRUE(stored.getAutoPrint());
  ASSERT_EQ(stored.getStageCount(), 1);
  // The file keeps one decimal: 5.43 comes back as 5.4.
  EXPECT_DOUBLE_EQ(stored.getStage(0)->getParameter("speed", "km/h"), 5.4);
  EXPECT_EQ(stored.getStage(0)->getComment(), "Ñandú");
  EXPECT_FALSE(reopened.getProtocol("Ramp", stored));
  // The literal is split because "a" is a hex digit and would otherwise join the escape before it.
  EXPECT_NE(read("PROTOCOLS")
                .find("<comment>\xD1"
                      "and\xFA</comment>"),
            std::string::npos);
}

TEST_F(Protocols, ANameWalkSurvivesDeletingTheCurrentName) {
  TVclErgoDatabase& database = open();
  EXPECT_EQ(database.firstProtocolName(0), "Balke-Ware");
  EXPECT_EQ(database.nextProtocolName(0), "Bruce");
  database.deleteProtocol("Bruce");
  // The walk continues after the place of the deleted name, neither skipping a name nor starting
  // over.
  EXPECT_EQ(database.nextProtocolName(0), "Bruce modificado");
}

TEST(ProtocolElement, ReadRules) {
  pugi::xml_document document;
  xmlstore::parse(
      "<protocolTable>"
      "<protocol name='A' type='GENERIC'><autoPrint>x</autoPrint>"
      "  <stage><phase>WALK</phase><duration>12.5s</duration><speed>3</speed><printStage>0</printStage>"
      "  <stageVisible>no</stageVisible></stage>"
      "</protocol>"
      "<protocol name='B' type='ERGOMETER' mode='RAMP'><stage "
      "order='7'><phase>RECOVERY</phase><workload>75</workload>"
      "<comment>c</comment></stage><stage/></protocol>"
      "<protocol name='C' type='SKATES' mode='?'/>"
      "</protocolTable>",
      document);
  pugi::xml_node element = document.document_element().first_child();

  TErgoProtocol a;
  // A value other than 0 here makes an untouched mode visible below.
  a.setMode(1);
  TVclErgoDatabase::readProtocol(element, a);
  EXPECT_EQ(a.getType(), 3);
  EXPECT_EQ(a.getMode(), 1);  // no "mode": unchanged
  EXPECT_FALSE(a.getAutoPrint());
  ASSERT_EQ(a.getStageCount(), 1);
  // "WALK" is no known phase and gives 0.
  EXPECT_EQ(a.getStage(0)->getPhase(), 0);
  // The leading number counts, so "12.5s" reads as 12.5.
  EXPECT_DOUBLE_EQ(a.getStage(0)->getDuration(), 12.5);
  // The element has speed 3, but a GENERIC protocol does not take it up.
  EXPECT_DOUBLE_EQ(a.getStage(0)->getParameter("speed", "km/h"), 0.0);
  // "0" turns the flag off, while "no" leaves stageVisible on.
  EXPECT_FALSE(a.getStage(0)->getPrintStage());
  EXPECT_TRUE(a.getStage(0)->getStageVisible());

  TErgoProtocol b;
  TVclErgoDatabase::readProtocol(element.next_sibling(), b);
  EXPECT_EQ(b.getType(), 1);
  EXPECT_EQ(b.getMode(), 1);
  // Two stage elements give two stages; the protocol has no stageCount attribute, and order='7'
  // does not move the first stage from index 0.
  ASSERT_EQ(b.getStageCount(), 2);
  EXPECT_EQ(b.getStage(0)->getPhase(), 2);
  EXPECT_DOUBLE_EQ(b.getStage(0)->getParameter("workload", "watts"), 75.0);
  EXPECT_EQ(b.getStage(0)->getComment(), "c");
  EXPECT_DOUBLE_EQ(b.getStage(1)->getDuration(), 0.0);

  TErgoProtocol c;
  c.setType(2);
  TVclErgoDatabase::readProtocol(element.next_sibling().next_sibling(), c);
  // An unknown type leaves the 2 set before the call, whereas the unknown mode reads as 0.
  EXPECT_EQ(c.getType(), 2);
  EXPECT_EQ(c.getMode(), 0);
  EXPECT_EQ(c.getStageCount(), 0);
}

TEST_F(Protocols, LaterProtocolOfTheSameNameWins) {
  write(
      "PROTOCOLS",
      "<protocolTable version='1'><protocol name='Bruce' type='ECG'/><protocol name='Bruce' type='GENERIC'/>"
      "</protocolTable>");
  TVclErgoDatabase& database = open();
  TErgoProtocol bruce;
  ASSERT_TRUE(database.getProtocol("Bruce", bruce));
  EXPECT_EQ(bruce.getType(), 3);
  // The second "Bruce" took the place of the first, so no ECG protocol is left to walk.
  EXPECT_EQ(database.firstProtocolName(2), std::nullopt);
}

}  // namespace
