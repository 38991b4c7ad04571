/*
 * Copies the colour groups out of the database at each showing, lets the user edit the copies and
 * writes them back on accept. The combo box text is the key to everything shown: a change of it
 * runs cbGroupNameChange, which looks up the copy and refills the three lists and the strip from
 * its "name=value" lines. Each list item carries the index of its line, so btChangeColorClick can
 * rewrite that line in the copy, then update swatch and strip. The sample study is opened in
 * showEvent and released through closeSample, called from both done and the destructor.
 */
#include "TFormColorCodeConfig.h"

#include <QColorDialog>
#include <QEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <charconv>

#include "CatalogueTranslator.h"
#include "ColorCode.h"
#include "QtText.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TextCompare.h"
#include "Translation.h"
#include "ui_TFormColorCodeConfig.h"

namespace {

constexpr int lineRole = Qt::UserRole;  // index of the item's line in its group list
// Shared by the delegate's size hint and the grid set in eventFilter, so that both give a row the
// same height.
constexpr int itemHeight = 16;
// openSample hides channels 1 to 12, the numbers below this bound, and leaves channel 0 alone.
constexpr int sampleChannels = 13;

// The name of a line "name=value", empty when the line has none.
std::string nameOf(const std::string& line) {
  // The first '=' splits the line: "a=b=c" has the name "a" and the value "b=c".
  const size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(0, equals);
}

// A line without '=' gives an empty value, which codeOf then refuses.
std::string valueOf(const std::string& line) {
  const size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

// The colour code of a line; false when its value is not a whole number.
bool codeOf(const std::string& line, long& code) {
  const std::string value = valueOf(line);
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), code);
  // The parse stops at the first character that is no digit, so the end check is what refuses
  // "255x". The code may already hold 255 by then; callers use it only after true.
  return error == std::errc() && end == value.data() + value.size();
}

// An item: its text 4 px right and 2 px down, and a swatch of its colour at the right.
class ColorItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QRect rect = option.rect;
    painter->fillRect(rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The text ends 27 px before the right edge and the swatch starts 24 px before it, so a long
    // name is clipped before it reaches the colour.
    painter->drawText(rect.adjusted(4, 2, -27, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
    const QVariant swatch = index.data(Qt::DecorationRole);
    // fillList sets no colour on an item whose line has an unreadable code; such an item shows its
    // text alone.
    if (!swatch.canConvert<QColor>()) return;
    const QRect box(QPoint(rect.right() - 24, rect.top() + 1), QPoint(rect.right() - 1, rect.bottom() - 1));
    painter->fillRect(box, swatch.value<QColor>());
    painter->setPen(option.palette.color(QPalette::Mid));  // white swatches on a white list
    // An outline is drawn one pixel beyond the width and height given, hence the smaller rectangle
    // to keep it on the swatch.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width() + 30, itemHeight};
  }
};

}  // namespace

