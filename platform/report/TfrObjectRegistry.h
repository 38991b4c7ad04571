#pragma once
// Add-in object classes registered by name and created by name (without regard to case).
#include "TfrView.h"

#include <functional>
#include <memory>
#include <string>

using TfrObjectFactory = std::function<std::unique_ptr<TfrView>()>;

void frRegisterObject(const std::string& className, TfrObjectFactory factory);

// The object of a registered class; null when the class is unknown or typ is not gtAddIn.
std::unique_ptr<TfrView> frCreateObject(int typ, const std::string& className);
