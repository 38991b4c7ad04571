/*
 * Turns the studies of the database into display-ready rows and serves them to Qt views as a flat,
 * read-only table. readStudies formats dates, translates words and folds names in advance, so data
 * and match only look at stored strings. Its rows enter the model through setRows and are
 * reordered in place by sortRows. A view's column number is a position in columns_, which columnAt
 * maps to a Column, so one model class serves lists with different columns. Row texts keep the
 * language they were read in; retranslate announces new titles only.
 */
#include "StudyListModel.h"

#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "TErgoDatabase.h"
#include "Translation.h"
#include "WorkstationLocale.h"

namespace {

// In the order of the Column enum, whose values headerData uses as indexes here.
const char* const columnTitles[] = {i18n::N_("Estudio N°"),    i18n::N_("Apellido"), i18n::N_("Nombre"),
                                    i18n::N_("Fecha estudio"), i18n::N_("Tipo"),     i18n::N_("Estado")};

// "yyyymmddhhnnss" read as six decimal fields; invalid when they are not all there or do
// not make a date and time.
QDateTime storedDateTime(const char* text) {
  int year, month, day, hour, minute, second;
  // The widths split the unseparated digits: "20240315093000" becomes 2024-03-15 09:30:00, while
  // "20240315" fills only three fields and gives an invalid date.
  if (std::sscanf(text, "%4d%2d%2d%2d%2d%2d", &year, &month, &day, &hour, &minute, &second) != 6) return {};
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

QString translated(const char* msgid) {
  return QString::fromStdString(i18n::_(msgid));
}

}  // namespace

StudyListModel::StudyListModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

std::vector<StudyRow> StudyListModel::readStudies(TErgoDatabase& database, const ReadOptions& options) {
  const QLocale locale;
  const QString format = workstationShortDateFormat() + ' ' + workstationShortTimeFormat();
  const QString statusTexts[] = {QString(), QString::fromStdString(i18n::_("Adquirido")),
                                 QString::fromStdString(i18n::_("Procesado"))};
  // Translations already made, keyed by the stored protocol type, so each distinct type is
  // translated once per reading.
  std::unordered_map<std::string, QString> typeTexts;

  std::vector<StudyRow> rows;
  StudyRecord record;
  for (bool more = database.firstStudy(record); more; more = database.nextStudy(record)) {
    // Also guards the index into statusTexts below: a status other than 1 or 2 leaves the row's
    // status text empty.
    const bool acquired = record.status == 1 || record.status == 2;
    if (options.acquiredOnly && !acquired) continue;
    StudyRow row;
    row.id = record.id;
    if (PatientRecord patient; database.findStudyPatient(record, patient)) {
      row.surname = QString::fromStdString(patient.surname);
      row.name = QString::fromStdString(patient.name);
    } else {
      row.surname = row.name = options.missingName;
    }
    row.date = storedDateTime(record.studyDateTime.c_str());
    if (row.date.isValid()) row.dateText = locale.toString(row.date, format);
    auto type = typeTexts.find(record.protocolType.str());
    if (type == typeTexts.end())
      type = typeTexts.emplace(record.protocolType.str(), translated(record.protocolType.c_str())).first;
    row.type = type->second;
    if (acquired) row.status = statusTexts[record.status];
    // Made from the names as shown, so a study without a patient is found by typing the start of
    // missingName.
    row.foldedSurname = searchKey(row.surname);
    row.foldedName = searchKey(row.name);
    rows.push_back(std::move(row));
  }
  return rows;
}

QString StudyListModel::searchKey(const QString& text) {
  // Decomposition splits an accented letter into its base letter and a combining mark, which the
  // loop drops: "Muñoz" becomes "munoz" after case folding.
  const QString decomposed = text.normalized(QString::NormalizationForm_KD);
  QString key;
  key.reserve(decomposed.size());
  for (const QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) key += c;
  return key.toCaseFolded();
}

QModelIndexList StudyListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                      Qt::MatchFlags flags) const {
  // isValid comes first because columnAt throws for the column -1 of an invalid index.
  const bool names =
      start.isValid() && (columnAt(start.column()) == Surname || columnAt(start.column()) == Name);
  if (!names || role != Qt::DisplayRole || (flags & Qt::MatchTypeMask) != Qt::MatchStartsWith)
    return QAbstractTableModel::match(start, role, value, hits, flags);
  const QString key = searchKey(value.toString());
  const int count = rowCount();
  // The start row itself is tested first. With 5 rows and start row 3, wrapping visits 3, 4, 0, 1,
  // 2; without it only 3 and 4 are visited. A negative hits value means no limit.
  const int steps = flags.testFlag(Qt::MatchWrap) ? count : count - start.row();
  QModelIndexList found;
  for (int step = 0; step < steps && (hits < 0 || found.size() < hits); ++step) {
    const int at = (start.row() + step) % count;
    const StudyRow& row = rows_[static_cast<size_t>(at)];
    if ((columnAt(start.column()) == Surname ? row.foldedSurname : row.foldedName).startsWith(key))
      found << index(at, start.column());
  }
  return found;
}

