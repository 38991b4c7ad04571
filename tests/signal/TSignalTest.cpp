#include "TSignal.h"

#include <gtest/gtest.h>