TFormColorCodeConfig::TFormColorCodeConfig(QWidget* owner, StudyInWindow studyInWindow)
    : QDialog(owner),
      ui(std::make_unique<Ui::TFormColorCodeConfig>()),
      studyInWindow(std::move(studyInWindow)) {
  // Goes before setupUi, which looks up its texts through the translators installed at that
  // moment.
  CatalogueTranslator::install();
  ui->setupUi(this);
  for (QListWidget* list : {ui->listColors1, ui->listColors2, ui->listColors3}) {
    // A view does not own its delegate; the list as parent deletes it.
    list->setItemDelegate(new ColorItemDelegate(list));
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    // Resize events are watched on the viewport, since its width, not that of the whole list, is
    // what the columns share.
    list->viewport()->installEventFilter(this);
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { btChangeColorClick(); });
  }
  // Reacts to typed text as well as to a picked entry, so the buttons follow each keystroke.
  connect(ui->cbGroupName, &QComboBox::currentTextChanged, this, [this] { cbGroupNameChange(); });
  connect(ui->btChangeColor, &QPushButton::clicked, this, [this] { btChangeColorClick(); });
  connect(ui->btOK, &QPushButton::clicked, this, &TFormColorCodeConfig::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormColorCodeConfig::~TFormColorCodeConfig() {
  // Covers a dialog destroyed without passing through done; the strip still exists here because ui
  // is destroyed after this body.
  closeSample();
}

void TFormColorCodeConfig::retranslateUi() {
  ui->retranslateUi(this);
  // The items hold names translated when they were created, so the lists have to be filled again.
  cbGroupNameChange();
}

// Two columns of items, whatever the width of the list.
bool TFormColorCodeConfig::eventFilter(QObject* watched, QEvent* event) {
  // The half width is rounded down, so two columns fit an odd width too: 301 px gives 150 px each.
  if (event->type() == QEvent::Resize)
    for (QListWidget* list : {ui->listColors1, ui->listColors2, ui->listColors3})
      if (watched == list->viewport()) list->setGridSize({list->viewport()->width() / 2, itemHeight});
  return QDialog::eventFilter(watched, event);
}

void TFormColorCodeConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Starting from fresh copies drops the edits of an earlier showing that was cancelled.
  groupNames.clear();
  groups.clear();
  if (auto* database = dynamic_cast<TVclErgoDatabase*>(ergoDatabase))
    for (auto name = database->firstColorGroup(); name; name = database->nextColorGroup()) {
      // A name whose group is not found is still listed, but has no copy: choosing it shows empty
      // lists and disables OK.
      if (const EcgColorData* group = ergoDatabase->findColorGroup(*name)) groups[*name] = *group;
      groupNames.push_back(*name);
    }

  // Clearing and filling the box would run cbGroupNameChange for passing states; the call at the
  // end does it once.
  const QSignalBlocker blocker(ui->cbGroupName);
  ui->cbGroupName->clear();
  for (const std::string& name : groupNames) ui->cbGroupName->addItem(qs(name));
  const std::string configured = ergoDatabase->getConfigString("colorGroup/name");
  int selected = -1;
  for (int index = 0; index < static_cast<int>(groupNames.size()) && selected < 0; ++index)
    if (text::equalsIgnoringCase(groupNames[index], configured)) selected = index;
  ui->cbGroupName->setCurrentIndex(selected);
  if (selected < 0) ui->cbGroupName->setEditText(QString());
  // A show event can come again while the dialog is open; the test of sample keeps it from opening
  // a second study.
  if (selected >= 0 && !sample) openSample();
  cbGroupNameChange();
}

// The first study of the index, unless a window or another holder has it open.
void TFormColorCodeConfig::openSample() {
  StudyRecord record;
  if (!ergoDatabase->firstStudy(record)) return;
  // The callback is optional, and calling an empty std::function throws, so it is tested first.
  if (ergoDatabase->isStudyOpen(record.id) || (studyInWindow && studyInWindow(record.id))) return;
  sample = ergoDatabase->openStudy(record.id);
  if (!sample) return;
  TLinearEcgDisplay* strip = ui->ecgDisplay;
  strip->setSignal(sample->signal);
  strip->setBeatList(sample->beatList);
  strip->setBeatClassification(sample->classification);
  strip->setSelectMode(true);
  strip->setStartTime(0.0);
  strip->setViewTime(3.0);
  strip->setHeightUnit(1.0);
  for (int channel = 1; channel < sampleChannels; ++channel) strip->setVisibleChannel(channel, false);
}

void TFormColorCodeConfig::closeSample() {
  // Makes repeated calls harmless, as when the destructor runs after done.
  if (!sample) return;
  // The strip lets go of the signal, beats and classification before the study they came from is
  // closed.
  ui->ecgDisplay->setSignal(nullptr);
  ui->ecgDisplay->setBeatList(nullptr);
  ui->ecgDisplay->setBeatClassification(nullptr);
  TErgoStudy* study = sample;
  // Cleared before closeStudy runs, so sampleStudy() no longer returns a study that is being
  // closed.
  sample = nullptr;
  ergoDatabase->closeStudy(study);
}

// QDialog's accept and reject both end here, so OK and Cancel release the sample alike.
void TFormColorCodeConfig::done(int result) {
  closeSample();
  QDialog::done(result);
}