void StudyListModel::setRows(std::vector<StudyRow> rows) {
  // The reset makes attached views drop their indexes and selection, since row numbers now mean
  // other studies.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int StudyListModel::compare(const StudyRow& a, const StudyRow& b, int column, int direction) const {
  switch (columnAt(column)) {
    case Number:
      // With direction 1, ids 7 (a) and 5 (b) give -1, so 7 comes first; direction -1 turns that
      // round.
      return (b.id > a.id ? 1 : b.id < a.id ? -1 : 0) * direction;
    case Date:
      // A row without a date counts as the earliest: one that compared equal to every row
      // would stop the sort from ordering the dated rows around it.
      if (a.date.isValid() != b.date.isValid()) return (a.date.isValid() ? -1 : 1) * direction;
      if (a.date == b.date) return 0;
      return (b.date > a.date ? 1 : -1) * direction;
    case Surname:
      return QString::compare(a.surname, b.surname, Qt::CaseInsensitive) * direction;
    case Name:
      return QString::compare(a.name, b.name, Qt::CaseInsensitive) * direction;
    case Type:
      return QString::compare(a.type, b.type, Qt::CaseInsensitive) * direction;
    case Status:
      return QString::compare(a.status, b.status, Qt::CaseInsensitive) * direction;
  }
  return 0;
}

void StudyListModel::sortRows(int column, int direction) {
  beginResetModel();
  // Being stable, a sort by name followed by one by surname leaves equal surnames ordered by name.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const StudyRow& a, const StudyRow& b) {
    return compare(a, b, column, direction) < 0;
  });
  endResetModel();
}

int StudyListModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent has none to report.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int StudyListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant StudyListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const StudyRow& row = rows_.at(static_cast<size_t>(index.row()));
  switch (columnAt(index.column())) {
    case Number:
      return QString::number(row.id);
    case Surname:
      return row.surname;
    case Name:
      return row.name;
    case Date:
      return row.dateText;
    case Type:
      return row.type;
    case Status:
      return row.status;
  }
  return {};
}

QVariant StudyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The range check must precede columnAt, which throws for a section outside columns_.
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role != Qt::DisplayRole) return {};
  return translated(columnTitles[columnAt(section)]);
}

void StudyListModel::retranslate() {
  // Without columns the last section would be -1, which is no valid range.
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void fitStudyColumns(QTreeView& list, const std::vector<int>& leastWidths) {
  QHeaderView* header = list.header();
  const int columns = list.model()->columnCount();
  // The widest of three wins: a least width of 80, a title needing 95 and contents needing 140
  // give 140. Columns beyond the end of leastWidths keep their size. The cast is needed because
  // QTreeView makes sizeHintForColumn protected, while its base class has it public.
  for (int column = 0; column < columns && column < static_cast<int>(leastWidths.size()); ++column)
    header->resizeSection(column,
                          std::max({leastWidths[static_cast<size_t>(column)], header->sectionSizeHint(column),
                                    static_cast<QAbstractItemView&>(list).sizeHintForColumn(column)}));
}
