/*
 * Keeps a process-wide table of factories keyed by class name, which registration fills and
 * creation looks up.
 */
#include "TfrObjectRegistry.h"

#include <algorithm>
#include <map>

namespace {

// Folds only A to Z, so the order does not depend on the locale.
struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : int(c); };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char l, char r) { return lower(l) < lower(r); });
  }
};

std::map<std::string, TfrObjectFactory, CaseInsensitiveLess>& factories() {
  // Built on first use, so a registration made during static initialisation finds it ready.
  static std::map<std::string, TfrObjectFactory, CaseInsensitiveLess> registered;
  return registered;
}

}  // namespace

void frRegisterObject(const std::string& className, TfrObjectFactory factory) {
  // The first registration of a name wins; a later one, even in different case, is ignored.
  factories().try_emplace(className, std::move(factory));
}

std::unique_ptr<TfrView> frCreateObject(int typ, const std::string& className) {
  if (typ != gtAddIn) return nullptr;
  const auto found = factories().find(className);
  if (found == factories().end()) return nullptr;
  auto view = found->second();
  view->Typ = gtAddIn;
  return view;
}
