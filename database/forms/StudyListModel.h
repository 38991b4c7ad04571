#pragma once
// The study lists of the open-study browser and the study organizer: one row per study
// of the database's index with its patient's names, start date, protocol type and status,
// shown in a chosen set of columns and sorted by one of them.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <vector>

class QTreeView;
class TErgoDatabase;

struct StudyRow {
  int id = 0;
  QString surname;
  QString name;
  QDateTime date;    // invalid when the stored text is not a date and time
  QString dateText;  // short date, a blank and short time; empty for an invalid date
  QString type;      // translated protocol type
  QString status;    // translated status text, empty for status 0
  // Surname and name as searchKey gives them.
  QString foldedSurname;
  QString foldedName;
};

class StudyListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { Number, Surname, Name, Date, Type, Status };

  struct ReadOptions {
    bool acquiredOnly = false;  // skip studies whose status is neither 1 nor 2
    QString missingName;        // shown as surname and name of a study without patient
  };

  StudyListModel(std::vector<Column> columns, QObject* parent = nullptr);

  // A name as searches compare it: without accents and in lower case, so that "garcia",
  // "GARCÍA" and "García" are one name.
  static QString searchKey(const QString& text);

  // Every study of the index, in index order, with the patient it opens with. A study
  // without a patient shows `missingName` as its names.
  static std::vector<StudyRow> readStudies(TErgoDatabase& database, const ReadOptions& options);

  void setRows(std::vector<StudyRow> rows);
  const std::vector<StudyRow>& rows() const { return rows_; }
  Column columnAt(int index) const { return columns_.at(static_cast<size_t>(index)); }

  // The sign of the order of row a against row b under the column (positive: a after b),
  // multiplied by the direction (1 or -1). Numbers: highest first; texts: ascending without
  // regard to case; dates: latest first, a row without a date after every dated row.
  int compare(const StudyRow& a, const StudyRow& b, int column, int direction) const;
  // Sorts the rows once, keeping the order of rows that compare as 0.
  void sortRows(int column, int direction);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The lists' keyboard type-ahead: in a surname or name column, a start of a name matches
  // as searchKey gives both.
  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                        Qt::MatchFlags flags) const override;

  // Re-reads the translated column titles.
  void retranslate();

 private:
  std::vector<Column> columns_;
  std::vector<StudyRow> rows_;
};

// Sizes each column of a list that shows a StudyListModel as wide as its title and what it
// shows (dates and words of any language whole), and its least width at least.
void fitStudyColumns(QTreeView& list, const std::vector<int>& leastWidths);
