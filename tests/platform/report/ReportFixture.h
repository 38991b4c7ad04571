#pragma once
// Small templates for the report engine's tests: counted datasets, memos in bands, and the
// texts of prepared pages.
#include <TestApplication.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TfrMemoView.h"
#include "TfrReport.h"
#include "TfrUserDataset.h"

// A dataset of a fixed number of records; Record is the current one, from 0.
struct CountedDataset {
  CountedDataset(const std::string& name, int count) : dataset(name), records(count) {
    dataset.OnFirst = [this](TfrUserDataset&) { record = 0; };
    dataset.OnNext = [this](TfrUserDataset&) { ++record; };
    dataset.OnCheckEOF = [this](TfrUserDataset&, bool& eof) { eof = record >= records; };
  }
  TfrUserDataset dataset;
  int records;
  int record = 0;
};

inline TfrMemoView& addMemo(TfrPage& page, TfrBand* band, int x, int y, int w, int h,
                            std::vector<std::string> lines, const std::string& name = {}) {
  auto memo = std::make_unique<TfrMemoView>();
  memo->Name = name;
  memo->Parent = band;
  memo->x = x;
  memo->y = y;
  memo->dx = w;
  memo->dy = h;
  memo->Memo = std::move(lines);
  return page.Add(std::move(memo));
}

// The memo texts of a prepared page in object order, lines joined by '|'.
inline std::vector<std::string> pageTexts(const TfrPreparedPage& page) {
  std::vector<std::string> texts;
  for (const auto& object : page.Objects) {
    if (object->Typ != gtMemo) continue;
    std::string text;
    for (const auto& line : static_cast<const TfrMemoView&>(*object).Lines)
      text += (text.empty() ? "" : "|") + line.Text;
    texts.push_back(text);
  }
  return texts;
}

inline const TfrView* findPrepared(const TfrPreparedPage& page, const std::string& text) {
  for (const auto& object : page.Objects)
    if (object->Typ == gtMemo) {
      const auto& lines = static_cast<const TfrMemoView&>(*object).Lines;
      if (!lines.empty() && lines.front().Text == text) return object.get();
    }
  return nullptr;
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { testApplication(); }
  TfrReport report;
};
