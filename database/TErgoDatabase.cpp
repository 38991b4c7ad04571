/*
 * Defines the program's one database pointer, null until set.
 */
#include "TErgoDatabase.h"

TErgoDatabase* ergoDatabase = nullptr;