EcgColorData* TFormColorCodeConfig::shownGroup() {
  // The lookup needs the exact letter case, while showEvent finds the configured name in any case
  // and then shows the database's spelling. The pointer returned leads into groups and is good
  // until showEvent clears the map.
  const auto found = groups.find(ui->cbGroupName->currentText().toStdString());
  return found == groups.end() ? nullptr : &found->second;
}

void TFormColorCodeConfig::cbGroupNameChange() {
  EcgColorData* group = shownGroup();
  ui->btChangeColor->setEnabled(group != nullptr);
  ui->btOK->setEnabled(group != nullptr);
  fillList(ui->listColors1, group ? group->colorBase : std::vector<std::string>());
  fillList(ui->listColors2, group ? group->colorPoint : std::vector<std::string>());
  fillList(ui->listColors3, group ? group->colorClass : std::vector<std::string>());
  // Without a group the lists are emptied, but the strip keeps the colours it had.
  if (!group) return;
  applyToStrip(group->colorBase);
  applyToStrip(group->colorPoint);
  applyToStrip(group->colorClass);
}

// One item per line with a name, the translated name beside its colour.
void TFormColorCodeConfig::fillList(QListWidget* list, const std::vector<std::string>& lines) {
  list->clear();
  for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
    const std::string name = nameOf(lines[line]);
    if (name.empty()) continue;
    auto* item = new QListWidgetItem(qs(i18n::_(name)), list);
    item->setData(lineRole, line);
    long code = 0;
    if (codeOf(lines[line], code)) item->setData(Qt::DecorationRole, colorFromCode(code));
  }
}

void TFormColorCodeConfig::applyToStrip(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    long code = 0;
    const std::string name = nameOf(line);
    if (!name.empty() && codeOf(line, code)) ui->ecgDisplay->setColorCode(name, code);
  }
}

void TFormColorCodeConfig::btChangeColorClick() {
  EcgColorData* group = shownGroup();
  if (!group) return;
  // The page picks both the list and the vector its items came from; the two choices must stay
  // paired, or the line index would address the wrong vector.
  const int page = ui->PageControl1->currentIndex();
  QListWidget* list = page == 0 ? ui->listColors1 : page == 1 ? ui->listColors2 : ui->listColors3;
  std::vector<std::string>& lines = page == 0   ? group->colorBase
                                    : page == 1 ? group->colorPoint
                                                : group->colorClass;
  QListWidgetItem* item = list->currentItem();
  // The current item can be unselected, and then there is nothing visibly chosen to change.
  if (!item || !item->isSelected()) return;
  const int line = item->data(lineRole).toInt();
  if (line < 0 || line >= static_cast<int>(lines.size())) return;

  long code = 0;
  // A line with an unreadable code starts the colour dialog at black.
  QColorDialog ColorDialog1(codeOf(lines[line], code) ? colorFromCode(code) : QColor(Qt::black), this);
  ColorDialog1.setObjectName(QStringLiteral("ColorDialog1"));
  ColorDialog1.setOption(QColorDialog::DontUseNativeDialog);
  if (ColorDialog1.exec() != QDialog::Accepted) return;
  code = codeFromColor(ColorDialog1.selectedColor());
  // The name is taken from the line, not from the item, whose text is translated.
  const std::string name = nameOf(lines[line]);
  lines[line] = name + "=" + std::to_string(code);
  item->setData(Qt::DecorationRole, colorFromCode(code));
  ui->ecgDisplay->setColorCode(name, code);
  ui->ecgDisplay->update();
}

void TFormColorCodeConfig::accept() {
  const std::string name = ui->cbGroupName->currentText().toStdString();
  // Ends OK without closing when the text names no copy, so an unknown group name is never stored.
  if (!groups.contains(name)) return;
  // Writes back the copies of all groups, since the user may have edited one and then switched to
  // another; a group the database no longer finds is skipped.
  for (const auto& [groupName, copy] : groups)
    if (EcgColorData* group = ergoDatabase->findColorGroup(groupName)) *group = copy;
  // Follows the loop because the edits are in the database's groups only from then on.
  ergoDatabase->saveColors();
  ergoDatabase->setConfigString("colorGroup/name", name);
  QDialog::accept();
}
