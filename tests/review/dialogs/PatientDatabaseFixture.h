/*
 * Gives each test its own empty-folder database behind the global pointer. Pointer and default
 * locale belong to the whole process, so TearDown puts both back for the tests that follow.
 */
#pragma once
// A real database on a temporary folder installed as `ergoDatabase`, the workstation locale
// set per test, and a few patients.
#include <gtest/gtest.h>

#include <QLocale>

#include <memory>
#include <string>

#include "ModalSteps.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

class PatientDatabaseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    database = std::make_unique<TVclErgoDatabase>(temp / "data", temp / "DB.ini");
    ergoDatabase = database.get();
  }

  void TearDown() override {
    // Cleared before the database is destroyed, so the global never points at a dead object.
    ergoDatabase = nullptr;
    database.reset();
    QLocale::setDefault(QLocale::c());
  }

  PatientRecord addPatient(const std::string& surname, const std::string& name,
                           const std::string& hospitalID = "", const std::string& gender = "") {
    PatientRecord patient;
    patient.surname = surname;
    patient.name = name;
    patient.hospitalID = hospitalID;
    patient.gender = gender;
    database->addPatient(patient);
    return patient;
  }

  // Declared before the database, so the folder object is destroyed after it.
  TempDir temp;
  std::unique_ptr<TVclErgoDatabase> database;
};
