/*
 * Checks and composes beat labels against two stores: the basic type texts shared by the whole
 * program and each instance's own vocabulary. The constructor copies the basic texts into the
 * vocabulary, and addSubtypeLabel extends it with composed labels. To label a class, labelClass
 * has checkLabel find the type and confirm the whole label is in the vocabulary, then passes type
 * and subtype to the class, which composes its label again.
 */
#include "TBeatClassification.h"

#include <algorithm>

#include "ErgoError.h"
#include "TextCompare.h"

std::vector<std::string>& TBeatClassification::basicTypeLabels() {
  // Built on first use, which makes it usable during static initialisation. An empty string marks
  // a type whose text is unset.
  static std::vector<std::string> labels(basicTypeCount);
  return labels;
}

bool TBeatClassification::sameLabel(const std::string& a, const std::string& b) {
  return text::equalsIgnoringCase(a, b);
}

std::string TBeatClassification::composeLabel(const std::string& basic, const std::string& subtype) {
  return subtype.empty() ? basic : basic + "/" + subtype;
}

void TBeatClassification::setBasicTypeLabel(int type, const std::string& text) {
  if (text.empty())
    throw ErgoError("TBeatClassification::setBasicTypeLabel : la etiqueta especificada es vacía");
  if (type < 0 || type >= basicTypeCount)
    throw ErgoError("TBeatClassification::setBasicTypeLabel : el código de tipo no es válido");
  if (text.size() > maxLabelLength)
    throw ErgoError("TBeatClassification::setBasicTypeLabel : la etiqueta especificada es demasiado larga");
  std::vector<std::string>& labels = basicTypeLabels();
  // The type's own text is compared too, so setting the same text twice raises, even in different
  // case.
  if (std::any_of(labels.begin(), labels.end(), [&](const std::string& l) { return sameLabel(l, text); }))
    throw ErgoError("TBeatClassification::setBasicTypeLabel : la etiqueta especificada ya fue utilizada");
  labels[type] = text;
}

// The pointer leads into the shared store, so a later setBasicTypeLabel for that type changes the
// text it shows.
const std::string* TBeatClassification::getBasicTypeLabel(int type) {
  if (type < 0 || type >= basicTypeCount) return nullptr;
  const std::string& label = basicTypeLabels()[type];
  if (label.empty())
    throw ErgoError(
        "TBeatClassification::getBasicTypeLabel : la etiqueta de tipo especificada no fue asignada");
  return &label;
}

TBeatClassification::TBeatClassification(TSignal* signal, TBeatList* beatList)
    : signal(signal), beatList(beatList) {
  for (int type = 0; type < basicTypeCount; ++type) labelVocabulary.push_back(*getBasicTypeLabel(type));
}

void TBeatClassification::addSubtypeLabel(int type, const std::string& subtype) {
  if (subtype.empty())
    throw ErgoError("TBeatClassification::addSubtypeLabel : la etiqueta no puede ser vacía");
  const std::string* basic = getBasicTypeLabel(type);
  if (!basic) throw ErgoError("TBeatClassification::addSubtypeLabel : código de tipo inválido");
  std::string label = composeLabel(*basic, subtype);
  // Both limits are needed: with a basic text of 5 characters, a subtype of 58 is within its own
  // limit but makes a label of 64, one too long.
  if (subtype.size() > maxSubtypeLength || label.size() > maxLabelLength)
    throw ErgoError("TBeatClassification::addSubtypeLabel : la etiqueta es demasiado larga");
  if (!inVocabulary(label)) labelVocabulary.push_back(std::move(label));
}

bool TBeatClassification::inVocabulary(const std::string& label) const {
  return std::any_of(labelVocabulary.begin(), labelVocabulary.end(),
                     [&](const std::string& entry) { return sameLabel(entry, label); });
}

const std::string* TBeatClassification::getLabel(int i) const {
  return i >= 0 && i < static_cast<int>(labelVocabulary.size()) ? &labelVocabulary[i] : nullptr;
}

int TBeatClassification::findBasicType(const std::string& label) const {
  const std::string basic = label.substr(0, label.find('/'));
  for (int type = 0; type < basicTypeCount; ++type)
    if (sameLabel(*getBasicTypeLabel(type), basic)) return type;
  return -1;
}

// Restarts the store's iteration, so it must not be called inside another firstClass/nextClass
// loop.
int TBeatClassification::countBeats(const std::string& label) {
  int count = 0;
  for (TBeatClass* c = firstClass(); c; c = nextClass())
    if (label.empty() || sameLabel(c->getLabel(), label)) count += c->getMemberCount();
  return count;
}

// The type is checked before the vocabulary, so a known type with an unknown subtype gets the
// subtype message.
int TBeatClassification::checkLabel(const std::string& label) const {
  if (label.empty()) throw ErgoError("TBeatClassification::labelClass : la etiqueta no puede ser vacía");
  const int type = findBasicType(label);
  if (type < 0) throw ErgoError("TBeatClassification::labelClass : etiqueta inválida (tipo inválido)");
  if (!inVocabulary(label))
    throw ErgoError("TBeatClassification::labelClass : etiqueta inválida (subtipo inexistente)");
  return type;
}

void TBeatClassification::labelClass(int classId, const std::string& label) {
  TBeatClass* target = getClass(classId);
  // Returns before the label is checked, so a bad label for an id without a class raises nothing.
  if (!target) return;
  const int type = checkLabel(label);
  const size_t slash = label.find('/');
  // The split is at the first slash: "A/b/c" gives the subtype "b/c". The type part takes the
  // stored text's case, while the subtype keeps the caller's.
  target->setLabel(type, slash == std::string::npos ? std::string() : label.substr(slash + 1));
}
