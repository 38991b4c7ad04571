#pragma once
// A named child of a form, failing the test when it is missing.
#include <gtest/gtest.h>

#include <QWidget>

template <typename T>
T* child(QWidget& form, const char* name) {
  T* widget = form.findChild<T*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}
